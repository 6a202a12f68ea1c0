// Resource errors name the path and the asset root; the script parser names file and line.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <new>
#include <string>

#include "platform/EngineTestSupport.h"
#include "testing/ScriptPlayer.h"
#include "scene/SceneKit.h"
#include "testing/HeadlessBackend.h"

using namespace cb;
using enginetest::TempDir;

namespace {
// The resource root is static state shared by the whole process, so a test points it at its own
// temporary directory and TearDown puts "assets" back. TearDown runs before dir_ is destroyed, so
// the root has already moved away by then.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { Resources::setRoot(dir_.path().string()); }
    void TearDown() override { Resources::setRoot("assets"); }
    TempDir dir_{"cbres"};
};

// Turns the outcome of a load into text. A load that throws nothing gives "", in which no path can
// be found, so the caller's checks fail. Exceptions other than ResourceError pass through to the
// test framework.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ResourceError& e) {
        return e.what();
    }
    return "";
}
}  // namespace

TEST_F(ResourcesTest, MissingOrUnreadableResourcesNameThePathAndTheRoot) {
    // Two of the cases need a file that exists but holds no picture, so that they get past the
    // lookup and fail on the content instead.
    enginetest::writeText(dir_.file("menu/broken.png"), "this is not a picture");
    enginetest::writeText(dir_.file("menu/empty.png"), "");
    struct Case {
        const char* what;
        std::function<void()> load;
        // Resource paths carry no extension: "menu/broken" stands for menu/broken.png on disk, and
        // it is this short form that the message must contain.
        const char* path;
    };
    const Case cases[] = {
        {"missing texture", [] { Resources::loadTexture("sketch/0004/a"); }, "sketch/0004/a"},
        {"missing sprite", [] { Resources::loadSprite("menu/none"); }, "menu/none"},
        {"not a PNG", [] { Resources::loadTexture("menu/broken"); }, "menu/broken"},
        {"empty file", [] { Resources::loadTexture("menu/empty"); }, "menu/empty"},
        {"missing font", [] { Resources::fontFile("fonts/Nothing"); }, "fonts/Nothing"},
        {"missing sound", [] { Resources::audioFile("Sound/Nothing"); }, "Sound/Nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string msg = errorOf(c.load);
        EXPECT_NE(msg.find(c.path), std::string::npos) << msg;
        EXPECT_NE(msg.find(dir_.path().string()), std::string::npos) << msg;
    }
    // A failed load is not cached: once the file appears, it loads.
    Texture t(2, 1);
    t.setPixel(0, 0, Color(1, 0, 0, 1));
    // Overwrites the file that failed above without calling setRoot, which would empty the cache
    // and hide a remembered failure.
    enginetest::writeFile(dir_.file("menu/broken.png"), t.encodePng());
    EXPECT_EQ(Resources::loadTexture("menu/broken")->getPixel32(0, 0), (Rgba8{255, 0, 0, 255}));
}

TEST_F(ResourcesTest, TexturesAreCachedByPathAndKeepRowZeroAtTheBottom) {
    // The two rows differ in colour so that a flip shows: if only one of encoding and loading
    // turned the rows over, (0, 0) would read blue instead of green.
    Texture t(1, 2);
    t.setPixel(0, 0, Color(0, 1, 0, 1));  // bottom
    t.setPixel(0, 1, Color(0, 0, 1, 1));  // top
    enginetest::writeFile(dir_.file("a/b.png"), t.encodePng());
    TexturePtr first = Resources::loadTexture("a/b");
    EXPECT_EQ(first->getPixel32(0, 0), (Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(first->name(), "a/b");
    EXPECT_EQ(Resources::loadTexture("a/b"), first);
    EXPECT_EQ(Resources::loadSprite("a/b")->texture, first);
    EXPECT_EQ(Resources::loadSprite("a/b")->rect, (IntRect{0, 0, 1, 2}));
    Resources::setRoot(dir_.path().string());  // a new root drops the cache
    // The file has not changed, so this compares the handles and not the pixels: the texture has
    // to be loaded anew.
    EXPECT_NE(Resources::loadTexture("a/b"), first);
}

TEST(ScriptParser, BadLinesNameTheFileAndLine) {
    struct Case {
        const char* line;
    };
    const Case cases[] = {
        {"jump 3"},
        {"frames"},
        {"frames -1"},
        {"frames 1.5"},
        {"frames 2 3"},
        {"wait-ms x"},
        {"tap"},
        {"tap 10"},
        {"tap 10 y"},
        {"tap nan 3"},
        {"tap @"},
        {"tap @Name+1"},
        {"tap @Name+a,2"},
        {"drag 0 0 10 10"},
        {"drag 0 0 10 10 0"},
        {"pinch 5 5 10 20"},
        {"pinch 5 5 -1 20 3"},
        {"pan 0 0 1 1 3"},
        {"key forward"},
        {"key"},
        {"screenshot"},
        {"screenshot a.jpg"},
        {"dump out.png"},
        {"quit now"},
        {"release 1 2"},
        {"frames 1e400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string text = "# a comment\n\nframes 1\n" + std::string(c.line) + "\nframes 1\n";
        try {
            ScriptPlayer::fromText(text, "demo.txt");
            ADD_FAILURE() << "accepted";
        } catch (const ScriptError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("demo.txt:4:", 0), 0u) << e.what();
        }
    }
}

TEST(ScriptParser, GoodScriptsKeepEveryCommandWithItsLine) {
    auto sp = ScriptPlayer::fromText(
        "frames 3   # settle\n"
        "tap 10 20\n"
        "\n"
        "tap @Button+5,-2.5\n"
        "drag 0 0 100 50 4\n"
        "pinch @Paper 100 300 10\n"
        "pan 10 10 20 20 5 80\n"
        "key back\n"
        "press 1 1\nmove 2 2\nrelease\nwait-ms 100\npause\nresume\n"
        "screenshot out.png\n"
        "dump scene.json\n"
        "quit\n",
        "ok.txt");
    const auto& c = sp.commands();
    // Fatal on failure, because the checks below index as far as c[14].
    ASSERT_EQ(c.size(), 16u);
    EXPECT_EQ(c[0].op, "frames");
    EXPECT_EQ(c[0].numbers[0], 3);
    EXPECT_EQ(c[2].line, 4);
    ASSERT_TRUE(c[2].points[0].named);
    EXPECT_EQ(c[2].points[0].name, "Button");
    // For a named point, value holds the offset from the object; for a plain point it holds the
    // position itself.
    EXPECT_EQ(c[2].points[0].value, (Vec2{5, -2.5f}));
    EXPECT_EQ(c[3].points.size(), 2u);
    EXPECT_EQ(c[3].numbers[0], 4);
    EXPECT_EQ(c[14].text, "scene.json");
}

TEST(ScriptParser, MissingScriptFileIsAnError) {
    EXPECT_THROW(ScriptPlayer::fromFile("/nonexistent/dir/script.txt"), ScriptError);
}

// Points naming objects are resolved when their line runs: none or several is an error.
class ScriptRun : public enginetest::EngineFixture {};

TEST_F(ScriptRun, NamedPointsNeedExactlyOneActiveObject) {
    SceneObject& canvas = scene::makeCanvas(engine());
    scene::makeNode(canvas, "Twin", {0, 0});
    scene::makeNode(canvas, "Twin", {10, 0});
    scene::makeNode(canvas, "Solo", {100, 200}, {50, 50});
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"frames 1\ntap @Nobody\n", "run.txt:2: no active object is named \"Nobody\""},
        {"tap @Twin\n", "run.txt:1: 2 active objects are named \"Twin\""},
    };
    for (const Case& c : cases) {
        auto sp = ScriptPlayer::fromText(c.script, "run.txt");
        try {
            // Parsing accepts both scripts, so the error has to come out of beforeFrame. The cap
            // of five frames ends the loop if it never does, and ADD_FAILURE then reports the
            // script.
            for (int i = 0; i < 5 && !sp.finished(); ++i) {
                sp.beforeFrame(engine());
                engine().step();
            }
            ADD_FAILURE() << c.script;
        } catch (const ScriptError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // The one active object's centre, in screen pixels with the origin at the bottom-left.
    ScriptPlayer::Point p{true, "Solo", {10, -20}};
    Vec2 s = ScriptPlayer::resolve(engine(), p, "");
    // The canvas centre is (960, 540). Solo sits at (100, 200) from it and the offset adds (10,
    // -20), giving (1070, 720); a positive y offset points up.
    EXPECT_NEAR(s.x, 960 + 110, 1e-3f);
    EXPECT_NEAR(s.y, 540 + 180, 1e-3f);
    // Plain points are window pixels from the top-left.
    Vec2 q = ScriptPlayer::resolve(engine(), {false, "", {100, 80}}, "");
    // The y axis is turned over for plain points: 80 down from the top of a 1080-pixel screen is
    // 1000 up from the bottom.
    EXPECT_EQ(q, (Vec2{100, 1000}));
}

// Long commands make their frames as they are played: under an address-space limit far below
// what ten million reserved steps take, each still starts and plays.
TEST(ScriptRunMemory, LongCommandsReserveNothingUpFront) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit does not fit AddressSanitizer's shadow memory";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "an address-space limit does not fit AddressSanitizer's shadow memory";
#endif
#endif
    const char* scripts[] = {"frames 9999999", "wait-ms 9999999", "drag 10 10 500 400 9999999",
                             "pinch 500 400 100 300 9999999", "pan 10 10 500 400 9999999 80"};
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child: 64 MiB of address space beyond what it uses now.
            long pages = 0;
            if (FILE* f = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
                std::fclose(f);
            }
            const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(64) << 20);
            struct rlimit rl {
                limit, limit
            };
            if (pages == 0 || ::setrlimit(RLIMIT_AS, &rl) != 0) ::_exit(3);
            try {
                cb::Engine& e =
                    cb::Engine::create(std::make_unique<cb::HeadlessBackend>(1920, 1080), {.fixedFrameMs = 1});
                auto sp = ScriptPlayer::fromText(script, "long.txt");
                sp.setFrameMs(1);
                for (int i = 0; i < 5; ++i) {
                    sp.beforeFrame(e);
                    e.step();
                }
                ::_exit(sp.finished() ? 4 : 0);
            } catch (const std::bad_alloc&) {
                ::_exit(1);
            } catch (...) {
                ::_exit(2);
            }
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: out of memory, 2: another error, 3: no limit, 4: ended early";
    }
}

