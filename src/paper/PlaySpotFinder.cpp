#include "paper/PlaySpotFinder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/G_Data.h"
#include "core/Strings.h"
#include "os/Application.h"
#include "engine/Engine.h"
#include "os/Log.h"
#include "render/Resources.h"
#include "engine/Wiring.h"

namespace {

float easeOut(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }

// Whether every pixel of a region's mask row that is inside shows opaque white on the paper's row
// (n pixels of each); `any` is set when one is inside. A block of 16 is tested without a branch,
// so several pixels go at once; the test stops at the first block with a coloured pixel.
bool rowBlank(const uint8_t* m, const cb::Rgba8* px, int n, bool& any) {
    constexpr int kBlock = 16;
    for (int j = 0; j < n; j += kBlock) {
        const int e = std::min(n, j + kBlock);
        uint32_t colour = 0;
        unsigned inside = 0;
        for (int k = j; k < e; ++k) {
            uint32_t v;
            std::memcpy(&v, px + k, 4);
            colour |= ~v & (m[k] ? ~0u : 0u);
            inside |= m[k];
        }
        any = any || inside != 0;
        if (colour != 0) return false;
    }
    return true;
}

// The spots' pieces: the box of the spot pixels in each block, neighbouring blocks of a row joined
// where their boxes span the same rows (the inside of a large spot), so a piece holds nothing but
// what its blocks' boxes hold. `boxes` holds the box per block (empty: none), `wide` to a row.
std::vector<cb::IntRect> piecesOf(const std::vector<cb::IntRect>& boxes, int wide) {
    std::vector<cb::IntRect> pieces;
    if (wide <= 0) return pieces;
    for (size_t row = 0; row < boxes.size(); row += size_t(wide)) {
        cb::IntRect piece;
        for (int bx = 0; bx < wide; ++bx) {
            const cb::IntRect& box = boxes[row + size_t(bx)];
            const bool joins =
                !piece.empty() && !box.empty() && box.y == piece.y && box.h == piece.h && box.x == piece.x + piece.w;
            if (joins) {
                piece = piece.united(box);
                continue;
            }
            if (!piece.empty()) pieces.push_back(piece);
            piece = box;
        }
        if (!piece.empty()) pieces.push_back(piece);
    }
    return pieces;
}

}  // namespace

bool PlaySpotFinder::Findable(const PlayMgr::Part_Info& part, const cb::Texture* line) {
    if (!part.tx) return false;
    const PartMask& mask = *part.tx;
    const int rx = int(part.rt.x), ry = int(part.rt.y);
    const int w = std::min(mask.width(), int(part.rt.w)), h = std::min(mask.height(), int(part.rt.h));
    if (w < kSpotSide || h < kSpotSide) return false;
    const int lw = line ? line->width() : 0, lh = line ? line->height() : 0;
    auto open = [&](int i, int j) {
        const int x = rx + j, y = ry + i;
        return mask.row(i)[j] != 0 && !(line && x >= 0 && x < lw && y >= 0 && y < lh &&
                                        line->data()[size_t(y) * size_t(lw) + size_t(x)].a >= 128);
    };
    // Most spots hold the square in the middle of their box (a cell of a grid, a round shape):
    // 64 pixels answer for them before the search through every row.
    {
        const int i0 = (h - kSpotSide) / 2, j0 = (w - kSpotSide) / 2;
        bool all = true;
        for (int i = i0; i < i0 + kSpotSide && all; ++i)
            for (int j = j0; j < j0 + kSpotSide && all; ++j) all = open(i, j);
        if (all) return true;
    }
    // up[j]: open pixels of column j ending at this row; a run of kSpotSide columns each with
    // kSpotSide of them is the square.
    std::vector<uint16_t> up(size_t(w), 0);
    for (int i = 0; i < h; ++i) {
        const uint8_t* m = mask.row(i);
        const int y = ry + i;
        const cb::Rgba8* ink = line && y >= 0 && y < lh ? line->data() + size_t(y) * size_t(lw) : nullptr;
        int run = 0;
        for (int j = 0; j < w; ++j) {
            const int x = rx + j;
            const bool open = m[j] && !(ink && x >= 0 && x < lw && ink[x].a >= 128);
            up[size_t(j)] = open ? uint16_t(std::min<int>(up[size_t(j)] + 1, kSpotSide)) : uint16_t(0);
            run = up[size_t(j)] >= kSpotSide ? run + 1 : 0;
            if (run >= kSpotSide) return true;
        }
    }
    return false;
}

