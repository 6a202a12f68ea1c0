#include "effects/SpeakBubbleMgr_Width.h"

#include <algorithm>

#include "core/G_Data.h"
#include "ui/Image.h"
#include "engine/SceneObject.h"
#include "ui/Text.h"

namespace {
const char* const kPieceSprites[3] = {"1_main/floor/speech/0001", "1_main/floor/speech/0002",
                                      "1_main/floor/speech/0003"};
const char* const kFont = "Font/ADOBEGOTHICSTD-BOLD";
}  // namespace

SpeakBubbleMgr_Width::SpeakBubbleMgr_Width() : SpeechBubble(kPieceSprites) {}

int SpeakBubbleMgr_Width::Utf16Length(const std::string& _strText) {
    int n = 0;
    // Counts lead bytes without checking that the text is valid UTF-8: "가A" takes four bytes and
    // gives 2.
    for (unsigned char c : _strText) {
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        n += c >= 0xF0 ? 2 : 1;            // four-byte sequences are surrogate pairs
    }
    return n;
}

void SpeakBubbleMgr_Width::onCreate() {
    ImgLeftBubble = MakeBubblePice("Left", 0);
    for (auto& m : ImgCenterBubble) m = MakeBubblePice("Center", 1);
    ImgRightBubble = MakeBubblePice("Right", 2);

    cb::SceneObject& msg = object().addChild("Message");
    float fCenterWidth = float(ImgCenterBubble[0]->sprite()->rect.w);
    msg.transform().setLocalPosition({0.5f * fCenterWidth, 0, 1});
    txMsg = &msg.addComponent<cb::Text>();
    txMsg->setFont(kFont);
    txMsg->setAlignment(cb::TextAnchor::MiddleCenter);
    txMsg->setFontSize(70);
    txMsg->setWrap(false);  // one line, running past the rectangle sideways
    txMsg->setColor(cb::Color::black());
    bDirection_Right = true;
}

void SpeakBubbleMgr_Width::SetView(cb::Vec3 _vPos, const std::string& _strMsg, float _fScale, int _nFontSize,
                                   bool _bRight) {
    if (bCloseSig) return;
    // Before onCreate the centre is null; a width of 0 then leads to a count of 1.
    float fCenterWidth = ImgCenterBubble[0] ? float(ImgCenterBubble[0]->sprite()->rect.w) : 0.0f;
    float fNeed = fCenterWidth > 0 ? float(_nFontSize) * float(Utf16Length(_strMsg)) / fCenterWidth : 0.0f;
    // The cap is tested as a float, so a very long text does not reach the cast with a value an
    // int cannot hold. Size 50 with 12 characters over a centre 100 wide gives 6, or 3 in English.
    nCenterCount = fNeed >= float(MAX_WIDTH_COUNT) ? MAX_WIDTH_COUNT : std::max(0, static_cast<int>(fNeed));
    // Halved after the cap, so English shows at most 7 centres.
    if (G_Data::Instance().eLanguage == G_Def::LANGUAGE::ENGLISH) nCenterCount /= 2;
    nCenterCount = std::max(1, nCenterCount);
    RequestOpen(_vPos, _strMsg, _fScale, _nFontSize, _bRight);
}

// Left, as many centres as the text needs and the right, sideways from the bubble's local
// position; the text over the middle of the row.
void SpeakBubbleMgr_Width::layOut() {
    transform().setLocalPosition(vPos);
    EnableImgs(nCenterCount);
    const float fTotal = stack(nCenterCount, true);
    const float fCenterHeight = float(ImgCenterBubble[0]->sprite()->rect.h);
    PlaceText({(bDirection_Right ? 0.5f : -0.5f) * fTotal, 10 + 0.5f * fCenterHeight});
}
