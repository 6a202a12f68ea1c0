#include "screens/Sketch_Replay.h"

#include <algorithm>
#include <cmath>

#include "store/Sketch_History.h"

namespace {

constexpr cb::Rgba8 kWhite{255, 255, 255, 255};
// Steps larger than this are walked once from their first pixel rather than twice from an end.
constexpr size_t kTwoWalkPixels = size_t(1) << 20;

}  // namespace

Sketch_Replay::Sketch_Replay(std::vector<cb::Rgba8> final, int width, int height, const Sketch_History& history)
    : nWidth(width), nHeight(height), finalPicture(std::move(final)) {
    const size_t applied = std::min(history.nApplied, history.listStep.size());
    listStep.assign(history.listStep.begin(), history.listStep.begin() + std::ptrdiff_t(applied));
    nUndo = listStep.size();
    nCurrent = listStep.size();
    if (finalPicture.size() != size_t(width) * size_t(height)) {
        finalPicture.assign(size_t(width) * size_t(height), kWhite);
        listStep.clear();
        nUndo = nCurrent = 0;
    }
    shown = finalPicture;
}

bool Sketch_Replay::Prepare(size_t pixelBudget) {
    if (bPrepared) return true;
    size_t worked = 0;
    while (nUndo > 0 && worked < pixelBudget) {
        const Paper_Step& step = listStep[nUndo - 1];
        if (!step.Apply({shown.data()}, nWidth, nHeight)) break;  // the walk ends before this step
        worked += size_t(std::max(0, step.rt.w)) * size_t(std::max(0, step.rt.h));
        --nUndo;
    }
    if (nUndo > 0 && worked < pixelBudget) {
        nFirst = nUndo;  // a step that does not apply: the replay starts after it
        nUndo = 0;
    } else if (nUndo > 0) {
        return false;
    }
    bFromWhite = std::all_of(shown.begin(), shown.end(), [](cb::Rgba8 p) { return p == kWhite; });
    next = shown;
    bPrepared = true;
    beginStep(nFirst);
    return true;
}

void Sketch_Replay::beginStep(size_t index) {
    nCurrent = index;
    order.clear();
    nRevealed = 0;
    if (index >= listStep.size()) return;
    const Paper_Step& step = listStep[index];
    step.Apply({next.data()}, nWidth, nHeight);  // it applied while undoing, so it applies again
    const cb::IntRect r = step.rt;
    const size_t area = size_t(r.w) * size_t(r.h);
    // 1: changed and not yet walked; 2: walked.
    std::vector<uint8_t> mark(area, 0);
    for (int y = 0; y < r.h; ++y) {
        const size_t at = size_t(r.y + y) * size_t(nWidth) + size_t(r.x);
        for (int x = 0; x < r.w; ++x)
            if (!(shown[at + size_t(x)] == next[at + size_t(x)])) mark[size_t(y) * size_t(r.w) + size_t(x)] = 1;
    }
    // Breadth first over the changed pixels of one piece, from `seed`, appended to the order
    // (rectangle indexes for now).
    auto walk = [&](uint32_t seed) {
        size_t head = order.size();
        order.push_back(seed);
        mark[seed] = 2;
        while (head < order.size()) {
            const uint32_t p = order[head++];
            const int x = int(p % uint32_t(r.w)), y = int(p / uint32_t(r.w));
            auto visit = [&](uint32_t q) {
                if (mark[q] == 1) {
                    mark[q] = 2;
                    order.push_back(q);
                }
            };
            if (x > 0) visit(p - 1);
            if (x + 1 < r.w) visit(p + 1);
            if (y > 0) visit(p - uint32_t(r.w));
            if (y + 1 < r.h) visit(p + uint32_t(r.w));
        }
    };
    for (uint32_t p = 0; p < area; ++p) {
        if (mark[p] != 1) continue;
        const size_t base = order.size();
        walk(p);
        if (order.size() - base > kTwoWalkPixels) continue;
        // Again from the last pixel reached, an end of the piece, so a stroke runs along itself.
        const uint32_t end = order.back();
        for (size_t i = base; i < order.size(); ++i) mark[order[i]] = 1;
        order.resize(base);
        walk(end);
    }
    for (uint32_t& p : order)
        p = uint32_t(size_t(r.y) + p / uint32_t(r.w)) * uint32_t(nWidth) + uint32_t(r.x) + p % uint32_t(r.w);
}

cb::IntRect Sketch_Replay::reveal(size_t upTo) {
    upTo = std::min(upTo, order.size());
    if (upTo <= nRevealed) return {};
    int x0 = nWidth, y0 = nHeight, x1 = -1, y1 = -1;
    for (size_t i = nRevealed; i < upTo; ++i) {
        const uint32_t p = order[i];
        shown[p] = next[p];
        const int x = int(p % uint32_t(nWidth)), y = int(p / uint32_t(nWidth));
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    nRevealed = upTo;
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

cb::IntRect Sketch_Replay::SeekTo(double t) {
    if (!bPrepared || Finished()) return {};
    const size_t count = StepCount();
    const double at = std::clamp(t, 0.0, 1.0) * double(count);
    const size_t whole = std::min(count, size_t(at));
    const size_t target = nFirst + whole;
    cb::IntRect changed;
    while (nCurrent < target) {
        changed = changed.united(reveal(order.size()));
        beginStep(nCurrent + 1);
    }
    if (nCurrent < listStep.size()) {
        const double part = at - double(whole);
        changed = changed.united(reveal(size_t(part * double(order.size()))));
    }
    return changed;
}
