#pragma once
// A child process for the kill tests: started with its stdout on a pipe, read line by line, killed.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace crashtest {

struct Child {
    pid_t pid = -1;
    int out = -1;  // read end of the child's stdout
};

inline Child spawn(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

// Reads from fd into `text` until `needle` appears (true) or the child closes its end or the
// time runs out (false).
inline bool readUntil(int fd, std::string& text, const std::string& needle, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (text.find(needle) == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return text.find(needle) != std::string::npos;
        text.append(buf, size_t(n));
    }
    return true;
}
inline void readAll(int fd, std::string& text) {
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
}

// The run's seed: CB_CRASH_SEED gives back the seed a failed run printed, otherwise a fresh one.
// It draws the children's seeds and the moments of the kills, so a replay kills the same saves
// at the same offsets (the disk's own timing still varies).
inline uint64_t runSeed() {
    if (const char* env = std::getenv("CB_CRASH_SEED"); env && *env) return std::strtoull(env, nullptr, 10);
    return (uint64_t(std::random_device{}()) << 32) ^ std::random_device{}();
}

}  // namespace crashtest
