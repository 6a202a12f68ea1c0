#pragma once
// A vertical speech bubble around a short text: a bottom piece, one to five middle pieces (one per
// text line) and a top piece, built as children of the bubble's object on creation and hidden on
// activation. SetView asks it to open (a 100 ms linear scale from 0 to the given scale, at a world
// position); SetClose asks it to shrink back to 0 and hide. A request waits while the other
// animation runs; SetView while a close is pending is ignored.
//
// Artwork: "1_main/msg_bubble_0001" (top), "..._0002" (middle), "..._0003" (bottom); the text uses
// the font "Font/ADOBEGOTHICSTD-BOLD". Pieces stand on their bottom-left corner at x = 0, so the
// top piece should be as tall as a middle piece for the stack to close without a gap.
// Scene set-up: an empty object with a rectangle (the text sits at half its height), under the
// screen that greets; then SetView(pos, text, lines, 1.0f, 70, true). A line count outside 1..5 is
// clamped to that range.
#include <array>
#include <string>

#include "effects/SpeechBubble.h"

class SpeakBubbleMgr : public SpeechBubble {
public:
    static constexpr int MAX_LINE_COUNT = 5;

    cb::Image* ImgTopBubble = nullptr;
    std::array<cb::Image*, MAX_LINE_COUNT> ImgMidBubble{};
    cb::Image* ImgBottomBubble = nullptr;
    int nLineCount = 0;

    SpeakBubbleMgr();
    void SetView(cb::Vec3 _vPos, const std::string& _strMsg, int _nLineCount, float _fScale, int _nFontSize,
                 bool _bRight);
    void onCreate() override;

protected:
    Pieces pieces() const override { return {ImgBottomBubble, ImgMidBubble.data(), MAX_LINE_COUNT, ImgTopBubble}; }
    void layOut() override;
};
