// Idle cost of the standalone application against the floor (the bare JUCE window of the start-up
// benchmark): both open at the same time on the X display of the run (xvfb-run -a), so both see
// the same machine, with nothing to do (no unit connected, the pointer off both windows). For each:
// the CPU time of all its threads per second of wall time, its context switches per second and,
// under xtrace when it is installed, the X requests it sends per second, the pointer queries apart.
// Prints every round, the medians and the ratios of the medians.
//
//     xvfb-run -a build/bench/zelvano_idle_bench [seconds per round [rounds]]
#include "bench/launch/Launch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// What the kernel counted for all threads of a process so far.
struct Usage
{
    double cpuNs = 0.0;
    double switches = 0.0;
};

Usage usageOf (pid_t pid)
{
    Usage u;
    const std::string tasks = "/proc/" + std::to_string (pid) + "/task";
    DIR* dir = opendir (tasks.c_str());
    if (dir == nullptr)
        return u;
    while (dirent* entry = readdir (dir))
    {
        if (entry->d_name[0] == '.')
            continue;
        const std::string task = tasks + "/" + entry->d_name;
        std::ifstream schedstat (task + "/schedstat");
        double runNs = 0.0;
        if (schedstat >> runNs)
            u.cpuNs += runNs;
        std::ifstream status (task + "/status");
        std::string line;
        while (std::getline (status, line))
            if (line.rfind ("voluntary_ctxt_switches:", 0) == 0 || line.rfind ("nonvoluntary_ctxt_switches:", 0) == 0)
                u.switches += std::atof (line.substr (line.find (':') + 1).c_str());
    }
    closedir (dir);
    return u;
}

struct Sample
{
    double cpuPercent = 0.0;
    double switchesPerSecond = 0.0;
};

struct Program : launch::Program
{
    std::vector<Sample> samples;
    double requestsPerSecond = -1.0, pointerQueriesPerSecond = -1.0;
};

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

void sleepSeconds (double s)
{
    std::this_thread::sleep_for (std::chrono::duration<double> (s));
}

constexpr double settleSeconds = 3.0;

// One round: both programs start, show their first frame, settle, then are watched side by side.
bool watchRound (std::vector<Program*>& programs, double seconds)
{
    std::vector<pid_t> pids;
    for (auto* p : programs)
    {
        std::remove (p->firstPaintFile().c_str());
        pids.push_back (launch::spawn (*p));
    }
    bool shown = true;
    for (size_t i = 0; i < programs.size(); ++i)
        shown = shown && pids[i] > 0 && launch::waitForFirstFrame (*programs[i], pids[i], 30000.0) >= 0;
    if (shown)
    {
        sleepSeconds (settleSeconds);
        std::vector<Usage> before;
        for (auto pid : pids)
            before.push_back (usageOf (pid));
        const long long startNs = launch::monotonicNs();
        sleepSeconds (seconds);
        const double wallNs = (double) (launch::monotonicNs() - startNs);
        for (size_t i = 0; i < programs.size(); ++i)
        {
            const auto after = usageOf (pids[i]);
            programs[i]->samples.push_back ({ 100.0 * (after.cpuNs - before[i].cpuNs) / wallNs,
                                              (after.switches - before[i].switches) * 1.0e9 / wallNs });
        }
    }
    for (auto pid : pids)
        if (pid > 0)
            launch::stop (pid);
    return shown;
}

size_t countLines (const std::string& file, const char* containing, const char* alsoContaining = nullptr)
{
    std::ifstream in (file);
    std::string line;
    size_t n = 0;
    while (std::getline (in, line))
        if (line.find (containing) != std::string::npos
            && (alsoContaining == nullptr || line.find (alsoContaining) != std::string::npos))
            ++n;
    return n;
}

// A display number no X server of this machine uses, for xtrace's proxy.
int freeDisplayNumber (int from)
{
    for (int n = from;; ++n)
    {
        struct stat info
        {
        };
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string (n);
        const std::string lock = "/tmp/.X" + std::to_string (n) + "-lock";
        if (stat (socket.c_str(), &info) != 0 && stat (lock.c_str(), &info) != 0)
            return n;
    }
}

