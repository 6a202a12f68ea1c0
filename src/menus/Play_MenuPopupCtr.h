#pragma once
// Opens, switches and closes the play menu's four popup boxes, and applies a tool choice.
#include "engine/Component.h"
#include "paper/PlayLinks.h"
#include "engine/SceneObject.h"

// What the scene builder hands the play menu's popup: its boxes, all of them required.
struct PlayMenuPopupLinks {
    // The boxes, by index.
    cb::SceneObject* goToolsBox = nullptr;
    cb::SceneObject* goPaletteBox = nullptr;
    cb::SceneObject* goZoomCtr = nullptr;
    cb::SceneObject* goClearBox = nullptr;
};

class Play_MenuPopupCtr : public cb::Component, public PlayPopups, public PlayMenuPopupLinks {
public:
    static constexpr int kToolsBox = 0, kPaletteBox = 1, kZoomCtr = 2, kClearBox = 3;

    int nActiveBox = -1;

    using Links = PlayMenuPopupLinks;
    // Takes the references; throws cb::WiringError naming any that is missing (onCreate checks
    // again, for a popup that was never wired).
    void Wire(const Links& links);

    void onCreate() override;
    void onEnable() override;

    void OnOpenPopup(int _nIndex);
    void DoOpenPopup(int _nIndex);
    void OnClick_ClosePopup();
    void OnClick_Tool(int _nTool);
    bool CloseOpenPopup() override;

    // The box of an index 0..3, or null.
    cb::SceneObject* Box(int _nIndex) const;
};
