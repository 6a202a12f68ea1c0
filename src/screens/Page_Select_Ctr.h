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
    // The six slots' thumbnails of the colourings and of the line art, each at the size the slot
    // shows it (the slot's rectangle in window pixels, at most the paper's size).
    std::array<cb::TexturePtr, kSlots> txList{};
    std::array<cb::TexturePtr, kSlots> txLineList{};
    // The detail view's paper-sized colouring, decoded from the store while the view is open.
    cb::TexturePtr txDetail;
    // The blank paper's colour, painted over a thumbnail to clear it.
    cb::Rgba8 clrClearPaper{255, 255, 255, 255};

    // --- life cycle ----------------------------------------------------------------------------
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

    void CheckPageState();
    void Init_PaperList();
    // The full line art of sketch number _nNum, read afresh (the cache does not keep it).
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

    struct PixelSize {
        int w = 0, h = 0;
        bool operator==(const PixelSize&) const = default;
    };
    void click();
    void openDetail();
    // Hides the detail view and lets its paper-sized pictures go.
    void closeDetail();
    // Lets the detail view's pictures go (the view itself stays as it is).
    void releaseDetail();
    // The thumbnails' size in texture pixels for the current window.
    PixelSize thumbSize() const;
    // Makes `slot`'s line-art thumbnail show sketch number `number`.
    void showLine(int slot, int number, PixelSize size);
    // What each thumbnail shows: the sketch index, the stored bytes it was decoded from
    // (nothing for white paper) and its size. A refresh decodes only the slots that differ.
    struct Shown {
        int index = -1;
        std::optional<std::vector<uint8_t>> bytes;
        PixelSize size;
    };
    std::array<Shown, kSlots> shown_{};
    struct LineShown {
        int number = 0;
        PixelSize size;
    };
    std::array<LineShown, kSlots> lineShown_{};
};
