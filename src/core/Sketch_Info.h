#pragma once
// One sketch's stored colouring: the PNG bytes of its paper, or nothing when never coloured.
#include <cstdint>
#include <optional>
#include <vector>

struct Sketch_Info {
    // Absent (null) until the sketch has been coloured and stored. An empty array is distinct
    // from null: it is what a store holds when it was written with zero bytes.
    std::optional<std::vector<uint8_t>> txbyte;

    bool operator==(const Sketch_Info&) const = default;
};
