#include "paper/OwnSaveRetryCtr.h"

#include "library/SketchLibrary.h"

void OwnSaveRetryCtr::onDisable() { SketchLibrary::StoreUnwritten(); }

void OwnSaveRetryCtr::onApplicationPause(bool paused) {
    if (paused) SketchLibrary::StoreUnwritten();
}
