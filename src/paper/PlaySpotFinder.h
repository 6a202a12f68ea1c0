#pragma once
// The finder of spots still left white: one press counts the regions of the sketch whose every
// pixel is still blank paper, shows them for a few seconds in a gently pulsing colour over the
// paper with a count ("3 spots left"), and when the paper is zoomed in and none of them shows in
// the view moves it so the nearest one is in the middle. With none left it says so, with a burst
// of sparkles.
//
// Counting reads the region masks against the paper; it stops at a region's first coloured pixel,
// and the test of a region's size at its first square large enough.
#include <cstdint>
#include <string>
#include <vector>

#include "paper/PlayMgr.h"
#include "engine/Component.h"
#include "ui/Image.h"
#include "ui/RawImage.h"
#include "ui/Text.h"

// What the scene builder hands the finder of spots left white, all of it required.
struct PlaySpotFinderLinks {
    PlayMgr* scPlayMgr = nullptr;
    cb::RawImage* riSpots = nullptr;     // over the paper, under the line art; follows the paper
    cb::SceneObject* goBadge = nullptr;  // the count's backing
    cb::Image* imgBadgeBack = nullptr;   // its picture, widened with the badge
    cb::Text* txCount = nullptr;
};

class PlaySpotFinder : public cb::Component, public PlaySpotFinderLinks {
public:
    static constexpr int64_t kShowMs = 3500;   // how long the spots and the count stay
    static constexpr int64_t kPulseMs = 1000;  // one breath of the pulse
    static constexpr int64_t kPanMs = 400;     // the move to the nearest spot
    static constexpr cb::Rgba8 kSpotColor{255, 184, 48, 255};

    std::vector<cb::Image*> listSparkle;  // the celebration's sparkles

    using Links = PlaySpotFinderLinks;
    // Takes the references; throws cb::WiringError naming any that is missing (onCreate checks
    // again, for a finder that was never wired).
    void Wire(const Links& links);

    // A spot counts only where a child can see it and tap it: its region holds a square of
    // kSpotSide x kSpotSide of its own pixels that the line art's ink does not cover (alpha under
    // half). Specks and slivers along a line (the soft edge of a line, the nook where two lines
    // meet) are too small to find and to hit with a finger, even at 3x: they do not count.
    static constexpr int kSpotSide = 8;
    static bool Findable(const PlayMgr::Part_Info& part, const cb::Texture* line);

    // The findable regions of `parts` whose marked pixels are all opaque white on `paper`, by list
    // index; `line` is the line art over the paper (none: nothing covers the paper). The search
    // stops once `nMost` are found.
    static std::vector<int> WhiteParts(const PlayMgr::Part_List& parts, const cb::Texture& paper,
                                       const cb::Texture* line = nullptr, size_t nMost = SIZE_MAX);
    // Whether no spot is left on the open sketch of `play` (WhiteParts finds none; a sketch
    // without regions is never done). Stops at the first spot.
    static bool AllColoured(const PlayMgr& play);
    // Whether some pixel of the region lies in the paper rectangle [x0, x1) x [y0, y1).
    static bool PartShowsIn(const PlayMgr::Part_Info& part, int x0, int y0, int x1, int y1);
    // The spots' texture is drawn in pieces around its spots: in each row of blocks of
    // kPieceTexels, the neighbouring blocks with a spot pixel joined, each piece the box of the
    // spot pixels in them. The pulse repaints the spots' own boxes, not the whole paper.
    static constexpr int kPieceTexels = 64;
    // "3 spots left", "1 spot left", or the celebration's words, in the device's language.
    static std::string CountText(int nCount);

    // The badge's width at rest and the most it widens to for a longer text (the celebration's
    // words), in world units; the text keeps kBadgeMargin clear of each end.
    static constexpr float kBadgeWidth = 620;
    static constexpr float kBadgeMostWidth = 1200;
    static constexpr float kBadgeMargin = 60;

    // The finder button: counts, shows, pans. Returns the count.
    int OnClick_Finder();

    int nSpotCount = -1;  // of the last press; -1 before any
    bool IsShowing() const { return m_lShowTime >= 0; }

    void onCreate() override;
    void onDisable() override;
    void update() override;

private:
    // Widens the badge until its text stands on one line inside it, measured as the text is
    // drawn (its font at the camera's pixel size); past kBadgeMostWidth the font shrinks instead.
    void fitBadge();

    void Hide();
    void DrawSpots(const std::vector<int>& white);
    void StartPan(const std::vector<int>& white);

    cb::TexturePtr txSpots;
    float fFontSize = 0;                  // the text's own size, before fitBadge shrank it (0: not yet read)
    cb::IntRect rtDrawn{};                // the part of txSpots holding spots
    std::vector<cb::IntRect> listPieces;  // the pieces it is drawn in (texels, row 0 at the bottom)
    int64_t m_lShowTime = -1;             // ms since shown; -1 when hidden
    uint64_t nPaperVersion = 0;           // the paper as it was when shown: a change hides the spots
    bool bPan = false;
    int64_t m_lPanTime = 0;
    cb::Vec3 vPanFrom, vPanTo;
};
