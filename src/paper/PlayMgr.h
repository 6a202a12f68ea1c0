#pragma once
// The play screen's drawing area: the paper texture the user colours, the line art above it, the
// picked region, the drawing tools, one-finger stroke input and the two-finger zoom and pan.
//
// The operations are spread over four files: PlayMgr.cpp (life cycle, paper coordinates, store
// and home), PlayMgr_Tools.cpp (the stamps and the fill), PlayMgr_Stroke.cpp (press and drag)
// and PlayMgr_Zoom.cpp (touches, zoom, pan).
//
// Regions are shared: the loader's list holds them and the pick may keep one alive after the
// list has moved on to another sketch. A region's mask is a PartMask (one byte per pixel of its
// box) rather than an RGBA texture; PartMask::toTexture gives the picture when one is needed.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "paper/PartMask.h"
#include "paper/PlayLinks.h"
#include "paper/SaveSchedule.h"
#include "engine/Component.h"
#include "base/Math.h"
#include "ui/RawImage.h"
#include "engine/SceneObject.h"
#include "core/G_Def.h"
#include "render/Texture.h"

// What the scene builder hands the canvas, all of it required.
struct PlayMgrLinks {
    cb::SceneObject* goSelectMenu = nullptr;  // the selection screen's root (its PlayReturn)
    PaperPalette* scPaletteBox = nullptr;     // the colour menu
    PlayPopups* scPopups = nullptr;           // the play menu's popups (Back closes the open one)
    cb::RawImage* riPaper = nullptr;          // shows txPaper; its transform carries zoom and pan
    cb::RawImage* riLine = nullptr;           // shows txLine; follows riPaper
};

class PlayMgr : public cb::Component, public PlayMgrLinks {
public:
    // One colourable region: its mask, exactly as large as its bounding box (pixel (i, j) is
    // inside where paper pixel (i + rt.x, j + rt.y) belongs to the region), and that box in paper
    // pixels (x = leftmost column, y = lowest row, whole-number width and height).
    struct Part_Info {
        std::shared_ptr<PartMask> tx;
        cb::Rect rt{};
    };
    using Part_List = std::vector<std::shared_ptr<Part_Info>>;
    // A stamp operation bound to this canvas: a paper point and whether to upload afterwards.
    using On_DoDrawing = std::function<void(cb::Vec2 _vPoint, bool bApply)>;

    using Links = PlayMgrLinks;
    // Takes the references; throws cb::WiringError naming any that is missing, or a goSelectMenu
    // without its PlayReturn (onCreate checks again, for a canvas that was never wired).
    void Wire(const Links& links);

    // --- state ---------------------------------------------------------------------------------
    int32_t nPaper = 0;  // sketch number 1..12 on the canvas; 0 before the first
    cb::TexturePtr txPaper;
    cb::TexturePtr txLine;
    cb::Vec2 vLastPos{};  // world position of the last processed press or drag
    int32_t nReDrawCtrCount = 0;
    // Per paper pixel, row-major from the bottom row ([y * width + x]): blended by the brush since
    // the flags were last cleared.
    std::vector<uint8_t> bReDrawCtr;
    // The blank paper's colour (opaque white); fills use it directly instead of a paper-sized
    // array of colours.
    cb::Rgba8 clrClearPaper{255, 255, 255, 255};
    std::shared_ptr<Part_List> listPaperPart = std::make_shared<Part_List>();
    std::shared_ptr<Part_Info> cPickPart;

    float m_fOldToucDis = 0;         // squared screen distance of the two touches
    cb::Vec2 m_vOldToucMove{};       // midpoint of the two touches at the last pan step
    bool m_bZoomMode = false;        // two-finger mode: one-finger drawing is ignored
    int64_t m_lZoomModeOutTime = 0;  // ms since the last frame with two touches

    // --- life cycle ----------------------------------------------------------------------------
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onApplicationPause(bool paused) override;
    void update() override;

    // --- canvas ----------------------------------------------------------------------------------
    void Init_Paper(int _nPaper, std::shared_ptr<Part_List> _listPart);
    cb::Vec2 GetPaperByPoint(cb::Vec2 vClick) const;
    void DoClear_Paper();
    // Stores the colouring through the writer; `wait`: until it is written (leaving, pausing).
    // Home does not wait: the detail view shows the paper from memory, the scene root's
    // SaveCollector takes the result on a later frame, and whatever reads or writes the store
    // next, or quits, waits for it first (G_SaveCtr::WaitForWriter).
    void SaveSketch(bool wait = true);
    void OnClick_Home();

    // --- tools (PlayMgr_Tools.cpp) ---------------------------------------------------------------
    void DoDrawing_STD(cb::Vec2 _vPoint, bool bApply);
    void DoDrawing_Brush(cb::Vec2 _vPoint, bool bApply);
    void DoDrawing_Pattern(cb::Vec2 _vPoint, bool bApply);
    void DoDrawing_Paint(cb::Vec2 _vPoint);

    // --- strokes (PlayMgr_Stroke.cpp) ------------------------------------------------------------
    void OnDrawing_Down();
    void OnDrawing_Drag();
    void DoDragDrawing();

