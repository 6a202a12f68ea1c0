#include "sound/SoundMgr.h"

#include "core/G_Data.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"

// A call that reached the manager before its creation has already made the sources.
void SoundMgr::onCreate() {
    if (!bInit) Init();
}

void SoundMgr::Init() {
    cb::AudioDevice& audio = cb::Engine::get().audio();
    G_Data& data = G_Data::Instance();

    cb::AudioSource& music = object().addComponent<cb::AudioSource>();
    music.setVolume(data.fVolumeBGM);
    music.setLoop(true);
    music.setClip(audio.load(kBgmMainPath));
    BGMs[size_t(BGM_LIST::MAIN)] = &music;

    for (auto& slot : SOUNDs) {
        cb::AudioSource& s = object().addComponent<cb::AudioSource>();
        s.setVolume(data.fVolumeSound);
        slot = &s;
    }
    sound(SOUND_LIST::BT_STARTGAME)->setClip(audio.load(kStartGamePath));
    sound(SOUND_LIST::BT_CLICK)->setClip(audio.load(kButtonClickPath));
    sound(SOUND_LIST::FINISH)->setClip(audio.load(kFinishPath));
    bInit = true;
}

void SoundMgr::PlaySound(SOUND_LIST ePlay, bool bNowStop) {
    if (!bInit) Init();
    if (ePlay == SOUND_LIST::MAX) return;
    // This may stop an effect that has already ended, as eSound_Now is not cleared when a clip
    // runs out.
    if (bNowStop && eSound_Now != SOUND_LIST::MAX) sound(eSound_Now)->stop();
    sound(ePlay)->play();
    eSound_Now = ePlay;
}

void SoundMgr::StopSound(SOUND_LIST eStop) {
    // Before Init() the slots are null, so there is nothing to stop.
    if (!bInit || eStop == SOUND_LIST::MAX) return;
    sound(eStop)->stop();
    if (eStop == eSound_Now) eSound_Now = SOUND_LIST::MAX;
}

void SoundMgr::StopSound() {
    if (eSound_Now == SOUND_LIST::MAX) return;
    sound(eSound_Now)->stop();
    eSound_Now = SOUND_LIST::MAX;
}

void SoundMgr::SetBGM(BGM_LIST eBgm, bool bReset) {
    if (!bInit) Init();
    if (eBgm == BGM_LIST::MAX) return;
    if (eBGM_Now != BGM_LIST::MAX) {
        // PauseBGM() leaves eBGM_Now set, so asking for a paused track without bReset leaves it
        // paused; ReplayBGM() resumes it.
        if (eBgm == eBGM_Now && !bReset) return;
        bgm(eBGM_Now)->stop();
    }
    bgm(eBgm)->play();
    eBGM_Now = eBgm;
}

void SoundMgr::PauseBGM() {
    if (eBGM_Now != BGM_LIST::MAX) bgm(eBGM_Now)->pause();
}

// Resumes a paused track where it stopped; a track that is not playing at all starts.
void SoundMgr::ReplayBGM() {
    if (eBGM_Now == BGM_LIST::MAX) return;
    cb::AudioSource* music = bgm(eBGM_Now);
    music->unPause();
    if (!music->isPlaying()) music->play();
}

void SoundMgr::SetVolume_Sound(float fVolume) {
    if (!bInit) Init();
    G_Data::Instance().fVolumeSound = fVolume;
    for (auto* s : SOUNDs) s->setVolume(fVolume);
}

void SoundMgr::SetVolume_BGM(float fVolume) {
    if (!bInit) Init();
    G_Data::Instance().fVolumeBGM = fVolume;
    bgm(BGM_LIST::MAIN)->setVolume(fVolume);
}
