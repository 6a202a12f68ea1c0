#include "effects/SpeakBubbleMgr_Width.h"
#include "platform/Engine.h"

#include <algorithm>

#include "core/G_Data.h"
#include "core/G_Function.h"
#include "platform/Image.h"
#include "platform/Resources.h"
#include "platform/SceneObject.h"
#include "platform/Text.h"

namespace {
const char* const kPieceSprites[3] = {"1_main/floor/speech/0001", "1_main/floor/speech/0002",
                                      "1_main/floor/speech/0003"};
const char* const kFont = "Font/ADOBEGOTHICSTD-BOLD";

float Width(const cb::Image* img) { return img->transform().sizeDelta().x; }
void Show(cb::Image* img, bool on) { img->object().setActive(on); }
}  // namespace

int SpeakBubbleMgr_Width::Utf16Length(const std::string& _strText) {
    int n = 0;
    for (unsigned char c : _strText) {
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        n += c >= 0xF0 ? 2 : 1;            // four-byte sequences are surrogate pairs
    }
    return n;
}

cb::Image* SpeakBubbleMgr_Width::MakeBubblePice(const std::string& _ObjName, int nType) {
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

void SpeakBubbleMgr_Width::onEnable() {
    bOpenSig = bCloseSig = bOpening = bClosing = false;
    DisableImgs();
}

void SpeakBubbleMgr_Width::SetView(cb::Vec3 _vPos, const std::string& _strMsg, float _fScale, int _nFontSize,
                                   bool _bRight) {
    if (bCloseSig) return;
    fScale = _fScale;
    vPos = _vPos;
    strMsg = _strMsg;
    nFontSize = _nFontSize;
    float fCenterWidth = ImgCenterBubble[0] ? float(ImgCenterBubble[0]->sprite()->rect.w) : 0.0f;
    float fNeed = fCenterWidth > 0 ? float(_nFontSize) * float(Utf16Length(_strMsg)) / fCenterWidth : 0.0f;
    nCenterCount = fNeed >= float(MAX_WIDTH_COUNT) ? MAX_WIDTH_COUNT : std::max(0, static_cast<int>(fNeed));
    if (G_Data::Instance().eLanguage == G_Def::LANGUAGE::ENGLISH) nCenterCount /= 2;
    nCenterCount = std::max(1, nCenterCount);
    float d = _bRight ? 1.0f : -1.0f;
    if (ImgLeftBubble) {  // the pieces exist once the bubble has been created
        ImgLeftBubble->transform().setLocalScale({d, 1, 1});
        for (auto* m : ImgCenterBubble) m->transform().setLocalScale({d, 1, 1});
        ImgRightBubble->transform().setLocalScale({d, 1, 1});
    }
    bOpenSig = true;
    bDirection_Right = _bRight;
}

void SpeakBubbleMgr_Width::SetClose() {
    bOpenSig = false;
    bCloseSig = true;
}

bool SpeakBubbleMgr_Width::GetState() const { return !bOpening && !bClosing; }

void SpeakBubbleMgr_Width::EnableImgs(int nLine) {
    Show(ImgLeftBubble, true);
    Show(ImgRightBubble, true);
    for (int i = 0; i < MAX_WIDTH_COUNT; ++i) Show(ImgCenterBubble[size_t(i)], i < nLine);
}

void SpeakBubbleMgr_Width::DisableImgs() {
    if (!ImgLeftBubble) return;
    Show(ImgLeftBubble, false);
    Show(ImgRightBubble, false);
    for (auto* m : ImgCenterBubble) Show(m, false);
}

void SpeakBubbleMgr_Width::update() {
    if (bOpening || bClosing || bOpenSig || bCloseSig) cb::Engine::get().requestFrame();  // a timed opening or closing
    nTimeCtr += G_Data::Instance().nElipsedTime;
    Process_Open();
    Process_Close();
}

void SpeakBubbleMgr_Width::Process_Open() {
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
        transform().setLocalPosition(vPos);
        EnableImgs(nCenterCount);

        ImgLeftBubble->transform().setLocalPosition({0, 0, 1});
        ImgCenterBubble[0]->transform().setLocalPosition({Width(ImgLeftBubble), 0, 1});
        float fCenterWidth = Width(ImgCenterBubble[0]);
        for (int i = 0; i + 1 < nCenterCount; ++i) {
            float x = ImgCenterBubble[size_t(i)]->transform().localPosition().x + fCenterWidth;
            ImgCenterBubble[size_t(i + 1)]->transform().setLocalPosition({x, 0, 1});
        }
        float fRightX =
            ImgCenterBubble[size_t(nCenterCount - 1)]->transform().localPosition().x + Width(ImgRightBubble);
        ImgRightBubble->transform().setLocalPosition({fRightX, 0, 1});

        txMsg->setFontSize(float(nFontSize));
        txMsg->setText(strMsg);
        float fTotal = Width(ImgLeftBubble) + Width(ImgRightBubble);
        for (int i = 0; i < nCenterCount; ++i) fTotal += Width(ImgCenterBubble[size_t(i)]);
        float fCenterHeight = float(ImgCenterBubble[0]->sprite()->rect.h);
        float x = (bDirection_Right ? 0.5f : -0.5f) * fTotal;
        txMsg->transform().setLocalPosition({x, 10 + 0.5f * fCenterHeight, 1});

        nTimeCtr = 0;
        bOpenSig = false;
        bOpening = true;
    }
}

void SpeakBubbleMgr_Width::Process_Close() {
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
