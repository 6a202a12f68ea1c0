// The whole app in a real X window: Xvfb serves the display and xdotool sends real mouse events.
// Start, open sketch 1, fill a region with the paint bucket, draw a crayon stroke, go home, export,
// quit; then check the exported picture and, after a restart, the thumbnail.
//
// Object positions come from an offscreen run of the same steps at the same window size (the
// layout does not depend on the backend). Skipped when Xvfb or xdotool is not installed.
//
// Every wait is for a condition with a deadline (the display's socket, the window, the exported
// file, a process's exit); only the steps between clicks in the window, where nothing outside
// the app shows that an animation has ended, keep a fixed pace. Whatever the test started (Xvfb,
// the app, the offscreen runs) is stopped and its folder removed however the test ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <queue>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Json.h"
#include "platform/Png.h"
#include "../support/Shell.h"

namespace fs = std::filesystem;

namespace {

constexpr int kW = 1280, kH = 720;
constexpr int kPaperW = 1613, kPaperH = 1042;

bool onPath(const char* tool) {
    std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

std::string sh(const std::string& cmd) { return cbtest::shellOutput(cmd); }

pid_t spawn(const std::vector<std::string>& args, const fs::path& cwd, const std::map<std::string, std::string>& env,
            const fs::path& log) {
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(127);
        for (auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        FILE* f = fopen(log.c_str(), "w");
        if (f) {
            dup2(fileno(f), 1);
            dup2(fileno(f), 2);
        }
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Polls `done` every 50 ms until it holds (true) or `seconds` have passed (false).
template <class F>
bool waitUntil(F done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A started process, killed and reaped when the object goes unless it was waited for.
class Process {
public:
    explicit Process(pid_t pid) : pid_(pid) {}
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() { stop(); }
    pid_t pid() const { return pid_; }
    // Its exit status (128 + signal when killed by one); -1 when it does not end in time (it is
    // then killed).
    int wait(double seconds) {
        if (pid_ <= 0) return -1;
        int status = -1;
        const bool ended = waitUntil([&] {
            int st = 0;
            if (waitpid(pid_, &st, WNOHANG) != pid_) return false;
            status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            return true;
        }, seconds);
        if (!ended) {
            stop();
            return -1;
        }
        pid_ = -1;
        return status;
    }
    // SIGTERM, then SIGKILL after `grace` seconds.
    int terminate(double grace) {
        if (pid_ <= 0) return -1;
        kill(pid_, SIGTERM);
        return wait(grace);
    }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_;
};

// The test's folder, removed however the test ends.
struct WorkFolder {
    fs::path path;
    explicit WorkFolder(fs::path p) : path(std::move(p)) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~WorkFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

struct Rect {
    double x, y, w, h;
    double cx() const { return x + w / 2; }
    double cy() const { return y + h / 2; }
};

std::map<std::string, Rect> readDump(const fs::path& file) {
    std::ifstream in(file);
    cb::Json j = cb::Json::parse(in, nullptr, false);
    std::map<std::string, Rect> out;
    if (!j.is_array()) return out;
    for (auto& o : j) {
        if (!o.value("activeInHierarchy", false)) continue;
        auto r = o["rect"];
        out[o["name"].get<std::string>()] = {r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>()};
    }
    return out;
}

bool loadPng(const fs::path& file, cb::png::Image& img) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return cb::png::decode(bytes, img);
}

// Pixel of a PNG image by paper coordinates (row 0 at the bottom).
const uint8_t* paperPixel(const cb::png::Image& img, int x, int y) {
    return &img.rgba[(size_t(img.height - 1 - y) * img.width + x) * 4];
}

// Regions of the sketch's map: 4-connected white areas, with a point deep inside each.
struct Region {
    int size = 0;
    int px = -1, py = -1;  // an inner point (paper coordinates)
    int depth = 0;
};

std::vector<Region> regions(const cb::png::Image& map, std::vector<int>& label) {
    label.assign(size_t(kPaperW) * kPaperH, -1);
    auto white = [&](int x, int y) { return paperPixel(map, x, y)[0] == 255 && paperPixel(map, x, y)[3] == 255; };
    std::vector<Region> out;
    for (int y = 0; y < kPaperH; ++y)
        for (int x = 0; x < kPaperW; ++x) {
            if (label[size_t(y) * kPaperW + x] >= 0 || !white(x, y)) continue;
            int id = int(out.size());
            Region r;
            std::queue<std::pair<int, int>> q;
            q.push({x, y});
            label[size_t(y) * kPaperW + x] = id;
            while (!q.empty()) {
                auto [cx, cy] = q.front();
                q.pop();
                ++r.size;
                const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (auto& dd : d) {
                    int nx = cx + dd[0], ny = cy + dd[1];
                    if (nx < 0 || ny < 0 || nx >= kPaperW || ny >= kPaperH) continue;
                    auto& l = label[size_t(ny) * kPaperW + nx];
                    if (l >= 0 || !white(nx, ny)) continue;
                    l = id;
                    q.push({nx, ny});
                }
            }
            out.push_back(r);
        }
    // An inner point: the region pixel with the largest clear square around it (coarse search).
    for (int y = 40; y < kPaperH - 40; y += 6)
        for (int x = 40; x < kPaperW - 40; x += 6) {
            int id = label[size_t(y) * kPaperW + x];
            if (id < 0) continue;
            int depth = 0;
            for (int k = 2; k < 40; k += 2) {
                bool ok = label[size_t(y + k) * kPaperW + x] == id && label[size_t(y - k) * kPaperW + x] == id &&
                          label[size_t(y) * kPaperW + x + k] == id && label[size_t(y) * kPaperW + x - k] == id &&
                          label[size_t(y + k) * kPaperW + x + k] == id && label[size_t(y - k) * kPaperW + x - k] == id;
                if (!ok) break;
                depth = k;
            }
            if (depth > out[size_t(id)].depth) {
                out[size_t(id)].depth = depth;
                out[size_t(id)].px = x;
                out[size_t(id)].py = y;
            }
        }
    return out;
}

// Window pixel (top-left origin) of a paper point, given the paper's on-screen rectangle.
std::pair<int, int> toWindow(const Rect& paper, int x, int y) {
    return {int(paper.x + (x + 0.5) / kPaperW * paper.w), int(paper.y + (1.0 - (y + 0.5) / kPaperH) * paper.h)};
}

std::string str(double v) { return std::to_string(int(v)); }

}  // namespace

TEST(RealWindow, ColourExportAndRestart) {
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    const WorkFolder folder(fs::temp_directory_path() / ("cb-e2e-" + std::to_string(getpid())));
    const fs::path& work = folder.path;
    fs::create_directories(work / "probe");
    fs::create_directories(work / "real");
    const std::string bin = CB_TEST_BINARY;
    const std::string assets = CB_TEST_ASSET_DIR;

    // Pick two regions of sketch 1 to colour and one to leave white.
    cb::png::Image map;
    ASSERT_TRUE(loadPng(fs::path(assets) / "sketch/0001/a.png", map));
    std::vector<int> label;
    auto regs = regions(map, label);
    std::vector<int> order;
    for (size_t i = 0; i < regs.size(); ++i)
        if (regs[i].depth >= 20) order.push_back(int(i));
    ASSERT_GE(order.size(), 3u) << "sketch 1 needs three roomy regions";
    std::sort(order.begin(), order.end(), [&](int a, int b) { return regs[a].depth > regs[b].depth; });
    const Region fillR = regs[size_t(order[0])], strokeR = regs[size_t(order[1])], whiteR = regs[size_t(order[2])];

    // 1. Probe the layout offscreen with the same steps.
    {
        std::ofstream s(work / "probe/probe.txt");
        s << "frames 10\ndump title.json\ntap @StartButton\nwait-ms 1500\ndump select.json\n"
             "tap @Slot0\nwait-ms 600\ndump detail.json\ntap @DetailPlay\nwait-ms 1500\ndump play.json\n"
             "tap @MenuTools\nwait-ms 400\ndump tools.json\n";
    }
    Process probe(spawn({bin, "--offscreen", "--size", "1280x720", "--ads", "off", "--lang", "en", "--assets", assets,
                         "--script", "probe.txt"},
                        work / "probe", {}, work / "probe/log.txt"));
    ASSERT_EQ(probe.wait(60), 0) << sh("cat " + (work / "probe/log.txt").string());
    auto title = readDump(work / "probe/title.json");
    auto select = readDump(work / "probe/select.json");
    auto detail = readDump(work / "probe/detail.json");
    auto play = readDump(work / "probe/play.json");
    auto tools = readDump(work / "probe/tools.json");
    for (auto [dump, name] : std::vector<std::pair<std::map<std::string, Rect>*, const char*>>{
             {&title, "StartButton"}, {&select, "Slot0"}, {&detail, "DetailPlay"}, {&detail, "DetailSave"},
             {&play, "Paper"}, {&play, "MenuTools"}, {&play, "PlayHome"}, {&tools, "Tool4"}, {&tools, "Tool0"}})
        ASSERT_TRUE(dump->count(name)) << name << " not found in the probe's dumps";

    // 2. The real window.
    const int displayNumber = 90 + getpid() % 100;
    const std::string display = ":" + std::to_string(displayNumber);
    Process xvfb(spawn({"Xvfb", display, "-screen", "0", "1280x720x24", "-nolisten", "tcp"}, work, {}, work / "xvfb.log"));
    // The display is up when its socket appears.
    const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(displayNumber);
    ASSERT_TRUE(waitUntil([&] { return fs::exists(socket); }, 20)) << "Xvfb did not start: " << sh("cat " + (work / "xvfb.log").string());
    // The window system's client libraries keep a few allocations until exit; leak checks of our
    // own code run in the offscreen tests.
    std::map<std::string, std::string> env{
        {"DISPLAY", display}, {"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
    Process app(spawn({bin, "--size", "1280x720", "--ads", "off", "--lang", "en", "--assets", assets}, work / "real",
                      env, work / "real/log.txt"));
    const std::string x = "DISPLAY=" + display + " xdotool ";
    std::string wid;
    waitUntil([&] {
        wid = sh(x + "search --onlyvisible --name Colorbook 2>/dev/null | head -1");
        while (!wid.empty() && (wid.back() == '\n' || wid.back() == ' ')) wid.pop_back();
        return !wid.empty();
    }, 20);
    ASSERT_FALSE(wid.empty()) << "no window appeared: " << sh("cat " + (work / "real/log.txt").string());
    // The pace between clicks: twice each screen's animation, as the app may run under sanitizers
    // on a busy machine.
    auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms * 2)); };
    auto click = [&](double px, double py) {
        std::system((x + "mousemove --window " + wid + " " + str(px) + " " + str(py) + " click 1").c_str());
    };
    auto clickOn = [&](const std::map<std::string, Rect>& d, const char* name) { click(d.at(name).cx(), d.at(name).cy()); };

    pause(800);
    clickOn(title, "StartButton");
    pause(1800);
    clickOn(select, "Slot0");
    pause(900);
    clickOn(detail, "DetailPlay");
    pause(1800);
    // The paint bucket into the first region.
    clickOn(play, "MenuTools");
    pause(600);
    clickOn(tools, "Tool4");
    pause(600);
    auto [fx, fy] = toWindow(play.at("Paper"), fillR.px, fillR.py);
    click(fx, fy);
    pause(500);
    // A crayon stroke across the middle of the second region.
    clickOn(play, "MenuTools");
    pause(600);
    clickOn(tools, "Tool0");
    pause(600);
    auto [s0x, s0y] = toWindow(play.at("Paper"), strokeR.px - strokeR.depth / 2, strokeR.py);
    auto [s1x, s1y] = toWindow(play.at("Paper"), strokeR.px + strokeR.depth / 2, strokeR.py);
    std::system((x + "mousemove --window " + wid + " " + str(s0x) + " " + str(s0y) + " mousedown 1").c_str());
    for (int k = 1; k <= 8; ++k) {
        pause(40);
        std::system((x + "mousemove --window " + wid + " " + str(s0x + (s1x - s0x) * k / 8) + " " + str(s0y)).c_str());
    }
    std::system((x + "mouseup 1").c_str());
    pause(400);
    clickOn(play, "PlayHome");
    pause(1500);
    clickOn(detail, "DetailSave");
    // The export is written as a ".part" file and renamed: done when the PNG is there.
    auto exportedPng = [&] {
        fs::path found;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(work / "real/SaveSketch", ec))
            if (e.path().extension() == ".png") found = e.path();
        return found;
    };
    waitUntil([&] { return !exportedPng().empty(); }, 20);
    const int rc = app.terminate(15);  // the window system's "close": the app quits and stores
    xvfb.terminate(5);
    ASSERT_EQ(rc, 0) << sh("cat " + (work / "real/log.txt").string());

    // 3. The exported picture: fill colour in the region, line art on top, white where untouched.
    const fs::path exported = exportedPng();
    ASSERT_FALSE(exported.empty()) << "nothing exported: " << sh("cat " + (work / "real/log.txt").string());
    cb::png::Image out;
    ASSERT_TRUE(loadPng(exported, out));
    ASSERT_EQ(out.width, kPaperW);
    ASSERT_EQ(out.height, kPaperH);
    const uint8_t* fill = paperPixel(out, fillR.px, fillR.py);
    EXPECT_FALSE(fill[0] == 255 && fill[1] == 255 && fill[2] == 255) << "the filled region is white";
    const uint8_t* fill2 = paperPixel(out, fillR.px + fillR.depth / 2, fillR.py - fillR.depth / 2);
    EXPECT_EQ(std::vector<uint8_t>(fill, fill + 4), std::vector<uint8_t>(fill2, fill2 + 4)) << "the fill is not flat";
    const uint8_t* stroke = paperPixel(out, strokeR.px, strokeR.py);
    EXPECT_FALSE(stroke[0] == 255 && stroke[1] == 255 && stroke[2] == 255) << "the crayon stroke is missing";
    const uint8_t* blank = paperPixel(out, whiteR.px, whiteR.py);
    EXPECT_EQ(blank[0], 255);
    EXPECT_EQ(blank[1], 255);
    EXPECT_EQ(blank[2], 255);
    // A line pixel of the map: drawn dark over everything.
    int lineX = -1, lineY = fillR.py;
    for (int xx = fillR.px; xx < kPaperW; ++xx)
        if (label[size_t(lineY) * kPaperW + xx] < 0) {
            lineX = xx + 2;
            break;
        }
    ASSERT_GE(lineX, 0);
    const uint8_t* line = paperPixel(out, lineX, lineY);
    EXPECT_LT(int(line[0]) + line[1] + line[2], 3 * 128) << "the line art is not on top";

    // 4. Restart: the thumbnail of sketch 1 shows the colouring.
    {
        std::ofstream s(work / "real/restart.txt");
        s << "frames 10\ntap @StartButton\nwait-ms 1500\nscreenshot select.png\ndump select.json\n";
    }
    Process again(spawn({bin, "--offscreen", "--size", "1280x720", "--ads", "off", "--lang", "en", "--assets", assets,
                         "--script", "restart.txt"},
                        work / "real", {}, work / "real/log2.txt"));
    ASSERT_EQ(again.wait(60), 0) << sh("cat " + (work / "real/log2.txt").string());
    auto sel = readDump(work / "real/select.json");
    ASSERT_TRUE(sel.count("Thumb0"));
    cb::png::Image shot;
    ASSERT_TRUE(loadPng(work / "real/select.png", shot));
    auto [tx, ty] = toWindow(sel.at("Thumb0"), fillR.px, fillR.py);
    const uint8_t* t = &shot.rgba[(size_t(ty) * shot.width + tx) * 4];
    EXPECT_NEAR(t[0], fill[0], 24);
    EXPECT_NEAR(t[1], fill[1], 24);
    EXPECT_NEAR(t[2], fill[2], 24);
}

// --fullscreen on a display with no window manager: the window itself takes the screen's size and
// place, so the picture is not cropped and taps land where things are drawn. Also the first-run
// niceties of a machine without a sound card: one line says sound is off.
TEST(RealWindow, FullscreenWithoutAWindowManagerFillsTheScreen) {
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    const WorkFolder folder(fs::temp_directory_path() / ("cb-e2e-fs-" + std::to_string(getpid())));
    const fs::path& work = folder.path;
    fs::create_directories(work / "run");
    const int displayNumber = 190 + getpid() % 100;
    const std::string display = ":" + std::to_string(displayNumber);
    Process xvfb(spawn({"Xvfb", display, "-screen", "0", "1024x600x24", "-nolisten", "tcp"}, work, {}, work / "xvfb.log"));
    const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(displayNumber);
    ASSERT_TRUE(waitUntil([&] { return fs::exists(socket); }, 20)) << "Xvfb did not start";
    std::ofstream(work / "run/wait.txt") << "frames 100000\nquit\n";
    std::map<std::string, std::string> env{{"DISPLAY", display}, {"ASAN_OPTIONS", "detect_leaks=0"}};
    Process app(spawn({CB_TEST_BINARY, "--fullscreen", "--ads", "off", "--assets", CB_TEST_ASSET_DIR, "--script",
                       "wait.txt", "--frame-ms", "16.6667"},
                      work / "run", env, work / "run/log.txt"));
    const std::string x = "DISPLAY=" + display + " xdotool ";
    std::string geometry;
    waitUntil([&] {
        geometry = sh(x + "search --onlyvisible --name Colorbook getwindowgeometry 2>/dev/null");
        return geometry.find("Geometry") != std::string::npos;
    }, 20);
    EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Geometry: 1024x600"), std::string::npos) << geometry;
    app.terminate(15);
    const std::string log = sh("cat " + (work / "run/log.txt").string());
    EXPECT_EQ(log.find("ALSA lib"), std::string::npos) << log;
    size_t soundLines = 0;
    for (size_t at = log.find("sound is off"); at != std::string::npos; at = log.find("sound is off", at + 1)) ++soundLines;
    EXPECT_LE(soundLines, 1u) << log;
}

// Quit signals in a window: each stores the colouring from the main loop and the app exits
// normally (SIGTERM is the close of ColourExportAndRestart above).
TEST(RealWindow, QuitSignalsStoreTheColouring) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    const WorkFolder folder(fs::temp_directory_path() / ("cb-e2e-sig-" + std::to_string(getpid())));
    const fs::path& work = folder.path;
    const int displayNumber = 290 + getpid() % 100;
    const std::string display = ":" + std::to_string(displayNumber);
    Process xvfb(spawn({"Xvfb", display, "-screen", "0", "1280x720x24", "-nolisten", "tcp"}, work, {}, work / "xvfb.log"));
    const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(displayNumber);
    ASSERT_TRUE(waitUntil([&] { return fs::exists(socket); }, 20)) << "Xvfb did not start";
    const std::map<std::string, std::string> env{
        {"DISPLAY", display}, {"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
    for (int sig : {SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(sig));
        const fs::path run = work / ("run" + std::to_string(sig));
        fs::create_directories(run);
        std::ofstream(run / "play.txt") << "frames 30\ntap @StartButton\nwait-ms 1500\ntap @Slot0\ntap @DetailPlay\n"
                                           "wait-ms 1500\ndump ready.json\nframes 9999999\n";
        Process app(spawn({CB_TEST_BINARY, "--ads", "off", "--assets", CB_TEST_ASSET_DIR, "--script", "play.txt"}, run, env,
                          run / "log.txt"));
        ASSERT_TRUE(waitUntil([&] { return fs::exists(run / "ready.json"); }, 60)) << sh("cat " + (run / "log.txt").string());
        EXPECT_FALSE(fs::exists(run / "SaveData/Sketch000.df"));
        kill(app.pid(), sig);
        EXPECT_EQ(app.wait(30), 0) << sh("cat " + (run / "log.txt").string());
        EXPECT_TRUE(fs::exists(run / "SaveData/Sketch000.df")) << "not stored: " << sh("cat " + (run / "log.txt").string());
    }
    xvfb.terminate(5);
}
