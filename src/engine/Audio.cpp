#include "engine/Audio.h"

#include <cstring>
#include <fstream>

#include "engine/Engine.h"
#include "render/Resources.h"

namespace cb {

double wavSeconds(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return 0;
    char hdr[12];
    if (!in.read(hdr, 12) || std::memcmp(hdr, "RIFF", 4) != 0 || std::memcmp(hdr + 8, "WAVE", 4) != 0) return 0;
    uint32_t byteRate = 0;
    for (int guard = 0; guard < 64; ++guard) {
        char id[4];
        uint32_t size = 0;
        if (!in.read(id, 4) || !in.read(reinterpret_cast<char*>(&size), 4)) return 0;
        if (std::memcmp(id, "fmt ", 4) == 0 && size >= 16) {
            char fmt[16];
            if (!in.read(fmt, 16)) return 0;
            std::memcpy(&byteRate, fmt + 8, 4);
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (std::memcmp(id, "data", 4) == 0) {
            return byteRate ? double(size) / byteRate : 0;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return 0;
}

AudioClipPtr RecordingAudioDevice::load(const std::string& resourcePath) {
    auto c = std::make_shared<AudioClip>();
    c->name = resourcePath;
    c->file = Resources::audioFile(resourcePath);  // throws when missing
    c->seconds = wavSeconds(c->file);
    return c;
}

int RecordingAudioDevice::play(const AudioClipPtr& clip, float volume, bool loop) {
    if (!clip) return -1;
    events_.push_back({"play", clip->name, volume, loop});
    voices_.push_back({clip, volume, loop, false, true, 0});
    return int(voices_.size() - 1);
}

void RecordingAudioDevice::stop(int v) {
    if (v < 0 || size_t(v) >= voices_.size() || !voices_[v].playing) return;
    voices_[v].playing = false;
    events_.push_back({"stop", voices_[v].clip->name, voices_[v].volume, voices_[v].loop});
}
void RecordingAudioDevice::pause(int v) {
    if (v < 0 || size_t(v) >= voices_.size()) return;
    voices_[v].paused = true;
    events_.push_back({"pause", voices_[v].clip->name, voices_[v].volume, voices_[v].loop});
}
void RecordingAudioDevice::resume(int v) {
    if (v < 0 || size_t(v) >= voices_.size()) return;
    voices_[v].paused = false;
    events_.push_back({"resume", voices_[v].clip->name, voices_[v].volume, voices_[v].loop});
}
void RecordingAudioDevice::setVolume(int v, float volume) {
    if (v < 0 || size_t(v) >= voices_.size()) return;
    voices_[v].volume = volume;
    events_.push_back({"volume", voices_[v].clip->name, volume, voices_[v].loop});
}
bool RecordingAudioDevice::isPlaying(int v) {
    return v >= 0 && size_t(v) < voices_.size() && voices_[v].playing && !voices_[v].paused;
}
void RecordingAudioDevice::advance(double seconds) {
    for (auto& v : voices_) {
        if (!v.playing || v.paused || v.loop) continue;
        v.position += seconds;
        if (v.position >= v.clip->seconds) v.playing = false;
    }
}

namespace {
AudioDevice* device() { return Engine::exists() ? &Engine::get().audio() : nullptr; }
}  // namespace

void AudioSource::setVolume(float v) {
    volume_ = v < 0 ? 0 : (v > 1 ? 1 : v);
    if (auto* d = device(); d && voice_ >= 0) d->setVolume(voice_, volume_);
}
void AudioSource::play() {
    auto* d = device();
    if (!d || !clip_) return;
    if (voice_ >= 0) d->stop(voice_);
    voice_ = d->play(clip_, volume_, loop_);
}
void AudioSource::stop() {
    if (auto* d = device(); d && voice_ >= 0) d->stop(voice_);
    voice_ = -1;
}
void AudioSource::pause() {
    if (auto* d = device(); d && voice_ >= 0) d->pause(voice_);
}
void AudioSource::unPause() {
    if (auto* d = device(); d && voice_ >= 0) d->resume(voice_);
}
bool AudioSource::isPlaying() const {
    auto* d = device();
    return d && voice_ >= 0 && d->isPlaying(voice_);
}

}  // namespace cb
