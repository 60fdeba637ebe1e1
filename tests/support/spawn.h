// A program started as a child process, never through a shell: the process
// tests' kelvora and the window tests' X server, window manager and game.
#pragma once

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

// Where the child's standard streams go (-1: where this process's go), the
// one descriptor above them it keeps (-1: none), and what it does before
// the exec (limits, signal dispositions).
struct ChildStreams {
    int in = -1, out = -1, err = -1;
    int keep = -1;
    std::function<void()> beforeExec = nullptr;
};

// argv[0] is the program's path; env its whole environment. Every other
// descriptor from 3 up is closed in the child. The child's pid, or -1.
inline pid_t spawnChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                        const ChildStreams& streams = {}) {
    // Made before forking: the child only calls what is safe after a fork.
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (streams.in >= 0) dup2(streams.in, STDIN_FILENO);
        if (streams.out >= 0) dup2(streams.out, STDOUT_FILENO);
        if (streams.err >= 0) dup2(streams.err, STDERR_FILENO);
        for (int fd = 3; fd < 256; ++fd)
            if (fd != streams.keep) close(fd);
        if (streams.beforeExec) streams.beforeExec();
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// This process's environment, for a child that gets it as it is.
inline std::vector<std::string> currentEnvironment() {
    extern char** environ;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    return env;
}
