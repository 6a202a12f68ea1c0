#pragma once
// Audio: clips, the device that plays them, and the audio source component.
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace cb {

struct AudioClip {
    std::string name;              // resource path
    std::string file;              // file on disk
    double seconds = 0;            // length
    std::shared_ptr<void> native;  // the device's decoded copy
};
using AudioClipPtr = std::shared_ptr<AudioClip>;

// Plays clips on voices. The SDL backend mixes real sound; the recording device keeps a log.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual AudioClipPtr load(const std::string& resourcePath) = 0;
    // Returns a voice id, or -1 when nothing could be played.
    virtual int play(const AudioClipPtr& clip, float volume, bool loop) = 0;
    virtual void stop(int voice) = 0;
    virtual void pause(int voice) = 0;
    virtual void resume(int voice) = 0;
    virtual void setVolume(int voice, float volume) = 0;
    virtual bool isPlaying(int voice) = 0;
    // Called once per frame with the frame's duration (the recording device ends clips by it).
    virtual void advance(double seconds) {}
};

// Plays nothing audible and records what was asked; clips end after their length in frame time.
class RecordingAudioDevice : public AudioDevice {
public:
    struct Event {
        std::string what;  // "play", "stop", "pause", "resume", "volume"
        std::string clip;
        float volume;
        bool loop;
    };
    AudioClipPtr load(const std::string& resourcePath) override;
    int play(const AudioClipPtr& clip, float volume, bool loop) override;
    void stop(int voice) override;
    void pause(int voice) override;
    void resume(int voice) override;
    void setVolume(int voice, float volume) override;
    bool isPlaying(int voice) override;
    void advance(double seconds) override;

    [[nodiscard]] const std::vector<Event>& events() const { return events_; }
    void clearEvents() { events_.clear(); }

private:
    struct Voice {
        AudioClipPtr clip;
        float volume;
        bool loop;
        bool paused;
        bool playing;
        double position;
    };
    std::vector<Voice> voices_;
    std::vector<Event> events_;
};

// Reads the length of a PCM WAV file; 0 when it is not one.
double wavSeconds(const std::string& file);

class AudioSource : public Component {
public:
    const AudioClipPtr& clip() const { return clip_; }
    void setClip(AudioClipPtr c) { clip_ = std::move(c); }
    float volume() const { return volume_; }
    void setVolume(float v);
    bool loop() const { return loop_; }
    void setLoop(bool l) { loop_ = l; }
    void play();
    void stop();
    void pause();
    void unPause();
    bool isPlaying() const;

    void onDisable() override { stop(); }
    void onDestroy() override { stop(); }

private:
    AudioClipPtr clip_;
    float volume_ = 1.0f;
    bool loop_ = false;
    int voice_ = -1;
};

}  // namespace cb
