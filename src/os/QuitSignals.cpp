#include "os/QuitSignals.h"

#include <atomic>
#include <mutex>

#ifndef __EMSCRIPTEN__
#include <signal.h>
#include <unistd.h>

#include <thread>
#endif

namespace cb::QuitSignals {
namespace {

std::atomic<int> first{0};
std::mutex wakeMutex;
std::function<void()> wakeFn;

[[maybe_unused]] void wakeUp() {  // unused in the browser, which has no signals
    std::function<void()> fn;
    {
        std::lock_guard<std::mutex> lock(wakeMutex);
        fn = wakeFn;
    }
    if (fn) fn();
}

}  // namespace

#ifndef __EMSCRIPTEN__
void install() {
    static std::once_flag once;
    std::call_once(once, [] {
        sigset_t set;
        sigemptyset(&set);
        for (int s : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaddset(&set, s);
        if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
        std::thread([set] {
            for (;;) {
                int sig = 0;
                if (sigwait(&set, &sig) != 0) continue;
                int none = 0;
                if (first.compare_exchange_strong(none, sig))
                    wakeUp();
                else
                    ::_exit(128 + sig);
            }
        }).detach();
    });
}
#else
void install() {}
#endif

int caught() { return first.load(std::memory_order_relaxed); }

void setWake(std::function<void()> wake) {
    std::lock_guard<std::mutex> lock(wakeMutex);
    wakeFn = std::move(wake);
}

const char* name(int signal) {
#ifndef __EMSCRIPTEN__
    switch (signal) {
        case SIGHUP: return "SIGHUP";
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        case SIGQUIT: return "SIGQUIT";
    }
#endif
    return "a signal";
}

void setCaughtForTest(int signal) { first.store(signal); }

}  // namespace cb::QuitSignals
