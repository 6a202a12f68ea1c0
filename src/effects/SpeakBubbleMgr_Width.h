#pragma once
// A horizontal speech bubble around a one-line text: a left piece, up to fifteen centre pieces
// (as many as the text needs: font size x characters / centre piece width, halved for English)
// and a right piece, built as children on creation and hidden on activation. Opening and closing
// work as in SpeakBubbleMgr (100 ms scale, requests wait for the running animation), but the
// bubble is placed at a local position and the font size is used as given.
//
// Artwork: "1_main/floor/speech/0001" (left), "..._0002" (centre), "..._0003" (right); the font is
// "Font/ADOBEGOTHICSTD-BOLD". Pieces stand on their bottom-left corner at y = 0, so the right piece
// should be as wide as a centre piece for the row to close without a gap.
// Scene set-up: an empty object under the screen, then SetView(localPos, text, 1.0f, 50, true).
// A text short enough to need no centre piece still gets one.
#include <array>
#include <string>

#include "effects/SpeechBubble.h"

class SpeakBubbleMgr_Width : public SpeechBubble {
public:
    static constexpr int MAX_WIDTH_COUNT = 15;

    cb::Image* ImgLeftBubble = nullptr;
    std::array<cb::Image*, MAX_WIDTH_COUNT> ImgCenterBubble{};
    cb::Image* ImgRightBubble = nullptr;
    int nCenterCount = 0;

    SpeakBubbleMgr_Width();
    void SetView(cb::Vec3 _vPos, const std::string& _strMsg, float _fScale, int _nFontSize, bool _bRight);
    void onCreate() override;

    // Length of a UTF-8 text in UTF-16 code units (characters outside the basic plane count 2).
    static int Utf16Length(const std::string& _strText);

protected:
    Pieces pieces() const override { return {ImgLeftBubble, ImgCenterBubble.data(), MAX_WIDTH_COUNT, ImgRightBubble}; }
    void layOut() override;
};
