#pragma once
// The one global state object: current tool, colour and pattern, the stamp texture, the stored
// colourings, the lock flags, the frame time and the shared UI components.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/G_Def.h"
#include "core/Sketch_Info.h"
#include "engine/Ref.h"
#include "base/Singleton.h"
#include "render/Texture.h"

// The shared components are held by cb::Ref: a slot reads as null once its component is gone
// (a scene reload, a destroyed object), never as a dangling pointer. Only declared here: core
// does not see the subsystems that define them, and a caller includes the one it uses.
class MsgBalloonCtr;
class FadeInOutCtr;
class SoundMgr;
class RewardVideoCtr;

class G_Data {
public:
    static G_Data& Instance() { return cb::Singleton<G_Data>::instance(); }
    // Test-only: drops the instance so the next Instance() starts from the defaults.
    static void ResetForTest() { cb::Singleton<G_Data>::reset(); }

    int64_t nElipsedTime = 0;
    G_Def::LANGUAGE eLanguage = G_Def::LANGUAGE::KOREAN;
    std::vector<Sketch_Info> arrSketch;
    G_Def::TOOLS eSelectTool = G_Def::TOOLS::CRAYON;
    int32_t nSelectColor = 1;
    int32_t nSelectPattern = 1;
    cb::TexturePtr txBrush;
    cb::Ref<MsgBalloonCtr> scMsgBalloon;
    cb::Ref<FadeInOutCtr> scFadeInOut;
    float fVolumeBGM = 1.0f;
    float fVolumeSound = 1.0f;
    cb::Ref<SoundMgr> scSoundMgr;
    std::vector<bool> bLockSketch;
    bool bAdSuccess = false;
    cb::Ref<RewardVideoCtr> scRewardVideo;

private:
    friend class cb::Singleton<G_Data>;
    G_Data();
};
