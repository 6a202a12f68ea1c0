#pragma once
// The play screen's menu: keeps the tool icon and the colour swatch in step with the selection in
// G_Data and publishes the brush stamp the drawing tools use (G_Data.txBrush).
#include <array>
#include <string>

#include "core/G_Def.h"
#include "ui/Button.h"
#include "engine/Component.h"
#include "ui/Image.h"

class PlayMgr;
class PlaySpotFinder;
class Play_MenuPopupCtr;
class Play_MenuPaletteBox;

// What the scene builder hands the play screen's menu, all of it required.
struct PlayMenuLinks {
    PlayMgr* scPlayMgr = nullptr;
    Play_MenuPopupCtr* scPopup = nullptr;
    Play_MenuPaletteBox* scPaletteBox = nullptr;
    cb::Image* ImgTool = nullptr;
    cb::Image* ImtColor = nullptr;
    cb::Image* ImgBinText = nullptr;
    // The tool box: each tool button's icon by tool value, drawn like the menu's tool icon (in the
    // current colour, or the current pattern), and the mark that sits behind the current tool.
    std::array<cb::Image*, 6> arrToolIcon{};
    cb::SceneObject* goToolMark = nullptr;
    // The tool column's undo and redo buttons (greyed while there is nothing to undo or redo)
    // and the finder of spots left white.
    cb::Button* btUndo = nullptr;
    cb::Button* btRedo = nullptr;
    PlaySpotFinder* scSpotFinder = nullptr;
};

class Play_MenuCtr : public cb::Component, public PlayMenuLinks {
public:
    // The largest side the swatch is drawn at (0: its picture's own size). The stamp the tools
    // use keeps its own size whatever the swatch is drawn at.
    float fSwatchFit = 0;
    static constexpr float kCurrentToolScale = 1.12f;

    using Links = PlayMenuLinks;
    // Takes the references; throws cb::WiringError naming any that is missing (onCreate checks
    // again, for a menu that was never wired).
    void Wire(const Links& links);

    G_Def::TOOLS eBeforeTool = G_Def::TOOLS::CRAYON;
    int nBeforeColor = 0;
    int nBeforePattern = 0;

    // Resource folders by tool value, and the paths ChangeTool loads.
    static const char* ToolFolder(G_Def::TOOLS eTool);
    static std::string ToolIconPath(G_Def::TOOLS eTool, int nColor, int nPattern);
    static std::string SwatchPath(G_Def::TOOLS eTool, int nPattern);
    static std::string BinCaptionPath();

    void onCreate() override;
    void onEnable() override;
    void update() override;

    void ChangeTool();
    // Redraws the tool box's icons and puts the mark and the larger size on the current tool.
    void ShowToolBox();
    void OnClick_Menu(int _nIndex);
    void DoClearPaper(bool bClear);
    void OnClick_Undo();
    void OnClick_Redo();
    void OnClick_Finder();
};
