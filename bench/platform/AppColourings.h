#pragma once
// Colourings made by the app itself for the PNG benchmark: a headless play screen opens a sketch
// and a scripted finger colours its regions with the real tools, stamps, palette and pattern
// papers (zigzag scribbles across each region, as a child fills a shape). What the store then
// encodes is exactly such a paper.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "PaperBenchScene.h"
#include "core/G_Data.h"
#include "core/G_Def.h"
#include "engine/PointerRelay.h"
#include "render/Resources.h"

namespace benchpaper {

struct AppColouring {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // top row first, as the file stores it
};

// What a colouring is made of: the sketch, and per region (in the loader's order) the tool.
enum class Mix { Crayon, Brush, Pattern, CrayonBrush, Everything, Fill };

namespace detail {

inline const char* stampFor(G_Def::TOOLS tool, int pattern) {
    static std::string patternStamp;
    switch (tool) {
        case G_Def::TOOLS::CRAYON: return "menu/palette/texture/01";
        case G_Def::TOOLS::MARKER: return "menu/palette/texture/02";
        case G_Def::TOOLS::BRUSH: return "menu/palette/texture/03";
        case G_Def::TOOLS::PATTERN: {
            char buf[40];  // room for any int, so the compiler sees no truncation
            std::snprintf(buf, sizeof buf, "menu/palette/texture/%02d", pattern + 4);
            patternStamp = buf;
            return patternStamp.c_str();
        }
        default: return "menu/palette/texture/01";
    }
}

}  // namespace detail

// Colours sketch `sketch` with the tools `mix` names and returns the paper.
inline AppColouring makeColouring(const std::string& name, int sketch, Mix mix) {
    PaperBenchScene scene;
    auto& relay = scene.play->addComponent<cb::PointerRelay>();
    PlayMgr* pm = scene.pm;
    relay.add(cb::PointerRelay::Type::Down, [pm](const cb::PointerEvent&) { pm->OnDrawing_Down(); });
    relay.add(cb::PointerRelay::Type::Drag, [pm](const cb::PointerEvent&) { pm->OnDrawing_Drag(); });
    relay.add(cb::PointerRelay::Type::Up, [pm](const cb::PointerEvent&) { pm->OnDrawing_Up(); });
    scene.open(sketch);
    pm->m_bAutosave = false;  // the paper is taken as it is; nothing is written
    auto& data = G_Data::Instance();
    data.nElipsedTime = 16;
    // The palette's colours, sampled from the wheel picture as the play screen's palette does.
    const cb::TexturePtr wheel = cb::Resources::loadTexture("menu/palette/wheel");
    scene.palette->BuildColorTable();  // once; without the wheel on screen it leaves the table clear
    scene.palette->ColorTable.resize(Play_MenuPaletteBox::MAX_COLOR);
    for (int c = 0; c < Play_MenuPaletteBox::MAX_COLOR; ++c)
        scene.palette->ColorTable[size_t(c)] = wheel->getPixel(Play_MenuPaletteBox::kSamplePos[size_t(c)][0],
                                                               Play_MenuPaletteBox::kSamplePos[size_t(c)][1]);
    cb::Engine& engine = *scene.engine;
    auto screenOf = [&](float px, float py) {
        const cb::Vec3 s = engine.camera().worldToScreen({px - 806.5f, py - 521.0f, 0});
        return cb::Vec2{s.x, s.y};
    };

    int k = 0;
    const auto parts = *pm->listPaperPart;  // the loader's order
    for (const auto& part : parts) {
        if (!part || !part->tx || part->tx->count() < 150) continue;
        ++k;
        G_Def::TOOLS tool = G_Def::TOOLS::CRAYON;
        switch (mix) {
            case Mix::Crayon: tool = G_Def::TOOLS::CRAYON; break;
            case Mix::Brush: tool = G_Def::TOOLS::BRUSH; break;
            case Mix::Pattern: tool = G_Def::TOOLS::PATTERN; break;
            case Mix::CrayonBrush: tool = k % 2 ? G_Def::TOOLS::CRAYON : G_Def::TOOLS::BRUSH; break;
            case Mix::Everything: {
                const G_Def::TOOLS all[] = {G_Def::TOOLS::PAINT, G_Def::TOOLS::CRAYON, G_Def::TOOLS::PATTERN,
                                            G_Def::TOOLS::BRUSH, G_Def::TOOLS::MARKER};
                tool = all[k % 5];
                break;
            }
            case Mix::Fill: tool = G_Def::TOOLS::PAINT; break;
        }
        data.eSelectTool = tool;
        data.nSelectColor = 1 + (k * 7) % Play_MenuPaletteBox::MAX_COLOR;
        const int pattern = 1 + (k * 5) % 16;
        if (tool == G_Def::TOOLS::PATTERN)
            scene.palette->txSelectPatten = cb::Resources::readTexture(Play_MenuPaletteBox::PatternPaperPath(pattern));
        data.txBrush = cb::Resources::loadTexture(detail::stampFor(tool, pattern));

        // A pixel inside the region to press on.
        const PartMask& m = *part->tx;
        int sx = -1, sy = -1;
        for (int y = m.height() / 2, n = 0; n < m.height() && sx < 0; ++n, y = (y + 1) % m.height())
            for (int x = 0; x < m.width(); ++x)
                if (m.inside(x, y)) {
                    sx = x, sy = y;
                    break;
                }
        if (sx < 0) continue;
        const float rx = part->rt.x, ry = part->rt.y, rw = part->rt.w, rh = part->rt.h;
        engine.input().fingerDown(0, screenOf(rx + float(sx) + 0.5f, ry + float(sy) + 0.5f));
        engine.step();
        if (tool != G_Def::TOOLS::PAINT) {
            // Zigzag from the bottom of the box to its top, a stamp's height apart, in moves of
            // about 30 paper pixels: the stamps land only where the region's mask lets them.
            const float gap = std::max(6.0f, float(data.txBrush->height()) * 0.25f);
            bool right = true;
            for (float y = ry + gap * 0.5f; y < ry + rh; y += gap, right = !right) {
                const float x0 = right ? rx : rx + rw, x1 = right ? rx + rw : rx;
                const int moves = std::max(1, int(std::fabs(x1 - x0) / 30.0f));
                for (int i = 1; i <= moves; ++i) {
                    // A hand's wobble: a few pixels up and down along the line.
                    const float t = float(i) / float(moves);
                    const float wob = 3.0f * std::sin(float(i) * 1.7f + y * 0.05f);
                    engine.input().fingerMove(0, screenOf(x0 + (x1 - x0) * t, y + wob));
                    engine.step();
                }
            }
        }
        engine.input().fingerUp(0, screenOf(rx + float(sx) + 0.5f, ry + float(sy) + 0.5f));
        engine.step();
    }

    AppColouring out;
    out.name = name;
    const cb::Texture& paper = *pm->txPaper;
    out.width = paper.width();
    out.height = paper.height();
    out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
    for (int y = 0; y < out.height; ++y)  // the texture's rows run bottom-up
        std::memcpy(out.rgba.data() + size_t(y) * size_t(out.width) * 4,
                    paper.data() + size_t(out.height - 1 - y) * size_t(out.width), size_t(out.width) * 4);
    pm->nPaper = 0;  // nothing to store on the way out
    return out;
}

// The five textured colourings.
inline std::vector<AppColouring> texturedColourings() {
    std::vector<AppColouring> v;
    v.push_back(makeColouring("crayon", 1, Mix::Crayon));
    v.push_back(makeColouring("softbrush", 2, Mix::Brush));
    v.push_back(makeColouring("pattern", 3, Mix::Pattern));
    v.push_back(makeColouring("crayon+brush", 4, Mix::CrayonBrush));
    v.push_back(makeColouring("every-tool", 5, Mix::Everything));
    return v;
}

// The five textured colourings and the app's flat one.
inline std::vector<AppColouring> appColourings() {
    std::vector<AppColouring> v = texturedColourings();
    v.push_back(makeColouring("fill", 6, Mix::Fill));
    return v;
}

}  // namespace benchpaper
