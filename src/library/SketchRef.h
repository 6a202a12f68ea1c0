#pragma once
// Which sketch: one of the book's twelve (n = 1..12) or a picture of one's own (k = 1..99).
//
// The app counts both in one run of sketch numbers: the book's are 1..12, one's own 12 + k. That
// number is the stored form: G_Data.arrSketch's index + 1, the lines of Finished.txt, the history
// files' names, "--sketch N" and the page's "?sketch=N". A SketchRef is made only from a number in
// that range, so holding one says which files belong to it (SketchLibrary).
#include <compare>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/G_Def.h"

// A number or text that names no sketch; what() says what was given and what is allowed.
class SketchRefError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class SketchRef {
public:
    static constexpr int kBookSketches = G_Def::MAX::SKETCH;
    static constexpr int kMaxOwn = G_Def::MAX::IMPORT;
    static constexpr int kMaxNumber = kBookSketches + kMaxOwn;

    // The book's sketch n (1..12) / one's own picture k (1..99); throws SketchRefError otherwise.
    static SketchRef Book(int n);
    static SketchRef Own(int k);
    // From the sketch number (1..12 the book's, 13..111 one's own) or its index (number - 1);
    // throws SketchRefError outside that range.
    static SketchRef FromNumber(int number);
    static SketchRef FromIndex(int index) { return FromNumber(index + 1); }
    // The sketch number as text: decimal digits only (no sign or space; leading zeros are read as
    // older files wrote them), in range.
    // Throws SketchRefError naming the text.
    static SketchRef Parse(std::string_view text);
    // Whether a sketch number belongs to a picture of one's own (numbers after the book's).
    static constexpr bool IsOwnNumber(int number) { return number > kBookSketches; }

    [[nodiscard]] bool IsOwn() const { return own_; }
    [[nodiscard]] int Number() const { return own_ ? kBookSketches + value_ : value_; }
    [[nodiscard]] int Index() const { return Number() - 1; }
    // n for the book's sketch, k for one's own picture.
    [[nodiscard]] int Value() const { return value_; }
    // What Parse reads: the sketch number in decimal.
    [[nodiscard]] std::string Format() const { return std::to_string(Number()); }

    friend bool operator==(const SketchRef&, const SketchRef&) = default;
    friend auto operator<=>(const SketchRef& a, const SketchRef& b) { return a.Number() <=> b.Number(); }

private:
    SketchRef(bool own, int value) : own_(own), value_(value) {}
    bool own_;
    int value_;
};
