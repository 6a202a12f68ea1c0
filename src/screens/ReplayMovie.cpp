#include "screens/ReplayMovie.h"

#include <algorithm>
#include <cstring>

#include "core/G_Def.h"
#include "platform/Apng.h"
#include "screens/GalleryExport.h"
#include "screens/Sketch_Replay.h"

int ReplayMovie::Width() { return G_Def::SIZE::PAPER_WIDTH / 2; }
int ReplayMovie::Height() { return G_Def::SIZE::PAPER_HEIGHT / 2; }

std::vector<uint8_t> ReplayMovie::Make(const cb::Texture& colouring, const cb::Texture& lineArt,
                                       const Sketch_History& history) {
    const int w = colouring.width(), h = colouring.height();
    Sketch_Replay replay({colouring.data(), colouring.data() + size_t(w) * size_t(h)}, w, h, history);
    while (!replay.Prepare()) {
    }
    const int fw = Width(), fh = Height();
    cb::Texture shown(w, h), frame(fw, fh), previous(fw, fh);
    cb::apng::Writer movie(fw, fh);
    // The frame as it looks now, at the movie's size; its first row is the picture's bottom one.
    auto draw = [&] {
        std::memcpy(shown.data(), replay.Shown(), size_t(w) * size_t(h) * sizeof(cb::Rgba8));
        cb::downscaleInto(*GalleryExport::ComposeSketch(shown, lineArt), frame);
    };
    const std::ptrdiff_t stride = -std::ptrdiff_t(fw) * 4;
    auto topRow = [&](const cb::Texture& t) { return reinterpret_cast<const uint8_t*>(t.data() + size_t(fh - 1) * fw); };
    draw();
    movie.AddFrame(topRow(frame), stride, {0, 0, fw, fh}, kHoldStartMs);
    std::memcpy(previous.data(), frame.data(), size_t(fw) * size_t(fh) * sizeof(cb::Rgba8));
    const int frames = kPlayMs * kFps / 1000;
    for (int k = 1; k <= frames; ++k) {
        replay.SeekTo(double(k) / frames);
        draw();
        // The rows and columns that changed, in the file's order (top row first).
        int x0 = fw, x1 = -1, y0 = fh, y1 = -1;
        for (int y = 0; y < fh; ++y) {
            const cb::Rgba8* a = frame.data() + size_t(y) * fw;
            const cb::Rgba8* b = previous.data() + size_t(y) * fw;
            if (std::memcmp(a, b, size_t(fw) * sizeof(cb::Rgba8)) == 0) continue;
            int lo = 0, hi = fw - 1;
            while (a[lo] == b[lo]) ++lo;
            while (a[hi] == b[hi]) --hi;
            x0 = std::min(x0, lo), x1 = std::max(x1, hi);
            const int top = fh - 1 - y;
            y0 = std::min(y0, top), y1 = std::max(y1, top);
        }
        const int delay = 1000 / kFps;
        if (x1 < 0) {
            movie.Extend(delay);
            continue;
        }
        movie.AddFrame(topRow(frame), stride, {x0, y0, x1 - x0 + 1, y1 - y0 + 1}, delay);
        std::memcpy(previous.data(), frame.data(), size_t(fw) * size_t(fh) * sizeof(cb::Rgba8));
    }
    movie.Extend(kHoldEndMs);
    return movie.Finish();
}
