#pragma once
// The shared message balloon: shows one short text for two seconds of frame time, then hides.
// A new message replaces the one on show and restarts the two seconds. A text that sets in one
// line shows in the scene's pill; one that sets in more lines gets the taller art, so its lines
// keep their room from the balloon's edges.
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "ui/Image.h"
#include "render/Sprite.h"
#include "ui/Text.h"

class MsgBalloonCtr : public cb::Component {
public:
    static constexpr int64_t kShowMs = 2000;

    cb::Text* txMsg = nullptr;
    bool bView = false;
    int64_t nTimeCtr = 0;
    // The balloon for texts of more than one line (set by the scene): its art, made for two lines,
    // its width, and the height each line after the first adds.
    std::string strTallArt;
    float fTallWidth = 0;
    float fLineStep = 0;

    void onCreate() override;
    void update() override;

    void SetMsg(const std::string& _strMsg);
    // The lines the text on show sets in, as the renderer sets it at the window's current size.
    int LineCount() const { return lines_; }

private:
    // Measures the text on show and gives the balloon the size and art its lines need.
    void fitLines();
    int lines_ = 1;
    cb::Vec2 fittedAt_;  // the camera's pixels per unit when the text was measured
    cb::Vec2 oneLineSize_;
    cb::SpritePtr oneLineArt_;
};
