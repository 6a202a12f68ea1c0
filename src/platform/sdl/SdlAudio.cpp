#include "platform/sdl/SdlAudio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <SDL.h>
#include <SDL_mixer.h>

#include "render/Resources.h"

namespace cb {
namespace {
constexpr int kChannels = 16;
}

namespace {

// Sends stderr to /dev/null while it lives.
class QuietStderr {
public:
    QuietStderr() {
        // Text already buffered goes to the real stderr before the descriptor is switched.
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        // Flushed while still redirected, so leftover buffered complaints go to /dev/null too.
        std::fflush(stderr);
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(std::string* why) {
    std::string failure;
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            failure = SDL_GetError();
        } else if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            failure = Mix_GetError();
            // No device object exists yet whose destructor would stop the subsystem.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (!failure.empty()) {
        if (why) *why = failure;
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    std::unique_ptr<SdlAudioDevice> d(new SdlAudioDevice());
    d->generation_.assign(kChannels, 0);
    return d;
}

SdlAudioDevice::~SdlAudioDevice() {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioClipPtr SdlAudioDevice::load(const std::string& resourcePath) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = resourcePath;
    clip->file = Resources::audioFile(resourcePath);
    clip->seconds = wavSeconds(clip->file);
    Mix_Chunk* chunk = Mix_LoadWAV(clip->file.c_str());
    if (!chunk) throw ResourceError("sound \"" + resourcePath + "\" cannot be decoded: " + Mix_GetError());
    clip->native = std::shared_ptr<void>(chunk, [](void* p) { Mix_FreeChunk(static_cast<Mix_Chunk*>(p)); });
    return clip;
}

// With 16 channels, voice 35 is channel 3, play 2; it maps to -1 once channel 3 starts play 3.
int SdlAudioDevice::channelOf(int voice) const {
    if (voice < 0) return -1;
    int ch = voice % kChannels;
    return generation_[size_t(ch)] == voice / kChannels ? ch : -1;
}

int SdlAudioDevice::play(const AudioClipPtr& clip, float volume, bool loop) {
    if (!clip || !clip->native) return -1;
    // Takes the first free channel; when all 16 are busy the new sound is refused and no playing
    // one is cut off.
    int ch = Mix_PlayChannel(-1, static_cast<Mix_Chunk*>(clip->native.get()), loop ? -1 : 0);
    if (ch < 0 || ch >= kChannels) return -1;
    Mix_Volume(ch, int(volume * MIX_MAX_VOLUME + 0.5f));
    int gen = ++generation_[size_t(ch)];
    return gen * kChannels + ch;
}

void SdlAudioDevice::stop(int voice) {
    // The check matters because the mixer takes channel -1 to mean every channel.
    if (int ch = channelOf(voice); ch >= 0) Mix_HaltChannel(ch);
}
void SdlAudioDevice::pause(int voice) {
    if (int ch = channelOf(voice); ch >= 0) Mix_Pause(ch);
}
void SdlAudioDevice::resume(int voice) {
    if (int ch = channelOf(voice); ch >= 0) Mix_Resume(ch);
}
void SdlAudioDevice::setVolume(int voice, float volume) {
    if (int ch = channelOf(voice); ch >= 0) Mix_Volume(ch, int(volume * MIX_MAX_VOLUME + 0.5f));
}
bool SdlAudioDevice::isPlaying(int voice) {
    int ch = channelOf(voice);
    // The mixer counts a paused channel as playing, hence the second test.
    return ch >= 0 && Mix_Playing(ch) && !Mix_Paused(ch);
}

}  // namespace cb
