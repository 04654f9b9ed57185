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
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
long long monotonicNs()
{
    timespec now{};
    clock_gettime (CLOCK_MONOTONIC, &now);
    return (long long) now.tv_sec * 1000000000LL + now.tv_nsec;
}

std::string makeTempFolder (const char* what)
{
    std::string pattern = std::string ("/tmp/zelvano_startup_") + what + "_XXXXXX";
    if (mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        std::exit (1);
    }
    return pattern;
}

struct Program
{
    const char* name;
    std::string path;
    std::string home;
    std::vector<double> ms;
};

// Launches the program, waits for its first frame, then closes it. The milliseconds from the
// moment before exec to the frame; negative when no frame came.
double launchOnce (Program& program, double timeoutMs)
{
    const std::string mark = program.home + "/first_paint";
    std::remove (mark.c_str());

    std::vector<std::string> settings;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry = *e;
        for (const char* replaced :
             { "HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "ZELVANO_FIRST_PAINT_FILE=" })
            if (entry.rfind (replaced, 0) == 0)
                goto skip;
        settings.push_back (entry);
    skip:;
    }
    settings.push_back ("HOME=" + program.home);
    settings.push_back ("XDG_CONFIG_HOME=" + program.home + "/.config");
    settings.push_back ("XDG_DATA_HOME=" + program.home + "/.local/share");
    settings.push_back ("XDG_CACHE_HOME=" + program.home + "/.cache");
    settings.push_back ("ZELVANO_FIRST_PAINT_FILE=" + mark);
    std::vector<char*> envp;
    for (auto& s : settings)
        envp.push_back (s.data());
    envp.push_back (nullptr);
    std::vector<char*> argv{ program.path.data(), nullptr };

    // Their output (ALSA's note that there is no sequencer) stays out of the report.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init (&quiet);
    posix_spawn_file_actions_addopen (&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    pid_t pid = 0;
    const long long startNs = monotonicNs();
    const int spawned = posix_spawn (&pid, program.path.c_str(), &quiet, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy (&quiet);
    if (spawned != 0)
    {
        std::fprintf (stderr, "posix_spawn %s: %s\n", program.path.c_str(), std::strerror (spawned));
        std::exit (1);
    }

    double result = -1.0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli> (timeoutMs);
    while (std::chrono::steady_clock::now() < giveUp)
    {
        std::ifstream in (mark);
        long long paintedNs = 0;
        if (in >> paintedNs)
        {
            result = (double) (paintedNs - startNs) / 1.0e6;
            break;
        }
        int status = 0;
        if (waitpid (pid, &status, WNOHANG) == pid)
        {
            std::fprintf (stderr, "%s ended before its first frame\n", program.name);
            return -1.0;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    // Stopped, not closed: nothing it keeps matters, the folders are thrown away afterwards.
    kill (pid, SIGTERM);
    for (int i = 0; i < 3000; ++i)
    {
        int status = 0;
        if (waitpid (pid, &status, WNOHANG) == pid)
            return result;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    kill (pid, SIGKILL);
    waitpid (pid, nullptr, 0);
    return result;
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

    Program floor{ "floor", ZELVANO_STARTUP_FLOOR_PATH, makeTempFolder ("floor"), {} };
    Program app{ "Zelvano", ZELVANO_STARTUP_APP_PATH, makeTempFolder ("app"), {} };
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