// Each program behind its own xtrace proxy: the requests it sends while idle.
void countRequests (std::vector<Program*>& programs, double seconds)
{
    std::vector<pid_t> pids;
    std::vector<std::string> logs;
    int display = 150;
    for (auto* p : programs)
    {
        display = freeDisplayNumber (display);
        logs.push_back (p->home + "/x11.log");
        std::remove (p->firstPaintFile().c_str());
        pids.push_back (launch::spawn (*p, { "xtrace", "-c", "-D", ":" + std::to_string (display), "-d",
                                             std::getenv ("DISPLAY"), "-o", logs.back(), "--" }));
        ++display;
    }
    bool shown = true;
    for (size_t i = 0; i < programs.size(); ++i)
        shown = shown && pids[i] > 0 && launch::waitForFirstFrame (*programs[i], pids[i], 60000.0) >= 0;
    if (shown)
    {
        sleepSeconds (settleSeconds);
        std::vector<size_t> requests, queries;
        for (const auto& log : logs)
        {
            requests.push_back (countLines (log, ": Request("));
            queries.push_back (countLines (log, ": Request(38)", "QueryPointer"));
        }
        sleepSeconds (seconds);
        for (size_t i = 0; i < programs.size(); ++i)
        {
            programs[i]->requestsPerSecond = (double) (countLines (logs[i], ": Request(") - requests[i]) / seconds;
            programs[i]->pointerQueriesPerSecond =
                (double) (countLines (logs[i], ": Request(38)", "QueryPointer") - queries[i]) / seconds;
        }
    }
    for (auto pid : pids)
        if (pid > 0)
            launch::stop (pid);
}
} // namespace

int main (int argc, char** argv)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        std::fprintf (stderr, "No X display: run under xvfb-run -a\n");
        return 1;
    }
    const double seconds = argc > 1 ? std::max (1.0, std::atof (argv[1])) : 20.0;
    const int rounds = argc > 2 ? std::max (1, std::atoi (argv[2])) : 3;

    Program floor{ { "floor", ZELVANO_STARTUP_FLOOR_PATH, launch::makeTempFolder ("idle_floor") }, {} };
    Program app{ { "Zelvano", ZELVANO_STARTUP_APP_PATH, launch::makeTempFolder ("idle_app") }, {} };
    std::vector<Program*> programs{ &floor, &app };

    // The pointer rests off both windows, as while the user works elsewhere.
    const bool pointerMoved = std::system ("xdotool mousemove 0 0 >/dev/null 2>&1") == 0;
    std::printf ("both idle side by side, %.0f s a round after %.0f s to settle; pointer %s\n", seconds, settleSeconds,
                 pointerMoved ? "at 0,0" : "where the server put it (no xdotool)");

    for (int round = 0; round < rounds; ++round)
    {
        if (!watchRound (programs, seconds))
        {
            std::fprintf (stderr, "no first frame in round %d\n", round + 1);
            return 1;
        }
        for (auto* p : programs)
            std::printf ("round %d  %-8s CPU %6.3f %% of a core  %7.1f context switches/s\n", round + 1, p->name,
                         p->samples.back().cpuPercent, p->samples.back().switchesPerSecond);
    }

    const bool traced = std::system ("command -v xtrace >/dev/null 2>&1") == 0;
    if (traced)
        countRequests (programs, seconds);

    auto medianOf = [] (const Program& p, double Sample::*field)
    {
        std::vector<double> v;
        for (const auto& s : p.samples)
            v.push_back (s.*field);
        return median (v);
    };
    for (auto* p : programs)
    {
        std::printf ("%-8s idle: median CPU %6.3f %% of a core, %7.1f context switches/s", p->name,
                     medianOf (*p, &Sample::cpuPercent), medianOf (*p, &Sample::switchesPerSecond));
        if (p->requestsPerSecond >= 0.0)
            std::printf (", %6.1f X requests/s of which %5.1f pointer queries", p->requestsPerSecond,
                         p->pointerQueriesPerSecond);
        std::printf ("\n");
    }
    if (!traced)
        std::printf ("X requests not counted: xtrace is not installed\n");
    std::printf ("Zelvano / floor idle CPU (medians): %.2fx\n",
                 medianOf (app, &Sample::cpuPercent) / medianOf (floor, &Sample::cpuPercent));
    std::printf ("Zelvano / floor context switches (medians): %.2fx\n",
                 medianOf (app, &Sample::switchesPerSecond) / medianOf (floor, &Sample::switchesPerSecond));

    for (auto* p : programs)
        std::system (("rm -rf '" + p->home + "'").c_str());
    return 0;
}
