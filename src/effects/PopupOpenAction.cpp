#include "effects/PopupOpenAction.h"

#include "core/G_Data.h"
#include "core/G_Function.h"
#include "engine/Engine.h"
#include "engine/Transform.h"

void PopupOpenAction::SetScale(float k) { transform().setLocalScale({k, k, 1}); }

// fScaleRate is read here alone, so a change to it counts from the next activation.
void PopupOpenAction::onEnable() {
    nTimeCtr = 0;
    nStep = 0;
    if (bPageAction) {
        fScale_Start = 1.0f;
        fScale_FristEnd = 1.1f;
    } else {
        fScale_Start = 0.8f;
        fScale_FristEnd = fScaleRate;
    }
    SetScale(fScale_Target * fScale_Start);
}

void PopupOpenAction::update() {
    if (nStep < 2) cb::Engine::get().requestFrame();  // the opening pulse runs
    nTimeCtr += G_Data::Instance().nElipsedTime;
    G_Function& fn = G_Function::Instance();
    switch (nStep) {
        case 0: {
            int64_t T = nSpeed * 50;
            SetScale(fn.ScaleObj(nTimeCtr, fScale_Target * fScale_Start, fScale_Target * fScale_FristEnd, T, 0));
            if (nTimeCtr >= T) {
                nTimeCtr = 0;
                nStep = 1;
            }
            break;
        }
        case 1: {
            int64_t T = nSpeed * 30;
            SetScale(fn.ScaleObj(nTimeCtr, fScale_Target * fScale_FristEnd, fScale_Target, T, 0));
            if (nTimeCtr >= T) {
                // Lands exactly on the target however far nTimeCtr ran past T.
                SetScale(fScale_Target);
                nTimeCtr = 0;
                nStep = 2;
            }
            break;
        }
        default: break;
    }
}
