#pragma once

// Launching the application and its floor for the benchmarks that time or watch them: each program
// runs with a temporary HOME (and XDG folders) of its own, its output kept out of the report, and
// tells its first painted frame through ZELVANO_FIRST_PAINT_FILE (see app/FirstPaintMark.h).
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

namespace launch
{
inline long long monotonicNs()
{
    timespec now{};
    clock_gettime (CLOCK_MONOTONIC, &now);
    return (long long) now.tv_sec * 1000000000LL + now.tv_nsec;
}

inline std::string makeTempFolder (const std::string& what)
{
    std::string pattern = "/tmp/zelvano_" + what + "_XXXXXX";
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

    std::string firstPaintFile() const { return home + "/first_paint"; }
};

// Starts the program under its own HOME, with the environment's other settings; prefix (a program
// and its arguments, or empty) runs in front of it. The pid, or -1.
inline pid_t spawn (const Program& program, const std::vector<std::string>& prefix = {},
                    const std::vector<std::string>& extraSettings = {})
{
    std::vector<std::string> settings;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry = *e;
        bool replaced = false;
        for (const char* own :
             { "HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "ZELVANO_FIRST_PAINT_FILE=" })
            replaced = replaced || entry.rfind (own, 0) == 0;
        if (!replaced)
            settings.push_back (entry);
    }
    settings.push_back ("HOME=" + program.home);
    settings.push_back ("XDG_CONFIG_HOME=" + program.home + "/.config");
    settings.push_back ("XDG_DATA_HOME=" + program.home + "/.local/share");
    settings.push_back ("XDG_CACHE_HOME=" + program.home + "/.cache");
    settings.push_back ("ZELVANO_FIRST_PAINT_FILE=" + program.firstPaintFile());
    settings.insert (settings.end(), extraSettings.begin(), extraSettings.end());
    std::vector<char*> envp;
    for (auto& s : settings)
        envp.push_back (s.data());
    envp.push_back (nullptr);

    std::vector<std::string> args = prefix;
    args.push_back (program.path);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    // Their output (ALSA's note that there is no sequencer) stays out of the report.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init (&quiet);
    posix_spawn_file_actions_addopen (&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp (&pid, argv[0], &quiet, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy (&quiet);
    if (spawned != 0)
    {
        std::fprintf (stderr, "posix_spawn %s: %s\n", argv[0], std::strerror (spawned));
        return -1;
    }
    return pid;
}

// The monotonic time of the program's first frame, or -1 when it ended or timed out before one.
inline long long waitForFirstFrame (const Program& program, pid_t pid, double timeoutMs)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli> (timeoutMs);
    while (std::chrono::steady_clock::now() < giveUp)
    {
        std::ifstream in (program.firstPaintFile());
        long long paintedNs = 0;
        if (in >> paintedNs)
            return paintedNs;
        int status = 0;
        if (waitpid (pid, &status, WNOHANG) == pid)
        {
            std::fprintf (stderr, "%s ended before its first frame\n", program.name);
            return -1;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return -1;
}

// Stopped, not closed: nothing it keeps matters, the folders are thrown away afterwards.
inline void stop (pid_t pid)
{
    kill (pid, SIGTERM);
    for (int i = 0; i < 3000; ++i)
    {
        int status = 0;
        if (waitpid (pid, &status, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    kill (pid, SIGKILL);
    waitpid (pid, nullptr, 0);
}
} // namespace launch
