#pragma once
// Drives the outline of an image through its material: "_Outline" (1 while this component is
// active), "_OutlineColor", "_OutlineSize" (pixels) and "_OutlineEnable" (bOutLineRender). The
// renderer draws the outline when both flags are 1. A change of color, outlineSize or
// bOutLineRender is sent on the next frame.
// Scene set-up: add it to an object with an image; set the three fields before activation. An
// image without a material gets one of its own on activation; images sharing a material share
// the outline too.
#include "engine/Component.h"
#include "base/Math.h"

namespace cb {
class Image;
}

class ImgOutLine : public cb::Component {
public:
    struct cCtrData {
        cb::Color clr = cb::Color::white();
        int nSize = 1;
        bool bEable = false;
    };

    ImgOutLine() = default;
    ImgOutLine(cb::Color _color, int _outlineSize, bool _bOutLineRender)
        : color(_color), outlineSize(_outlineSize), bOutLineRender(_bOutLineRender) {}

    cb::Color color = cb::Color::white();
    int outlineSize = 1;
    bool bOutLineRender = false;
    cb::Image* ImgTarget = nullptr;
    cCtrData tBefore;

    void UpdateOutline(bool outline);
    bool CheckChangeData() const;

    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    void Remember();
};
