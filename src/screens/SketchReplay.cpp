#include "screens/SketchReplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "codecs/Png.h"
#include "store/SketchHistory.h"

namespace {

constexpr cb::Rgba8 kWhite{255, 255, 255, 255};
// Steps larger than this are walked once from their first pixel rather than twice from an end.
constexpr size_t kTwoWalkPixels = size_t(1) << 20;
// Units of work per pixel: laying a difference on a picture, finding a changed pixel, walking one.
constexpr size_t kLayUnits = 2, kMarkUnits = 2, kWalkUnits = 16, kColourUnits = 16;

cb::Rgba8 xorOf(cb::Rgba8 a, const uint8_t* d) {
    return {uint8_t(a.r ^ d[0]), uint8_t(a.g ^ d[1]), uint8_t(a.b ^ d[2]), uint8_t(a.a ^ d[3])};
}

}  // namespace

SketchReplay::SketchReplay(std::vector<cb::Rgba8> final, int width, int height, const SketchHistory& history)
    : nWidth(width), nHeight(height), finalPicture(std::move(final)) {
    const size_t applied = std::min(history.nApplied, history.listStep.size());
    listStep.assign(history.listStep.begin(), history.listStep.begin() + std::ptrdiff_t(applied));
    if (finalPicture.size() != size_t(width) * size_t(height)) {
        finalPicture.assign(size_t(width) * size_t(height), kWhite);
        listStep.clear();
    }
    nUndo = nCurrent = nAhead = listStep.size();
    shown = finalPicture;
}

SketchReplay::~SketchReplay() = default;

bool SketchReplay::Prepare(size_t budget) {
    if (bPrepared) return true;
    budget = std::max<size_t>(budget, 1);
    size_t worked = 0;
    while (nUndo > nFirst && worked < budget) {
        const PaperStep& step = listStep[nUndo - 1];
        const cb::IntRect r = step.rt;
        if (!scUndo) {
            if (!step.Fits(nWidth, nHeight)) {
                nFirst = nUndo;  // the walk ends before this step: the replay starts after it
                break;
            }
            scUndo = std::make_unique<cb::png::StepDecoder>(step.png);
            nUndoRows = 0;
        }
        if (!scUndo->done()) {
            const size_t share = budget - worked;
            scUndo->step(share);
            worked += scUndo->lastWork();
            if (!scUndo->done()) continue;
        }
        if (scUndo->failed() || scUndo->width() != r.w || scUndo->height() != r.h) {
            scUndo.reset();
            nFirst = nUndo;
            break;
        }
        // The difference's rows, top row first, laid on the paper's rows from the rectangle's top.
        const int rows = int(std::max<size_t>(1, (budget > worked ? budget - worked : 0) / (size_t(r.w) * kLayUnits)));
        const int end = std::min(r.h, nUndoRows + rows);
        for (int y = nUndoRows; y < end; ++y) {
            const uint8_t* d = scUndo->row(y);
            cb::Rgba8* p = shown.data() + size_t(r.y + r.h - 1 - y) * size_t(nWidth) + size_t(r.x);
            for (int x = 0; x < r.w; ++x) p[x] = xorOf(p[x], d + size_t(x) * 4);
        }
        worked += size_t(end - nUndoRows) * size_t(r.w) * kLayUnits;
        nUndoRows = end;
        if (nUndoRows < r.h) continue;
        scUndo.reset();
        --nUndo;
    }
    if (nUndo > nFirst) return false;
    bFromWhite = std::all_of(shown.begin(), shown.end(), [](cb::Rgba8 p) { return p == kWhite; });
    bPrepared = true;
    nCurrent = nAhead = nFirst;
    ahead = shown;
    return true;
}

bool SketchReplay::walkSome(size_t& units) {
    const cb::IntRect r = listStep[nAhead].rt;
    const uint32_t w = uint32_t(r.w);
    const size_t area = size_t(r.w) * size_t(r.h);
    std::vector<uint32_t>& order = building.order;
    for (;;) {
        if (!bInWalk) {
            // The next piece: from the first changed pixel not yet walked.
            while (nScan < area && mark[nScan] != 1) ++nScan;
            if (nScan >= area) return true;
            nBase = nHead = order.size();
            order.push_back(uint32_t(nScan));
            mark[nScan] = 2;
            bInWalk = true;
            bSecondWalk = false;
        }
        // Breadth first over the changed pixels of the piece.
        while (nHead < order.size()) {
            if (units == 0) return false;
            const uint32_t p = order[nHead++];
            const uint32_t x = p % w, y = p / w;
            auto visit = [&](uint32_t q) {
                if (mark[q] == 1) {
                    mark[q] = 2;
                    order.push_back(q);
                }
            };
            if (x > 0) visit(p - 1);
            if (x + 1 < w) visit(p + 1);
            if (y > 0) visit(p - w);
            if (y + 1 < uint32_t(r.h)) visit(p + w);
            units = units > kWalkUnits ? units - kWalkUnits : 0;
        }
        if (!bSecondWalk && order.size() - nBase <= kTwoWalkPixels) {
            // Again from the last pixel reached, an end of the piece, so a stroke runs along itself.
            const uint32_t end = order.back();
            for (size_t i = nBase; i < order.size(); ++i) mark[order[i]] = 1;
            order.resize(nBase);
            nHead = nBase;
            order.push_back(end);
            mark[end] = 2;
            bSecondWalk = true;
            continue;
        }
        bInWalk = false;
    }
}

