#include "store/SaveRetryCtr.h"

#include "os/Log.h"
#include "store/G_SaveCtr.h"

void SaveRetryCtr::onDisable() { storePending(); }

void SaveRetryCtr::onApplicationPause(bool paused) {
    if (paused) storePending();
}

void SaveRetryCtr::storePending() {
    // A colouring handed to the writer (home does not wait for it) is written, and its result
    // taken, before the app goes: a failed one is then pending and written once more below.
    try {
        G_SaveCtr::WaitForWriter();
    } catch (const std::exception& e) {
        cb::Log::error(std::string("waiting for the colouring's write failed: ") + e.what());
    }
    G_SaveCtr& store = G_SaveCtr::Instance();
    if (!store.HasPending()) return;
    try {
        store.StorePending();
    } catch (const std::exception& e) {
        cb::Log::error(std::string("a save that failed before failed again: ") + e.what());
    }
}