std::vector<int> PlaySpotFinder::WhiteParts(const PlayMgr::Part_List& parts, const cb::Texture& paper,
                                            const cb::Texture* line, size_t nMost) {
    std::vector<int> out;
    const int pw = paper.width(), ph = paper.height();
    for (size_t k = 0; k < parts.size() && out.size() < nMost; ++k) {
        const auto& part = parts[k];
        if (!part || !part->tx) continue;
        const PartMask& mask = *part->tx;
        const int rx = int(part->rt.x), ry = int(part->rt.y);
        const int w = std::min(mask.width(), int(part->rt.w)), h = std::min(mask.height(), int(part->rt.h));
        const int j0 = std::max(0, -rx), j1 = std::min(w, pw - rx);
        bool white = true, any = false;
        for (int i = 0; i < h && white && j1 > j0; ++i) {
            const int y = ry + i;
            if (y < 0 || y >= ph) continue;
            white = rowBlank(mask.row(i) + j0, paper.data() + size_t(y) * size_t(pw) + rx + j0, j1 - j0, any);
        }
        if (white && any && Findable(*part, line)) out.push_back(int(k));
    }
    return out;
}

bool PlaySpotFinder::AllColoured(const PlayMgr& play) {
    if (!play.txPaper || !play.listPaperPart || play.listPaperPart->empty()) return false;
    return WhiteParts(*play.listPaperPart, *play.txPaper, play.txLine.get(), 1).empty();
}

bool PlaySpotFinder::PartShowsIn(const PlayMgr::Part_Info& part, int x0, int y0, int x1, int y1) {
    if (!part.tx) return false;
    const PartMask& mask = *part.tx;
    const int rx = int(part.rt.x), ry = int(part.rt.y);
    const int i0 = std::max(0, y0 - ry), i1 = std::min(mask.height(), y1 - ry);
    const int j0 = std::max(0, x0 - rx), j1 = std::min(mask.width(), x1 - rx);
    for (int i = i0; i < i1; ++i) {
        const uint8_t* m = mask.row(i);
        for (int j = j0; j < j1; ++j)
            if (m[j]) return true;
    }
    return false;
}

std::string PlaySpotFinder::CountText(int nCount) {
    if (nCount <= 0) return Strings::Get(TextId::SpotsNone);
    return Strings::Format(nCount == 1 ? TextId::SpotsLeftOne : TextId::SpotsLeftMany, {std::to_string(nCount)});
}

namespace {

void check(const PlaySpotFinder& f) {
    cb::requireWired("PlaySpotFinder", {{"scPlayMgr", f.scPlayMgr},
                                        {"riSpots", f.riSpots},
                                        {"goBadge", f.goBadge},
                                        {"imgBadgeBack", f.imgBadgeBack},
                                        {"txCount", f.txCount}});
}

}  // namespace

void PlaySpotFinder::Wire(const Links& links) {
    static_cast<Links&>(*this) = links;
    check(*this);
}

void PlaySpotFinder::onCreate() {
    check(*this);
    Hide();
}

void PlaySpotFinder::onDisable() { Hide(); }

void PlaySpotFinder::Hide() {
    m_lShowTime = -1;
    bPan = false;
    riSpots->object().setActive(false);
    goBadge->setActive(false);
    for (auto* s : listSparkle)
        if (s) s->object().setActive(false);
}

