// Undo and redo on the paper: steps are cut at the end of each action and kept by the sketch's
// history; the edit keys and a quick two-finger tap undo and redo them.
#include <algorithm>
#include <cstring>

#include "core/G_Data.h"
#include "paper/PlayMgr.h"
#include "engine/DesktopGestures.h"
#include "engine/Engine.h"
#include "os/Log.h"
#include "store/HistoryCtr.h"

namespace {

bool sameSize(const cb::Texture& a, const cb::Texture& b) { return a.width() == b.width() && a.height() == b.height(); }

// Synthetic fingers of the mouse's wheel and right button: a right click is no tap.
bool synthetic(int fingerId) {
    return fingerId >= cb::DesktopGestures::kPinchA && fingerId <= cb::DesktopGestures::kPanB;
}

}  // namespace

void PlayMgr::OnDrawing_Up() { EndStep(); }

namespace {

// Takes the steps a save cut from the stroke under way back off the history and out of the base,
// so the stroke's end makes one step of the whole stroke again. Returns the area they covered
// (empty, leaving everything as it was, when they are no longer the newest steps).
cb::IntRect joinCutSteps(PlayMgr& play, const std::vector<uint64_t>& serials) {
    SketchHistory& history = HistoryCtr::Instance().Get(play.nPaper - 1);
    if (serials.empty() || history.nApplied != history.listStep.size() || history.nApplied < serials.size()) return {};
    for (size_t i = 0; i < serials.size(); ++i)
        if (history.listStep[history.nApplied - serials.size() + i].nSerial != serials[i]) return {};
    const int w = play.txPaper->width(), h = play.txPaper->height();
    cb::IntRect area{};
    // Newest first, each undone on the base alone: the base goes back to where the stroke began.
    for (size_t i = 0; i < serials.size(); ++i) {
        const PaperStep& step = history.listStep.back();
        // Cannot fail for steps made in this run; should it, the base is the picture after the
        // steps still there, and the pieces taken so far join the stroke's end.
        if (!step.Apply({play.txStepBase->data()}, w, h)) return area;
        area = area.united(step.rt);
        history.listStep.pop_back();
        --history.nApplied;
        history.bDirty = true;
    }
    return area;
}

}  // namespace

bool PlayMgr::EndStep(bool cut) {
    cb::IntRect area = rtStep;
    rtStep = {};
    std::vector<uint64_t> cutBefore;
    cutBefore.swap(listCutSerial);
    // The end of a stroke that a save cut joins its pieces, even when nothing changed after the cut.
    const bool join = !cut && !cutBefore.empty();
    if ((area.empty() && !join) || nPaper < 1 || !txPaper || !txStepBase || !sameSize(*txPaper, *txStepBase)) {
        if (cut) cutBefore.swap(listCutSerial);  // the stroke may still go on
        return false;
    }
    const int w = txPaper->width(), h = txPaper->height();
    const cb::IntRect joined = join ? joinCutSteps(*this, cutBefore) : cb::IntRect{};
    area = area.united(joined);
    PaperStep step = PaperStep::Diff(txStepBase->data(), txPaper->data(), w, h, w, area);
    if (step.empty()) {
        // The stroke undid what its cut pieces did: the picture is back where it began.
        if (!joined.empty()) m_cSaveSchedule.Stepped();
        if (cut) cutBefore.swap(listCutSerial);
        return false;  // the action changed no pixel
    }
    // The base follows the paper where they differ, which is inside the step's rectangle.
    for (int y = step.rt.y; y < step.rt.y + step.rt.h; ++y) {
        const size_t at = size_t(y) * size_t(w) + size_t(step.rt.x);
        std::memcpy(txStepBase->data() + at, txPaper->data() + at, size_t(step.rt.w) * sizeof(cb::Rgba8));
    }
    m_cSaveSchedule.Stepped();
    const bool kept = HistoryCtr::Instance().Record(nPaper - 1, std::move(step));
    if (cut) {
        listCutSerial = std::move(cutBefore);
        if (kept) {
            const SketchHistory& history = HistoryCtr::Instance().Get(nPaper - 1);
            listCutSerial.push_back(history.listStep[history.nApplied - 1].nSerial);
        } else {
            listCutSerial.clear();
        }
    }
    if (!cut && onStepEnded) onStepEnded();
    return kept;
}

bool PlayMgr::CanUndo() {
    if (nPaper < 1) return false;
    return !rtStep.empty() || HistoryCtr::Instance().Get(nPaper - 1).CanUndo();
}

