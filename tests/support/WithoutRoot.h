#pragma once
// Runs a piece of a test in a forked child that gives up root first: root ignores permission
// bits, so a test of a folder that cannot be written runs the write this way (as CI runs as root).
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace cbtest {

// Exit codes of the child beyond what `body` returns.
constexpr int kRootKept = 125;   // root could not be given up
constexpr int kBodyThrew = 126;  // `body` threw

// The child's exit code: what `body` returned, kRootKept or kBodyThrew; -1 when it did not exit.
inline int runWithoutRoot(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // 65534 is the unprivileged "nobody" user and group.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(kRootKept);
        int code = kBodyThrew;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace cbtest
