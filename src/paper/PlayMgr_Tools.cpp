// The drawing tools: three stamps of the brush shape and the region fill. Every write is confined
// to the marked pixels of the picked region.
#include <algorithm>
#include <cmath>

#include "core/G_Data.h"
#include "paper/PlayMgr.h"
#include "os/Log.h"

namespace {

// Calls fn(x, y, paperPixel, brushFlag) for every paper pixel that an opaque stamp texel covers
// inside the picked region's mask: the one loop the three stamp tools share.
template <class Walk, class Fn>
void forStampPixels(const Walk& w, const cb::Texture& stamp, const PartMask& mask, int mx, int my, cb::Texture& paper,
                    uint8_t* flags, Fn&& fn) {
    const int pw = paper.width();
    for (int r = w.r0; r < w.r1; ++r) {
        const cb::Rgba8* srow = stamp.data() + size_t(2 * r) * size_t(stamp.width());
        const int y = w.y0 + r;
        const uint8_t* mrow = mask.row(y - my);
        cb::Rgba8* prow = paper.data() + size_t(y) * size_t(pw);
        uint8_t* frow = flags + size_t(y) * size_t(pw);
        for (int i = w.i0; i < w.i1; ++i) {
            if (srow[2 * i].a == 0) continue;
            const int x = w.x0 + i;
            if (mrow[x - mx] == 0) continue;
            fn(x, y, prow[x], frow[x]);
        }
    }
}

}  // namespace

bool PlayMgr::paletteColor(cb::Color& out) const {
    out = scPaletteBox->GetPalettColor(G_Data::Instance().nSelectColor);
    return true;
}

// The stamp samples every second texel of the stamp texture, so its pixel (x0 + i, y0 + r) comes
// from texel (2i, 2r). Columns and rows that fall outside the paper or the picked region's box can
// never be written, so the walk leaves them out instead of testing each texel.
PlayMgr::StampWalk PlayMgr::stampWalk(cb::Vec2 p, const cb::Texture& stamp) const {
    StampWalk w;
    if (!txPaper || !cPickPart || !cPickPart->tx) return w;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return w;
    const float fw = float(stamp.width()), fh = float(stamp.height());
    const float fx = p.x - fw * 0.5f * 0.5f, fy = p.y - fh * 0.5f * 0.5f;
    if (std::fabs(fx) > 1e8f || std::fabs(fy) > 1e8f) return w;
    w.x0 = int(fx);
    w.y0 = int(fy);
    const int cols = (stamp.width() + 1) / 2, rows = (stamp.height() + 1) / 2;  // i < w * 0.5
    const cb::Rect& rt = cPickPart->rt;
    const int rx = int(rt.x), ry = int(rt.y);
    const int loX = std::max(0, rx), hiX = std::min(txPaper->width(), rx + int(rt.w));
    const int loY = std::max(0, ry), hiY = std::min(txPaper->height(), ry + int(rt.h));
    w.i0 = std::max(0, loX - w.x0);
    w.i1 = std::min(cols, hiX - w.x0);
    w.r0 = std::max(0, loY - w.y0);
    w.r1 = std::min(rows, hiY - w.y0);
    return w;
}

void PlayMgr::DoDrawing_STD(cb::Vec2 _vPoint, bool bApply) {
    const auto& data = G_Data::Instance();
    if (data.txBrush && cPickPart && cPickPart->tx) {
        cb::Color S = cb::Color::white();
        bool ok = data.eSelectTool == G_Def::TOOLS::ERASER || paletteColor(S);
        const StampWalk w = stampWalk(_vPoint, *data.txBrush);
        if (ok && !w.empty()) {
            const cb::Rgba8 s8 = cb::toRgba8(S);
            forStampPixels(w, *data.txBrush, *cPickPart->tx, int(cPickPart->rt.x), int(cPickPart->rt.y), *txPaper,
                           bReDrawCtr.data(), [s8](int, int, cb::Rgba8& P, uint8_t& flag) {
                               P = s8;
                               flag = 0;
                           });
            markChanged({w.x0 + w.i0, w.y0 + w.r0, w.i1 - w.i0, w.r1 - w.r0});
        }
    }
    if (bApply) uploadChanged();
}

