#pragma once
// The sketch selection screen: two pages of six slots for the book's twelve sketches, then pages
// of the person's own pictures (in ImportedSketches::List order) and after them the "add a
// picture" card; each slot shows the sketch's current colouring (a live thumbnail) under its line
// art, lock icons on locked sketches (never on one's own), the page indicator and buttons; the
// detail view of a chosen sketch with home, play, bin, info and save (for one's own pictures
// remove in place of info); the clear box and the remove box. Stores through G_SaveCtr (one's
// own pictures through SketchLibrary::StoreColouring) and reports failed writes in the balloon.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "ui/Image.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "render/Sprite.h"
#include "ui/Text.h"
#include "render/Texture.h"
#include "paper/PlayLinks.h"
#include "screens/ThumbMaker.h"

class DetailPrintCtr;
class Load_SketchPaper;
class RewardVideoCtr;

// What the scene builder hands the selection screen, all of it required. The title and the
// loading screen are other screens; everything else is this screen's own.
struct PageSelectLinks {
    static constexpr int kSlots = 6;

    cb::SceneObject* goTitle = nullptr;
    cb::SceneObject* goSelect_Root = nullptr;
    cb::SceneObject* goSelect_Sketch = nullptr;
    cb::SceneObject* goSelect_Info = nullptr;  // carries the InfoPageCtr
    cb::Text* txPage = nullptr;
    cb::Ref<Load_SketchPaper> scLoading;
    cb::Image* ImgBinText = nullptr;
    std::array<cb::SceneObject*, kSlots> goObj{};
    std::array<cb::SceneObject*, kSlots> goLock{};
    std::array<cb::SceneObject*, kSlots> goFinished{};  // the star of a finished colouring
    cb::Image* ImgSelect_Line = nullptr;
    cb::Image* ImgSelect_Sketch = nullptr;
    cb::SceneObject* goClearBox = nullptr;
    // The "add a picture" card, laid on the slot after the last picture of one's own.
    cb::SceneObject* goAddPicture = nullptr;
    // The detail view's info button (the book's twelve) and remove button (one's own pictures),
    // and the box that confirms a removal.
    cb::SceneObject* goDetailInfo = nullptr;
    cb::SceneObject* goDetailRemove = nullptr;
    cb::SceneObject* goRemoveBox = nullptr;
    // The detail view's print choice (closed with the view, and by back first).
    DetailPrintCtr* scPrint = nullptr;
};

class Page_Select_Ctr : public cb::Component, public PlayReturn, public PageSelectLinks {
public:
    using Links = PageSelectLinks;
    // Takes the references; throws cb::WiringError naming any that is missing (onCreate checks
    // again, for a screen that was never wired).
    void Wire(const Links& links);

    // --- state ---------------------------------------------------------------------------------
    int nPage = 1;
    int nMaxPage = 2;
    int nSelectIndex = 0;
    int nPageBySelIdx = 0;
    // The person's own pictures in the order their pages show them: each one's number k
    // (sketch number 12 + k), read from the data folder at each CheckPageState.
    std::vector<int> listImport;
    // The six slots' thumbnails of the colourings and of the line art, each at the size the slot
    // shows it (the slot's rectangle in window pixels, at most the paper's size).
    std::array<cb::TexturePtr, kSlots> txList{};
    std::array<cb::TexturePtr, kSlots> txLineList{};
    // The detail view's paper-sized colouring, decoded from the store while the view is open.
    cb::TexturePtr txDetail;
    // The blank paper's colour, painted over a thumbnail to clear it.
    cb::Rgba8 clrClearPaper{255, 255, 255, 255};

    // --- pages ----------------------------------------------------------------------------------
    // Pages 1 and 2 hold the twelve; from page 3 on, six a page, the person's own pictures and
    // then the add card, which a page of its own holds when the pictures fill their pages.
    static constexpr int kBookPages = 2;
    static int MaxPage(int _nImports) { return kBookPages + (_nImports + 1 + kSlots - 1) / kSlots; }
    struct SlotContent {
        enum class Kind { None, Sketch, Import, Add };
        Kind eKind = Kind::None;
        int nIndex = 0;  // Sketch: the sketch index 0..11; Import: the position in listImport
    };
    static SlotContent SlotAt(int _nPage, int _nSlot, int _nImports);
    // The page (from 1) and slot of the picture of one's own at `_nPosition` in the list.
    static int PageOfImport(int _nPosition) { return kBookPages + 1 + _nPosition / kSlots; }
    static int SlotOfImport(int _nPosition) { return _nPosition % kSlots; }
    // Points the screen at sketch number `_nNumber` (its page, slot and index), for a caller that
    // opens it: a picture of one's own by its position in the data folder's list.
    void PointAt(int _nNumber);

