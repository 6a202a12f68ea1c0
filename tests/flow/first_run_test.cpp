// The first run on a fresh machine: `make run` builds only the app, and without a display the app
// renders offscreen and writes a picture of its title screen.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/AppFolders.h"
#include "codecs/Png.h"
#include "support/Shell.h"

namespace fs = std::filesystem;

namespace {

TEST(FirstRun, WithoutADisplayThePictureShowsTheTitle) {
    std::string tmpl = (fs::temp_directory_path() / "cbfirst.XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    const std::string cmd = "cd '" + dir.string() +
                            "' && env -u DISPLAY -u WAYLAND_DISPLAY '" CB_TEST_BINARY "' " CB_TEST_FOLDER_ARGS
                            " --ads off --lang en --frames 30 --assets '" CB_TEST_ASSET_DIR "' > log.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << std::ifstream(dir / "log.txt").rdbuf();
    std::ifstream in(dir / "colorbook-offscreen.png", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    cb::png::Image shot;
    ASSERT_TRUE(cb::png::decode(bytes, shot)) << "no picture written";
    long dark = 0;
    for (size_t i = 0; i < size_t(shot.width) * shot.height; ++i)
        dark += int(shot.rgba[i * 4]) + shot.rgba[i * 4 + 1] + shot.rgba[i * 4 + 2] < 60;
    EXPECT_LT(dark, long(shot.width) * shot.height / 20) << "the picture is mostly black";
    fs::remove_all(dir);
}

TEST(FirstRun, MakeRunBuildsOnlyTheApp) {
    const std::string plan =
        cbtest::shellOutput("make -n -C '" CB_TEST_SOURCE_DIR "' run BUILD=cb-first-run-plan JOBS=1 ARGS=--help 2>&1");
    EXPECT_NE(plan.find("cmake --build cb-first-run-plan -j 1 --target colorbook"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("cmake --build cb-first-run-plan -j 1\n"), std::string::npos) << "builds every target:\n"
                                                                                      << plan;
}

}  // namespace
