#pragma once

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

// When ZELVANO_FIRST_PAINT_FILE names a file, the first painted frame writes the monotonic clock
// there (nanoseconds, one line): the start-up benchmark times exec to the first frame with it. The
// text goes to a sibling first and is renamed, so a reader never sees half of it.
namespace zelvano::firstPaintMark
{
inline void noteFrame()
{
    static bool noted = false;
    if (noted)
        return;
    noted = true;
    const char* path = std::getenv ("ZELVANO_FIRST_PAINT_FILE");
    if (path == nullptr || *path == '\0')
        return;
    timespec now{};
    clock_gettime (CLOCK_MONOTONIC, &now);
    const std::string part = std::string (path) + ".part";
    if (FILE* f = std::fopen (part.c_str(), "w"))
    {
        std::fprintf (f, "%lld\n", (long long) now.tv_sec * 1000000000LL + (long long) now.tv_nsec);
        if (std::fclose (f) == 0)
            std::rename (part.c_str(), path);
    }
}
} // namespace zelvano::firstPaintMark