bool PlayMgr::CanRedo() {
    if (nPaper < 1) return false;
    return rtStep.empty() && HistoryCtr::Instance().Get(nPaper - 1).CanRedo();
}

namespace {

// Applies one undo or redo of the open sketch's history to the paper and its step base, with one
// upload of the step's rectangle. A step that does not apply ends the history: it cannot be
// trusted for the steps below it either.
bool applyStep(PlayMgr& play, bool undo) {
    if (play.nPaper < 1 || !play.txPaper || !play.txStepBase || !sameSize(*play.txPaper, *play.txStepBase))
        return false;
    play.EndStep();
    const int index = play.nPaper - 1;
    auto& store = HistoryCtr::Instance();
    SketchHistory& history = store.Get(index);
    const PaperStep* step = undo ? history.Undo() : history.Redo();
    if (!step) return false;
    std::string why;
    const int w = play.txPaper->width(), h = play.txPaper->height();
    if (!step->Apply({play.txPaper->data(), play.txStepBase->data()}, w, h, &why)) {
        history.Revert(undo);
        store.Discard(index, "a step does not apply (" + why + ")");
        return false;
    }
    play.txPaper->upload(step->rt);
    play.m_cSaveSchedule.Stepped();
    // The blend flags belong to the stroke being drawn; after an undo or a redo none is.
    std::fill(play.bReDrawCtr.begin(), play.bReDrawCtr.end(), uint8_t(0));
    play.nReDrawCtrCount = 0;
    if (play.onStepEnded) play.onStepEnded();
    return true;
}

}  // namespace

bool PlayMgr::DoUndo() { return applyStep(*this, true); }

bool PlayMgr::DoRedo() { return applyStep(*this, false); }

void PlayMgr::CheckUndoInput() {
    if (!cb::Engine::exists()) return;
    cb::Engine& engine = cb::Engine::get();
    const cb::Input& input = engine.input();
    if (input.getKeyDown(cb::Key::Undo)) DoUndo();
    if (input.getKeyDown(cb::Key::Redo)) DoRedo();

    // The two-finger tap. A gesture starts with its first finger and ends when the last lifts;
    // one that is no tap is waited out until every finger is up.
    const int n = input.touchCount();
    if (m_eTap == TapState::Wait) {
        if (n == 0) m_eTap = TapState::Idle;
        return;
    }
    if (m_eTap == TapState::Idle) {
        if (n == 0) return;
        m_eTap = TapState::Track;
        m_bTapTwo = false;
        m_bTapDot = false;
        m_lTapTime = 0;
        listTapFinger.clear();
    } else {
        engine.requestFrame();  // a tap is timed
        m_lTapTime += G_Data::Instance().nElipsedTime;
    }

    const cb::Vec2 ppu = engine.camera().pixelsPerUnit();
    const float slop = kTapSlop * std::max(ppu.y, 0.1f);
    bool still = n <= 2 && m_lTapTime <= kTapMs;
    bool allUp = true;
    for (const auto& t : input.touches()) {
        if (t.phase != cb::TouchPhase::Ended && t.phase != cb::TouchPhase::Canceled) allUp = false;
        if (synthetic(t.fingerId)) still = false;
        auto it = std::find_if(listTapFinger.begin(), listTapFinger.end(),
                               [&](const TapFinger& f) { return f.id == t.fingerId; });
        if (it == listTapFinger.end()) {
            // A finger that was down before the gesture was seen (or a third one) is no tap.
            if (t.phase != cb::TouchPhase::Began && t.phase != cb::TouchPhase::Ended) still = false;
            listTapFinger.push_back({t.fingerId, t.position});
        } else if ((t.position - it->start).length() > slop) {
            still = false;
        }
    }
    if (listTapFinger.size() > 2) still = false;
    if (n == 2) m_bTapTwo = true;
    if (!still) {
        // No tap, but a pinch or a pan whose second finger came moments after the first: the dot
        // the first finger painted on its own was never meant, and goes as it would with a tap.
        if (m_bTapTwo && m_bTapDot && nPaper >= 1 && DoUndo()) HistoryCtr::Instance().Get(nPaper - 1).ForgetUndone();
        m_bTapDot = false;
        m_eTap = n > 0 ? TapState::Wait : TapState::Idle;
        return;
    }
    if (!allUp) return;
    m_eTap = TapState::Idle;
    if (!m_bTapTwo) return;
    // A tap: first take back the dot its first finger painted before the second came, then undo.
    if (m_bTapDot && nPaper >= 1 && DoUndo()) HistoryCtr::Instance().Get(nPaper - 1).ForgetUndone();
    DoUndo();
}
