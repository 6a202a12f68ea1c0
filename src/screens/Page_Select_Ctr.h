#pragma once
// The sketch selection screen: two pages of six slots, each showing the sketch's current
// colouring (a live thumbnail) under its line art, lock icons on locked sketches, the page
// indicator and buttons; the detail view of a chosen sketch with home, play, bin, info and save;
// the clear box. Stores through G_SaveCtr and reports failed writes in the balloon.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Image.h"
#include "platform/SceneObject.h"
#include "platform/Sprite.h"
#include "platform/Text.h"
#include "platform/Texture.h"
#include "paper/PlayLinks.h"

class Load_SketchPaper;
class RewardVideoCtr;

class Page_Select_Ctr : public cb::Component, public PlayReturn {
public:
    static constexpr int kSlots = 6;

    // --- scene references -------------------------------------------------------------------
    cb::SceneObject* goTitle = nullptr;
    cb::SceneObject* goSelect_Root = nullptr;
    cb::SceneObject* goSelect_Sketch = nullptr;
    cb::SceneObject* goSelect_Info = nullptr;
    cb::Text* txPage = nullptr;
    Load_SketchPaper* scLoading = nullptr;
    cb::Image* ImgBinText = nullptr;
    std::array<cb::SceneObject*, kSlots> goObj{};
    std::array<cb::SceneObject*, kSlots> goLock{};
    cb::Image* ImgSelect_Line = nullptr;
    cb::Image* ImgSelect_Sketch = nullptr;
    cb::SceneObject* goClearBox = nullptr;

    // --- state ---------------------------------------------------------------------------------
    int nPage = 1;
    int nMaxPage = 2;
    int nSelectIndex = 0;
    int nPageBySelIdx = 0;
    std::array<cb::TexturePtr, kSlots> txList{};
    // The blank paper's colour, painted over a thumbnail to clear it.
    cb::Rgba8 clrClearPaper{255, 255, 255, 255};

    // --- life cycle ----------------------------------------------------------------------------
    void onCreate() override;
    void onEnable() override;
    void update() override;

    void CheckPageState();
    void Init_PaperList();
    static cb::SpritePtr GetSketch_Sprite(int _nNum);
    static std::string SketchLinePath(int _nNum);  // the line art in PlayMgr::SketchFolder

    // --- buttons ---------------------------------------------------------------------------------
    void OnClick_SelectObj(int _nIndex);
    void OnClick_PagePrev();
    void OnClick_PageNext();
    void OnClick_Home();
    void OnClick_Play();
    void OnClick_Bin();
    void OnClick_ClearPaper();
    void OnClick_Info();
    void OnClick_Save();
    void OnClick_SketchOpenAD(int _nIndex);
    // The clear box's way to close without clearing.
    void OnClick_ClearCancel();
    // Called by the play screen right after it activated this screen.
    void ReturnPage() override;

    // The slot's image widgets in hierarchy order (the slot itself first): [1] thumbnail, [2] line art.
    static cb::Image* SlotImage(cb::SceneObject& slot, size_t which);

private:
    // A "Unlocked!" label rising from the slot whose lock has just gone.
    void ShowUnlockLabel(int _nSlot);

    void click();
    void openDetail();
    // What each thumbnail shows: the sketch index and the stored bytes it was decoded from
    // (nothing for white paper). A refresh decodes only the slots whose bytes changed.
    struct Shown {
        int index = -1;
        std::optional<std::vector<uint8_t>> bytes;
    };
    std::array<Shown, kSlots> shown_{};
};
