// Start-up of the standalone application against the floor (a bare JUCE window that draws one line
// of text): each is launched several times, in turn, on the X display of the run (xvfb-run -a), and
// timed from just before exec to its first painted frame, which each writes to a file (the monotonic
// clock, see app/FirstPaintMark.h). Prints every run, the medians, and the ratio of the medians.
//
//     xvfb-run -a build/bench/zelvano_startup_bench [runs [database file]]
//
// Each program gets its own temporary HOME (and XDG folders) kept across its runs; one launch of
// each before the timed ones fills them as a first start would, and is not counted. A database
// file named as the application names them (PCM91_Device_ID_0_Presets.json) is copied into the
// application's folder first, for a start with the programs of a finished sync.
#include "bench/launch/Launch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace
{
struct Program : launch::Program
{
    std::vector<double> ms;
};

// Launches the program, waits for its first frame, then closes it. The milliseconds from the
// moment before exec to the frame; negative when no frame came.
double launchOnce (Program& program, double timeoutMs)
{
    std::remove (program.firstPaintFile().c_str());
    const long long startNs = launch::monotonicNs();
    const pid_t pid = launch::spawn (program);
    if (pid < 0)
        std::exit (1);
    const long long paintedNs = launch::waitForFirstFrame (program, pid, timeoutMs);
    launch::stop (pid);
    return paintedNs < 0 ? -1.0 : (double) (paintedNs - startNs) / 1.0e6;
}

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}
} // namespace

int main (int argc, char** argv)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        std::fprintf (stderr, "No X display: run under xvfb-run -a\n");
        return 1;
    }
    const int runs = argc > 1 ? std::max (1, std::atoi (argv[1])) : 9;

    Program floor{ { "floor", ZELVANO_STARTUP_FLOOR_PATH, launch::makeTempFolder ("startup_floor") }, {} };
    Program app{ { "Zelvano", ZELVANO_STARTUP_APP_PATH, launch::makeTempFolder ("startup_app") }, {} };
    Program* programs[] = { &floor, &app };

    if (argc > 2)
    {
        const std::string from = argv[2];
        const std::string folder = app.home + "/.config/Zelvano";
        const std::string to = folder + "/" + from.substr (from.find_last_of ('/') + 1);
        mkdir ((app.home + "/.config").c_str(), 0700);
        mkdir (folder.c_str(), 0700);
        std::ifstream in (from, std::ios::binary);
        std::ofstream out (to, std::ios::binary);
        if (!in || !(out << in.rdbuf()))
        {
            std::fprintf (stderr, "Could not copy %s to %s\n", from.c_str(), to.c_str());
            return 1;
        }
        std::printf ("Zelvano starts with %s\n", to.c_str());
    }

    for (auto* p : programs)
        if (launchOnce (*p, 30000.0) < 0.0)
        {
            std::fprintf (stderr, "%s (%s) showed no frame\n", p->name, p->path.c_str());
            return 1;
        }

    for (int run = 0; run < runs; ++run)
        for (auto* p : programs)
        {
            const double ms = launchOnce (*p, 30000.0);
            if (ms < 0.0)
            {
                std::fprintf (stderr, "%s showed no frame in run %d\n", p->name, run + 1);
                return 1;
            }
            p->ms.push_back (ms);
            std::printf ("run %2d  %-8s %8.1f ms\n", run + 1, p->name, ms);
        }

    for (auto* p : programs)
        std::printf ("%-8s exec to first frame: median %8.1f ms, min %8.1f ms, max %8.1f ms (%d runs)\n", p->name,
                     median (p->ms), *std::min_element (p->ms.begin(), p->ms.end()),
                     *std::max_element (p->ms.begin(), p->ms.end()), runs);
    std::printf ("Zelvano / floor (medians): %.2fx\n", median (app.ms) / median (floor.ms));

    for (auto* p : programs)
        std::system (("rm -rf '" + p->home + "'").c_str());
    return 0;
}
