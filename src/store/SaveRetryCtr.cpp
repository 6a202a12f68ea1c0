#include "store/SaveRetryCtr.h"

#include "os/Log.h"
#include "store/G_SaveCtr.h"

void SaveRetryCtr::onDisable() { storePending(); }

void SaveRetryCtr::onApplicationPause(bool paused) {
    if (paused) storePending();
}

void SaveRetryCtr::storePending() {
    G_SaveCtr& store = G_SaveCtr::Instance();
    if (!store.HasPending()) return;
    try {
        store.StorePending();
    } catch (const std::exception& e) {
        cb::Log::error(std::string("a save that failed before failed again: ") + e.what());
    }
}
