// The kelvora program run as a child process, never through a shell: its
// exit status and what it printed, in a fresh folder for its files.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/spawn.h"
#include "support/temp_dir.h"

struct Outcome {
    int status = -1;  // the exit status; minus the signal's number when one killed it
    std::string out, err;
};

inline int exitStatus(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return -WTERMSIG(waitStatus);
    return -1000;
}

struct ChildSetup {
    int stdoutFd = -1;                 // -1: the file "stdout"
    std::function<void()> beforeExec;  // runs in the child (limits, signal dispositions)
};

class ProcessTest : public TempDirTest {
protected:
    // Starts kelvora with the arguments, stdin from /dev/null, stdout and
    // stderr to files.
    pid_t start(const std::vector<std::string>& args, const ChildSetup& setup = {}) {
        std::vector<std::string> argv = args;
        argv.insert(argv.begin(), KELVORA_BINARY);
        const std::string out = path("stdout"), err = path("stderr");
        const int in = open("/dev/null", O_RDONLY);
        const int o = setup.stdoutFd >= 0 ? setup.stdoutFd : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const pid_t pid =
            spawnChild(argv, currentEnvironment(), {.in = in, .out = o, .err = e, .beforeExec = setup.beforeExec});
        for (int fd : {in, e, setup.stdoutFd >= 0 ? -1 : o})
            if (fd >= 0) close(fd);
        EXPECT_GT(pid, 0) << "cannot start " << KELVORA_BINARY;
        return pid;
    }
    Outcome finish(pid_t pid) {
        Outcome o;
        int waitStatus = 0;
        if (pid > 0 && waitpid(pid, &waitStatus, 0) == pid) o.status = exitStatus(waitStatus);
        o.out = fileText(path("stdout"));
        o.err = fileText(path("stderr"));
        return o;
    }
    Outcome kelvora(const std::vector<std::string>& args) { return finish(start(args)); }
};
