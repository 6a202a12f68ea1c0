// Stamp shapes "menu/palette/texture/01".."04" and pattern swatches 05..20. Only alpha matters to
// the tools (above 0 is inside), so edges are hard: a pixel is either fully in or fully out.
// The tools sample every second texel, so the painted stamp is half the texture's size.
#include <cmath>
#include <cstdint>

#include "Draw.h"
#include "Generator.h"
#include "Patterns.h"

namespace assetgen {

namespace {

// A white disk of radius r in a size x size texture; `keep` may punch holes in it.
template <typename Keep>
Image disk(int size, double r, Keep keep) {
    Image img(size, size);
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c);
            if (d > r || !keep(x, y, d / r)) continue;
            uint8_t* p = img.at(x, y);
            p[0] = p[1] = p[2] = p[3] = 255;
        }
    return img;
}

uint32_t hash(uint32_t x, uint32_t y) {
    uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Crayon: a solid core with a grainy rim; the grain works on 2 x 2 texel blocks, the size the
// tools sample at, so every hole shows on the paper.
Image crayon() {
    return disk(48, 23, [](int x, int y, double t) {
        if (t < 0.55) return true;
        const double p = (hash(uint32_t(x / 2), uint32_t(y / 2)) & 1023) / 1023.0;
        const double holeChance = (t - 0.55) / 0.45 * 0.75;
        return p > holeChance;
    });
}

void makeSwatch(const Context& ctx, int n) {
    constexpr int size = 96;
    Surface s(size, size);
    cairo_t* cr = s.cr();
    drawPattern(cr, n, size, size, 0.4);
    Image img = fromSurface(s.surface());
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = img.at(x, y);
            const double d = std::hypot(x - c, y - c);
            if (d > 46)
                p[0] = p[1] = p[2] = p[3] = 0;
            else
                p[3] = 255;
        }
    ctx.out.png("menu/palette/texture/" + twoDigits(n + 4), img);
}

}  // namespace

void addStampJobs(const Context& ctx, Jobs& jobs) {
    jobs.push_back({"stamps", [&ctx] {
                        ctx.out.png("menu/palette/texture/01", crayon());
                        ctx.out.png("menu/palette/texture/02", disk(36, 17.5, [](int, int, double) { return true; }));
                        ctx.out.png("menu/palette/texture/03", disk(64, 31.5, [](int, int, double) { return true; }));
                        ctx.out.png("menu/palette/texture/04", disk(72, 35.5, [](int, int, double) { return true; }));
                    }});
    for (int n = 1; n <= kPatternCount; ++n)
        jobs.push_back({"swatch" + twoDigits(n), [&ctx, n] { makeSwatch(ctx, n); }});
}

}  // namespace assetgen