bool SketchReplay::PrepareAhead(size_t budget) {
    if (!bPrepared) return false;
    size_t units = std::max<size_t>(budget, 1);
    while (units > 0 && nAhead < listStep.size()) {
        // Far enough ahead: what is ready waits to be shown.
        if (!listReady.empty() && nReadyPixels >= kAheadPixels) return false;
        const PaperStep& step = listStep[nAhead];
        const cb::IntRect r = step.rt;
        switch (eAhead) {
            case Ahead::Decode:
                if (!scAhead) scAhead = std::make_unique<cb::png::StepDecoder>(step.png);
                scAhead->step(units);
                units -= std::min(units, scAhead->lastWork());
                if (!scAhead->done()) break;
                if (scAhead->failed() || scAhead->width() != r.w || scAhead->height() != r.h) {
                    // It applied while undoing, so this does not happen; shown as a step without pixels.
                    scAhead.reset();
                    listReady.emplace_back();
                    ++nAhead;
                    break;
                }
                mark.assign(size_t(r.w) * size_t(r.h), 0);
                nMarkRows = 0;
                nChanged = 0;
                eAhead = Ahead::Mark;
                break;
            case Ahead::Mark: {
                // mark is bottom row first, as the paper; the difference's rows are top row first.
                const int rows = int(std::max<size_t>(1, units / (size_t(r.w) * kMarkUnits)));
                const int end = std::min(r.h, nMarkRows + rows);
                for (int y = nMarkRows; y < end; ++y) {
                    const uint8_t* d = scAhead->row(r.h - 1 - y);
                    uint8_t* m = mark.data() + size_t(y) * size_t(r.w);
                    for (int x = 0; x < r.w; ++x) {
                        uint32_t v;
                        std::memcpy(&v, d + size_t(x) * 4, 4);
                        m[x] = v != 0;
                        nChanged += v != 0;
                    }
                }
                const size_t done = size_t(end - nMarkRows) * size_t(r.w) * kMarkUnits;
                units = units > done ? units - done : 0;
                nMarkRows = end;
                if (nMarkRows < r.h) break;
                building = {};
                // Room for every changed pixel at once: growing the order while walking would copy it.
                building.order.reserve(nChanged);
                building.colour.reserve(nChanged);
                nScan = 0;
                bInWalk = false;
                eAhead = Ahead::Walk;
                break;
            }
            case Ahead::Walk:
                if (!walkSome(units)) break;
                mark = {};
                nColoured = 0;
                eAhead = Ahead::Colours;
                break;
            case Ahead::Colours: {
                // Each changed pixel's place on the paper and its colour after the step.
                const size_t n = std::min(building.order.size() - nColoured, std::max<size_t>(1, units / kColourUnits));
                const uint32_t w = uint32_t(r.w);
                for (size_t i = nColoured; i < nColoured + n; ++i) {
                    const uint32_t q = building.order[i];
                    const uint32_t x = q % w, y = q / w;
                    const uint32_t at = uint32_t(r.y + int(y)) * uint32_t(nWidth) + uint32_t(r.x) + x;
                    const cb::Rgba8 c = xorOf(ahead[at], scAhead->row(r.h - 1 - int(y)) + size_t(x) * 4);
                    ahead[at] = c;
                    building.order[i] = at;
                    building.colour.push_back(c);
                }
                nColoured += n;
                units = units > n * kColourUnits ? units - n * kColourUnits : 0;
                if (nColoured < building.order.size()) break;
                scAhead.reset();
                nReadyPixels += building.order.size();
                listReady.push_back(std::move(building));
                building = {};
                ++nAhead;
                eAhead = Ahead::Decode;
                break;
            }
        }
    }
    return nAhead >= listStep.size();
}

size_t SketchReplay::targetStep(double t) const {
    const size_t count = StepCount();
    return nFirst + std::min(count, size_t(std::clamp(t, 0.0, 1.0) * double(count)));
}

bool SketchReplay::Ready(double t) const {
    if (!bPrepared) return false;
    const size_t k = targetStep(t);
    return nAhead > k || nAhead >= listStep.size();
}

cb::IntRect SketchReplay::reveal(size_t upTo) {
    const Ready_Step& step = listReady.front();
    upTo = std::min(upTo, step.order.size());
    if (upTo <= nRevealed) return {};
    int x0 = nWidth, y0 = nHeight, x1 = -1, y1 = -1;
    for (size_t i = nRevealed; i < upTo; ++i) {
        const uint32_t p = step.order[i];
        shown[p] = step.colour[i];
        const int x = int(p % uint32_t(nWidth)), y = int(p / uint32_t(nWidth));
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    nRevealed = upTo;
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

cb::IntRect SketchReplay::SeekTo(double t) {
    if (!bPrepared || Finished()) return {};
    const size_t count = StepCount();
    const double at = std::clamp(t, 0.0, 1.0) * double(count);
    const size_t target = targetStep(t);
    // What is not ready yet is made ready here, at once, a step at a time as it is shown.
    auto readyFront = [&] {
        while (listReady.empty()) PrepareAhead(kFrameWork);
    };
    cb::IntRect changed;
    while (nCurrent < target) {
        readyFront();
        changed = changed.united(reveal(SIZE_MAX));
        nReadyPixels -= listReady.front().order.size();
        listReady.pop_front();
        nRevealed = 0;
        ++nCurrent;
    }
    if (nCurrent < listStep.size()) {
        readyFront();
        const double part = at - std::floor(at);
        changed = changed.united(reveal(size_t(part * double(listReady.front().order.size()))));
    }
    return changed;
}
