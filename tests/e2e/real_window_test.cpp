// The whole app in a real X window: Xvfb serves the display and xdotool sends real mouse events.
// Start, open sketch 1, fill a region with the paint bucket, draw a crayon stroke, go home, export,
// quit; then check the exported picture and, after a restart, the thumbnail.
//
// Object positions come from an offscreen run of the same steps at the same window size (the
// layout does not depend on the backend). Skipped when Xvfb or xdotool is not installed.
//
// Every wait is for a condition with a deadline (the display, the window, the exported
// file, a process's exit), and between clicks for what the window shows (read with xwd): a settled
// screen looks as the offscreen probe's picture of it, a painted spot is coloured. Whatever the
// test started (Xvfb, the app, the offscreen runs) is stopped and its folder removed however the
// test ends.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "codecs/Json.h"
#include "codecs/Png.h"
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
        // The app keeps its store and exports in the folder it runs in (SaveData/, SaveSketch/).
        setenv("COLORBOOK_DATA", "./SaveData", 1);
        setenv("COLORBOOK_EXPORT_DIR", "./SaveSketch", 1);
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
        const bool ended = waitUntil(
            [&] {
                int st = 0;
                if (waitpid(pid_, &st, WNOHANG) != pid_) return false;
                status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                return true;
            },
            seconds);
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

// An Xvfb server on a display number it picks itself (-displayfd): runs in parallel (other
// builds' suites on the same machine) never share a display. `display` is ":N", empty when the
// server did not come up within `seconds` (it is then stopped).
struct VirtualDisplay {
    std::unique_ptr<Process> server;
    std::string display;

    VirtualDisplay(const fs::path& log, const std::string& screen, double seconds = 20) {
        int fds[2];
        if (pipe(fds) != 0) return;
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            if (FILE* f = fopen(log.c_str(), "w")) {
                dup2(fileno(f), 1);
                dup2(fileno(f), 2);
            }
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        server = std::make_unique<Process>(pid);
        // The server writes its number and a line break once it takes connections.
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (pid > 0 && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            char c;
            if (read(fds[0], &c, 1) != 1) break;
            if (c == '\n') {
                if (!number.empty()) display = ":" + number;
                break;
            }
            number += c;
        }
        close(fds[0]);
        if (display.empty()) server->stop();
    }
    ~VirtualDisplay() {
        if (server) server->terminate(5);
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
        out[o["name"].get<std::string>()] = {r[0].get<double>(), r[1].get<double>(), r[2].get<double>(),
                                             r[3].get<double>()};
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

// An RGB picture of the window or of a screenshot, top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;

    static Picture fromPng(const cb::png::Image& img) {
        Picture p;
        p.width = img.width;
        p.height = img.height;
        p.rgb.resize(size_t(img.width) * img.height * 3);
        for (size_t i = 0; i < size_t(img.width) * img.height; ++i)
            for (int c = 0; c < 3; ++c) p.rgb[i * 3 + c] = img.rgba[i * 4 + c];
        return p;
    }
    std::array<uint8_t, 3> at(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        const uint8_t* q = &rgb[(size_t(y) * width + x) * 3];
        return {q[0], q[1], q[2]};
    }
    // The share of the pixels of `r` (inside both pictures) where no channel differs by more than 12.
    double agreement(const Picture& o, const Rect& r) const {
        const int x0 = std::max(0, int(r.x)), y0 = std::max(0, int(r.y));
        const int x1 = std::min({width, o.width, int(r.x + r.w)}), y1 = std::min({height, o.height, int(r.y + r.h)});
        long same = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* a = &rgb[(size_t(y) * width + x) * 3];
                const uint8_t* b = &o.rgb[(size_t(y) * o.width + x) * 3];
                ++all;
                same += std::abs(a[0] - b[0]) <= 12 && std::abs(a[1] - b[1]) <= 12 && std::abs(a[2] - b[2]) <= 12;
            }
        return all ? double(same) / double(all) : 0.0;
    }
};

uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Reads what the window shows through xwd (an X window dump: a header of big-endian 32-bit
// fields, the window's name, a colour table, then the rows). Only 24- and 32-bit true-colour
// dumps, which is what Xvfb's 24-bit screen gives.
bool grabWindow(const std::string& cmd, Picture& out, std::string& err) {
    std::vector<uint8_t> bytes;
    if (FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r")) {
        uint8_t buf[1 << 16];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        pclose(p);
    }
    if (bytes.size() < 100) {
        err = "xwd gave " + std::to_string(bytes.size()) + " bytes";
        return false;
    }
    auto field = [&](int i) { return bigEndian32(&bytes[size_t(i) * 4]); };
    const uint32_t headerSize = field(0), format = field(2), width = field(4), height = field(5), byteOrder = field(7),
                   bitsPerPixel = field(11), bytesPerLine = field(12), redMask = field(14), greenMask = field(15),
                   blueMask = field(16), colours = field(19);
    if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0 || width > 8192 ||
        height > 8192) {
        err = "an xwd dump of a kind this test does not read";
        return false;
    }
    const size_t start = size_t(headerSize) + size_t(colours) * 12;
    if (bytes.size() < start + size_t(bytesPerLine) * height) {
        err = "a short xwd dump";
        return false;
    }
    auto shiftOf = [](uint32_t mask) {
        int s = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++s;
        }
        return s;
    };
    const int rs = shiftOf(redMask), gs = shiftOf(greenMask), bs = shiftOf(blueMask);
    const size_t step = bitsPerPixel / 8;
    out.width = int(width);
    out.height = int(height);
    out.rgb.resize(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* q = &bytes[start + size_t(y) * bytesPerLine + x * step];
            uint32_t v = 0;
            for (size_t k = 0; k < step; ++k) v |= uint32_t(q[k]) << (byteOrder == 0 ? 8 * k : 8 * (step - 1 - k));
            uint8_t* o = &out.rgb[(size_t(y) * width + x) * 3];
            o[0] = uint8_t((v & redMask) >> rs);
            o[1] = uint8_t((v & greenMask) >> gs);
            o[2] = uint8_t((v & blueMask) >> bs);
        }
    return true;
}

