// libFuzzer target for the undo history file (SketchHistory::Decode) and the step pictures in
// it (PaperStep::Apply, which decodes each one's PNG).
//
// The file ends in a hash of everything before it; the target puts the right hash there first,
// so the fuzzer's inputs reach the parser instead of stopping at the check. Everything Decode
// accepts must encode back to the same bytes, and applying every step twice must leave a small
// paper as it was (a step is its own inverse).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "store/SketchHistory.h"
#include "base/AppState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const cb::AppState state;  // each input starts from nothing the last one left
    constexpr int kW = 64, kH = 64;
    std::vector<uint8_t> bytes(data, data + size);
    if (bytes.size() >= 8) {
        const uint64_t h = SketchHistory::Hash64({bytes.data(), bytes.size() - 8});
        for (int i = 0; i < 8; ++i) bytes[bytes.size() - 8 + size_t(i)] = uint8_t(h >> (8 * i));
    }
    try {
        const SketchHistory history = SketchHistory::Decode(bytes, kW, kH, size_t(1) << 20);
        if (history.Encode() != bytes) std::abort();
        std::vector<cb::Rgba8> paper(size_t(kW) * kH), start;
        for (size_t i = 0; i < paper.size(); ++i) paper[i] = {uint8_t(i), uint8_t(i >> 8), 7, 255};
        start = paper;
        for (const auto& step : history.listStep)
            for (int k = 0; k < 2; ++k) step.Apply({paper.data()}, kW, kH);
        if (std::memcmp(paper.data(), start.data(), paper.size() * sizeof(cb::Rgba8)) != 0) std::abort();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
