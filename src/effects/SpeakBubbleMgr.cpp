#include "effects/SpeakBubbleMgr.h"
#include "platform/Engine.h"

#include <algorithm>

#include "core/G_Data.h"
#include "core/G_Function.h"
#include "platform/Image.h"
#include "platform/Resources.h"
#include "platform/SceneObject.h"
#include "platform/Text.h"

namespace {
const char* const kPieceSprites[3] = {"1_main/msg_bubble_0001", "1_main/msg_bubble_0002", "1_main/msg_bubble_0003"};
const char* const kFont = "Font/ADOBEGOTHICSTD-BOLD";

float Height(const cb::Image* img) { return img->transform().sizeDelta().y; }
void Show(cb::Image* img, bool on) { img->object().setActive(on); }
}  // namespace

cb::Image* SpeakBubbleMgr::MakeBubblePice(const std::string& _ObjName, int nType) {
    cb::SpritePtr sprite = cb::Resources::loadSprite(kPieceSprites[std::clamp(nType, 0, 2)]);
    cb::SceneObject& o = object().addChild(_ObjName);
    cb::Transform& t = o.transform();
    t.setSizeDelta({float(sprite->rect.w), float(sprite->rect.h)});
    t.setPivot({0, 0});
    t.setAnchors({0.5f, 0}, {0.5f, 0});
    cb::Image& img = o.addComponent<cb::Image>();
    img.setSprite(sprite);
    return &img;
}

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

void SpeakBubbleMgr::onEnable() {
    bOpenSig = bCloseSig = bOpening = bClosing = false;
    DisableImgs();
}

void SpeakBubbleMgr::SetView(cb::Vec3 _vPos, const std::string& _strMsg, int _nLineCount, float _fScale,
                             int _nFontSize, bool _bRight) {
    if (bCloseSig) return;
    fScale = _fScale;
    vPos = _vPos;
    strMsg = _strMsg;
    nLineCount = std::clamp(_nLineCount, 1, MAX_LINE_COUNT);
    nFontSize = G_Data::Instance().eLanguage == G_Def::LANGUAGE::ENGLISH ? _nFontSize - 10 : _nFontSize;
    float d = _bRight ? 1.0f : -1.0f;
    if (ImgTopBubble) {  // the pieces exist once the bubble has been created
        ImgTopBubble->transform().setLocalScale({d, 1, 1});
        for (auto* m : ImgMidBubble) m->transform().setLocalScale({d, 1, 1});
        ImgBottomBubble->transform().setLocalScale({d, 1, 1});
    }
    bOpenSig = true;
    bDirection_Right = _bRight;
}

void SpeakBubbleMgr::SetClose() {
    bOpenSig = false;
    bCloseSig = true;
}

bool SpeakBubbleMgr::GetState() const { return !bOpening && !bClosing; }

void SpeakBubbleMgr::EnableImgs(int nLine) {
    Show(ImgTopBubble, true);
    Show(ImgBottomBubble, true);
    for (int i = 0; i < MAX_LINE_COUNT; ++i) Show(ImgMidBubble[size_t(i)], i < nLine);
}

void SpeakBubbleMgr::DisableImgs() {
    if (!ImgTopBubble) return;
    Show(ImgTopBubble, false);
    Show(ImgBottomBubble, false);
    for (auto* m : ImgMidBubble) Show(m, false);
}

void SpeakBubbleMgr::update() {
    if (bOpening || bClosing || bOpenSig || bCloseSig) cb::Engine::get().requestFrame();  // a timed opening or closing
    nTimeCtr += G_Data::Instance().nElipsedTime;
    Process_Open();
    Process_Close();
}

void SpeakBubbleMgr::Process_Open() {
    if (bOpening) {
        float s = G_Function::Instance().ScaleObj(nTimeCtr, 0, fScale, 100, 0);
        transform().setLocalScale({s, s, 1});
        if (nTimeCtr >= 100) {
            bOpening = false;
            nTimeCtr = 0;
        }
    }
    if (bOpenSig && !bOpening && !bClosing) {
        transform().setLocalScale({0, 0, 0});
        transform().setPosition(vPos);
        EnableImgs(nLineCount);

        ImgBottomBubble->transform().setLocalPosition({0, 0, 1});
        ImgMidBubble[0]->transform().setLocalPosition({0, Height(ImgBottomBubble), 1});
        float fMidHeight = Height(ImgMidBubble[0]);
        for (int i = 0; i + 1 < nLineCount; ++i) {
            float y = ImgMidBubble[size_t(i)]->transform().localPosition().y + fMidHeight;
            ImgMidBubble[size_t(i + 1)]->transform().setLocalPosition({0, y, 1});
        }
        float fTopY = ImgMidBubble[size_t(nLineCount - 1)]->transform().localPosition().y + Height(ImgTopBubble);
        ImgTopBubble->transform().setLocalPosition({0, fTopY, 1});

        txMsg->setFontSize(float(nFontSize));
        txMsg->setText(strMsg);
        float fTotal = Height(ImgBottomBubble) + Height(ImgTopBubble);
        for (int i = 0; i < nLineCount; ++i) fTotal += Height(ImgMidBubble[size_t(i)]);
        float fMidWidth = float(ImgMidBubble[0]->sprite()->rect.w);
        float x = (bDirection_Right ? 0.5f : -0.5f) * fMidWidth;
        txMsg->transform().setLocalPosition({x, 30 + 0.5f * fTotal, 1});

        nTimeCtr = 0;
        bOpenSig = false;
        bOpening = true;
    }
}

void SpeakBubbleMgr::Process_Close() {
    if (bClosing) {
        float s = G_Function::Instance().ScaleObj(nTimeCtr, fScale, 0, 100, 0);
        transform().setLocalScale({s, s, 1});
        if (nTimeCtr >= 100) {
            transform().setLocalScale({0, 0, 1});
            DisableImgs();
            bClosing = false;
            nTimeCtr = 0;
        }
    }
    if (bCloseSig && !bOpening && !bClosing) {
        fScale = transform().localScale().x;
        nTimeCtr = 0;
        bCloseSig = false;
        bClosing = true;
    }
}
