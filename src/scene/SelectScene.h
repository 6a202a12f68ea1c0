#pragma once
// The selection screen ("Select"): the page grid "SelectRoot" with "Slot0".."Slot5" (each with
// "ThumbN" and "LineN" images, the finished star "FinishedN" and the lock "LockN"), the add card
// "AddPicture", "PagePrev", "PageNext" and "PageText"; the detail view "SelectSketch" with "DetailPaper", "DetailLine",
// "DetailHome", "DetailPlay", "DetailBin" (caption "BinText"), "DetailInfo" or, for one's own
// picture, "DetailRemove" (caption "RemoveText"), "DetailSave", the clear box "SelectClearBox" with
// "ClearConfirm" and "ClearCancel" and the remove box "SelectRemoveBox" with "RemoveConfirm" and
// "RemoveCancel"; and the info book (scene/InfoBookScene.h).
#include "engine/SceneObject.h"
#include "screens/Page_Select_Ctr.h"

namespace scene {

// Builds the screen under `canvas` and puts its own references into `links`; the caller adds
// goTitle and scLoading, the other screens', and wires it.
Page_Select_Ctr& buildSelectScene(cb::SceneObject& canvas, Page_Select_Ctr::Links& links);

}  // namespace scene
