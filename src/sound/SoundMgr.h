#pragma once
// Plays the app's audio: one music track and three short effects (the start jingle, the click,
// the finish of a colouring), each on its own audio source,
// so a click never cuts off the start jingle unless the caller asks for it.
#include <array>

#include "engine/Audio.h"
#include "engine/Component.h"

class SoundMgr : public cb::Component {
public:
    // In both lists MAX also stands for "no track" or "no effect".
    enum class BGM_LIST : int32_t { MAIN = 0, MAX = 1 };
    enum class SOUND_LIST : int32_t { BT_STARTGAME = 0, BT_CLICK = 1, FINISH = 2, MAX = 3 };

    static constexpr const char* kBgmMainPath = "0_sound/BGM_Main";
    static constexpr const char* kStartGamePath = "Sound/MM_intro";
    static constexpr const char* kButtonClickPath = "Sound/ButtonClick";
    static constexpr const char* kFinishPath = "Sound/Finish";

    std::array<cb::AudioSource*, 1> BGMs{};
    std::array<cb::AudioSource*, 3> SOUNDs{};
    BGM_LIST eBGM_Now = BGM_LIST::MAX;
    SOUND_LIST eSound_Now = SOUND_LIST::MAX;
    bool bInit = false;

    void onCreate() override;

    // Adds the sources to this object and gives them their clips; does not test bInit.
    void Init();
    void PlaySound(SOUND_LIST ePlay, bool bNowStop);
    void StopSound(SOUND_LIST eStop);
    void StopSound();
    SOUND_LIST GetPlaySound() const { return eSound_Now; }
    void SetBGM(BGM_LIST eBgm, bool bReset);
    void PauseBGM();
    void ReplayBGM();
    void SetVolume_Sound(float fVolume);
    void SetVolume_BGM(float fVolume);

private:
    cb::AudioSource* sound(SOUND_LIST e) const { return SOUNDs[size_t(e)]; }
    cb::AudioSource* bgm(BGM_LIST e) const { return BGMs[size_t(e)]; }
};
