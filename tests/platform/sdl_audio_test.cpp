// Opening the sound device where none answers: the sound libraries' own complaints stay off
// stderr and the caller gets the reason.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/sdl/SdlAudio.h"

namespace {

TEST(SdlAudio, ADeviceThatDoesNotAnswerLeavesStderrQuiet) {
    // ALSA is the driver that fills stderr when there is no card; ask for it by name.
    const char* before = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = before ? before : "";
    ::setenv("SDL_AUDIODRIVER", "alsa", 1);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("cb_audio_stderr_" + std::to_string(::getpid()) + ".txt");
    std::fflush(stderr);
    const int keep = ::dup(STDERR_FILENO);
    const int out = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(out, 0);
    ::dup2(out, STDERR_FILENO);
    ::close(out);
    std::string why;
    auto device = cb::SdlAudioDevice::open(&why);
    const bool opened = device != nullptr;
    device.reset();
    std::fflush(stderr);
    ::dup2(keep, STDERR_FILENO);
    ::close(keep);
    if (before)
        ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        ::unsetenv("SDL_AUDIODRIVER");

    std::ifstream in(file);
    const std::string printed((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(file);
    EXPECT_EQ(printed, "") << "the sound libraries wrote to stderr";
    if (!opened) {
        EXPECT_FALSE(why.empty()) << "no reason given";
    }
}

}  // namespace
