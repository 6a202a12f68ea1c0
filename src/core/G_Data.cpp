#include "core/G_Data.h"

#include "render/Resources.h"

G_Data::G_Data() {
    bLockSketch.assign(100, false);
    arrSketch.assign(G_Def::MAX::SKETCH, Sketch_Info{});
    eSelectTool = G_Def::TOOLS::CRAYON;
    nSelectColor = 1;
    nSelectPattern = 1;
    txBrush = cb::Resources::loadTexture("menu/palette/texture/01");
    fVolumeBGM = 1.0f;
    fVolumeSound = 1.0f;
    // All 100 flags start open; this locks indexes 3 to 99, leaving the first three open.
    for (size_t i = 3; i < bLockSketch.size(); ++i) bLockSketch[i] = true;
    bAdSuccess = false;
}