    // --- undo and redo (PlayMgr_History.cpp) -----------------------------------------------------
    // Every finished change of the paper is one step of the sketch's history (HistoryCtr): a
    // stroke from press to release (or to the second finger that cancels it), a fill, a clear.
    // txStepBase is the paper as it was when the last step ended; rtStep covers what was written
    // since.
    cb::TexturePtr txStepBase;
    cb::IntRect rtStep{};
    void OnDrawing_Up();
    // Ends the open step: the pixels that differ from txStepBase become one step. A press that
    // changed nothing makes none. `cut`: a save cuts the step of a stroke still under way; the
    // stroke's end joins the pieces into one step again.
    // True when a step was recorded.
    bool EndStep(bool cut = false);
    // Called after every change of the paper that ends a step: a step recorded (not a save's cut
    // of a stroke still drawn), an undo or a redo applied (the finish checks here, never per
    // frame). Cleared: after a clear of the paper.
    std::function<void()> onStepEnded;
    std::function<void()> onCleared;
    bool CanUndo();
    bool CanRedo();
    // Undo or redo one step on the paper, with one upload of its rectangle. False when there is
    // nothing to undo or redo.
    bool DoUndo();
    bool DoRedo();
    // The edit keys (Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z) and the two-finger tap, once per frame.
    void CheckUndoInput();

    // A quick two-finger tap undoes: both fingers down and up within kTapMs of the first press,
    // neither moving more than kTapSlop world units. A dot the first finger painted before the
    // second arrived belongs to the tap and is taken back with it; so it is when the two fingers
    // go on to pinch or pan (the second came within kTapMs, the first had not yet moved).
    static constexpr int64_t kTapMs = 300;
    static constexpr float kTapSlop = 24.0f;
    enum class TapState { Idle, Track, Wait };
    TapState m_eTap = TapState::Idle;  // Track: a gesture that may still be a tap; Wait: not one
    bool m_bTapTwo = false;            // it has had two fingers
    bool m_bTapDot = false;            // the step recorded when the second finger came is its dot
    int64_t m_lTapTime = 0;            // ms since its first finger came down
    struct TapFinger {
        int id;
        cb::Vec2 start;
    };
    std::vector<TapFinger> listTapFinger;

    // --- saving as the paper is used (PlayMgr_Autosave.cpp) --------------------------------------
    // Every change is stored soon after it is made (SaveSchedule: about a second after the hand
    // rests, every few seconds during a long stroke), by the writer off the frames (PaperWriter).
    // Home, pause and leaving still store at once (SaveSketch), through the same writer, waiting
    // for it.
    SaveSchedule m_cSaveSchedule;
    // Off only to measure what saving as it goes costs (bench/paper/autosave_bench.cpp).
    bool m_bAutosave = true;
    // Once per frame: takes the writer's results and hands the paper over when a save is due.
    void Autosave();
    // Hands the open paper and its history to the writer.
    void SubmitSave();
    // Takes every result of the writer into G_Data and the store's state (waiting for the jobs in
    // flight when `wait`). A failed autosave is told once until one succeeds again.
    // A failure of the save with ticket `tell` is told whether or not one was told before (a save
    // the person asked for: home, leaving).
    static void ApplySaves(bool wait, uint64_t tell = 0);
    // Once a frame, from any screen: takes the writer's results and, in the browser build,
    // encodes a slice of the job under way; asks for frames while a job is left.
    static void CollectSaves();
    // A failure of the save with this ticket is told when its result comes back (home's save).
    static void TellFailureOf(uint64_t ticket);
    // The newest ticket whose result has been taken into G_Data (tickets finish in order).
    static uint64_t AppliedTicket();
    // Frames a second asked for while a save waits, so the engine's clock counts the rest.
    static constexpr int kSaveWaitRate = 10;
    uint64_t m_uSaveTicket = 0;           // the writer's ticket of this paper's last save
    std::vector<uint64_t> listCutSerial;  // steps cut from the stroke under way, oldest first

    // --- touches (PlayMgr_Zoom.cpp) --------------------------------------------------------------
    void CheckTouch();
    void Process_Zoom();
    void Process_Move();
    void CheckOver_PaperPos();
    // Moves the paper and the line art to a world position, kept within the pan limits.
    void MoveView(cb::Vec3 world);

private:
    // Upload bookkeeping: stamps without upload grow the pending rectangle, the next upload sends
    // only it.
    void markChanged(cb::IntRect r);
    void uploadChanged();
    // Where a stamp of the current brush at p can write: the stamp's pixel box cut to the paper
    // and the picked region's box. Empty when nothing can change.
    struct StampWalk {
        int x0 = 0, y0 = 0;  // paper pixel of stamp sample (0, 0)
        int i0 = 0, i1 = 0;  // sample columns to visit
        int r0 = 0, r1 = 0;  // sample rows to visit
        [[nodiscard]] bool empty() const { return i0 >= i1 || r0 >= r1; }
    };
    StampWalk stampWalk(cb::Vec2 p, const cb::Texture& stamp) const;
    bool paletteColor(cb::Color& out) const;
    void setBothScale(float s);
    void setBothPosition(cb::Vec3 world);

    cb::IntRect changed_{};
    // Set by OnClick_Home, which has just stored the colouring: the deactivation it causes does
    // not store it a second time.
    bool storedByHome_ = false;
};
