// The sound manager over the recording audio device: which sources play, stop, pause and at what
// volume, in a scene of one object.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/G_Data.h"
#include "engine/Engine.h"
#include "render/Resources.h"
#include "sound/SoundMgr.h"
#include "testing/HeadlessBackend.h"

namespace fs = std::filesystem;
using Sound = SoundMgr::SOUND_LIST;
using Bgm = SoundMgr::BGM_LIST;

namespace {

// A silent 16-bit mono PCM file of the given length.
void writeWav(const fs::path& p, double seconds) {
    fs::create_directories(p.parent_path());
    const uint32_t rate = 8000, bytes = uint32_t(rate * seconds) * 2;
    std::ofstream out(p, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(rate), u32(rate * 2),
        u16(2), u16(16), out.write("data", 4), u32(bytes);
    std::vector<char> zeros(bytes, 0);
    out.write(zeros.data(), std::streamsize(zeros.size()));
}

class SoundMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "cbsound.XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        writeWav(root_ / "0_sound/BGM_Main.wav", 4.0);
        writeWav(root_ / "Sound/MM_intro.wav", 1.0);
        writeWav(root_ / "Sound/ButtonClick.wav", 0.1);
        writeWav(root_ / "Sound/Finish.wav", 1.0);
        fs::create_directories(root_ / "menu/palette/texture");
        cb::Texture stamp(2, 2);
        stamp.fill(cb::Color::white());
        auto png = stamp.encodePng();
        std::ofstream(root_ / "menu/palette/texture/01.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        oldRoot_ = cb::Resources::root();
        cb::Resources::setRoot(root_.string());
        cb::Resources::clearCache();
        G_Data::ResetForTest();
        auto backend = std::make_unique<cb::HeadlessBackend>();
        backend_ = backend.get();
        cb::Engine::create(std::move(backend), {.fixedFrameMs = 16.6667});
    }
    void TearDown() override {
        cb::Engine::shutdown();
        G_Data::ResetForTest();
        cb::Resources::setRoot(oldRoot_);
        cb::Resources::clearCache();
        fs::remove_all(root_);
    }

    // A manager on an active object (created, so its sources exist).
    SoundMgr& createdManager() {
        auto& obj = cb::Engine::get().createObject("Sound");
        return obj.addComponent<SoundMgr>();
    }
    // A manager whose object is inactive: its creation hook has not run.
    SoundMgr& uncreatedManager() {
        auto& obj = cb::Engine::get().createObject("Sound");
        // The object must be inactive before the component is added, or the creation hook would
        // run straight away.
        obj.setActive(false);
        return obj.addComponent<SoundMgr>();
    }
    cb::RecordingAudioDevice& rec() { return backend_->recorder(); }
    std::vector<std::string> log() const {
        std::vector<std::string> out;
        // Keeps just the action and clip name; tests that care about volume or looping read the
        // events themselves.
        for (auto& e : backend_->recorder().events()) out.push_back(e.what + " " + e.clip);
        return out;
    }

    fs::path root_;
    std::string oldRoot_;
    cb::HeadlessBackend* backend_ = nullptr;
};

using V = std::vector<std::string>;

TEST_F(SoundMgrTest, CreationMakesFourSourcesWithTheirClipsAndVolumes) {
    G_Data::Instance().fVolumeBGM = 0.25f;
    G_Data::Instance().fVolumeSound = 0.75f;
    SoundMgr& m = createdManager();
    ASSERT_TRUE(m.bInit);
    std::vector<cb::AudioSource*> sources;
    m.object().getComponentsInChildren(sources);
    ASSERT_EQ(sources.size(), 4u);
    EXPECT_EQ(m.BGMs[0]->clip()->name, "0_sound/BGM_Main");
    EXPECT_TRUE(m.BGMs[0]->loop());
    EXPECT_FLOAT_EQ(m.BGMs[0]->volume(), 0.25f);
    EXPECT_EQ(m.SOUNDs[0]->clip()->name, "Sound/MM_intro");
    EXPECT_EQ(m.SOUNDs[1]->clip()->name, "Sound/ButtonClick");
    EXPECT_EQ(m.SOUNDs[2]->clip()->name, "Sound/Finish");
    for (auto* s : m.SOUNDs) {
        EXPECT_FALSE(s->loop());
        EXPECT_FLOAT_EQ(s->volume(), 0.75f);
    }
    // The music is loaded but not started; nothing plays on creation.
    EXPECT_TRUE(rec().events().empty());
    EXPECT_EQ(m.eBGM_Now, Bgm::MAX);
    EXPECT_EQ(m.GetPlaySound(), Sound::MAX);
}

TEST_F(SoundMgrTest, EffectsPlayOnTheirOwnSourcesUnlessAskedToStop) {
    SoundMgr& m = createdManager();
    m.PlaySound(Sound::BT_STARTGAME, false);
    m.PlaySound(Sound::BT_CLICK, false);
    // The click does not cut the jingle off.
    EXPECT_TRUE(m.SOUNDs[0]->isPlaying());
    EXPECT_TRUE(m.SOUNDs[1]->isPlaying());
    EXPECT_EQ(m.GetPlaySound(), Sound::BT_CLICK);
    // A second click restarts the click.
    m.PlaySound(Sound::BT_CLICK, false);
    EXPECT_EQ(log(),
              (V{"play Sound/MM_intro", "play Sound/ButtonClick", "stop Sound/ButtonClick", "play Sound/ButtonClick"}));

    // bNowStop stops the effect last started: here the click, then the jingle.
    rec().clearEvents();
    m.PlaySound(Sound::BT_STARTGAME, true);
    m.PlaySound(Sound::BT_CLICK, true);
    EXPECT_EQ(log(), (V{"stop Sound/ButtonClick", "stop Sound/MM_intro", "play Sound/MM_intro", "stop Sound/MM_intro",
                        "play Sound/ButtonClick"}));
    EXPECT_FALSE(m.SOUNDs[0]->isPlaying());
    EXPECT_TRUE(m.SOUNDs[1]->isPlaying());
}

TEST_F(SoundMgrTest, ClickWithStopFlagEndsTheJingle) {
    SoundMgr& m = createdManager();
    m.PlaySound(Sound::BT_STARTGAME, false);
    m.PlaySound(Sound::BT_CLICK, true);
    EXPECT_FALSE(m.SOUNDs[0]->isPlaying());
    EXPECT_TRUE(m.SOUNDs[1]->isPlaying());
}

TEST_F(SoundMgrTest, StoppingByNameAndStoppingTheCurrentEffect) {
    SoundMgr& m = createdManager();
    m.PlaySound(Sound::BT_STARTGAME, false);
    m.PlaySound(Sound::BT_CLICK, false);
    // Stopping the jingle while the click is current keeps the click as the current effect.
    m.StopSound(Sound::BT_STARTGAME);
    EXPECT_FALSE(m.SOUNDs[0]->isPlaying());
    EXPECT_TRUE(m.SOUNDs[1]->isPlaying());
    EXPECT_EQ(m.GetPlaySound(), Sound::BT_CLICK);
    // Stopping the current effect by name clears the current effect, unlike stopping another one.
    m.StopSound(Sound::BT_CLICK);
    EXPECT_EQ(m.GetPlaySound(), Sound::MAX);

    m.PlaySound(Sound::BT_STARTGAME, false);
    // Without an argument the current effect is stopped, here the jingle, and the current effect
    // is cleared.
    m.StopSound();
    EXPECT_FALSE(m.SOUNDs[0]->isPlaying());
    EXPECT_EQ(m.GetPlaySound(), Sound::MAX);
    rec().clearEvents();
    m.StopSound();  // nothing current: nothing happens
    EXPECT_TRUE(rec().events().empty());
}

// GetPlaySound reports the effect last started and not yet stopped by a call, so it cannot tell
// whether that effect is still audible.
TEST_F(SoundMgrTest, CurrentEffectStaysSetAfterItEndsByItself) {
    SoundMgr& m = createdManager();
    m.PlaySound(Sound::BT_CLICK, false);
    for (int i = 0; i < 30; ++i) cb::Engine::get().step();  // 0.5 s, longer than the 0.1 s click
    EXPECT_FALSE(m.SOUNDs[1]->isPlaying());
    EXPECT_EQ(m.GetPlaySound(), Sound::BT_CLICK);
}

TEST_F(SoundMgrTest, MusicStartsOnceRestartsOnResetAndPausesAndReplays) {
    SoundMgr& m = createdManager();
    m.PauseBGM();
    m.ReplayBGM();
    EXPECT_TRUE(rec().events().empty()) << "no track yet: pause and replay do nothing";

    m.SetBGM(Bgm::MAIN, false);
    // Asking for the current track again without a reset adds no event, so the music is not cut.
    m.SetBGM(Bgm::MAIN, false);
    EXPECT_EQ(log(), (V{"play 0_sound/BGM_Main"}));
    EXPECT_TRUE(rec().events().back().loop);
    EXPECT_EQ(m.eBGM_Now, Bgm::MAIN);

    m.SetBGM(Bgm::MAIN, true);
    EXPECT_EQ(log(), (V{"play 0_sound/BGM_Main", "stop 0_sound/BGM_Main", "play 0_sound/BGM_Main"}));

    rec().clearEvents();
    m.PauseBGM();
    EXPECT_FALSE(m.BGMs[0]->isPlaying());
    m.ReplayBGM();
    EXPECT_TRUE(m.BGMs[0]->isPlaying());
    // Replay resumes the paused track where it was; it does not start it over.
    EXPECT_EQ(log(), (V{"pause 0_sound/BGM_Main", "resume 0_sound/BGM_Main"}));
    // A track that is playing goes on as it is.
    rec().clearEvents();
    m.ReplayBGM();
    EXPECT_TRUE(m.BGMs[0]->isPlaying());
    // With position 0, rfind can match only at the start of the string, so the check fails for an
    // event that begins with "play ". A repeated resume would be accepted.
    for (const std::string& e : log()) EXPECT_NE(e.rfind("play ", 0), 0u) << e;
}

TEST_F(SoundMgrTest, VolumeSettersChangeTheirSourcesAndTheGlobalState) {
    SoundMgr& m = createdManager();
    m.SetBGM(Bgm::MAIN, false);
    m.SetVolume_Sound(0.5f);
    EXPECT_FLOAT_EQ(G_Data::Instance().fVolumeSound, 0.5f);
    EXPECT_FLOAT_EQ(m.SOUNDs[0]->volume(), 0.5f);
    EXPECT_FLOAT_EQ(m.SOUNDs[1]->volume(), 0.5f);
    // The music keeps the 1.0 that a reset G_Data supplies, so the effect volume has not leaked
    // into it.
    EXPECT_FLOAT_EQ(m.BGMs[0]->volume(), 1.0f);
    EXPECT_FLOAT_EQ(G_Data::Instance().fVolumeBGM, 1.0f);

    m.SetVolume_BGM(0.2f);
    EXPECT_FLOAT_EQ(G_Data::Instance().fVolumeBGM, 0.2f);
    EXPECT_FLOAT_EQ(m.BGMs[0]->volume(), 0.2f);
    EXPECT_FLOAT_EQ(m.SOUNDs[0]->volume(), 0.5f);
    // The playing track hears the change at once.
    EXPECT_EQ(rec().events().back().what, "volume");
    EXPECT_FLOAT_EQ(rec().events().back().volume, 0.2f);
}

TEST_F(SoundMgrTest, CallsBeforeCreationInitialiseOnce) {
    SoundMgr& m = uncreatedManager();
    EXPECT_FALSE(m.bInit);
    m.PauseBGM();   // does not initialise
    m.StopSound();  // does not initialise
    EXPECT_FALSE(m.bInit);
    m.PlaySound(Sound::BT_CLICK, false);
    EXPECT_TRUE(m.bInit);
    EXPECT_TRUE(m.SOUNDs[1]->isPlaying());
    m.SetVolume_BGM(0.3f);
    m.SetBGM(Bgm::MAIN, false);
    m.object().setActive(true);  // the creation hook runs now
    std::vector<cb::AudioSource*> sources;
    m.object().getComponentsInChildren(sources, true);
    EXPECT_EQ(sources.size(), 4u) << "later calls and the creation hook must not add sources again";
    EXPECT_TRUE(m.BGMs[0]->isPlaying());
}

}  // namespace
