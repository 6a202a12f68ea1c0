#include "screens/ReplayMovie.h"

#include <algorithm>
#include <cstring>

#include "core/G_Def.h"
#include "screens/GalleryExport.h"
#include "screens/SketchReplay.h"

int ReplayMovie::Width() { return G_Def::SIZE::PAPER_WIDTH / 2; }
int ReplayMovie::Height() { return G_Def::SIZE::PAPER_HEIGHT / 2; }

std::vector<uint8_t> ReplayMovie::Make(const cb::Texture& colouring, const cb::Texture& lineArt,
                                       const SketchHistory& history) {
    ReplayMovieJob job(colouring, lineArt, history);
    while (job.Step()) {
    }
    return job.Take();
}

namespace {

void copyPixels(const cb::Texture& from, cb::Texture& to, cb::IntRect r) {
    for (int y = r.y; y < r.y + r.h; ++y) {
        const size_t at = size_t(y) * size_t(to.width()) + size_t(r.x);
        std::memcpy(to.data() + at, from.data() + at, size_t(r.w) * sizeof(cb::Rgba8));
    }
}

}  // namespace

ReplayMovieJob::ReplayMovieJob(const cb::Texture& colouring, const cb::Texture& lineArt, const SketchHistory& history)
    : txLine(lineArt.width(), lineArt.height()),
      txShown(colouring.width(), colouring.height()),
      txComposed(G_Def::SIZE::PAPER_WIDTH, G_Def::SIZE::PAPER_HEIGHT),
      txFrame(ReplayMovie::Width(), ReplayMovie::Height()),
      txPrevious(ReplayMovie::Width(), ReplayMovie::Height()),
      movie(ReplayMovie::Width(), ReplayMovie::Height()) {
    const int w = colouring.width(), h = colouring.height();
    std::memcpy(txLine.data(), lineArt.data(), size_t(lineArt.width()) * size_t(lineArt.height()) * sizeof(cb::Rgba8));
    scReplay = std::make_unique<SketchReplay>(
        std::vector<cb::Rgba8>(colouring.data(), colouring.data() + size_t(w) * size_t(h)), w, h, history);
}

ReplayMovieJob::~ReplayMovieJob() = default;

float ReplayMovieJob::Progress() const {
    switch (eStep) {
        case Phase::WalkBack: return 0.0f;
        case Phase::FirstFrame: return 0.05f;
        case Phase::Frames: return 0.05f + 0.9f * float(nFrame) / float(ReplayMovie::kPlayFrames);
        case Phase::Assemble: return 0.95f;
        case Phase::Done: return 1.0f;
    }
    return 0.0f;
}

cb::IntRect ReplayMovieJob::drawFrame(cb::IntRect changed) {
    const SketchReplay& r = *scReplay;
    changed = changed.intersected({0, 0, r.Width(), r.Height()});
    if (changed.empty()) return {};
    for (int y = changed.y; y < changed.y + changed.h; ++y) {
        const size_t at = size_t(y) * size_t(r.Width()) + size_t(changed.x);
        std::memcpy(txShown.data() + at, r.Shown() + at, size_t(changed.w) * sizeof(cb::Rgba8));
    }
    GalleryExport::ComposeInto(txShown, txLine, txComposed, changed);
    const int fw = txFrame.width(), fh = txFrame.height();
    const cb::IntRect area = cb::downscaledArea(changed, txComposed.width(), txComposed.height(), fw, fh);
    cb::downscaleInto(txComposed, txFrame, area);
    // The rows and columns that changed, in the file's order (top row first).
    int x0 = fw, x1 = -1, y0 = fh, y1 = -1;
    for (int y = area.y; y < area.y + area.h; ++y) {
        const cb::Rgba8* a = txFrame.data() + size_t(y) * fw;
        const cb::Rgba8* b = txPrevious.data() + size_t(y) * fw;
        int lo = area.x, hi = area.x + area.w - 1;
        while (lo <= hi && a[lo] == b[lo]) ++lo;
        if (lo > hi) continue;
        while (a[hi] == b[hi]) --hi;
        x0 = std::min(x0, lo), x1 = std::max(x1, hi);
        const int top = fh - 1 - y;
        y0 = std::min(y0, top), y1 = std::max(y1, top);
    }
    if (x1 < 0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

bool ReplayMovieJob::Step() {
    const int fw = txFrame.width(), fh = txFrame.height();
    const std::ptrdiff_t stride = -std::ptrdiff_t(fw) * 4;
    const uint8_t* topRow = reinterpret_cast<const uint8_t*>(txFrame.data() + size_t(fh - 1) * fw);
    switch (eStep) {
        case Phase::WalkBack:
            if (scReplay->Prepare()) eStep = Phase::FirstFrame;
            return true;
        case Phase::FirstFrame: {
            const SketchReplay& r = *scReplay;
            std::memcpy(txShown.data(), r.Shown(), size_t(r.Width()) * size_t(r.Height()) * sizeof(cb::Rgba8));
            GalleryExport::ComposeInto(txShown, txLine, txComposed, {0, 0, txComposed.width(), txComposed.height()});
            cb::downscaleInto(txComposed, txFrame);
            movie.AddFrame(topRow, stride, {0, 0, fw, fh}, ReplayMovie::kHoldStartMs);
            std::memcpy(txPrevious.data(), txFrame.data(), size_t(fw) * size_t(fh) * sizeof(cb::Rgba8));
            eStep = Phase::Frames;
            return true;
        }
        case Phase::Frames: {
            // The steps the next frame shows are made ready first, a share a step.
            if (!scReplay->Ready(double(nFrame + 1) / ReplayMovie::kPlayFrames)) {
                scReplay->PrepareAhead();
                return true;
            }
            ++nFrame;
            const cb::IntRect changed = scReplay->SeekTo(double(nFrame) / ReplayMovie::kPlayFrames);
            const cb::IntRect d = drawFrame(changed);
            const int delay = 1000 / ReplayMovie::kFps;
            if (d.empty()) {
                movie.Extend(delay);
            } else {
                movie.AddFrame(topRow, stride, d, delay);
                copyPixels(txFrame, txPrevious, {d.x, fh - d.y - d.h, d.w, d.h});
            }
            if (nFrame >= ReplayMovie::kPlayFrames) eStep = Phase::Assemble;
            return true;
        }
        case Phase::Assemble:
            movie.Extend(ReplayMovie::kHoldEndMs);
            arrFile = movie.Finish();
            eStep = Phase::Done;
            return false;
        case Phase::Done: return false;
    }
    return false;
}

std::vector<uint8_t> ReplayMovieJob::Take() {
    if (eStep != Phase::Done) return {};
    return std::move(arrFile);
}
