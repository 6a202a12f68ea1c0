// Saving as the paper is used: the schedule decides when, the writer encodes and writes away from
// the frames, and the results come back here, on the main thread, into G_Data and the store.
#include <algorithm>

#include "core/G_Data.h"
#include "core/ScreenText.h"
#include "library/SketchLibrary.h"
#include "paper/PaperWriter.h"
#include "paper/PlayMgr.h"
#include "engine/Engine.h"
#include "os/Log.h"
#include "store/HistoryCtr.h"
#include "store/G_SaveCtr.h"
#include "base/AppState.h"

namespace {

// A failed autosave is told once; the next one that succeeds makes the next failure news again.
struct Told {
    bool told = false;
};
bool& failureTold() { return cb::ownedState<Told>().told; }

// The save the person asked for (home) that did not wait for the writer: its failure is told
// when its result comes back.
uint64_t& askedTicket() {
    static uint64_t ticket = 0;
    return ticket;
}

uint64_t& appliedTicket() {
    static uint64_t ticket = 0;
    return ticket;
}

int& collectedFrame() {
    static int frame = -1;
    return frame;
}

}  // namespace

void PlayMgr::ApplySaves(bool wait, uint64_t tell) {
    auto& writer = PaperWriter::Instance();
    if (wait) writer.Drain();
    for (PaperWriter::Done& d : writer.Collect()) {
        appliedTicket() = std::max(appliedTicket(), d.nTicket);
        auto& sketches = G_Data::Instance().arrSketch;
        if (sketches.size() <= size_t(d.nIndex)) sketches.resize(size_t(d.nIndex) + 1);
        // The bytes are the colouring in memory whether or not they reached the file.
        sketches[size_t(d.nIndex)].txbyte = std::move(d.png);
        auto& histories = HistoryCtr::Instance();
        histories.Stored(d.nIndex, d.nPictureHash);
        const SketchRef ref = SketchRef::FromIndex(d.nIndex);
        if (!d.error) {
            failureTold() = false;
            SketchLibrary::Written(ref, true);
            if (!d.strHistoryError.empty()) {
                histories.WriteFailed(d.nIndex);
                cb::Log::error("undo history not stored: " + d.strHistoryError);
            }
            continue;
        }
        if (d.bHadHistory) histories.WriteFailed(d.nIndex);
        SketchLibrary::Written(ref, false);
        cb::Log::error("storing sketch " + std::to_string(d.nIndex + 1) + " failed: " + d.error->what());
        if (!failureTold() || d.nTicket == tell || d.nTicket == askedTicket()) {
            failureTold() = true;
            ScreenText::Show(SaveFailedText(*d.error));
        }
    }
}

void PlayMgr::SubmitSave() {
    if (!txPaper || nPaper < 1) return;
    const int index = nPaper - 1;
    PaperWriter::Job job;
    job.nIndex = index;
    job.nWidth = txPaper->width();
    job.nHeight = txPaper->height();
    job.vPixels.assign(txPaper->pixels().begin(), txPaper->pixels().end());
    auto& histories = HistoryCtr::Instance();
    job.history = histories.TakeForWrite(index);
    job.strHistoryPath = histories.PathOf(index);
    job.writeColouring = SketchLibrary::ColouringWriter(SketchRef::FromNumber(nPaper));
    m_uSaveTicket = PaperWriter::Instance().Submit(std::move(job));
}

void PlayMgr::TellFailureOf(uint64_t ticket) { askedTicket() = ticket; }

uint64_t PlayMgr::AppliedTicket() { return appliedTicket(); }

void PlayMgr::CollectSaves() {
    if (cb::Engine::exists()) {
        const int frame = cb::Engine::get().frameCount();
        if (frame == collectedFrame()) return;
        collectedFrame() = frame;
    }
    ApplySaves(false);
    // The browser build encodes a slice here; natively the writer's thread does it all.
    auto& writer = PaperWriter::Instance();
    writer.Pump(4.0);
    // A result still to come is taken on a later frame, whatever screen shows.
    if (cb::Engine::exists() && writer.Busy()) cb::Engine::get().requestFrame(kSaveWaitRate);
}

void PlayMgr::Autosave() {
    CollectSaves();
    if (nPaper < 1 || !txPaper || !m_bAutosave) return;
    if (m_cSaveSchedule.Tick(G_Data::Instance().nElipsedTime)) {
        if (m_cSaveSchedule.Open()) EndStep(/*cut=*/true);
        if (m_cSaveSchedule.Dirty()) SubmitSave();
        m_cSaveSchedule.Saved();
    }
    if (cb::Engine::exists() && (m_cSaveSchedule.Waiting() || PaperWriter::Instance().Busy()))
        cb::Engine::get().requestFrame(kSaveWaitRate);
}