// The environment of the app in a window on `display`. The window system's client libraries keep
// a few allocations until exit; leak checks of our own code run in the offscreen tests.
std::map<std::string, std::string> windowEnv(const std::string& display) {
    return {{"DISPLAY", display}, {"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
}

// Runs `script` offscreen at the window's size in `folder` (as probe.txt, its log in log.txt),
// with `extra` arguments; the exit status (-1 when it does not end within a minute).
int runProbe(const fs::path& folder, const std::string& script, const std::vector<std::string>& extra = {}) {
    std::ofstream(folder / "probe.txt") << script;
    std::vector<std::string> args{CB_TEST_BINARY, "--offscreen", "--size", "1280x720", "--ads",
                                  "off",          "--lang",      "en",     "--assets", CB_TEST_ASSET_DIR,
                                  "--script",     "probe.txt"};
    args.insert(args.end(), extra.begin(), extra.end());
    Process probe(spawn(args, folder, {}, folder / "log.txt"));
    return probe.wait(60);
}

// The id of the app's visible window on `display`, once there is one (empty after 20 s without).
std::string findWindow(const std::string& display) {
    std::string wid;
    waitUntil(
        [&] {
            wid = sh("DISPLAY=" + display + " xdotool search --onlyvisible --name Colorbook 2>/dev/null | head -1");
            while (!wid.empty() && (wid.back() == '\n' || wid.back() == ' ')) wid.pop_back();
            return !wid.empty();
        },
        20);
    return wid;
}

}  // namespace

TEST(RealWindow, ColourExportAndRestart) {
    if (!onPath("Xvfb") || !onPath("xdotool") || !onPath("xwd"))
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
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

    // 1. Probe offscreen with the same steps: where things are, and what each settled screen
    //    looks like (the layout and the pictures do not depend on the backend).
    ASSERT_EQ(runProbe(work / "probe",
                       "frames 60\ndump title.json\nscreenshot title.png\ntap @StartButton\nwait-ms 1500\n"
                       "dump select.json\nscreenshot select.png\ntap @Slot0\nwait-ms 600\ndump detail.json\n"
                       "screenshot detail.png\ntap @DetailPlay\nwait-ms 1500\ndump play.json\nscreenshot play.png\n"
                       "tap @MenuTools\nwait-ms 400\ndump tools.json\nscreenshot tools.png\n"),
              0)
        << sh("cat " + (work / "probe/log.txt").string());
    auto title = readDump(work / "probe/title.json");
    auto select = readDump(work / "probe/select.json");
    auto detail = readDump(work / "probe/detail.json");
    auto play = readDump(work / "probe/play.json");
    auto tools = readDump(work / "probe/tools.json");
    for (auto [dump, name] : std::vector<std::pair<std::map<std::string, Rect>*, const char*>>{{&title, "StartButton"},
                                                                                               {&select, "Slot0"},
                                                                                               {&detail, "DetailPlay"},
                                                                                               {&detail, "DetailSave"},
                                                                                               {&play, "Paper"},
                                                                                               {&play, "MenuTools"},
                                                                                               {&play, "PlayHome"},
                                                                                               {&tools, "Tool4"},
                                                                                               {&tools, "Tool0"},
                                                                                               {&tools, "Tool2"}})
        ASSERT_TRUE(dump->count(name)) << name << " not found in the probe's dumps";
    Picture titleShot, selectShot, detailShot, playShot, toolsShot;
    for (auto [shot, file] : std::vector<std::pair<Picture*, const char*>>{{&titleShot, "title.png"},
                                                                           {&selectShot, "select.png"},
                                                                           {&detailShot, "detail.png"},
                                                                           {&playShot, "play.png"},
                                                                           {&toolsShot, "tools.png"}}) {
        cb::png::Image img;
        ASSERT_TRUE(loadPng(work / "probe" / file, img)) << file;
        ASSERT_EQ(img.width, kW);
        ASSERT_EQ(img.height, kH);
        *shot = Picture::fromPng(img);
    }

    // 2. The real window.
    VirtualDisplay xvfb(work / "xvfb.log", "1280x720x24");
    const std::string display = xvfb.display;
    ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << sh("cat " + (work / "xvfb.log").string());
    Process app(spawn({bin, "--size", "1280x720", "--ads", "off", "--lang", "en", "--assets", assets}, work / "real",
                      windowEnv(display), work / "real/log.txt"));
    const std::string x = "DISPLAY=" + display + " xdotool ";
    const std::string wid = findWindow(display);
    ASSERT_FALSE(wid.empty()) << "no window appeared: " << sh("cat " + (work / "real/log.txt").string());
    auto click = [&](double px, double py) {
        std::system((x + "mousemove --window " + wid + " " + str(px) + " " + str(py) + " click 1").c_str());
    };
    auto clickOn = [&](const std::map<std::string, Rect>& d, const char* name) {
        click(d.at(name).cx(), d.at(name).cy());
    };

    // Each step waits until the window shows what it should: a settled screen looks as the probe's
    // picture of it does (where nothing animates), a painted spot is no longer white. The app may
    // run under sanitizers on a busy machine, so the deadlines are generous; a met condition ends
    // the wait at once.
    Picture live;
    std::string lastGrab;
    const std::string grabCmd = "DISPLAY=" + display + " xwd -silent -id " + wid;
    auto shows = [&](const char* what, const std::function<bool(const Picture&)>& ok) {
        const bool met = waitUntil(
            [&] {
                std::string err;
                if (!grabWindow(grabCmd, live, err)) {
                    lastGrab = err;
                    return false;
                }
                lastGrab.clear();
                return ok(live);
            },
            60);
        if (!met)
            ADD_FAILURE() << "the window did not show " << what << " in time"
                          << (lastGrab.empty() ? "" : ": cannot read the window: " + lastGrab);
        return met;
    };
    // The window matches `shot` over the named objects' rectangles.
    auto settled = [&](const Picture& shot, const std::map<std::string, Rect>& d, std::vector<const char*> names) {
        return [&shot, &d, names](const Picture& p) {
            for (const char* n : names)
                if (p.agreement(shot, d.at(n)) < 0.98) return false;
            return true;
        };
    };
    auto white = [](const Picture& p, int px, int py) {
        const auto c = p.at(px, py);
        return c[0] >= 250 && c[1] >= 250 && c[2] >= 250;
    };
    // The popup is closed when a paper point that stays white looks as on the untouched play screen
    // (the popup dims the drawing area).
    auto [wx, wy] = toWindow(play.at("Paper"), whiteR.px, whiteR.py);
    auto popupClosed = [&, wx = wx, wy = wy](const Picture& p) { return white(p, wx, wy); };

    ASSERT_TRUE(shows("the title", [&](const Picture& p) { return p.agreement(titleShot, {0, 0, kW, kH}) > 0.8; }));
    clickOn(title, "StartButton");
    ASSERT_TRUE(shows("the selection screen", settled(selectShot, select, {"Slot0"})));
    clickOn(select, "Slot0");
    ASSERT_TRUE(shows("the detail view", settled(detailShot, detail, {"DetailPlay", "DetailSave"})));
    clickOn(detail, "DetailPlay");
    ASSERT_TRUE(shows("the play screen", settled(playShot, play, {"Paper", "MenuTools", "PlayHome"})));
    // The paint bucket into the first region.
    clickOn(play, "MenuTools");
    ASSERT_TRUE(shows("the tool box", settled(toolsShot, tools, {"Tool4", "Tool0"})));
    clickOn(tools, "Tool4");
    ASSERT_TRUE(shows("the tool box closed", popupClosed));
    auto [fx, fy] = toWindow(play.at("Paper"), fillR.px, fillR.py);
    click(fx, fy);
    ASSERT_TRUE(shows("the fill", [&, fx = fx, fy = fy](const Picture& p) { return !white(p, fx, fy); }));
    // A crayon stroke across the middle of the second region.
    clickOn(play, "MenuTools");
    // The brush's place: never the current tool here, so it looks as in the probe's tool box.
    ASSERT_TRUE(shows("the tool box again", settled(toolsShot, tools, {"Tool2"})));
    clickOn(tools, "Tool0");
    ASSERT_TRUE(shows("the tool box closed again", popupClosed));
    auto [s0x, s0y] = toWindow(play.at("Paper"), strokeR.px - strokeR.depth / 2, strokeR.py);
    auto [s1x, s1y] = toWindow(play.at("Paper"), strokeR.px + strokeR.depth / 2, strokeR.py);
    std::system((x + "mousemove --window " + wid + " " + str(s0x) + " " + str(s0y) + " mousedown 1").c_str());
    // The hand's pace along the stroke.
    for (int k = 1; k <= 8; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        std::system((x + "mousemove --window " + wid + " " + str(s0x + (s1x - s0x) * k / 8) + " " + str(s0y)).c_str());
    }
    std::system((x + "mouseup 1").c_str());
    auto [smx, smy] = toWindow(play.at("Paper"), strokeR.px, strokeR.py);
    ASSERT_TRUE(shows("the stroke", [&, smx = smx, smy = smy](const Picture& p) { return !white(p, smx, smy); }));
    clickOn(play, "PlayHome");
    ASSERT_TRUE(shows("the detail view after home", settled(detailShot, detail, {"DetailSave", "DetailPlay"})));
    clickOn(detail, "DetailSave");
    // The export is written as a ".part" file and renamed: done when the PNG is there.
    auto exportedPng = [&] {
        fs::path found;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(work / "real/SaveSketch", ec))
            if (e.path().extension() == ".png") found = e.path();
        return found;
    };
    waitUntil([&] { return !exportedPng().empty(); }, 60);
    const int rc = app.terminate(15);  // the window system's "close": the app quits and stores
    xvfb.server->terminate(5);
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
    VirtualDisplay xvfb(work / "xvfb.log", "1024x600x24");
    const std::string display = xvfb.display;
    ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << sh("cat " + (work / "xvfb.log").string());
    std::ofstream(work / "run/wait.txt") << "frames 100000\nquit\n";
    std::map<std::string, std::string> env{{"DISPLAY", display}, {"ASAN_OPTIONS", "detect_leaks=0"}};
    Process app(spawn({CB_TEST_BINARY, "--fullscreen", "--ads", "off", "--assets", CB_TEST_ASSET_DIR, "--script",
                       "wait.txt", "--frame-ms", "16.6667"},
                      work / "run", env, work / "run/log.txt"));
    const std::string x = "DISPLAY=" + display + " xdotool ";
    std::string geometry;
    waitUntil(
        [&] {
            geometry = sh(x + "search --onlyvisible --name Colorbook getwindowgeometry 2>/dev/null");
            return geometry.find("Geometry") != std::string::npos;
        },
        20);
    EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Geometry: 1024x600"), std::string::npos) << geometry;
    app.terminate(15);
    const std::string log = sh("cat " + (work / "run/log.txt").string());
    EXPECT_EQ(log.find("ALSA lib"), std::string::npos) << log;
    size_t soundLines = 0;
    for (size_t at = log.find("sound is off"); at != std::string::npos; at = log.find("sound is off", at + 1))
        ++soundLines;
    EXPECT_LE(soundLines, 1u) << log;
}

