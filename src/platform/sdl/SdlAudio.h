#pragma once
// Sound through SDL_mixer: one mixer channel per playing voice.
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"

namespace cb {

class SdlAudioDevice : public AudioDevice {
public:
    // Opens the audio device; returns null when there is none (then a recording device serves).
    // Null when no sound device answers; `why` then says what failed. The sound libraries' own
    // complaints while they look for a device (a screenful from ALSA on a machine without a sound
    // card) are kept off stderr, so a caller can say it once.
    static std::unique_ptr<SdlAudioDevice> open(std::string* why = nullptr);
    ~SdlAudioDevice() override;

    AudioClipPtr load(const std::string& resourcePath) override;
    int play(const AudioClipPtr& clip, float volume, bool loop) override;
    void stop(int voice) override;
    void pause(int voice) override;
    void resume(int voice) override;
    void setVolume(int voice, float volume) override;
    bool isPlaying(int voice) override;

private:
    SdlAudioDevice() = default;
    [[nodiscard]] int channelOf(int voice) const;
    std::vector<int> generation_;
};

}  // namespace cb
