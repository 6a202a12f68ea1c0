// Pattern papers "menu/palette/texture_paper/05".."20" (patterns 1..16 at paper size) and the
// motifs they share with swatches, the pattern grid and the pattern icons.
#include "Patterns.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "Draw.h"
#include "Generator.h"

namespace assetgen {

static const char* kNames[kPatternCount] = {
    "candy stripes", "polka dots", "gingham",   "stars",    "hearts",   "waves",   "fish scales", "bricks",
    "zigzag",        "flowers",    "honeycomb", "diamonds", "confetti", "rainbow", "plaid",       "bubbles"};

// Names wrap round past the last pattern, but n must be at least 1: n = 0 would give index -1.
const char* patternName(int n) { return kNames[(n - 1) % kPatternCount]; }

// Paints the ground of a pattern and leaves c as the current colour, so the motif has to set its
// own colour afterwards.
static void fillAll(cairo_t* cr, double w, double h, Rgb c) {
    cairo_rectangle(cr, 0, 0, w, h);
    setColor(cr, c);
    cairo_fill(cr);
}

// Small deterministic generator so the confetti is the same on every run.
struct Lcg {
    uint32_t s;
    double next() {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / double(1 << 24);
    }
};

void drawPattern(cairo_t* cr, int n, double w, double h, double k) {
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    switch (n) {
        case 1: {  // candy stripes
            fillAll(cr, w, h, Rgb::hex(0xFFF1F5));
            const double p = 80 * k;
            setColor(cr, Rgb::hex(0xFF8FB8));
            for (double x = -h; x < w + h; x += p) {
                cairo_move_to(cr, x, 0);
                cairo_line_to(cr, x + p * 0.45, 0);
                cairo_line_to(cr, x + p * 0.45 + h, h);
                cairo_line_to(cr, x + h, h);
                cairo_close_path(cr);
            }
            cairo_fill(cr);
            break;
        }
        case 2: {  // polka dots
            fillAll(cr, w, h, Rgb::hex(0x7CC6F5));
            const double p = 70 * k;
            setColor(cr, Rgb::hex(0xFFFFFF));
            for (int j = 0; j * p < h + p; ++j)
                for (double x = (j % 2) * p / 2; x < w + p; x += p) {
                    cairo_new_sub_path(cr);
                    cairo_arc(cr, x, j * p, 14 * k, 0, 2 * M_PI);
                }
            cairo_fill(cr);
            break;
        }
        case 3: {  // gingham
            fillAll(cr, w, h, Rgb::hex(0xFFFFFF));
            const double p = 60 * k;
            for (double x = 0; x < w; x += 2 * p) {
                cairo_rectangle(cr, x, 0, p, h);
            }
            setColor(cr, Rgb::hex(0xF47C7C), 0.45);
            cairo_fill(cr);
            for (double y = 0; y < h; y += 2 * p) cairo_rectangle(cr, 0, y, w, p);
            setColor(cr, Rgb::hex(0xF47C7C), 0.45);
            cairo_fill(cr);
            break;
        }
        case 4: {  // stars
            fillAll(cr, w, h, Rgb::hex(0x34407A));
            const double p = 110 * k;
            for (int j = 0; j * p < h + p; ++j)
                for (double x = (j % 2) * p / 2; x < w + p; x += p) {
                    star(cr, x, j * p, 30 * k, 13 * k, 5, (j % 3) * 0.2);
                }
            setColor(cr, Rgb::hex(0xFFD84D));
            cairo_fill(cr);
            break;
        }
        case 5: {  // hearts
            fillAll(cr, w, h, Rgb::hex(0xFFE3EC));
            const double p = 100 * k;
            for (int j = 0; j * p < h + p; ++j)
                for (double x = (j % 2) * p / 2; x < w + p; x += p) heart(cr, x, j * p, 56 * k);
            setColor(cr, Rgb::hex(0xF2546F));
            cairo_fill(cr);
            break;
        }
        case 6: {  // waves
            fillAll(cr, w, h, Rgb::hex(0x3FB8B0));
            const double p = 50 * k, lam = 120 * k;
            cairo_set_line_width(cr, 10 * k);
            setColor(cr, Rgb::hex(0xE6FFFB));
            for (double y = 0; y < h + p; y += p) {
                cairo_move_to(cr, -lam, y);
                for (double x = -lam; x < w + lam; x += lam)
                    cairo_curve_to(cr, x + lam * 0.25, y - 18 * k, x + lam * 0.25, y - 18 * k, x + lam * 0.5, y),
                        cairo_curve_to(cr, x + lam * 0.75, y + 18 * k, x + lam * 0.75, y + 18 * k, x + lam, y);
                cairo_stroke(cr);
            }
            break;
        }
        case 7: {  // fish scales
            fillAll(cr, w, h, Rgb::hex(0x9FE3C8));
            const double r = 36 * k;
            cairo_set_line_width(cr, 6 * k);
            for (int j = 0; j * r < h + 2 * r; ++j)
                for (double x = (j % 2) * r; x < w + 2 * r; x += 2 * r) {
                    cairo_new_sub_path(cr);
                    cairo_arc(cr, x, j * r, r, 0, M_PI);
                    setColor(cr, Rgb::hex(0x4FBF95));
                    cairo_stroke(cr);
                }
            break;
        }
        case 8: {  // bricks
            fillAll(cr, w, h, Rgb::hex(0xF7E6D2));
            const double bw = 120 * k, bh = 50 * k, m = 6 * k;
            for (int j = 0; j * bh < h; ++j)
                for (double x = (j % 2) ? -bw / 2 : 0; x < w; x += bw)
                    roundedRect(cr, x + m / 2, j * bh + m / 2, bw - m, bh - m, 6 * k);
            setColor(cr, Rgb::hex(0xD9734E));
            cairo_fill(cr);
            break;
        }
        case 9: {  // zigzag
            fillAll(cr, w, h, Rgb::hex(0xEADCFF));
            const double p = 60 * k, a = 40 * k;
            cairo_set_line_width(cr, 18 * k);
            setColor(cr, Rgb::hex(0x9B6BE0));
            for (double y = 0; y < h + 2 * p; y += 2 * p) {
                cairo_move_to(cr, -a, y);
                for (double x = -a; x < w + 2 * a; x += 2 * a)
                    cairo_line_to(cr, x + a, y - p * 0.6), cairo_line_to(cr, x + 2 * a, y);
                cairo_stroke(cr);
            }
            break;
        }
        case 10: {  // flowers
            fillAll(cr, w, h, Rgb::hex(0x8FD694));
            const double p = 120 * k;
            for (int j = 0; j * p < h + p; ++j)
                for (double x = (j % 2) * p / 2; x < w + p; x += p) {
                    const double y = j * p;
                    for (int i = 0; i < 5; ++i) {
                        const double an = i * 2 * M_PI / 5;
                        cairo_new_sub_path(cr);
                        cairo_arc(cr, x + 18 * k * std::cos(an), y + 18 * k * std::sin(an), 14 * k, 0, 2 * M_PI);
                    }
                    setColor(cr, Rgb::hex(0xFFFFFF));
                    cairo_fill(cr);
                    cairo_arc(cr, x, y, 10 * k, 0, 2 * M_PI);
                    setColor(cr, Rgb::hex(0xFFC83D));
                    cairo_fill(cr);
                }
            break;
        }
        case 11: {  // honeycomb
            fillAll(cr, w, h, Rgb::hex(0xFFD95A));
            const double r = 40 * k, dx = r * std::sqrt(3.0);
            cairo_set_line_width(cr, 7 * k);
            setColor(cr, Rgb::hex(0xE0A020));
            for (int j = 0; j * 1.5 * r < h + 2 * r; ++j)
                for (double x = (j % 2) * dx / 2; x < w + dx; x += dx) {
                    const double y = j * 1.5 * r;
                    for (int i = 0; i < 6; ++i) {
                        const double an = M_PI / 6 + i * M_PI / 3;
                        if (i == 0)
                            cairo_move_to(cr, x + r * std::cos(an), y + r * std::sin(an));
                        else
                            cairo_line_to(cr, x + r * std::cos(an), y + r * std::sin(an));
                    }
                    cairo_close_path(cr);
                }
            cairo_stroke(cr);
            break;
        }
        case 12: {  // diamonds
            fillAll(cr, w, h, Rgb::hex(0xDDEBFF));
            const double p = 90 * k;
            for (int j = 0; j * p / 2 < h + p; ++j)
                for (double x = (j % 2) * p / 2; x < w + p; x += p) {
                    const double y = j * p / 2;
                    cairo_move_to(cr, x, y - p / 2 + 6 * k);
                    cairo_line_to(cr, x + p / 2 - 6 * k, y);
                    cairo_line_to(cr, x, y + p / 2 - 6 * k);
                    cairo_line_to(cr, x - p / 2 + 6 * k, y);
                    cairo_close_path(cr);
                    setColor(cr, (j % 2) ? Rgb::hex(0x5B8DEF) : Rgb::hex(0x9DBDF7));
                    cairo_fill(cr);
                }
            break;
        }
        case 13: {  // confetti
            fillAll(cr, w, h, Rgb::hex(0xFFFDF5));
            const Rgb cs[5] = {Rgb::hex(0xFF6B6B), Rgb::hex(0xFFC93D), Rgb::hex(0x4DC9A0), Rgb::hex(0x5FA8F5),
                               Rgb::hex(0xB07CF0)};
            const double cell = 60 * k;
            Lcg g{12345};
            for (double y = 0; y < h + cell; y += cell)
                for (double x = 0; x < w + cell; x += cell) {
                    const double cx = x + g.next() * cell, cy = y + g.next() * cell, an = g.next() * M_PI;
                    setColor(cr, cs[int(g.next() * 5) % 5]);
                    cairo_save(cr);
                    cairo_translate(cr, cx, cy);
                    cairo_rotate(cr, an);
                    if (g.next() < 0.5)
                        cairo_rectangle(cr, -12 * k, -5 * k, 24 * k, 10 * k);
                    else
                        cairo_arc(cr, 0, 0, 8 * k, 0, 2 * M_PI);
                    cairo_fill(cr);
                    cairo_restore(cr);
                }
            break;
        }
        case 14: {  // rainbow
            const Rgb cs[7] = {Rgb::hex(0xFF6B6B), Rgb::hex(0xFFA94D), Rgb::hex(0xFFE066), Rgb::hex(0x8CE99A),
                               Rgb::hex(0x74C0FC), Rgb::hex(0x9775FA), Rgb::hex(0xF783AC)};
            const double p = 40 * k;
            for (int j = 0; j * p < h; ++j) {
                cairo_rectangle(cr, 0, j * p, w, p + 1);
                setColor(cr, cs[j % 7]);
                cairo_fill(cr);
            }
            break;
        }
        case 15: {  // plaid
            fillAll(cr, w, h, Rgb::hex(0x2E7D5B));
            const double p = 140 * k;
            for (double x = 0; x < w + p; x += p) {
                cairo_rectangle(cr, x, 0, 50 * k, h);
                cairo_rectangle(cr, 0, x, w, 50 * k);
            }
            setColor(cr, Rgb::hex(0x1F4E8C), 0.55);
            cairo_fill(cr);
            for (double x = 0; x < w + p; x += p) {
                cairo_rectangle(cr, x + 85 * k, 0, 8 * k, h);
                cairo_rectangle(cr, 0, x + 85 * k, w, 8 * k);
            }
            setColor(cr, Rgb::hex(0xFFD23F), 0.8);
            cairo_fill(cr);
            break;
        }
        case 16: {  // bubbles
            fillAll(cr, w, h, Rgb::hex(0xD8C8F5));
            const double cell = 90 * k;
            Lcg g{777};
            cairo_set_line_width(cr, 5 * k);
            for (double y = 0; y < h + cell; y += cell)
                for (double x = 0; x < w + cell; x += cell) {
                    const double r = (10 + g.next() * 26) * k;
                    const double cx = x + g.next() * cell, cy = y + g.next() * cell;
                    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
                    setColor(cr, Rgb::hex(0xFFFFFF), 0.55);
                    cairo_fill_preserve(cr);
                    setColor(cr, Rgb::hex(0xFFFFFF));
                    cairo_stroke(cr);
                    cairo_arc(cr, cx - r * 0.35, cy - r * 0.35, r * 0.2, 0, 2 * M_PI);
                    cairo_fill(cr);
                }
            break;
        }
        default: cairo_restore(cr); throw std::runtime_error("no pattern " + std::to_string(n));
    }
    cairo_restore(cr);
}

void addPatternJobs(const Context& ctx, Jobs& jobs) {
    // Jobs run later: n is captured by value so that each keeps its own number, while ctx is held
    // by reference and must outlive the jobs.
    for (int n = 1; n <= kPatternCount; ++n)
        jobs.push_back({"pattern" + twoDigits(n), [&ctx, n] {
                            Surface s(kPaperW, kPaperH);
                            drawPattern(s.cr(), n, kPaperW, kPaperH, 1.0);
                            // File numbers are offset by four: pattern 1 becomes "05" and pattern
                            // 16 becomes "20".
                            ctx.out.png("menu/palette/texture_paper/" + twoDigits(n + 4), s.surface());
                        }});
}

}  // namespace assetgen
