#pragma once
// A label that rises by fUpSize from its parent's origin (fast, then slowing) over nUpTime + 300 ms,
// stays fully visible for nUpTime ms, fades out in the last 300 ms and then deletes its object.
// Scene set-up: code creates the label object (a text on it or on a child) under the place it
// rises from, adds this component, activates it and calls Init(text, rise, visibleMs), e.g.
// Init("+1", 120, 700). An image on the label's own object (a backing drawn under the text) fades
// with the text.
#include <cstdint>
#include <string>

#include "engine/Component.h"

namespace cb {
class Image;
class Text;
}  // namespace cb

class PointUpAction : public cb::Component {
public:
    int nCoinUpStep = 0;
    int64_t nTimeCtr = 0;
    float fUpSize = 0;
    int64_t nUpTime = 0;
    cb::Text* tx = nullptr;
    cb::Image* img = nullptr;  // the backing, when the label has one

    void Init(const std::string& strText, float _fUpSize, int64_t _nUpTime);

    void onEnable() override;
    void update() override;

private:
    void setAlpha(float a);
};
