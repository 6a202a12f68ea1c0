#include "platform/web/WebAudio.h"

#include <emscripten.h>

#include "render/Resources.h"

// clang-format off
EM_JS(int, cb_audio_load, (const char* file), { return cbAudio.load(UTF8ToString(file)); });
// Only numbers cross this boundary, so loop arrives as 0 or 1 and is turned into a JavaScript
// boolean.
EM_JS(int, cb_audio_play, (int clip, float volume, int loop), { return cbAudio.play(clip, volume, !!loop); });
EM_JS(void, cb_audio_stop, (int voice), { cbAudio.stop(voice); });
EM_JS(void, cb_audio_pause, (int voice), { cbAudio.pause(voice); });
EM_JS(void, cb_audio_resume, (int voice), { cbAudio.resume(voice); });
EM_JS(void, cb_audio_volume, (int voice, float volume), { cbAudio.volume(voice, volume); });
EM_JS(int, cb_audio_playing, (int voice), { return cbAudio.playing(voice) ? 1 : 0; });
// clang-format on

namespace cb::web {
namespace {

struct WebClip {
    int id;
};

class WebAudioDevice : public AudioDevice {
public:
    AudioClipPtr load(const std::string& resourcePath) override {
        auto clip = std::make_shared<AudioClip>();
        clip->name = resourcePath;
        clip->file = Resources::audioFile(resourcePath);
        clip->seconds = wavSeconds(clip->file);
        const int id = cb_audio_load(clip->file.c_str());
        // A negative id is the page's failure sign; throwing here means no clip without a usable
        // id is returned.
        if (id < 0) throw ResourceError("sound \"" + resourcePath + "\" cannot be read from " + clip->file);
        clip->native = std::make_shared<WebClip>(WebClip{id});
        return clip;
    }
    int play(const AudioClipPtr& clip, float volume, bool loop) override {
        if (!clip || !clip->native) return -1;
        // The cast is unchecked, so the clip must have been loaded by this device.
        return cb_audio_play(static_cast<WebClip*>(clip->native.get())->id, volume, loop ? 1 : 0);
    }
    void stop(int voice) override { cb_audio_stop(voice); }
    void pause(int voice) override { cb_audio_pause(voice); }
    void resume(int voice) override { cb_audio_resume(voice); }
    void setVolume(int voice, float volume) override { cb_audio_volume(voice, volume); }
    // The -1 that play returns for a missing clip reads as not playing, without asking the page.
    bool isPlaying(int voice) override { return voice >= 0 && cb_audio_playing(voice) != 0; }
};

}  // namespace

std::unique_ptr<AudioDevice> createWebAudioDevice() { return std::make_unique<WebAudioDevice>(); }

}  // namespace cb::web