void PlaySpotFinder::DrawSpots(const std::vector<int>& white) {
    const auto& parts = *scPlayMgr->listPaperPart;
    const cb::Texture& paper = *scPlayMgr->txPaper;
    if (!txSpots || txSpots->width() != paper.width() || txSpots->height() != paper.height()) {
        txSpots = std::make_shared<cb::Texture>(paper.width(), paper.height());  // clear
        txSpots->setName("spots");
        rtDrawn = {};
        listPieces.clear();
    }
    cb::Texture& t = *txSpots;
    // Only the last pieces hold spot pixels.
    for (const cb::IntRect& r : listPieces)
        for (int y = r.y; y < r.y + r.h; ++y)
            std::memset(static_cast<void*>(t.data() + size_t(y) * size_t(t.width()) + size_t(r.x)), 0,
                        size_t(r.w) * sizeof(cb::Rgba8));
    const cb::IntRect old = rtDrawn;
    rtDrawn = {};
    // The box of the spot pixels in each block of kPieceTexels, found as they are drawn.
    const int b = kPieceTexels;
    const int wide = (t.width() + b - 1) / b, high = (t.height() + b - 1) / b;
    std::vector<cb::IntRect> boxes(size_t(wide) * size_t(high));
    for (int k : white) {
        const auto& part = *parts[size_t(k)];
        const PartMask& mask = *part.tx;
        const int rx = int(part.rt.x), ry = int(part.rt.y);
        const int w = std::min(mask.width(), int(part.rt.w)), h = std::min(mask.height(), int(part.rt.h));
        const int j0 = std::max(0, -rx), j1 = std::min(w, t.width() - rx);
        for (int i = 0; i < h; ++i) {
            const int y = ry + i;
            if (y < 0 || y >= t.height()) continue;
            const uint8_t* m = mask.row(i);
            cb::Rgba8* row = t.data() + size_t(y) * size_t(t.width()) + rx;
            // The row in the blocks it crosses.
            for (int j = j0; j < j1;) {
                const int x = rx + j, end = std::min(j1, (x / b + 1) * b - rx);
                int first = -1, last = -1;
                for (int q = j; q < end; ++q)
                    if (m[q]) {
                        row[q] = kSpotColor;
                        first = first < 0 ? q : first;
                        last = q;
                    }
                if (first >= 0) {
                    cb::IntRect& box = boxes[size_t(y / b) * size_t(wide) + size_t(x / b)];
                    box = box.united({rx + first, y, last - first + 1, 1});
                }
                j = end;
            }
        }
        rtDrawn = rtDrawn.united({rx, ry, w, h});
    }
    t.upload(old.united(rtDrawn));
    listPieces = piecesOf(boxes, wide);
    riSpots->setTexture(txSpots);
    riSpots->setPieces(listPieces);
    riSpots->object().setActive(!white.empty());
}

void PlaySpotFinder::StartPan(const std::vector<int>& white) {
    PlayMgr& play = *scPlayMgr;
    if (!play.riPaper || white.empty()) return;
    cb::Transform& t = play.riPaper->transform();
    const float s = t.localScale().x;
    if (s <= 1.001f) return;  // the whole paper is in view
    const cb::Vec3 area = t.parent() ? t.parent()->position() : cb::Vec3{};
    const cb::Vec2 view = play.GetPaperByPoint(area.xy());
    const cb::Vec2 half{806.5f, 521.0f};
    // A spot already in view (clear of the edges) is found where the person looks: the paper stays.
    const float inset = 40;
    const int vx0 = int(view.x - half.x / s + inset), vx1 = int(view.x + half.x / s - inset);
    const int vy0 = int(view.y - half.y / s + inset), vy1 = int(view.y + half.y / s - inset);
    for (int k : white)
        if (PartShowsIn(*(*play.listPaperPart)[size_t(k)], vx0, vy0, vx1, vy1)) return;
    float best = std::numeric_limits<float>::max();
    cb::Vec2 target = view;
    for (int k : white) {
        const cb::Rect& rt = (*play.listPaperPart)[size_t(k)]->rt;
        const cb::Vec2 c = rt.center();
        const float d = (c - view).sqrMagnitude();
        if (d < best) {
            best = d;
            target = c;
        }
    }
    vPanFrom = t.position();
    vPanTo = {area.x - (target.x - half.x) * s, area.y - (target.y - half.y) * s, vPanFrom.z};
    m_lPanTime = 0;
    bPan = true;
}

int PlaySpotFinder::OnClick_Finder() {
    if (!scPlayMgr->txPaper || !scPlayMgr->listPaperPart) return 0;
    const std::vector<int> white = WhiteParts(*scPlayMgr->listPaperPart, *scPlayMgr->txPaper, scPlayMgr->txLine.get());
    nSpotCount = int(white.size());
    DrawSpots(white);
    StartPan(white);
    txCount->setText(CountText(nSpotCount));
    fitBadge();
    goBadge->setActive(true);
    // The celebration: sparkles fly out from the words.
    for (auto* s : listSparkle)
        if (s) s->object().setActive(nSpotCount == 0);
    m_lShowTime = 0;
    nPaperVersion = scPlayMgr->txPaper->version();
    return nSpotCount;
}