// Deferred decoding: the size is there at once, the pixels are the file's on first use (by any
// way to them), the queue decodes in load order, a body that does not decode becomes transparent
// instead of throwing in a frame, and what replaces the picture drops the pending decode.
TEST_F(ResourcesTest, DeferredTexturesDecodeOnFirstUseAndInLoadOrder) {
    Texture t(3, 2);
    t.setPixel(0, 0, Color(1, 0, 0, 1));
    t.setPixel(2, 1, Color(0, 0, 1, 0.5f));
    const std::vector<uint8_t> png = t.encodePng();
    enginetest::writeFile(dir_.file("a.png"), png);
    enginetest::writeFile(dir_.file("b.png"), png);
    std::vector<uint8_t> cut = png;
    cut.resize(cut.size() - 20);  // the header is whole, the body is not
    enginetest::writeFile(dir_.file("cut.png"), cut);
    enginetest::writeText(dir_.file("junk.png"), "not a picture");
    Resources::setDeferredDecoding(true);
    struct Reset {
        ~Reset() { Resources::setDeferredDecoding(false); }
    } reset;

    TexturePtr a = Resources::loadTexture("a"), b = Resources::loadTexture("b");
    EXPECT_FALSE(a->decoded());
    EXPECT_EQ(a->width(), 3);
    EXPECT_EQ(a->height(), 2);
    EXPECT_EQ(a->pendingRect(), (IntRect{0, 0, 3, 2}));  // the renderer copies it when drawn
    const Texture& constB = *b;
    EXPECT_EQ(constB.getPixel32(0, 0), (Rgba8{255, 0, 0, 255}));  // a const read decodes too
    EXPECT_TRUE(b->decoded());
    EXPECT_FALSE(a->decoded());
    EXPECT_TRUE(Resources::decodeNextDeferred());  // a: b is decoded already and skipped
    EXPECT_TRUE(a->decoded());
    EXPECT_EQ(a->getPixel32(2, 1), (Rgba8{0, 0, 255, 128}));
    EXPECT_FALSE(Resources::decodeNextDeferred());

    TexturePtr broken = Resources::loadTexture("cut");
    EXPECT_EQ(broken->width(), 3);
    for (const Rgba8& p : broken->pixels()) EXPECT_EQ(p, (Rgba8{}));
    // A file that is no PNG at all is still refused as it loads.
    EXPECT_NE(errorOf([] { Resources::loadTexture("junk"); }).find("not a readable PNG"), std::string::npos);

    Texture replaced(1, 1);
    ASSERT_TRUE(replaced.deferPng(std::make_shared<const std::vector<uint8_t>>(png)));
    replaced.resize(2, 2, {1, 2, 3, 4});
    EXPECT_TRUE(replaced.decoded());
    EXPECT_EQ(replaced.getPixel32(1, 1), (Rgba8{1, 2, 3, 4}));
    EXPECT_FALSE(replaced.deferPng(std::make_shared<const std::vector<uint8_t>>(cut.begin(), cut.begin() + 10)));
    EXPECT_EQ(replaced.width(), 2);
    // Readable files decode at once again once deferral is off.
    Resources::setDeferredDecoding(false);
    Resources::clearCache();
    EXPECT_TRUE(Resources::loadTexture("a")->decoded());
}
