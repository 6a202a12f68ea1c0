/*
 * Calls PlayMgr::StoreUnstoredOwn on disable and on pausing, but not on resuming.
 */
#include "paper/OwnSaveRetryCtr.h"

#include "paper/PlayMgr.h"

void OwnSaveRetryCtr::onDisable() { PlayMgr::StoreUnstoredOwn(); }

void OwnSaveRetryCtr::onApplicationPause(bool paused) {
    if (paused) PlayMgr::StoreUnstoredOwn();
}
