#pragma once
// The 38 palette colours and the wheel geometry that puts each one under its sample position.
#include <array>
#include <cstdint>

namespace assetgen {

struct Rgb8 {
    uint8_t r, g, b;
};

constexpr int kColorCount = 38;
constexpr int kWheelSize = 1030;
constexpr double kWheelCenter = 515;

// Sample positions in the wheel picture (origin bottom-left, y up); entry k-1 is colour k.
extern const std::array<std::array<int, 2>, kColorCount> kWheelSamples;
// Colour k is entry k-1.
extern const std::array<Rgb8, kColorCount> kPalette;

}  // namespace assetgen
