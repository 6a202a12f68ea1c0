#include "scene/PlayScene.h"

#include <algorithm>
#include <string>

#include "effects/ButtonDownSubImgPos.h"
#include "effects/PopupOpenAction.h"
#include "menus/Play_MenuCtr.h"
#include "menus/Play_MenuPaletteBox.h"
#include "menus/Play_MenuPopupCtr.h"
#include "core/G_Data.h"
#include "paper/Load_SketchPaper.h"
#include "paper/PlayMgr.h"
#include "paper/PlayFinishCtr.h"
#include "paper/PlaySpotFinder.h"
#include "engine/Engine.h"
#include "os/Application.h"
#include "engine/PointerRelay.h"
#include "ui/RawImage.h"
#include "scene/SceneKit.h"
#include "sound/SoundMgr.h"

namespace scene {
namespace {

constexpr float kPaperW = 1613, kPaperH = 1042;
constexpr float kPaperLeft = kPaperCenterX - kPaperW / 2;    // -666
constexpr float kPaperRight = kPaperCenterX + kPaperW / 2;   // 947
constexpr float kPaperTop = kPaperCenterY + kPaperH / 2;     // 521
constexpr float kPaperBottom = kPaperCenterY - kPaperH / 2;  // -521
constexpr float kColumnX = (-960 + kPaperLeft) / 2;          // centre of the tool column

// A round menu button with tap feedback.
cb::Button& menuButton(cb::SceneObject& parent, const std::string& name, const std::string& sprite, cb::Vec2 pos,
                       cb::Button::Handler onClick, cb::Vec2 size = {150, 150}) {
    return makePressButton(parent, name, sprite, pos, size, std::move(onClick));
}

// A piece of the play background over a world rectangle, drawn above the paper so a zoomed
// paper is cut off at the drawing area's edges. It also takes the presses that land on it.
void backgroundPiece(cb::SceneObject& parent, const std::string& name, float x0, float y0, float x1, float y1) {
    cb::SceneObject& o = makeNode(parent, name, {(x0 + x1) / 2, (y0 + y1) / 2}, {x1 - x0, y1 - y0});
    auto& ri = o.addComponent<cb::RawImage>();
    ri.setTexture(cb::Resources::loadTexture("play/bg"));
    ri.setUvRect({(x0 + 960) / 1920, (y0 + 540) / 1080, (x1 - x0) / 1920, (y1 - y0) / 1080});
}

// A soft frame just outside the paper.
void paperFrame(cb::SceneObject& parent) {
    cb::SceneObject& f = makeNode(parent, "PaperFrame", {0, 0}, {1920, 1080});
    const cb::Color edge{0.45f, 0.33f, 0.22f, 0.22f}, glow{0.45f, 0.33f, 0.22f, 0.08f};
    auto ring = [&](float t, float off, cb::Color c, const char* tag) {
        const float l = kPaperLeft - off, r = kPaperRight + off, b = kPaperBottom - off, tp = kPaperTop + off;
        auto quad = [&](const std::string& n, float x0, float y0, float x1, float y1) {
            cb::Image& i = makeImage(f, n + tag, "", {(x0 + x1) / 2, (y0 + y1) / 2}, {x1 - x0, y1 - y0}, c);
            i.setRaycastTarget(false);
        };
        quad("FrameL", l - t, b - t, l, tp + t);
        quad("FrameR", r, b - t, r + t, tp + t);
        quad("FrameB", l, b - t, r, b);
        quad("FrameT", l, tp, r, tp + t);
    };
    ring(3, 0, edge, "");
    ring(6, 3, glow, "Glow");
}

// The tool column, top to bottom: home alone; the tool; the palette; undo and redo; zoom and the
// finder; clear. Every touch rectangle is at least 134 world units (48 CSS pixels on a phone's
// 844 x 390 page, where a unit is 0.36 of a CSS pixel) and at least 24 units (8.7 CSS pixels) from
// its neighbours. Undo and redo are two rows below home, so a child reaching for undo does not
// leave the picture.
void buildColumn(cb::SceneObject& root, PlayScreen& s, Play_MenuCtr& menu, Play_MenuCtr::Links& links) {
    cb::SceneObject& column = root.find("Menu") ? *root.find("Menu") : root;
    makeImage(column, "MenuPanel", "menu/panel", {kColumnX, 0}, {0, 0});
    // Two buttons side by side: their touch rectangles fill the column's width with the gap between
    // them, their pictures sit nearer the middle so the disks stay on the panel's body.
    constexpr float kPairTouch = 134, kPairGap = 24, kPairPicture = 112;
    constexpr float kPair = (kPairTouch + kPairGap) / 2;  // 79: a touch rectangle's offset
    constexpr float kPairArt = 12;                        // how far its picture leans inwards
    auto pair = [&](const std::string& left, const std::string& leftSprite, cb::Button::Handler onLeft,
                    const std::string& right, const std::string& rightSprite, cb::Button::Handler onRight, float y) {
        cb::Button& l = makeTouchButton(column, left, leftSprite, {kColumnX - kPair, y}, {kPairTouch, kPairTouch},
                                        {kPairPicture, kPairPicture}, std::move(onLeft), {kPairArt, 0});
        cb::Button& r = makeTouchButton(column, right, rightSprite, {kColumnX + kPair, y}, {kPairTouch, kPairTouch},
                                        {kPairPicture, kPairPicture}, std::move(onRight), {-kPairArt, 0});
        return std::pair<cb::Button*, cb::Button*>{&l, &r};
    };

    PlayMgr* play = s.playMgr;
    makeTouchButton(column, "PlayHome", "ui/btn_home", {kColumnX, 448}, {136, 136}, {128, 128},
                    [play] { play->OnClick_Home(); });

    // The current tool, drawn in the current colour or pattern; opens the tool box. The menu sizes
    // the icon to its picture; the touch rectangle keeps still.
    cb::Button& tools = makeTouchButton(column, "MenuTools", "menu/tool/crayon/01", {kColumnX, 273}, {150, 150}, {0, 0},
                                        [&menu] { menu.OnClick_Menu(Play_MenuPopupCtr::kToolsBox); });
    links.ImgTool = static_cast<cb::Image*>(tools.targetGraphic());

    // The palette button with the current stamp tinted in the current colour beside its icon.
    cb::Button& palette = menuButton(column, "MenuPalette", "ui/btn_palette", {kColumnX, 100},
                                     [&menu] { menu.OnClick_Menu(Play_MenuPopupCtr::kPaletteBox); }, {140, 140});
    // The rim carries the swatch's backing and the swatch, so the three dip together while pressed.
    cb::Image& swatchRim = makeImage(palette.object(), "SwatchRim", "menu/palette/texture/04", {48, -44}, {80, 80},
                                     {0.45f, 0.33f, 0.22f, 0.35f});
    swatchRim.setRaycastTarget(false);
    cb::Image& swatchBack = makeImage(swatchRim.object(), "SwatchBack", "menu/palette/texture/04", {0, 0}, {72, 72});
    swatchBack.setRaycastTarget(false);
    menu.fSwatchFit = 72;  // a swatch larger than its backing (the patterns') is shown at its size
    cb::SceneObject& swatchHolder = makeNode(swatchRim.object(), "SwatchHolder", {0, 0}, {60, 60});
    cb::Image& swatch = makeImage(swatchHolder, "ColorSwatch", "menu/palette/texture/01", {0, 0}, {0, 0});
    swatch.setRaycastTarget(false);
    palette.object().addComponent<ButtonDownSubImgPos>(12.0f);
    links.ImtColor = &swatch;

    auto [undo, redo] = pair(
        "PlayUndo", "ui/btn_undo", [&menu] { menu.OnClick_Undo(); }, "PlayRedo", "ui/btn_redo",
        [&menu] { menu.OnClick_Redo(); }, -65);
    links.btUndo = undo;
    links.btRedo = redo;
    pair(
        "MenuZoom", "ui/btn_zoom", [&menu] { menu.OnClick_Menu(Play_MenuPopupCtr::kZoomCtr); }, "PlayFinder",
        "ui/btn_finder", [&menu] { menu.OnClick_Finder(); }, -227);

    cb::Button& clear = menuButton(column, "MenuClear", "ui/btn_clear", {kColumnX, -388},
                                   [&menu] { menu.OnClick_Menu(Play_MenuPopupCtr::kClearBox); }, {140, 140});
    cb::Image& caption = makeImage(clear.object(), "BinCaption", "menu/bin/txt_bin_en", {0, -80}, {0, 0});
    caption.setRaycastTarget(false);
    links.ImgBinText = &caption;
    clear.object().addComponent<ButtonDownSubImgPos>(12.0f);
}

// The finder's spots over the paper (a child of it, so they zoom and pan with it, under the line
// art), its count at the top of the drawing area and the sparkles of its celebration.
PlaySpotFinder& buildSpotFinder(cb::SceneObject& root, cb::SceneObject& paperObj, PlayMgr& play) {
    cb::SceneObject& spotsObj = makeNode(paperObj, "Spots", {0, 0}, {kPaperW, kPaperH});
    auto& spots = spotsObj.addComponent<cb::RawImage>();
    spots.setRaycastTarget(false);

    cb::SceneObject& badge = makeNode(root, "SpotsBadge", {kPaperCenterX, kPaperTop - 90}, {620, 120});
    cb::Image& back = makeImage(badge, "SpotsBack", "ui/badge", {0, 0}, {620, 120});
    back.setRaycastTarget(false);
    cb::Text& count = makeText(badge, "SpotsText", "", {0, 2}, {580, 100}, 54, {0.29f, 0.23f, 0.23f, 1});
    count.setFont("fonts/NanumGothicBold");

    auto& finder = root.addComponent<PlaySpotFinder>();
    finder.Wire({.scPlayMgr = &play, .riSpots = &spots, .goBadge = &badge, .imgBadgeBack = &back, .txCount = &count});
    for (int i = 0; i < 10; ++i) {
        cb::Image& sparkle = makeImage(badge, "Sparkle" + std::to_string(i), "ui/sparkle", {0, 0}, {72, 72});
        sparkle.setRaycastTarget(false);
        finder.listSparkle.push_back(&sparkle);
    }
    return finder;
}

// The finish's confetti: a layer over the drawing area, above everything, whose pieces fall
// from above the paper through it.
PlayFinishCtr& buildFinish(cb::SceneObject& root, PlayMgr& play, PlaySpotFinder& finder) {
    cb::SceneObject& layer = makeNode(root, "Confetti", {kPaperCenterX, kPaperCenterY}, {kPaperW, kPaperH});
    auto& finish = layer.addComponent<PlayFinishCtr>();
    finish.Wire({.scPlayMgr = &play, .scSpotFinder = &finder});
    finish.rtArea = {-kPaperW / 2, -kPaperH / 2, kPaperW, kPaperH};
    for (int i = 0; i < PlayFinishCtr::kPieces; ++i) {
        cb::Image& piece = makeImage(layer, "Confetti" + std::to_string(i), "ui/confetti", {0, 0}, {28, 16});
        piece.setRaycastTarget(false);
        finish.listConfetti.push_back(&piece);
    }
    play.onStepEnded = [&finish] { finish.CheckFinish(); };
    play.onCleared = [&finish] { finish.OnCleared(); };
    return finish;
}

cb::SceneObject& buildToolsBox(cb::SceneObject& popupRoot, Play_MenuPopupCtr& popup, Play_MenuCtr::Links& menuLinks) {
    cb::SceneObject& box = makeNode(popupRoot, "ToolsBox", {kPaperLeft + 20 + 590, 273}, {1180, 300});
    // The box's backing pops up; its buttons keep still, so a quick tap always lands.
    makeImage(box, "ToolsBoxBack", "menu/popup/box_tools", {0, 0}, {0, 0}).object().addComponent<PopupOpenAction>();
    // A soft glow behind the current tool; the menu moves it. The six tools are spaced so that
    // the glow behind the first and the last stays on the box's white inside (1120 wide), clear
    // of its rim.
    constexpr float kToolStep = 180, kFirstTool = -2.5f * kToolStep;
    cb::Image& mark =
        makeImage(box, "ToolMark", "menu/popup/tool_mark", {kFirstTool, 0}, {200, 200}, {1.0f, 0.84f, 0.36f, 0.85f});
    mark.setRaycastTarget(false);
    menuLinks.goToolMark = &mark.object();
    // Each button: a steady hit area and its icon, which the menu draws in the current colour or
    // pattern and which dips while pressed.
    for (int t = 0; t < 6; ++t) {
        const std::string n = std::to_string(t);
        // The touch rectangle (150) is a little smaller than the icon's picture (160, whose edge is
        // clear) so neighbouring tools keep 30 units (11 CSS pixels on a phone) apart.
        cb::Button& b = makeButton(box, "Tool" + n, "", {kFirstTool + kToolStep * float(t), 0}, {150, 150},
                                   [&popup, t] { popup.OnClick_Tool(t); });
        b.object().getComponent<cb::Image>()->setColor({1, 1, 1, 0});
        cb::Image& icon = makeImage(b.object(), "ToolIcon" + n,
                                    Play_MenuCtr::ToolIconPath(static_cast<G_Def::TOOLS>(t), 1, 1), {0, 0}, {160, 160});
        icon.setRaycastTarget(false);
        b.setTargetGraphic(&icon);
        b.object().addComponent<ButtonDownSubImgPos>(12.0f);
        menuLinks.arrToolIcon[size_t(t)] = &icon;
    }
    return box;
}

Play_MenuPaletteBox& buildPaletteBox(cb::SceneObject& popupRoot) {
    // The wheel is read one picture pixel per world unit, so the box and its views stay unscaled.
    cb::SceneObject& box = makeNode(popupRoot, "PaletteBox", {kPaperCenterX, 0}, {1080, 1080});
    // Only the backing pulses: the wheel and the grid are read unscaled, so they keep still.
    makeImage(box, "PaletteBack", "menu/popup/box_palette", {0, 0}, {0, 0}).object().addComponent<PopupOpenAction>();
    auto& palette = box.addComponent<Play_MenuPaletteBox>();

    cb::Image& wheel = makeImage(box, "PaletteWheel", "menu/palette/wheel", {0, 0}, {0, 0});
    wheel.object().addComponent<cb::PointerRelay>().add(
        cb::PointerRelay::Type::Down, [&palette](const cb::PointerEvent&) { palette.OnClick_Type01_Color(); });
    cb::Image& grid = makeImage(box, "PatternGrid", "menu/palette/pattern_grid", {0, 0}, {720, 720});
    grid.object().addComponent<cb::PointerRelay>().add(
        cb::PointerRelay::Type::Down, [&palette](const cb::PointerEvent&) { palette.OnClick_Type02_Pattern(); });
    Play_MenuPaletteBox::Links links{.goType01 = &wheel.object(), .goType02 = &grid.object()};
    // The marks of the current colour and pattern: a ring on the chosen chip, and round the chosen
    // swatch. They take no presses: a press on a mark picks what is under it.
    cb::Image& colorRing = makeImage(wheel.object(), "ColorRing", "menu/palette/chip_ring", {0, 0}, {0, 0});
    colorRing.setRaycastTarget(false);
    links.goColorRing = &colorRing.object();
    cb::Image& patternRing = makeImage(grid.object(), "PatternRing", "menu/palette/cell_ring", {0, 0}, {0, 0});
    patternRing.setRaycastTarget(false);
    links.goPatternRing = &patternRing.object();
    palette.Wire(links);
    return palette;
}

cb::SceneObject& buildZoomBox(cb::SceneObject& popupRoot, PlayMgr& play) {
    cb::SceneObject& box = makeNode(popupRoot, "ZoomBox", {kPaperLeft + 20 + 320, -227}, {640, 280});
    // The box's backing pops up; its buttons keep still, so a quick tap always lands.
    makeImage(box, "ZoomBoxBack", "menu/popup/box_zoom", {0, 0}, {0, 0}).object().addComponent<PopupOpenAction>();
    PlayMgr* p = &play;
    auto zoomTo = [p](float s) {
        if (SoundMgr* sound = G_Data::Instance().scSoundMgr) sound->PlaySound(SoundMgr::SOUND_LIST::BT_CLICK, false);
        s = std::clamp(s, 1.0f, 3.0f);
        p->riPaper->transform().setLocalScale({s, s, 1});
        p->riLine->transform().setLocalScale({s, s, 1});
        if (s == 1.0f) {
            p->riPaper->transform().setLocalPosition({0, 0, 0});
            p->riLine->transform().setLocalPosition({0, 0, 0});
        }
        p->CheckOver_PaperPos();
    };
    auto scale = [p] { return p->riPaper->transform().localScale().x; };
    menuButton(box, "ZoomOut", "ui/btn_zoom_out", {-190, 0}, [zoomTo, scale] { zoomTo(scale() - 0.5f); });
    menuButton(box, "ZoomReset", "ui/btn_zoom_reset", {0, 0}, [zoomTo] { zoomTo(1.0f); });
    menuButton(box, "ZoomIn", "ui/btn_zoom_in", {190, 0}, [zoomTo, scale] { zoomTo(scale() + 0.5f); });
    return box;
}

cb::SceneObject& buildClearBox(cb::SceneObject& popupRoot, Play_MenuCtr& menu) {
    const bool korean = cb::Application::systemLanguage() == cb::SystemLanguage::Korean;
    cb::SceneObject& box = makeNode(popupRoot, "ClearBox", {kPaperCenterX, 0}, {900, 520});
    makeImage(box, "ClearBoxBack", korean ? "menu/popup/box_clear_kr" : "menu/popup/box_clear_en", {0, 0}, {0, 0})
        .object()
        .addComponent<PopupOpenAction>();
    menuButton(box, "PaperClearYes", "ui/btn_yes", {-130, -120}, [&menu] { menu.DoClearPaper(true); });
    menuButton(box, "PaperClearNo", "ui/btn_no", {130, -120}, [&menu] { menu.DoClearPaper(false); });
    return box;
}

}  // namespace

PlayScreen buildPlayScreen(cb::SceneObject& canvas, cb::SceneObject* selectMenu) {
    PlayScreen s;
    cb::SceneObject& root = makeNode(canvas, "PlayScreen", {0, 0}, {1920, 1080});
    root.setActive(false);
    s.root = &root;

    makeImage(root, "PlayBG", "play/bg", {0, 0}, {1920, 1080});

    // The drawing area: the paper and the line art above it, under one unscaled parent.
    cb::SceneObject& area = makeNode(root, "PaperArea", {kPaperCenterX, kPaperCenterY}, {kPaperW, kPaperH});
    s.paperArea = &area;
    cb::SceneObject& paperObj = makeNode(area, "Paper", {0, 0}, {kPaperW, kPaperH});
    auto& paper = paperObj.addComponent<cb::RawImage>();
    cb::SceneObject& lineObj = makeNode(area, "LineArt", {0, 0}, {kPaperW, kPaperH});
    auto& line = lineObj.addComponent<cb::RawImage>();
    line.setRaycastTarget(false);  // presses go through to the paper

    auto& play = root.addComponent<PlayMgr>();
    PlayMgr::Links playLinks{.goSelectMenu = selectMenu, .riPaper = &paper, .riLine = &line};
    s.playMgr = &play;
    auto& relay = paperObj.addComponent<cb::PointerRelay>();
    relay.add(cb::PointerRelay::Type::Down, [&play](const cb::PointerEvent&) { play.OnDrawing_Down(); });
    relay.add(cb::PointerRelay::Type::Drag, [&play](const cb::PointerEvent&) { play.OnDrawing_Drag(); });
    relay.add(cb::PointerRelay::Type::Up, [&play](const cb::PointerEvent&) { play.OnDrawing_Up(); });

    // The background around the drawing area, above a zoomed paper.
    cb::SceneObject& mask = makeNode(root, "PaperMask", {0, 0}, {1920, 1080});
    backgroundPiece(mask, "MaskLeft", -960, -540, kPaperLeft, 540);
    backgroundPiece(mask, "MaskRight", kPaperRight, -540, 960, 540);
    backgroundPiece(mask, "MaskTop", kPaperLeft, kPaperTop, kPaperRight, 540);
    backgroundPiece(mask, "MaskBottom", kPaperLeft, -540, kPaperRight, kPaperBottom);
    paperFrame(root);

    // The tool column.
    cb::SceneObject& menuObj = makeNode(root, "Menu", {0, 0}, {1920, 1080});
    auto& menu = menuObj.addComponent<Play_MenuCtr>();
    Play_MenuCtr::Links menuLinks{.scPlayMgr = &play};
    s.menu = &menu;

    // The popup: a dim over the drawing area (a press on it closes the popup) and the four boxes.
    cb::SceneObject& popupObj = makeNode(root, "Popup", {0, 0}, {1920, 1080});
    auto& popup = popupObj.addComponent<Play_MenuPopupCtr>();
    s.popup = &popup;
    menuLinks.scPopup = &popup;
    cb::Button& dim = makeButton(popupObj, "PopupDim", "", {(kPaperLeft + 960) / 2, 0}, {960 - kPaperLeft, 1080},
                                 [&popup] { popup.OnClick_ClosePopup(); });
    dim.object().getComponent<cb::Image>()->setColor({0.12f, 0.08f, 0.2f, 0.38f});
    Play_MenuPopupCtr::Links boxes;
    boxes.goToolsBox = &buildToolsBox(popupObj, popup, menuLinks);
    s.palette = &buildPaletteBox(popupObj);
    boxes.goPaletteBox = &s.palette->object();
    boxes.goZoomCtr = &buildZoomBox(popupObj, play);
    boxes.goClearBox = &buildClearBox(popupObj, menu);
    popup.Wire(boxes);
    makeTouchButton(popupObj, "PopupClose", "ui/btn_close", {866, 446}, {140, 140}, {120, 120},
                    [&popup] { popup.OnClick_ClosePopup(); });

    playLinks.scPaletteBox = s.palette;
    playLinks.scPopups = &popup;
    play.Wire(playLinks);
    menuLinks.scPaletteBox = s.palette;
    buildColumn(root, s, menu, menuLinks);
    menuLinks.scSpotFinder = &buildSpotFinder(root, paperObj, play);
    menu.Wire(menuLinks);
    s.finish = &buildFinish(root, play, *menuLinks.scSpotFinder);
    return s;
}

}  // namespace scene
