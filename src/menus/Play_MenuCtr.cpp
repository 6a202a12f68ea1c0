#include "menus/Play_MenuCtr.h"

#include <algorithm>

#include "core/G_Data.h"
#include "menus/Play_MenuPaletteBox.h"
#include "menus/Play_MenuPopupCtr.h"
#include "paper/PlayMgr.h"
#include "paper/PlaySpotFinder.h"
#include "os/Application.h"
#include "render/Resources.h"
#include "engine/SceneObject.h"
#include "engine/Wiring.h"
#include "sound/SoundMgr.h"

namespace {

std::string twoDigits(int n) { return (n <= 9 ? "0" : "") + std::to_string(n); }

// Gives an image a sprite and the sprite's own size.
void showSprite(cb::Image& img, const std::string& path) {
    img.setSprite(cb::Resources::loadSprite(path));
    img.setNativeSize();
}

void check(const Play_MenuCtr& m) {
    cb::WiringCheck("Play_MenuCtr")
        .refs({{"scPlayMgr", m.scPlayMgr},
               {"scPopup", m.scPopup},
               {"scPaletteBox", m.scPaletteBox},
               {"ImgTool", m.ImgTool},
               {"ImtColor", m.ImtColor},
               {"ImgBinText", m.ImgBinText}})
        .row("arrToolIcon", m.arrToolIcon)
        .refs({{"goToolMark", m.goToolMark},
               {"btUndo", m.btUndo},
               {"btRedo", m.btRedo},
               {"scSpotFinder", m.scSpotFinder}})
        .done();
}

}  // namespace

void Play_MenuCtr::Wire(const Links& links) {
    static_cast<Links&>(*this) = links;
    check(*this);
}

void Play_MenuCtr::onCreate() { check(*this); }

const char* Play_MenuCtr::ToolFolder(G_Def::TOOLS eTool) {
    switch (eTool) {
        case G_Def::TOOLS::CRAYON: return "crayon/";
        case G_Def::TOOLS::MARKER: return "marker/";
        case G_Def::TOOLS::BRUSH: return "brush/";
        case G_Def::TOOLS::ERASER: return "eraser/";
        case G_Def::TOOLS::PAINT: return "paint/";
        case G_Def::TOOLS::PATTERN: return "pattern/";
        default: return "crayon/";
    }
}

// The number at the end is the colour for most tools and the pattern for PATTERN. The eraser has a
// single picture, so crayon with colour 7 gives "menu/tool/crayon/07" while the eraser gives
// "menu/tool/eraser/01" for any colour.
std::string Play_MenuCtr::ToolIconPath(G_Def::TOOLS eTool, int nColor, int nPattern) {
    std::string suffix;
    if (eTool == G_Def::TOOLS::ERASER)
        suffix = "01";
    else if (eTool == G_Def::TOOLS::PATTERN)
        suffix = twoDigits(nPattern);
    else
        suffix = twoDigits(nColor);
    return std::string("menu/tool/") + ToolFolder(eTool) + suffix;
}

std::string Play_MenuCtr::SwatchPath(G_Def::TOOLS eTool, int nPattern) {
    const std::string base = "menu/palette/texture/";
    switch (eTool) {
        case G_Def::TOOLS::CRAYON: return base + "01";
        case G_Def::TOOLS::MARKER: return base + "02";
        case G_Def::TOOLS::BRUSH: return base + "03";
        // Numbers 01 to 04 are taken by the other tools' textures, so pattern 1 is "05" and
        // pattern 16 is "20".
        case G_Def::TOOLS::PATTERN: return base + twoDigits(nPattern + 4);
        default: return base + "04";  // ERASER and PAINT
    }
}

std::string Play_MenuCtr::BinCaptionPath() {
    return cb::Application::systemLanguage() == cb::SystemLanguage::Korean ? "menu/bin/txt_bin_kr"
                                                                           : "menu/bin/txt_bin_en";
}

