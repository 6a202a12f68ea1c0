#pragma once
// Runs a shell command and gives back what it printed on stdout (empty when it cannot start).
#include <cstdio>
#include <string>

namespace cbtest {

inline std::string shellOutput(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    return out;
}

}  // namespace cbtest
