#pragma once
// Wiring a screen once: the scene builder hands a screen's references to other objects over in
// one struct, and the screen checks them when it takes them and again when it is created. A
// reference the builder forgot is then an error at start-up that names it, not a button that
// silently does nothing.
#include <array>
#include <cstddef>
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

// Collects the references of `owner` that were not handed over; done() throws a WiringError
// naming the owner and every one of them ("goLock[2]" for an entry of a row).
class WiringCheck {
public:
    explicit WiringCheck(const char* owner) : owner_(owner) {}

    WiringCheck& ref(const char* name, const void* ptr) {
        if (ptr == nullptr) add(name);
        return *this;
    }
    WiringCheck& refs(std::initializer_list<WiredRef> refs) {
        for (const auto& [name, ptr] : refs) ref(name, ptr);
        return *this;
    }
    template <class T, std::size_t N>
    WiringCheck& row(const char* name, const std::array<T*, N>& ptrs) {
        for (std::size_t i = 0; i < N; ++i)
            if (ptrs[i] == nullptr) add(std::string(name) + "[" + std::to_string(i) + "]");
        return *this;
    }
    void done() const {
        if (!missing_.empty()) throw WiringError(owner_ + " was not handed its " + missing_);
    }

private:
    void add(const std::string& name) { missing_ += (missing_.empty() ? "" : ", ") + name; }

    std::string owner_;
    std::string missing_;
};

// Throws WiringError naming `owner` and every reference of `refs` that is null.
inline void requireWired(const char* owner, std::initializer_list<WiredRef> refs) {
    WiringCheck(owner).refs(refs).done();
}

}  // namespace cb
