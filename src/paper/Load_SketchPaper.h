#pragma once
// The loading screen: shows a random background and a progress bar, divides the sketch's region
// map into colourable regions over five frames (one band of scan rows per frame) and hands the
// sketch number and the region list to the play canvas.
//
// The regions, their order, their masks, the progress and the frame of the hand-over are those of
// seeding a flood fill at every scan point (x and y multiples of 10) band by band. The regions are
// computed with a run-length labelling of the whole map in the first frame; each frame then adds
// the regions whose first scan point lies in its band and builds their masks.
#include <array>
#include <cstdint>
#include <memory>

#include "paper/PlayMgr.h"
#include "paper/RegionSegmenter.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "ui/Image.h"
#include "render/Texture.h"

// What the scene builder hands the loading screen, all of it required.
struct LoadSketchPaperLinks {
    cb::Image* ImgBG = nullptr;        // background picture
    cb::Image* ImgProgress = nullptr;  // progress bar (fill amount 0..1)
    cb::Ref<PlayMgr> scPlayMgr;        // receiver of the result (the play screen's)
};

class Load_SketchPaper : public cb::Component, public LoadSketchPaperLinks {
public:
    static constexpr int kScanStep = 10;

    using Links = LoadSketchPaperLinks;
    // Takes the references; throws cb::WiringError naming any that is missing (onCreate and
    // Init_Paper check again, for a loader that was never wired).
    void Wire(const Links& links);

    // --- state ---------------------------------------------------------------------------------
    int32_t nPaper = 0;        // sketch number 1..12 being loaded
    cb::TexturePtr txOrignal;  // the current sketch's region map
    std::shared_ptr<PlayMgr::Part_List> listPaperPart = std::make_shared<PlayMgr::Part_List>();
    std::array<int32_t, 5> nLoading_PartLine{208, 416, 624, 832, 1042};  // band bounds (exclusive)
    int32_t nLoadingPartIdx = 0;                                         // next band, 0..5

    void onCreate() override;
    void onDisable() override;
    void update() override;

    // Starts loading sketch number _nPaper (1..12).
    void Init_Paper(int _nPaper);

private:
    void processBand();
    void handOver();

    RegionSegmenter segmenter_;
    size_t nextRegion_ = 0;  // first region of the segmenter not yet in the list
    bool loading_ = false;
};
