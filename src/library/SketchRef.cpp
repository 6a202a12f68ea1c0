#include "library/SketchRef.h"

namespace {

[[noreturn]] void outOfRange(const std::string& what) {
    throw SketchRefError(what + ": the book's sketches are 1 to " + std::to_string(SketchRef::kBookSketches) +
                         ", pictures of one's own " + std::to_string(SketchRef::kBookSketches + 1) + " to " +
                         std::to_string(SketchRef::kMaxNumber));
}

}  // namespace

SketchRef SketchRef::Book(int n) {
    if (n < 1 || n > kBookSketches) outOfRange("no book sketch " + std::to_string(n));
    return {false, n};
}

SketchRef SketchRef::Own(int k) {
    if (k < 1 || k > kMaxOwn)
        throw SketchRefError("no picture of one's own " + std::to_string(k) + ": they are numbered 1 to " +
                             std::to_string(kMaxOwn));
    return {true, k};
}

SketchRef SketchRef::FromNumber(int number) {
    if (number < 1 || number > kMaxNumber) outOfRange("no sketch number " + std::to_string(number));
    return IsOwnNumber(number) ? SketchRef{true, number - kBookSketches} : SketchRef{false, number};
}

SketchRef SketchRef::Parse(std::string_view text) {
    // The text as given, cut short and with anything unprintable shown as '?'.
    std::string quoted = "\"";
    for (const char c : text.substr(0, 40)) quoted += (c >= ' ' && c <= '~') ? c : '?';
    quoted += text.size() > 40 ? "...\"" : "\"";
    if (text.empty()) throw SketchRefError("an empty text is no sketch number");
    int number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') throw SketchRefError(quoted + " is no sketch number: digits only");
        number = number * 10 + (c - '0');
        if (number > kMaxNumber) outOfRange(quoted + " is out of range");
    }
    if (number < 1) outOfRange(quoted + " is out of range");
    return FromNumber(number);
}
