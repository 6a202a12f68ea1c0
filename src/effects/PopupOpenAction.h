#pragma once
// A short scale pulse each time the object is shown: a popup grows from 0.8 to fScaleRate in
// nSpeed x 50 ms and settles to 1 in nSpeed x 30 ms (all times fScale_Target); in page mode a page
// swells from 1 to 1.1 and back instead.
// Scene set-up: addComponent<PopupOpenAction>() on the popup's root while it is hidden, or
// addComponent<PopupOpenAction>(true) on a page; every later activation replays the pulse.
#include <cstdint>

#include "engine/Component.h"

class PopupOpenAction : public cb::Component {
public:
    PopupOpenAction() = default;
    explicit PopupOpenAction(bool _bPageAction) : bPageAction(_bPageAction) {}

    bool bPageAction = false;
    float fScale_Target = 1;
    float fScaleRate = 1.05f;
    int64_t nSpeed = 1;
    int nStep = 0;
    int64_t nTimeCtr = 0;
    float fScale_Start = 0;
    float fScale_FristEnd = 0;

    bool GetActionEnd() const { return nStep == 2; }

    void onEnable() override;
    void update() override;

private:
    void SetScale(float k);
};
