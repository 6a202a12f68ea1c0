#include "menus/Play_MenuPopupCtr.h"

#include "core/G_Data.h"
#include "engine/Wiring.h"
#include "sound/SoundMgr.h"

namespace {

void playClick() {
    if (SoundMgr* s = G_Data::Instance().scSoundMgr) s->PlaySound(SoundMgr::SOUND_LIST::BT_CLICK, false);
}

void check(const Play_MenuPopupCtr& p) {
    cb::requireWired("Play_MenuPopupCtr", {{"goToolsBox", p.goToolsBox},
                                           {"goPaletteBox", p.goPaletteBox},
                                           {"goZoomCtr", p.goZoomCtr},
                                           {"goClearBox", p.goClearBox}});
}

}  // namespace

void Play_MenuPopupCtr::Wire(const Links& links) {
    static_cast<Links&>(*this) = links;
    check(*this);
}

void Play_MenuPopupCtr::onCreate() { check(*this); }

cb::SceneObject* Play_MenuPopupCtr::Box(int _nIndex) const {
    switch (_nIndex) {
        case kToolsBox: return goToolsBox;
        case kPaletteBox: return goPaletteBox;
        case kZoomCtr: return goZoomCtr;
        case kClearBox: return goClearBox;
        default: return nullptr;
    }
}

void Play_MenuPopupCtr::onEnable() {
    nActiveBox = -1;
    for (int i = 0; i < 4; ++i) Box(i)->setActive(false);
}

void Play_MenuPopupCtr::OnOpenPopup(int _nIndex) {
    if (nActiveBox != -1) {
        // A second press on the same menu button works as a toggle and closes the whole popup.
        if (_nIndex == nActiveBox) {
            object().setActive(false);
            return;
        }
        if (auto* b = Box(nActiveBox)) b->setActive(false);
    }
    DoOpenPopup(_nIndex);
}

void Play_MenuPopupCtr::DoOpenPopup(int _nIndex) {
    if (auto* b = Box(_nIndex)) b->setActive(true);
    nActiveBox = _nIndex;
}

void Play_MenuPopupCtr::OnClick_ClosePopup() {
    object().setActive(false);
    playClick();
}

// A hidden popup reports false without a click sound, so the caller can handle Back itself.
bool Play_MenuPopupCtr::CloseOpenPopup() {
    if (!object().activeInHierarchy()) return false;
    OnClick_ClosePopup();
    return true;
}

void Play_MenuPopupCtr::OnClick_Tool(int _nTool) {
    // Storing the tool is enough, as the menu notices the change in its update. The number must be
    // a TOOLS value, since the cast does not check it.
    G_Data::Instance().eSelectTool = G_Def::TOOLS(_nTool);
    object().setActive(false);
    playClick();
}