void PlayMgr::DoDrawing_Brush(cb::Vec2 _vPoint, bool bApply) {
    const auto& data = G_Data::Instance();
    cb::Color S;
    if (data.txBrush && cPickPart && cPickPart->tx && paletteColor(S)) {
        const StampWalk w = stampWalk(_vPoint, *data.txBrush);
        if (!w.empty()) {
            // The blend of each 8-bit paper value, per channel: 0.6 of the colour, 0.4 of the paper.
            uint8_t lut[3][256];
            const float sc[3] = {S.r, S.g, S.b};
            for (int c = 0; c < 3; ++c)
                for (int v = 0; v < 256; ++v) lut[c][v] = cb::toByte(0.6f * sc[c] + 0.4f * (float(v) / 255.0f));
            forStampPixels(w, *data.txBrush, *cPickPart->tx, int(cPickPart->rt.x), int(cPickPart->rt.y), *txPaper,
                           bReDrawCtr.data(), [&lut](int, int, cb::Rgba8& P, uint8_t& flag) {
                               if (flag) return;  // blended once since the flags were cleared
                               P = {lut[0][P.r], lut[1][P.g], lut[2][P.b], 255};
                               flag = 1;
                           });
            markChanged({w.x0 + w.i0, w.y0 + w.r0, w.i1 - w.i0, w.r1 - w.r0});
        }
    }
    if (bApply) uploadChanged();
}

void PlayMgr::DoDrawing_Pattern(cb::Vec2 _vPoint, bool bApply) {
    const auto& data = G_Data::Instance();
    const cb::TexturePtr pattern = scPaletteBox->GetPattern();
    if (pattern && pattern->width() > 0 && pattern->height() > 0 && data.txBrush && cPickPart && cPickPart->tx) {
        const StampWalk w = stampWalk(_vPoint, *data.txBrush);
        if (!w.empty()) {
            const int tw = pattern->width(), th = pattern->height();
            const cb::Rgba8* tex = pattern->data();
            // A pattern smaller than the paper repeats its edge pixels, as texture reads do.
            forStampPixels(w, *data.txBrush, *cPickPart->tx, int(cPickPart->rt.x), int(cPickPart->rt.y), *txPaper,
                           bReDrawCtr.data(), [tex, tw, th](int x, int y, cb::Rgba8& P, uint8_t&) {
                               P = tex[size_t(std::min(y, th - 1)) * size_t(tw) + size_t(std::min(x, tw - 1))];
                           });
            markChanged({w.x0 + w.i0, w.y0 + w.r0, w.i1 - w.i0, w.r1 - w.r0});
        }
    }
    if (bApply) uploadChanged();
}

void PlayMgr::DoDrawing_Paint(cb::Vec2 /*_vPoint*/) {
    if (!txPaper || !cPickPart || !cPickPart->tx) return;
    cb::Color S;
    if (!paletteColor(S)) return;
    const cb::Rgba8 s8 = cb::toRgba8(S);
    const PartMask& mask = *cPickPart->tx;
    const int rx = int(cPickPart->rt.x), ry = int(cPickPart->rt.y);
    const int rw = std::min(int(cPickPart->rt.w), mask.width());
    const int rh = std::min(int(cPickPart->rt.h), mask.height());
    const int pw = txPaper->width(), ph = txPaper->height();
    cb::Rgba8* paper = txPaper->data();
    for (int i = 0; i < rh; ++i) {
        const int y = i + ry;
        if (y < 0 || y >= ph) continue;
        const uint8_t* mrow = mask.row(i);
        cb::Rgba8* prow = paper + size_t(y) * size_t(pw);
        const int j0 = std::max(0, -rx), j1 = std::min(rw, pw - rx);
        for (int j = j0; j < j1; ++j)
            if (mrow[j]) prow[j + rx] = s8;
    }
    markChanged({rx, ry, rw, rh});
    uploadChanged();
}