void PlaySpotFinder::fitBadge() {
    if (fFontSize <= 0) fFontSize = txCount->fontSize();
    txCount->setFontSize(fFontSize);
    cb::Engine& engine = cb::Engine::get();
    const cb::Vec2 ppu = engine.camera().pixelsPerUnit();
    const cb::Vec3 scale = txCount->transform().lossyScale();
    const float sx = std::fabs(scale.x) * ppu.x, sy = std::fabs(scale.y) * ppu.y;
    float width = kBadgeWidth;
    if (sx > 0 && sy > 0 && !txCount->text().empty()) {
        try {
            const std::string file = cb::Resources::fontFile(txCount->font());
            // Unwrapped, at the pixel size the text is drawn at, back in world units.
            auto measure = [&](float size) {
                const int px = std::max(1, int(std::lround(size * sy)));
                return engine.backend().measureText(file, px, txCount->text(), 0, 1).x / sx;
            };
            const float text = measure(fFontSize);
            width = std::clamp(text + 2 * kBadgeMargin, kBadgeWidth, kBadgeMostWidth);
            if (text + 2 * kBadgeMargin > kBadgeMostWidth)
                txCount->setFontSize(fFontSize * (kBadgeMostWidth - 2 * kBadgeMargin) / text);
        } catch (const cb::ResourceError& e) {
            cb::Log::error(e.what());  // the text is not drawn either; the badge keeps its size
        }
    }
    cb::Transform& badge = goBadge->transform();
    badge.setSizeDelta({width, badge.sizeDelta().y});
    cb::Transform& back = imgBadgeBack->transform();
    back.setSizeDelta({width, back.sizeDelta().y});
    cb::Transform& text = txCount->transform();
    text.setSizeDelta({width - kBadgeMargin, text.sizeDelta().y});
}

void PlaySpotFinder::update() {
    if (m_lShowTime < 0) return;
    cb::Engine::get().requestFrame();  // the spots show for a timed while
    const int64_t dt = G_Data::Instance().nElipsedTime;
    m_lShowTime += dt;
    // Painting, an undo or a clear changes the paper under the spots: they no longer tell.
    if (m_lShowTime >= kShowMs || (scPlayMgr->txPaper && scPlayMgr->txPaper->version() != nPaperVersion)) {
        Hide();
        return;
    }
    const float t = float(m_lShowTime);
    // Breathing between faint and clear, fading in and out at the ends; with calm motion a steady
    // highlight, as clear as the breath at three quarters, from the first frame to the last.
    const bool calm = cb::Application::reducedMotion();
    const float breath = calm ? 0.75f : 0.5f - 0.5f * std::cos(2.0f * float(M_PI) * t / float(kPulseMs));
    const float ends = calm ? 1.0f : std::min({1.0f, t / 200.0f, float(kShowMs - m_lShowTime) / 300.0f});
    riSpots->setColor({1, 1, 1, (0.25f + 0.4f * breath) * ends});
    std::vector<cb::Graphic*> graphics;
    goBadge->getComponentsInChildren(graphics);
    for (cb::Graphic* g : graphics) {
        cb::Color c = g->color();
        c.a = ends;
        g->setColor(c);
    }

    if (bPan) {
        m_lPanTime += dt;
        const float k = easeOut(std::min(1.0f, float(m_lPanTime) / float(kPanMs)));
        scPlayMgr->MoveView(vPanFrom + (vPanTo - vPanFrom) * k);
        if (m_lPanTime >= kPanMs) bPan = false;
    }

    if (nSpotCount == 0) {
        const float life = std::min(1.0f, t / 1200.0f);
        const size_t n = listSparkle.size();
        for (size_t i = 0; i < n; ++i) {
            cb::Image* s = listSparkle[i];
            if (!s) continue;
            const float a = 2.0f * float(M_PI) * (float(i) + 0.5f) / float(n);
            const float r = 60.0f + 260.0f * easeOut(life);
            s->transform().setLocalPosition({std::cos(a) * r, std::sin(a) * r * 0.6f, 0});
            const float size = 1.0f - 0.5f * life;
            s->transform().setLocalScale({size, size, 1});
            s->setColor({1, 1, 1, 1.0f - life});
        }
    }
}
