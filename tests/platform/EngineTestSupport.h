#pragma once
// Small helpers for the engine and core tests: a temporary folder, an asset folder that holds
// what the check scene and G_Data need, a headless engine that is shut down at the end of a
// test, and running the colorbook binary.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/AppFolders.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "os/Application.h"
#include "os/DateTime.h"
#include "engine/Engine.h"
#include "render/Resources.h"
#include "render/Texture.h"
#include "testing/HeadlessBackend.h"

namespace enginetest {

namespace fs = std::filesystem;

using TempDir = cbtest::TempDir;

using cbtest::readFile;
using cbtest::readText;
using cbtest::writeFile;
using cbtest::writeText;

// A short mono 16-bit PCM WAV of silence.
inline std::vector<uint8_t> tinyWav(int samples = 2205, int rate = 22050) {
    std::vector<uint8_t> w;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) w.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        w.push_back(uint8_t(v));
        w.push_back(uint8_t(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) w.push_back(uint8_t(t[i]));
    };
    uint32_t data = uint32_t(samples) * 2;
    tag("RIFF");
    u32(36 + data);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(uint32_t(rate));
    u32(uint32_t(rate) * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(data);
    w.resize(w.size() + data, 0);
    return w;
}

// The build's asset folder when it already holds what the check scene and G_Data load (the text
// font, the click sound, the crayon stamp); otherwise a temporary folder with the build's files
// where they exist and small stand-ins where they do not yet.
class CheckAssets {
public:
    CheckAssets() {
        const fs::path built = CB_TEST_ASSET_DIR;
        const char* needed[] = {"fonts/NanumGothic.ttf", "Sound/ButtonClick.wav", "menu/palette/texture/01.png"};
        bool all = true;
        for (const char* n : needed) all = all && fs::is_regular_file(built / n);
        if (all) {
            root_ = built.string();
            return;
        }
        temp_ = std::make_unique<TempDir>("cbassets");
        root_ = temp_->path().string();
        for (const char* n : needed) {
            fs::path dst = temp_->path() / n;
            fs::create_directories(dst.parent_path());
            if (fs::is_regular_file(built / n)) fs::copy_file(built / n, dst);
        }
        if (fs::is_regular_file(built / "fonts/NanumGothicBold.ttf"))
            fs::copy_file(built / "fonts/NanumGothicBold.ttf", temp_->path() / "fonts/NanumGothicBold.ttf");
        if (!fs::exists(temp_->path() / "Sound/ButtonClick.wav"))
            writeFile((temp_->path() / "Sound/ButtonClick.wav").string(), tinyWav());
        if (!fs::exists(temp_->path() / "menu/palette/texture/01.png")) {
            cb::Texture stamp(16, 16);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    float dx = x - 7.5f, dy = y - 7.5f;
                    stamp.setPixel(x, y, dx * dx + dy * dy < 49 ? cb::Color::white() : cb::Color::clear());
                }
            writeFile((temp_->path() / "menu/palette/texture/01.png").string(), stamp.encodePng());
        }
    }
    const std::string& root() const { return root_; }
    bool hasFont() const { return fs::is_regular_file(fs::path(root_) / "fonts/NanumGothic.ttf"); }

private:
    std::unique_ptr<TempDir> temp_;
    std::string root_;
};

// A headless engine at a fixed frame duration, shut down (with its quit hooks) when the test ends.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        cb::Application::resetForTest();
        cb::Resources::setRoot(assets_.root());
        auto backend = std::make_unique<cb::HeadlessBackend>(1920, 1080);
        backend_ = backend.get();
        engine_ = &cb::Engine::create(std::move(backend), {.fixedFrameMs = frameMs()});
    }
    void TearDown() override {
        cb::Engine::shutdown();
        cb::Application::resetForTest();
        cb::DateTime::setNowForTest(std::nullopt);
    }
    virtual double frameMs() const { return 1000.0 / 60.0; }

    // Screen pixels (origin bottom-left) of a world point on the 1920 x 1080 headless screen.
    static cb::Vec2 screenOf(cb::Vec2 world) { return {world.x + 960.0f, world.y + 540.0f}; }

    cb::Engine& engine() { return *engine_; }
    cb::HeadlessBackend& backend() { return *backend_; }

    CheckAssets assets_;
    cb::Engine* engine_ = nullptr;
    cb::HeadlessBackend* backend_ = nullptr;
};

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the colorbook binary with arguments (already quoted for the shell) in `dir`, keeping its
// store in dir/SaveData and its exports in dir/SaveSketch (later --data / --export-dir in `args`
// win); `env` goes before it on the command line ("DISPLAY=:7", "env -u DISPLAY").
inline RunResult runColorbook(const TempDir& dir, const std::string& args, const std::string& env = "") {
    std::string outFile = dir.file("stdout.txt"), errFile = dir.file("stderr.txt");
    std::string cmd = "cd '" + dir.path().string() + "' && " + env + " '" CB_TEST_BINARY "' " CB_TEST_FOLDER_ARGS " " +
                      args + " >'" + outFile + "' 2>'" + errFile + "' </dev/null";
    int raw = std::system(cmd.c_str());
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readText(outFile);
    r.err = readText(errFile);
    return r;
}

}  // namespace enginetest
