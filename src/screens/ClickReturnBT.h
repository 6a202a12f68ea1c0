#pragma once
// Loads scene 1 when the back key is pressed twice within one second (wall clock), or at once
// when a press on its own object is released.
#include "engine/Component.h"
#include "os/DateTime.h"

class ClickReturnBT : public cb::Component {
public:
    static constexpr double kDoublePressMs = 1000;

    cb::DateTime dExitClickTime{};

    void update() override { CheckExit(); }
    void CheckExit();

    uint32_t pointerEvents() const override { return cb::kPointerUp; }
    void onPointerUp(const cb::PointerEvent&) override;
};
