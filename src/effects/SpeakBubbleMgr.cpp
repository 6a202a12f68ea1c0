#include "effects/SpeakBubbleMgr.h"

#include <algorithm>

#include "core/G_Data.h"
#include "ui/Image.h"
#include "engine/SceneObject.h"
#include "ui/Text.h"

namespace {
const char* const kPieceSprites[3] = {"1_main/msg_bubble_0001", "1_main/msg_bubble_0002", "1_main/msg_bubble_0003"};
const char* const kFont = "Font/ADOBEGOTHICSTD-BOLD";
}  // namespace

SpeakBubbleMgr::SpeakBubbleMgr() : SpeechBubble(kPieceSprites) {}

void SpeakBubbleMgr::onCreate() {
    ImgTopBubble = MakeBubblePice("Top", 0);
    for (auto& m : ImgMidBubble) m = MakeBubblePice("Middle", 1);
    ImgBottomBubble = MakeBubblePice("Bottom", 2);

    cb::SceneObject& msg = object().addChild("Message");
    msg.transform().setSizeDelta({540, 100});
    float fMidWidth = float(ImgMidBubble[0]->sprite()->rect.w);
    msg.transform().setLocalPosition({0.5f * fMidWidth, 0.5f * transform().rectSize().y, 1});
    txMsg = &msg.addComponent<cb::Text>();
    txMsg->setFont(kFont);
    txMsg->setAlignment(cb::TextAnchor::MiddleCenter);
    txMsg->setFontSize(70);
    txMsg->setWrap(true);  // words wrap across; lines may run past the rectangle up and down
    txMsg->setColor(cb::Color::black());
    bDirection_Right = true;
}

void SpeakBubbleMgr::SetView(cb::Vec3 _vPos, const std::string& _strMsg, int _nLineCount, float _fScale, int _nFontSize,
                             bool _bRight) {
    if (bCloseSig) return;
    nLineCount = std::clamp(_nLineCount, 1, MAX_LINE_COUNT);
    const bool english = G_Data::Instance().eLanguage == G_Def::LANGUAGE::ENGLISH;
    RequestOpen(_vPos, _strMsg, _fScale, english ? _nFontSize - 10 : _nFontSize, _bRight);
}

// Bottom, one middle per line and the top, upwards from the bubble's world position; the text
// in the middle of the stack.
void SpeakBubbleMgr::layOut() {
    transform().setPosition(vPos);
    EnableImgs(nLineCount);
    const float fTotal = stack(nLineCount, false);
    const float fMidWidth = float(ImgMidBubble[0]->sprite()->rect.w);
    // A mirrored piece reaches left from x = 0, so the text centre changes sign with it: a middle
    // 600 wide gives 300 or -300.
    PlaceText({(bDirection_Right ? 0.5f : -0.5f) * fMidWidth, 30 + 0.5f * fTotal});
}