void Play_MenuCtr::onEnable() {
    G_Data& data = G_Data::Instance();
    eBeforeTool = G_Def::TOOLS::CRAYON;
    data.eSelectTool = G_Def::TOOLS::CRAYON;
    ChangeTool();
    nBeforeColor = data.nSelectColor;
    nBeforePattern = data.nSelectPattern;
    scPopup->object().setActive(false);
    ImgBinText->setSprite(cb::Resources::loadSprite(BinCaptionPath()));
}

void Play_MenuCtr::ChangeTool() {
    G_Data& data = G_Data::Instance();
    const G_Def::TOOLS tool = data.eSelectTool;
    showSprite(*ImgTool, ToolIconPath(tool, data.nSelectColor, data.nSelectPattern));
    showSprite(*ImtColor, SwatchPath(tool, data.nSelectPattern));
    ShowToolBox();
    const float side = std::max(ImtColor->transform().sizeDelta().x, ImtColor->transform().sizeDelta().y);
    const float k = fSwatchFit > 0 && side > fSwatchFit ? fSwatchFit / side : 1.0f;
    ImtColor->transform().setLocalScale({k, k, 1});
    data.txBrush = ImtColor->sprite()->texture;
    if (tool == G_Def::TOOLS::PATTERN)
        ImtColor->setColor(cb::Color::white());
    else
        ImtColor->setColor(scPaletteBox->GetPalettColor(data.nSelectColor));
}

void Play_MenuCtr::ShowToolBox() {
    G_Data& data = G_Data::Instance();
    const int current = static_cast<int>(data.eSelectTool);
    for (int t = 0; t < int(arrToolIcon.size()); ++t) {
        cb::Image* icon = arrToolIcon[size_t(t)];
        icon->setSprite(cb::Resources::loadSprite(
            ToolIconPath(static_cast<G_Def::TOOLS>(t), data.nSelectColor, data.nSelectPattern)));
        const float k = t == current ? kCurrentToolScale : 1.0f;
        icon->transform().setLocalScale({k, k, 1});
    }
    if (current >= 0 && current < int(arrToolIcon.size())) {
        const cb::Vec3 icon = arrToolIcon[size_t(current)]->transform().position();
        const cb::Vec3 mark = goToolMark->transform().position();
        goToolMark->transform().setPosition({icon.x, mark.y, mark.z});
    }
}

void Play_MenuCtr::update() {
    G_Data& data = G_Data::Instance();
    if (eBeforeTool != data.eSelectTool) {
        ChangeTool();
        eBeforeTool = data.eSelectTool;
    }
    if (nBeforeColor != data.nSelectColor) {
        ChangeTool();
        nBeforeColor = data.nSelectColor;
    }
    if (nBeforePattern != data.nSelectPattern) {
        ChangeTool();
        nBeforePattern = data.nSelectPattern;
    }
    // Undo and redo are greyed out when there is nothing to undo or redo.
    btUndo->setInteractable(scPlayMgr->CanUndo());
    btRedo->setInteractable(scPlayMgr->CanRedo());
}

namespace {
void clickSound() {
    if (SoundMgr* s = G_Data::Instance().scSoundMgr) s->PlaySound(SoundMgr::SOUND_LIST::BT_CLICK, false);
}
}  // namespace

void Play_MenuCtr::OnClick_Undo() {
    scPlayMgr->DoUndo();
    clickSound();
}

void Play_MenuCtr::OnClick_Redo() {
    scPlayMgr->DoRedo();
    clickSound();
}

void Play_MenuCtr::OnClick_Finder() {
    scSpotFinder->OnClick_Finder();
    clickSound();
}

void Play_MenuCtr::OnClick_Menu(int _nIndex) {
    scPopup->object().setActive(true);
    scPopup->OnOpenPopup(_nIndex);
    clickSound();
}

void Play_MenuCtr::DoClearPaper(bool bClear) {
    if (bClear) scPlayMgr->DoClear_Paper();
    scPopup->object().setActive(false);
}
