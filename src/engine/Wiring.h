#pragma once
// Wiring a screen once: the scene builder hands a screen's references to other objects over in
// one struct, and the screen checks them when it takes them and again when it is created. A
// reference the builder forgot is then an error at start-up that names it, not a button that
// silently does nothing.
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

namespace cb {

class WiringError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// One reference to check: its name and where it points (null when it was not handed over).
using WiredRef = std::pair<const char*, const void*>;

// Throws WiringError naming `owner` and every reference of `refs` that is null.
inline void requireWired(const char* owner, std::initializer_list<WiredRef> refs) {
    std::string missing;
    for (const auto& [name, ptr] : refs)
        if (ptr == nullptr) missing += (missing.empty() ? "" : ", ") + std::string(name);
    if (!missing.empty()) throw WiringError(std::string(owner) + " was not handed its " + missing);
}

}  // namespace cb