    // --- life cycle ----------------------------------------------------------------------------
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

    void CheckPageState();
    void Init_PaperList();
    // Asks ThumbMaker for the thumbnails of the page the screen will show (the title's Start):
    // the grid's first frame then takes them instead of decoding twelve pictures.
    void ReadAhead();
    // The full line art of sketch number _nNum, read afresh (the cache does not keep it).
    static cb::SpritePtr GetSketch_Sprite(int _nNum);
    static std::string SketchLinePath(int _nNum);  // the line art's path (SketchLibrary::PicturePath)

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
    // Says where an exported file went (desktop: the folder; Android: the gallery) or hands it to
    // the browser's download or share sheet, which says how it went.
    void ReportExport(const std::string& path);
    void OnClick_SketchOpenAD(int _nIndex);
    // The clear box's way to close without clearing.
    void OnClick_ClearCancel();
    // The "add a picture" card: asks the platform's picture chooser; where there is none, the
    // balloon says how else a picture gets in. What is picked arrives as a dropped file.
    void OnClick_AddPicture();
    // A picture of one's own: the remove button opens the remove box; its confirm button removes
    // the picture's files and what the app holds of it, and shows the page re-laid.
    void OnClick_Remove();
    void OnClick_RemoveConfirm();
    void OnClick_RemoveCancel();
    // Called by the play screen right after it activated this screen.
    void ReturnPage() override;
    void ReturnPage(const cb::Texture& paper, const cb::TexturePtr& line) override;
    void Returning(int number, const cb::Texture& paper) override;

    // The slot's image widgets in hierarchy order (the slot itself first): [1] thumbnail, [2] line art.
    static cb::Image* SlotImage(cb::SceneObject& slot, size_t which);

    // The sketch index whose "Unlocked!" label waits for the advert that earned it to close (-1
    // for none): the reward comes while the video still covers the screen, and the label is for
    // the person to see.
    int nUnlockLabelIndex = -1;

    // Whether the fade to the loading screen runs: the chosen sketch is on its way to the play
    // screen, and the back key leaves it be.
    bool FadingToPlay() const;

private:
    // A "Unlocked!" label rising from the slot whose lock has just gone.
    void ShowUnlockLabel(int _nSlot);
    // Starts the waiting "Unlocked!" label once nothing covers the screen, on the unlocked
    // sketch's slot if the grid shows its page (else it is dropped).
    void showWaitingUnlockLabel();

    struct PixelSize {
        int w = 0, h = 0;
        bool operator==(const PixelSize&) const = default;
    };
    void click();
    // Opens the detail view of nSelectIndex; with `paper` and `line` (the play screen's, as just
    // stored) it shows those instead of decoding the stored colouring and the line art.
    void openDetail(const cb::Texture* paper = nullptr, cb::TexturePtr line = nullptr);
    // The stored colouring of sketch index `index`: the book's from G_Data, one's own from its file
    // (from G_Data while a write of it has failed, SketchLibrary::Colouring).
    std::optional<std::vector<uint8_t>> storedColouring(int index) const;
    // The list of one's own pictures and the page count, read again from the data folder.
    void readImports();
    // The sketch index a slot shows (-1 for none and for the add card).
    int sketchIndexOf(const SlotContent& c) const;
    // Hides the detail view and lets its paper-sized pictures go.
    void closeDetail();
    // The same without waiting for the saves in flight (the screen showing again from home).
    void hideDetail();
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
    // The thumbnail requests of a slot's sketch index at `size` (the colouring's bytes are
    // borrowed from `bytes`, which must outlive the request, or copied when `copy`).
    ThumbMaker::Request lineRequest(int number, PixelSize size) const;
    ThumbMaker::Request colouringRequest(int index, const std::optional<std::vector<uint8_t>>& bytes, PixelSize size,
                                         bool copy) const;
    // Asks for the thumbnails of page `page` that the slots do not show already.
    void wantPage(int page);
    // The page whose neighbours were asked for (0: none since the screen showed).
    int nAheadPage_ = 0;
    // Home hands its save to the writer without waiting: the returned sketch's thumbnail is
    // shrunk from the detail view's paper (the play screen's) once the save's bytes are back, and
    // given to ThumbMaker under them.
    int nReturnNumber_ = 0;
    uint64_t uReturnTicket_ = 0;
    void resolveReturn();
    // Waits for the writer's saves in flight and takes their results: before anything reads or
    // replaces a stored colouring, or the detail view lets its paper go.
    void settleSaves();
};
