#include "effects/ImgOutLine.h"

#include <memory>
#include <stdexcept>

#include "ui/Image.h"
#include "render/Material.h"
#include "engine/SceneObject.h"

void ImgOutLine::onEnable() {
    ImgTarget = getComponent<cb::Image>();
    if (!ImgTarget)
        throw std::logic_error("ImgOutLine on \"" + object().path() + "\" needs an image on the same object");
    if (!ImgTarget->material()) ImgTarget->setMaterial(std::make_shared<cb::Material>("UI/Outline"));
    Remember();
    UpdateOutline(true);
}

void ImgOutLine::onDisable() {
    // Only the "_Outline" flag goes to 0 here; the colour, size and enable flag are sent as they
    // stand.
    if (ImgTarget) UpdateOutline(false);
}

void ImgOutLine::update() {
    if (ImgTarget && CheckChangeData()) UpdateOutline(true);
}

void ImgOutLine::UpdateOutline(bool outline) {
    cb::Material* m = ImgTarget ? ImgTarget->material().get() : nullptr;
    if (m) {
        m->setFloat("_Outline", outline ? 1.0f : 0.0f);
        m->setColor("_OutlineColor", color);
        m->setFloat("_OutlineSize", float(outlineSize));
        m->setFloat("_OutlineEnable", bOutLineRender ? 1.0f : 0.0f);
    }
    // Runs even when there is no material, or the same change would be reported again on each
    // frame.
    Remember();
}

bool ImgOutLine::CheckChangeData() const {
    // The colour is compared approximately, so a tiny difference in it is not sent; the other two
    // must match exactly.
    return !color.approx(tBefore.clr) || outlineSize != tBefore.nSize || bOutLineRender != tBefore.bEable;
}

void ImgOutLine::Remember() {
    tBefore.clr = color;
    tBefore.nSize = outlineSize;
    tBefore.bEable = bOutLineRender;
}
