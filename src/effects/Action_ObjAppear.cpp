#include "effects/Action_ObjAppear.h"

#include "core/G_Data.h"
#include "core/G_Function.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"

// The clock needs no reset here: the next update runs step 0, which doesn't read it, and NextStep
// then zeroes it.
void Action_ObjAppear::Init(int _nType, int64_t _nPlayTime) {
    nType = _nType;
    nPlayTime = _nPlayTime;
    nStep = 0;
}

void Action_ObjAppear::onCreate() {
    // The size is read once, at creation, so a later resize doesn't change the height of type 0's
    // jump.
    cb::Vec2 size = transform().rectSize();
    fWidth = size.x;
    fHeight = size.y;
    nTimeCtr = 0;
    nStep = 0;
    // Step 0 sets the start pose before the object is first drawn.
    update();
}

// This is the place type 0 comes back down to. Its step 0 only scales the object, so the position
// read here is still the resting place if that step has already run.
void Action_ObjAppear::onEnable() { vStdPos = transform().localPosition(); }

void Action_ObjAppear::update() {
    cb::Engine::get().requestFrame();  // runs until it takes itself off
    nTimeCtr += G_Data::Instance().nElipsedTime;
    switch (nType) {
        case 0: Process_Type0(); break;
        case 1: Process_Type1(); break;
        case 2: Process_Type2(); break;
        default: break;
    }
}

int64_t Action_ObjAppear::PartOfPlayTime(double fFactor) const {
    return static_cast<int64_t>(static_cast<double>(nPlayTime) * fFactor);
}

float Action_ObjAppear::L(float a, float b, int64_t nTime, int nOption) const {
    return G_Function::Instance().ScaleObj(nTimeCtr, a, b, nTime, nOption);
}

void Action_ObjAppear::SetScale(float x, float y) { transform().setLocalScale({x, y, 1}); }
void Action_ObjAppear::SetPos(float x, float y) { transform().setLocalPosition({x, y, 0}); }

void Action_ObjAppear::NextStep() {
    nTimeCtr = 0;
    ++nStep;
}

void Action_ObjAppear::Finish() { object().removeComponent(*this); }

void Action_ObjAppear::Process_Type0() {
    switch (nStep) {
        // Loads the way up: from 1.8 wide and 0.3 high to 0.5 wide and 1.5 high, while rising. An
        // object 100 units high rises by 150.
        case 0: {
            cb::Vec3 p = transform().localPosition();
            fScale_SX = 1.8f;
            fScale_EX = 0.5f;
            fScale_SY = 0.3f;
            fScale_EY = 1.5f;
            fPos_SX = fPos_EX = p.x;
            fPos_SY = p.y;
            fPos_EY = p.y + fHeight * 1.5f;
            SetScale(1.8f, 0.3f);
            NextStep();
            break;
        }
        // The way up and the way down share this code, each taking half of nPlayTime. They differ
        // only in the start and end values held in the fields, which the end of step 1 reloads for
        // step 2.
        case 1:
        case 2: {
            int64_t H = PartOfPlayTime(0.5);
            SetScale(L(fScale_SX, fScale_EX, H), L(fScale_SY, fScale_EY, H));
            SetPos(L(fPos_SX, fPos_EX, H), L(fPos_SY, fPos_EY, H));
            if (nTimeCtr < H) break;
            if (nStep == 1) {
                // A frame seldom lands exactly on the half, so the end pose is written outright
                // before the next step starts from it.
                SetScale(fScale_EX, fScale_EY);
                SetPos(fPos_EX, fPos_EY);
                // The order matters: each start value takes over the old end value before that end
                // is overwritten.
                fScale_SX = fScale_EX;
                fScale_EX = 1;
                fScale_SY = fScale_EY;
                fScale_EY = 1;
                fPos_SX = fPos_EX;
                fPos_EX = vStdPos.x;
                fPos_SY = fPos_EY;
                fPos_EY = vStdPos.y;
                NextStep();
            } else {
                SetScale(1, 1);
                SetPos(vStdPos.x, vStdPos.y);
                nTimeCtr = 0;
                Finish();
            }
            break;
        }
        default: break;
    }
}

void Action_ObjAppear::Process_Type1() {
    switch (nStep) {
        case 0:
            fScale_Start = 0;
            // With the default target of 1 and rate of 1.1 the scale goes from 0 to 1.1 and then
            // settles at 1.
            fScale_FristEnd = fScaleRate;
            SetScale(fScale_Target * fScale_Start, fScale_Target * fScale_Start);
            NextStep();
            break;
        case 1: {
            // Growing takes 0.7 of nPlayTime and settling 0.3, so the default 500 ms splits into
            // 350 and 150.
            int64_t G = PartOfPlayTime(0.7);
            float k = L(fScale_Target * fScale_Start, fScale_Target * fScale_FristEnd, G);
            SetScale(k, k);
            if (nTimeCtr >= G) NextStep();
            break;
        }
        case 2: {
            int64_t S = PartOfPlayTime(0.3);
            float k = L(fScale_Target * fScale_FristEnd, fScale_Target, S);
            SetScale(k, k);
            if (nTimeCtr >= S) {
                // Leaves exactly the target scale behind, since nothing corrects it once the
                // component is gone.
                SetScale(fScale_Target, fScale_Target);
                nTimeCtr = 0;
                Finish();
            }
            break;
        }
        default: break;
    }
}

void Action_ObjAppear::Process_Type2() {
    switch (nStep) {
        case 0:
            // nPlayTime covers only the fall. The two bounce steps add 200 and 250 ms, so with 500
            // the whole entrance takes at least 950 ms.
            fPos_SX = 0;
            fPos_EX = 0;
            fPos_SY = 1200;
            fPos_EY = 0;
            SetScale(1, 1);
            SetPos(fPos_SX, fPos_SY);
            NextStep();
            break;
        case 1:
            SetPos(fPos_EX, L(fPos_SY, fPos_EY, nPlayTime));
            if (nTimeCtr >= nPlayTime) NextStep();
            break;
        case 2:
            SetPos(fPos_EX, L(fPos_EY, fPos_EY + 50, 100, 2));
            if (nTimeCtr >= 200) NextStep();
            break;
        case 3:
            SetPos(fPos_EX, L(fPos_EY + 50, fPos_EY, 250, 1));
            if (nTimeCtr >= 250) {
                nTimeCtr = 0;
                nStep = 4;
                Finish();
            }
            break;
        default: break;
    }
}
