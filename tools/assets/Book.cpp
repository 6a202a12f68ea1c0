// Info book pages "book/00NN/kr_01" and "en_01": the sketch's name, its line art in a frame and a
// few friendly facts, from assets-src/texts/book.json.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "Draw.h"
#include "Generator.h"
#include "Text.h"

namespace assetgen {

namespace {

// The sketch's line art in a white card with a coloured rim, filling x, y, w (height follows the
// paper's proportions).
void framedSketch(const Context& ctx, cairo_t* cr, int n, double x, double y, double w, Rgb rim) {
    const double h = w * kPaperH / kPaperW;
    constexpr double pad = 18;
    softShadow(cr, x - pad, y - pad, w + 2 * pad, h + 2 * pad, 28, 14, 0.22, 6);
    roundedRect(cr, x - pad, y - pad, w + 2 * pad, h + 2 * pad, 28);
    setColor(cr, rim);
    cairo_fill(cr);
    roundedRect(cr, x - 4, y - 4, w + 8, h + 8, 16);
    setColor(cr, {1, 1, 1});
    cairo_fill(cr);
    const auto svg = sketchSource(ctx.src, n);
    if (svg.empty()) return;
    // Drawn at paper size and scaled down, so the lines keep their weight relative to the picture.
    Surface art(kPaperW, kPaperH);
    renderSvg(svg, art.cr(), kPaperW, kPaperH);
    cairo_save(cr);
    roundedRect(cr, x, y, w, h, 12);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / kPaperW, h / kPaperH);
    setColor(cr, ui::ink);
    cairo_mask_surface(cr, art.surface(), 0, 0);
    cairo_restore(cr);
}

void page(const Context& ctx, int n, const std::string& lang, const std::string& name,
          const std::vector<std::string>& facts) {
    // NanumGothicBold carries every Hangul syllable; the rounded face lacks some.
    Font text(ctx.fontBold);
    constexpr int W = 1600, H = 900;
    Surface s(W, H);
    cairo_t* cr = s.cr();
    panel(cr, 20, 16, W - 40, H - 40, 50, ui::paper, ui::sun);
    drawOutlinedText(cr, text, 84, name, W / 2.0, 110, 10, ui::coral.r, ui::coral.g, ui::coral.b, 1, 1, 1);
    // The picture on the right, the facts beside it, each with a coloured dot.
    const Rgb dots[3] = {ui::mint, ui::sky, ui::lilac};
    framedSketch(ctx, cr, n, 870, 300, 620, dots[(n - 1) % 3].lighter(0.35));
    double size = 44, y = 0;
    std::vector<std::vector<std::string>> lines;
    for (;; size -= 2) {  // the largest size at which the facts fit the column
        lines.clear();
        double total = 0;
        for (const auto& f : facts) {
            lines.push_back(text.wrap(cr, size, f, 600));
            total += double(lines.back().size()) * size * 1.35 + size * 0.8;
        }
        y = 250 + size + std::max(0.0, (560 - total) / 2);
        if (total <= 560 || size <= 30) break;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        cairo_arc(cr, 100, y - size * 0.33, size * 0.36, 0, 2 * M_PI);
        setColor(cr, dots[i % 3]);
        cairo_fill(cr);
        setColor(cr, ui::ink);
        for (const auto& l : lines[i]) {
            drawText(cr, text, size, l, 136, y, Align::Left);
            y += size * 1.35;
        }
        y += size * 0.8;
    }
    ctx.out.png("book/00" + twoDigits(n) + "/" + lang + "_01", s.surface());
}

}  // namespace

void addBookJobs(const Context& ctx, Jobs& jobs) {
    const auto file = ctx.src / "texts" / "book.json";
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        throw std::runtime_error(file.string() + ": " + e.what());
    }
    if (!doc.is_array() || doc.size() != 12) throw std::runtime_error(file.string() + ": needs 12 entries");
    // The names as text too (a line per sketch, Korean, a tab, English): what a screen reader says
    // for a sketch's card.
    std::string names;
    for (const auto& e : doc) {
        if (!e.contains("kr") || !e.contains("en")) throw std::runtime_error(file.string() + ": an entry lacks a name");
        names += e["kr"].get<std::string>() + "\t" + e["en"].get<std::string>() + "\n";
    }
    jobs.push_back({"booknames", [&ctx, names] {
                        ctx.out.file("book/names.txt", {reinterpret_cast<const uint8_t*>(names.data()), names.size()});
                    }});
    for (int n = 1; n <= 12; ++n) {
        const auto& e = doc[size_t(n - 1)];
        for (const std::string lang : {"en", "kr"}) {
            if (!e.contains(lang) || !e.contains("facts_" + lang))
                throw std::runtime_error(file.string() + ": entry " + std::to_string(n) + " lacks " + lang);
            auto name = e[lang].get<std::string>();
            auto facts = e["facts_" + lang].get<std::vector<std::string>>();
            jobs.push_back(
                {"book" + twoDigits(n) + lang, [&ctx, n, lang, name, facts] { page(ctx, n, lang, name, facts); }});
        }
    }
}

}  // namespace assetgen
