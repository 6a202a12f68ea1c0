// Info book pages "book/00NN/kr_01" and "en_01": the sketch's name, its line art in a frame and a
// few friendly facts, from assets-src/texts/book.json.
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "Draw.h"
#include "Generator.h"
#include "Text.h"

namespace assetgen {

namespace {

void page(const Context& ctx, int n, const std::string& lang, const std::string& name,
          const std::vector<std::string>& facts) {
    Font text(ctx.fontBold);
    constexpr int W = 1600, H = 900;
    Surface s(W, H);
    cairo_t* cr = s.cr();
    panel(cr, 20, 16, W - 40, H - 40, 50, ui::paper, ui::sun);
    drawOutlinedText(cr, text, 84, name, W / 2.0, 110, 10, ui::coral.r, ui::coral.g, ui::coral.b, 1, 1, 1);
    // Facts, each with a coloured dot.
    const Rgb dots[3] = {ui::mint, ui::sky, ui::lilac};
    double y = 230;
    for (size_t i = 0; i < facts.size(); ++i) {
        cairo_arc(cr, 110, y - 14, 16, 0, 2 * M_PI);
        setColor(cr, dots[i % 3]);
        cairo_fill(cr);
        setColor(cr, ui::ink);
        for (const auto& l : text.wrap(cr, 46, facts[i], W - 260)) {
            drawText(cr, text, 46, l, 150, y, Align::Left);
            y += 62;
        }
        y += 40;
    }
    (void)n;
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
    for (int n = 1; n <= 12; ++n) {
        const auto& e = doc[size_t(n - 1)];
        for (const std::string lang : {"en", "kr"}) {
            if (!e.contains(lang) || !e.contains("facts_" + lang))
                throw std::runtime_error(file.string() + ": entry " + std::to_string(n) + " lacks " + lang);
            auto name = e[lang].get<std::string>();
            auto facts = e["facts_" + lang].get<std::vector<std::string>>();
            jobs.push_back({"book" + twoDigits(n) + lang, [&ctx, n, lang, name, facts] { page(ctx, n, lang, name, facts); }});
        }
    }
}

}  // namespace assetgen
