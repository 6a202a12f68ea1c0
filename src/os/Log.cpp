#include "os/Log.h"

#include <cstdio>

namespace cb {
namespace {
Log::Sink& sink() {
    static Log::Sink s;
    return s;
}
bool& verbose() {
    static bool v = true;
    return v;
}
void emit(LogLevel level, const std::string& message) {
    if (sink()) {
        sink()(level, message);
        return;
    }
    if (level == LogLevel::Info && !verbose()) return;
    std::fprintf(stderr, "%s%s\n", level == LogLevel::Error ? "error: " : "", message.c_str());
}
}  // namespace

void Log::info(const std::string& message) { emit(LogLevel::Info, message); }
void Log::error(const std::string& message) { emit(LogLevel::Error, message); }
Log::Sink Log::setSink(Sink s) {
    Sink old = std::move(sink());
    sink() = std::move(s);
    return old;
}
void Log::setVerbose(bool v) { verbose() = v; }

}  // namespace cb
