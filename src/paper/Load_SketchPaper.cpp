#include "paper/Load_SketchPaper.h"

#include <algorithm>

#include "core/G_Def.h"
#include "library/SketchLibrary.h"
#include "engine/Engine.h"
#include "os/Log.h"
#include "base/Random.h"
#include "render/Resources.h"
#include "engine/SceneObject.h"
#include "engine/Wiring.h"

namespace {

void check(const Load_SketchPaper& l) {
    cb::requireWired("Load_SketchPaper",
                     {{"ImgBG", l.ImgBG}, {"ImgProgress", l.ImgProgress}, {"scPlayMgr", l.scPlayMgr.get()}});
}

}  // namespace

void Load_SketchPaper::Wire(const Links& links) {
    static_cast<Links&>(*this) = links;
    check(*this);
}

void Load_SketchPaper::onCreate() {
    check(*this);
    nLoading_PartLine = {208, 416, 624, 832, 1042};
}

void Load_SketchPaper::Init_Paper(int _nPaper) {
    check(*this);
    ImgProgress->setFillAmount(0);
    nPaper = _nPaper;

    // The previous sketch's regions go first, so two sketches' masks are never held at once
    // (a region the canvas still has picked stays alive through the pick).
    listPaperPart->clear();
    segmenter_.Clear();
    SketchLibrary::DropPrefetch();
    txOrignal.reset();
    try {
        txOrignal = SketchLibrary::LoadPicture(SketchRef::FromNumber(nPaper), SketchLibrary::Picture::Map);
        if (txOrignal->width() != G_Def::SIZE::PAPER_WIDTH || txOrignal->height() != G_Def::SIZE::PAPER_HEIGHT)
            cb::Log::error("region map of sketch " + std::to_string(nPaper) + " is not paper-sized");
    } catch (const std::exception& e) {  // cb::ResourceError, SketchRefError
        // Without a map the sketch opens with no regions: nothing can be coloured, nothing breaks.
        cb::Log::error(e.what());
    }

    const int n = cb::Random::range(1, 6);
    try {
        // A screen-sized picture shown for a few frames: read afresh and let go when the
        // loading screen goes (onDisable), not kept by the resource cache.
        const std::string path = "Loading/0" + std::to_string(n);
        ImgBG->setSprite(cb::Sprite::fromTexture(cb::Resources::readTexture(path), path));
    } catch (const cb::ResourceError& e) {
        cb::Log::error(e.what());
    }
    nLoadingPartIdx = 0;
    nextRegion_ = 0;
    loading_ = true;
}

void Load_SketchPaper::onDisable() { ImgBG->setSprite(nullptr); }

void Load_SketchPaper::update() {
    if (!loading_) return;
    cb::Engine::get().requestFrame();  // one band a frame
    processBand();
    nLoadingPartIdx += 1;
    ImgProgress->setFillAmount(float(nLoadingPartIdx) / 5.0f);
    if (nLoadingPartIdx >= 5) handOver();
}

void Load_SketchPaper::processBand() {
    if (nLoadingPartIdx == 0 && txOrignal) {
        // Scan points lie on the paper; a map of another size is read within both.
        const int w = std::min(txOrignal->width(), int(G_Def::SIZE::PAPER_WIDTH));
        const int h = std::min(txOrignal->height(), int(G_Def::SIZE::PAPER_HEIGHT));
        if (w == txOrignal->width()) {
            segmenter_.Label(txOrignal->data(), w, h, kScanStep, nLoading_PartLine);
        } else {
            cb::Texture cut(w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) cut.setPixel32(x, y, txOrignal->getPixel32(x, y));
            segmenter_.Label(cut.data(), w, h, kScanStep, nLoading_PartLine);
        }
    }
    // The canvas shows the line art right after the hand-over; reading it now keeps the decode out
    // of the frame that also opens the canvas.
    if (nLoadingPartIdx == 1 && nPaper >= 1 && nPaper <= SketchRef::kMaxNumber)
        SketchLibrary::Prefetch(SketchRef::FromNumber(nPaper), SketchLibrary::Picture::Line);
    const auto& regions = segmenter_.regions();
    while (nextRegion_ < regions.size() && regions[nextRegion_].band <= nLoadingPartIdx) {
        const auto& r = regions[nextRegion_++];
        auto part = std::make_shared<PlayMgr::Part_Info>();
        part->tx = segmenter_.BuildMask(r);
        part->rt = {float(r.left), float(r.bottom), float(r.right - r.left + 1), float(r.top - r.bottom + 1)};
        listPaperPart->push_back(std::move(part));
    }
}

void Load_SketchPaper::handOver() {
    loading_ = false;
    segmenter_.Clear();
    // The play screen outlives the loading screen: a canvas gone is a fault, not a skip.
    PlayMgr* play = scPlayMgr;
    if (!play) throw cb::WiringError("Load_SketchPaper's play screen is gone");
    play->object().setActive(true);
    play->Init_Paper(nPaper, listPaperPart);
    object().setActive(false);
}