// Quit signals in a window: each stores the colouring from the main loop and the app exits
// normally (SIGTERM is the close of ColourExportAndRestart above).
TEST(RealWindow, QuitSignalsStoreTheColouring) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    const WorkFolder folder(fs::temp_directory_path() / ("cb-e2e-sig-" + std::to_string(getpid())));
    const fs::path& work = folder.path;
    VirtualDisplay xvfb(work / "xvfb.log", "1280x720x24");
    const std::string display = xvfb.display;
    ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << sh("cat " + (work / "xvfb.log").string());
    const std::map<std::string, std::string> env{
        {"DISPLAY", display}, {"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
    for (int sig : {SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(sig));
        const fs::path run = work / ("run" + std::to_string(sig));
        fs::create_directories(run);
        std::ofstream(run / "play.txt") << "frames 30\ntap @StartButton\nwait-ms 1500\ntap @Slot0\ntap @DetailPlay\n"
                                           "wait-ms 1500\ndump ready.json\nframes 9999999\n";
        Process app(spawn({CB_TEST_BINARY, "--ads", "off", "--assets", CB_TEST_ASSET_DIR, "--script", "play.txt"}, run,
                          env, run / "log.txt"));
        ASSERT_TRUE(waitUntil([&] { return fs::exists(run / "ready.json"); }, 60))
            << sh("cat " + (run / "log.txt").string());
        EXPECT_FALSE(fs::exists(run / "SaveData/Sketch000.df"));
        kill(app.pid(), sig);
        EXPECT_EQ(app.wait(30), 0) << sh("cat " + (run / "log.txt").string());
        EXPECT_TRUE(fs::exists(run / "SaveData/Sketch000.df"))
            << "not stored: " << sh("cat " + (run / "log.txt").string());
    }
    xvfb.server->terminate(5);
}

// "Add a picture" in a real window opens the system's file chooser (a stand-in zenity on the
// PATH that answers with a photo), and the picture it gives is imported and opens on the play
// screen, whose colouring is stored when the window is closed.
TEST(RealWindow, TheAddCardAsksTheSystemChooserAndItsPictureOpens) {
    if (!onPath("Xvfb") || !onPath("xdotool") || !onPath("xwd"))
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
    const WorkFolder folder(fs::temp_directory_path() / ("cb-e2e-pick-" + std::to_string(getpid())));
    const fs::path& work = folder.path;
    for (const char* d : {"probe", "probe-play", "real", "bin"}) fs::create_directories(work / d);
    const std::string bin = CB_TEST_BINARY;
    const std::string assets = CB_TEST_ASSET_DIR;
    // The photo: the e2e suite has no JPEG writer, so the picture is one of the book's line
    // drawings as a PNG, which the chooser hands over like any file.
    fs::copy_file(fs::path(assets) / "sketch/0004/b.png", work / "page.png");
    {
        std::ofstream z(work / "bin/zenity");
        z << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << (work / "zenity.args").string()
          << "'\n"
          << "printf '%s\\n' '" << (work / "page.png").string() << "'\n";
    }
    fs::permissions(work / "bin/zenity", fs::perms::owner_all);

    ASSERT_EQ(runProbe(work / "probe",
                       "frames 60\ndump title.json\nscreenshot title.png\ntap @StartButton\nwait-ms 1500\n"
                       "dump select.json\nscreenshot select.png\ntap @PageNext\nwait-ms 1000\ndump page2.json\n"
                       "screenshot page2.png\ntap @PageNext\nwait-ms 1000\ndump page3.json\nscreenshot page3.png\n"),
              0)
        << sh("cat " + (work / "probe/log.txt").string());
    // The play screen of the imported picture, as --import opens it.
    ASSERT_EQ(runProbe(work / "probe-play", "frames 40\ndump play.json\nscreenshot play.png\n",
                       {"--import", (work / "page.png").string()}),
              0)
        << sh("cat " + (work / "probe-play/log.txt").string());
    auto title = readDump(work / "probe/title.json");
    auto select = readDump(work / "probe/select.json");
    auto page2 = readDump(work / "probe/page2.json");
    auto page3 = readDump(work / "probe/page3.json");
    auto play = readDump(work / "probe-play/play.json");
    ASSERT_TRUE(title.count("StartButton") && select.count("PageNext") && page2.count("PageNext") &&
                page3.count("AddPicture") && play.count("Paper"));
    Picture titleShot, selectShot, page2Shot, page3Shot, playShot;
    for (auto [shot, file] : std::vector<std::pair<Picture*, fs::path>>{{&titleShot, work / "probe/title.png"},
                                                                        {&selectShot, work / "probe/select.png"},
                                                                        {&page2Shot, work / "probe/page2.png"},
                                                                        {&page3Shot, work / "probe/page3.png"},
                                                                        {&playShot, work / "probe-play/play.png"}}) {
        cb::png::Image img;
        ASSERT_TRUE(loadPng(file, img)) << file;
        *shot = Picture::fromPng(img);
    }

    VirtualDisplay xvfb(work / "xvfb.log", "1280x720x24");
    const std::string display = xvfb.display;
    ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << sh("cat " + (work / "xvfb.log").string());
    const char* path = std::getenv("PATH");
    std::map<std::string, std::string> env = windowEnv(display);
    env["PATH"] = (work / "bin").string() + ":" + (path ? path : "/usr/bin:/bin");
    Process app(spawn({bin, "--size", "1280x720", "--ads", "off", "--lang", "en", "--assets", assets}, work / "real",
                      env, work / "real/log.txt"));
    const std::string x = "DISPLAY=" + display + " xdotool ";
    const std::string wid = findWindow(display);
    ASSERT_FALSE(wid.empty()) << "no window appeared: " << sh("cat " + (work / "real/log.txt").string());
    auto clickOn = [&](const std::map<std::string, Rect>& d, const char* name) {
        std::system(
            (x + "mousemove --window " + wid + " " + str(d.at(name).cx()) + " " + str(d.at(name).cy()) + " click 1")
                .c_str());
    };
    Picture live;
    const std::string grabCmd = "DISPLAY=" + display + " xwd -silent -id " + wid;
    auto shows = [&](const char* what, const Picture& shot, const Rect& r) {
        const bool met = waitUntil(
            [&] {
                std::string err;
                return grabWindow(grabCmd, live, err) && live.agreement(shot, r) > 0.98;
            },
            60);
        if (!met) ADD_FAILURE() << "the window did not show " << what << " in time";
        return met;
    };
    ASSERT_TRUE(shows("the title", titleShot, title.at("StartButton")));
    clickOn(title, "StartButton");
    ASSERT_TRUE(shows("page 1", selectShot, select.at("Slot0")));
    clickOn(select, "PageNext");
    ASSERT_TRUE(shows("page 2", page2Shot, page2.at("Slot0")));
    clickOn(page2, "PageNext");
    ASSERT_TRUE(shows("page 3", page3Shot, page3.at("AddPicture")));
    clickOn(page3, "AddPicture");
    EXPECT_TRUE(shows("the picture on the play screen", playShot, play.at("Paper")))
        << sh("cat " + (work / "real/log.txt").string());
    const fs::path data = work / "real/SaveData";
    EXPECT_TRUE(fs::exists(data / "Picture001.json"));
    // Closing the window stores the open colouring, the import's own.
    const int rc = app.terminate(15);
    xvfb.server->terminate(5);
    ASSERT_EQ(rc, 0) << sh("cat " + (work / "real/log.txt").string());
    EXPECT_TRUE(fs::exists(data / "Picture001c.png")) << sh("cat " + (work / "real/log.txt").string());
    std::ifstream args(work / "zenity.args");
    std::string first;
    std::getline(args, first);
    EXPECT_EQ(first, "--file-selection");
}

// A stroke, a rest, then the process ends as a crash, a flat battery or a frozen laptop ends it
// (SIGKILL, no chance to store on the way out): the next start shows the stroke, and undo (Ctrl+Z)
// takes it back. The rest is waited for by the stored file's appearing, not by a fixed time.
TEST(RealWindow, AStrokeKeptBeforeASigkillIsThereAfterAndUndoTakesItBack) {
    if (!onPath("Xvfb") || !onPath("xdotool") || !onPath("xwd"))
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
    const WorkFolder folder(fs::temp_directory_path() / ("cb-e2e-kill-" + std::to_string(getpid())));
    const fs::path& work = folder.path;
    fs::create_directories(work / "probe");
    fs::create_directories(work / "real");
    const std::string bin = CB_TEST_BINARY, assets = CB_TEST_ASSET_DIR;

    cb::png::Image map;
    ASSERT_TRUE(loadPng(fs::path(assets) / "sketch/0001/a.png", map));
    std::vector<int> label;
    auto regs = regions(map, label);
    const Region* roomy = nullptr;
    for (const Region& r : regs)
        if (!roomy || r.depth > roomy->depth) roomy = &r;
    ASSERT_TRUE(roomy && roomy->depth >= 20);
    const Region strokeR = *roomy;

    ASSERT_EQ(runProbe(work / "probe", "frames 30\ndump play.json\nscreenshot play.png\n", {"--sketch", "1"}), 0)
        << sh("cat " + (work / "probe/log.txt").string());
    auto play = readDump(work / "probe/play.json");
    ASSERT_TRUE(play.count("Paper"));
    cb::png::Image img;
    ASSERT_TRUE(loadPng(work / "probe/play.png", img));
    const Picture playShot = Picture::fromPng(img);

    VirtualDisplay xvfb(work / "xvfb.log", "1280x720x24");
    const std::string display = xvfb.display;
    ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << sh("cat " + (work / "xvfb.log").string());
    const std::string x = "DISPLAY=" + display + " xdotool ";
    const std::vector<std::string> args{bin,  "--size",   "1280x720", "--ads",    "off", "--lang",
                                        "en", "--assets", assets,     "--sketch", "1"};
    auto [s0x, s0y] = toWindow(play.at("Paper"), strokeR.px - strokeR.depth / 2, strokeR.py);
    auto [s1x, s1y] = toWindow(play.at("Paper"), strokeR.px + strokeR.depth / 2, strokeR.py);
    auto [smx, smy] = toWindow(play.at("Paper"), strokeR.px, strokeR.py);
    const fs::path stored = work / "real/SaveData/Sketch000.df";
    auto white = [&](const Picture& p) {
        const auto c = p.at(smx, smy);
        return c[0] >= 250 && c[1] >= 250 && c[2] >= 250;
    };

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const fs::path log = work / "real" / ("log" + std::to_string(run) + ".txt");
        Process app(spawn(args, work / "real", windowEnv(display), log));
        const std::string wid = findWindow(display);
        ASSERT_FALSE(wid.empty()) << "no window appeared: " << sh("cat " + log.string());
        Picture live;
        auto shows = [&](const char* what, const std::function<bool(const Picture&)>& ok) {
            std::string err;
            const bool met = waitUntil(
                [&] { return grabWindow("DISPLAY=" + display + " xwd -silent -id " + wid, live, err) && ok(live); },
                60);
            if (!met) ADD_FAILURE() << "the window did not show " << what << " in time " << err;
            return met;
        };
        ASSERT_TRUE(shows("the play screen", [&](const Picture& p) {
            return p.agreement(playShot, play.at("Paper")) > (run == 1 ? 0.98 : 0.9);
        }));
        if (run == 1) {
            EXPECT_FALSE(fs::exists(stored)) << "stored before anything was coloured";
            std::system((x + "mousemove --window " + wid + " " + str(s0x) + " " + str(s0y) + " mousedown 1").c_str());
            for (int k = 1; k <= 8; ++k) {
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
                std::system(
                    (x + "mousemove --window " + wid + " " + str(s0x + (s1x - s0x) * k / 8) + " " + str(s0y)).c_str());
            }
            std::system((x + "mouseup 1").c_str());
            ASSERT_TRUE(shows("the stroke", [&](const Picture& p) { return !white(p); }));
            // The hand rests: the colouring is stored without going home.
            ASSERT_TRUE(waitUntil([&] { return fs::exists(stored); }, 60))
                << "not stored: " << sh("cat " + log.string());
            ASSERT_TRUE(waitUntil([&] { return fs::exists(work / "real/SaveData/Sketch000.undo"); }, 60));
            kill(app.pid(), SIGKILL);
            EXPECT_EQ(app.wait(30), 128 + SIGKILL);
        } else {
            ASSERT_TRUE(shows("the stroke after the restart", [&](const Picture& p) { return !white(p); }))
                << sh("cat " + log.string());
            std::system((x + "key --window " + wid + " ctrl+z").c_str());
            EXPECT_TRUE(shows("the stroke undone", white)) << sh("cat " + log.string());
            app.stop();
        }
    }
    xvfb.server->terminate(5);
}
