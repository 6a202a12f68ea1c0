#include "paper/SaveCollector.h"

#include "paper/PlayMgr.h"

void SaveCollector::update() { PlayMgr::CollectSaves(); }
