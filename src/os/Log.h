#pragma once
// The debug log: information and error lines. Goes to stderr unless a sink is set (tests record).
#include <functional>
#include <string>

namespace cb {

enum class LogLevel { Info, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;
    static void info(const std::string& message);
    static void error(const std::string& message);
    // Replaces the output; an empty sink restores stderr. Returns the previous sink.
    static Sink setSink(Sink sink);
    // When false, information lines are dropped (errors always pass).
    static void setVerbose(bool verbose);
};

}  // namespace cb
