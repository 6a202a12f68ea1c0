#pragma once
// Scene data of the play screen: the paper and its line art, the tool column with its menu
// buttons and the popup with the tool box, the palette, the zoom control and the clear box.
//
// Stable object names (scripts and tests use them): PlayScreen, Paper, LineArt, PlayHome,
// MenuTools, MenuPalette, MenuZoom, MenuClear, Popup, PopupClose, ToolsBox, Tool0..Tool5 (by
// tool value), PaletteBox, PaletteWheel, PatternGrid, ZoomBox, ZoomIn, ZoomOut, ZoomReset,
// ClearBox, PaperClearYes, PaperClearNo, PlayUndo, PlayRedo, PlayFinder, Spots, SpotsBadge,
// SpotsText, Sparkle0..Sparkle9, Confetti (the finish's layer) with Confetti0..Confetti47.
#include "engine/SceneObject.h"

class PlayMgr;
class Play_MenuCtr;
class Play_MenuPopupCtr;
class Play_MenuPaletteBox;
class PlayFinishCtr;

namespace scene {

struct PlayScreen {
    cb::SceneObject* root = nullptr;  // "PlayScreen", carries the PlayMgr; built inactive
    PlayMgr* playMgr = nullptr;
    Play_MenuCtr* menu = nullptr;
    Play_MenuPopupCtr* popup = nullptr;
    Play_MenuPaletteBox* palette = nullptr;
    PlayFinishCtr* finish = nullptr;
    cb::SceneObject* paperArea = nullptr;  // parent of Paper and LineArt: the pan limits' centre
};

// World layout of the paper: 1613 x 1042 units (one unit per paper pixel at scale 1), its centre
// here, leaving a tool column on the left.
inline constexpr float kPaperCenterX = 140.5f;
inline constexpr float kPaperCenterY = 0.0f;

// Builds the play screen under `canvas` (inactive). `selectMenu` is the selection screen's root,
// which the home button returns to (it carries the PlayReturn).
PlayScreen buildPlayScreen(cb::SceneObject& canvas, cb::SceneObject* selectMenu);

}  // namespace scene
