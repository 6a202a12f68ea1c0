#include "os/Log.h"

#include <cstdio>

#include "base/AppState.h"

namespace cb {
namespace {
// Kept by the owner of the process's state, so a sink a test left behind (its captures gone with
// it) never outlives the test. Without an owner (before main made one, after it ended) the
// messages go to stderr.
struct Settings {
    Log::Sink sink;
    bool verbose = true;
};
void emit(LogLevel level, const std::string& message) {
    if (AppState* owner = AppState::currentOrNull()) {
        const Settings& s = owner->get<Settings>();
        if (s.sink) {
            s.sink(level, message);
            return;
        }
        if (level == LogLevel::Info && !s.verbose) return;
    }
    std::fprintf(stderr, "%s%s\n", level == LogLevel::Error ? "error: " : "", message.c_str());
}
}  // namespace

void Log::info(const std::string& message) { emit(LogLevel::Info, message); }
void Log::error(const std::string& message) { emit(LogLevel::Error, message); }
Log::Sink Log::setSink(Sink s) {
    Sink& sink = ownedState<Settings>().sink;
    Sink old = std::move(sink);
    sink = std::move(s);
    return old;
}
void Log::setVerbose(bool v) { ownedState<Settings>().verbose = v; }

}  // namespace cb
