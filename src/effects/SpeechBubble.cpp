#include "effects/SpeechBubble.h"

#include <algorithm>

#include "core/G_Data.h"
#include "core/G_Function.h"
#include "engine/Engine.h"
#include "ui/Image.h"
#include "render/Resources.h"
#include "engine/SceneObject.h"
#include "ui/Text.h"

namespace {
void Show(cb::Image* img, bool on) { img->object().setActive(on); }
}  // namespace

cb::Image* SpeechBubble::MakeBubblePice(const std::string& _ObjName, int nType) {
    cb::SpritePtr sprite = cb::Resources::loadSprite(sprites_[std::clamp(nType, 0, 2)]);
    cb::SceneObject& o = object().addChild(_ObjName);
    cb::Transform& t = o.transform();
    t.setSizeDelta({float(sprite->rect.w), float(sprite->rect.h)});
    // The bottom-left pivot lets stack place pieces by adding lengths, and makes mirror flip a
    // piece about its left edge.
    t.setPivot({0, 0});
    t.setAnchors({0.5f, 0}, {0.5f, 0});
    cb::Image& img = o.addComponent<cb::Image>();
    img.setSprite(sprite);
    return &img;
}

void SpeechBubble::onEnable() {
    bOpenSig = bCloseSig = bOpening = bClosing = false;
    DisableImgs();
    // Shown again (the screen came back): nothing of the last message shows, the words included,
    // until the next one opens from nothing.
    transform().setLocalScale({0, 0, 1});
}

// Drops an opening that has not started; one already running finishes before the close begins.
void SpeechBubble::SetClose() {
    bOpenSig = false;
    bCloseSig = true;
}

// True also while a request is still waiting, since the signals are not looked at.
bool SpeechBubble::GetState() const { return !bOpening && !bClosing; }

void SpeechBubble::EnableImgs(int nCount) {
    const Pieces p = pieces();
    Show(p.first, true);
    Show(p.last, true);
    // Middles past nCount are switched off, as an earlier, longer message may have left them on.
    for (int i = 0; i < p.middleCount; ++i) Show(p.middles[i], i < nCount);
}

void SpeechBubble::DisableImgs() {
    const Pieces p = pieces();
    if (!p.first) return;  // not created yet
    Show(p.first, false);
    Show(p.last, false);
    for (int i = 0; i < p.middleCount; ++i) Show(p.middles[i], false);
}

void SpeechBubble::RequestOpen(cb::Vec3 pos, const std::string& msg, float scale, int fontSize, bool right) {
    if (bCloseSig) return;
    fScale = scale;
    vPos = pos;
    strMsg = msg;
    nFontSize = fontSize;
    // The pieces turn at once, while the place and text wait for layOut. A second request before
    // that replaces the first.
    mirror(right ? 1.0f : -1.0f);
    bOpenSig = true;
    bDirection_Right = right;
}

void SpeechBubble::PlaceText(cb::Vec2 at) {
    txMsg->setFontSize(float(nFontSize));
    txMsg->setText(strMsg);
    txMsg->transform().setLocalPosition({at.x, at.y, 1});
}

void SpeechBubble::mirror(float d) {
    const Pieces p = pieces();
    if (!p.first) return;  // the pieces exist once the bubble has been created
    p.first->transform().setLocalScale({d, 1, 1});
    for (int i = 0; i < p.middleCount; ++i) p.middles[i]->transform().setLocalScale({d, 1, 1});
    p.last->transform().setLocalScale({d, 1, 1});
}

// With a first end of 40, three middles of 30 and a closing end of 30, the pieces stand at 0, 40,
// 70, 100 and 130 and the result is 160. count must be at least 1 and at most the number of
// middles.
float SpeechBubble::stack(int count, bool sideways) {
    const Pieces p = pieces();
    auto length = [&](const cb::Image* img) {
        const cb::Vec2 s = img->transform().sizeDelta();
        return sideways ? s.x : s.y;
    };
    auto at = [&](float v) { return sideways ? cb::Vec3{v, 0, 1} : cb::Vec3{0, v, 1}; };
    auto along = [&](const cb::Image* img) {
        const cb::Vec3 l = img->transform().localPosition();
        return sideways ? l.x : l.y;
    };
    p.first->transform().setLocalPosition(at(0));
    p.middles[0]->transform().setLocalPosition(at(length(p.first)));
    const float step = length(p.middles[0]);
    for (int i = 0; i + 1 < count; ++i) p.middles[i + 1]->transform().setLocalPosition(at(along(p.middles[i]) + step));
    p.last->transform().setLocalPosition(at(along(p.middles[count - 1]) + length(p.last)));
    float total = length(p.first) + length(p.last);
    for (int i = 0; i < count; ++i) total += length(p.middles[i]);
    return total;
}

void SpeechBubble::update() {
    if (bOpening || bClosing || bOpenSig || bCloseSig) cb::Engine::get().requestFrame();  // a timed opening or closing
    nTimeCtr += G_Data::Instance().nElipsedTime;
    // Opening goes first, so a waiting close can start in the update that ends an opening; a
    // waiting opening starts one update after a close ends.
    Process_Open();
    Process_Close();
}

void SpeechBubble::Process_Open() {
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
        layOut();
        // nTimeCtr also grows while the bubble is idle, so each animation starts it from 0.
        nTimeCtr = 0;
        bOpenSig = false;
        bOpening = true;
    }
}

void SpeechBubble::Process_Close() {
    if (bClosing) {
        float s = G_Function::Instance().ScaleObj(nTimeCtr, fScale, 0, 100, 0);
        transform().setLocalScale({s, s, 1});
        if (nTimeCtr >= 100) {
            // DisableImgs leaves the text object active; the zero scale is what hides the words.
            transform().setLocalScale({0, 0, 1});
            DisableImgs();
            bClosing = false;
            nTimeCtr = 0;
        }
    }
    if (bCloseSig && !bOpening && !bClosing) {
        // Shrinks from the size actually shown, so closing a bubble that never opened stays at 0.
        fScale = transform().localScale().x;
        nTimeCtr = 0;
        bCloseSig = false;
        bClosing = true;
    }
}
