// A session on the software renderer, frame by frame: a scripted tour of every screen and
// transition (the title's fade to the selection screen, page slides, the detail view, its clear
// box and info book, the fade to the loading screen and the play screen's opening, a crayon
// stroke, the four popups, the finder's pulse, home), each frame timed as a window runs it (the
// update and the drawing of what changed, `Engine::step`). Frames are grouped by kind and given
// as median, 99th percentile and worst, at 1280 x 720 and 1920 x 1080, beside SDL's own
// full-window alpha blend on the same renderer (what one translucent full-screen layer costs
// SDL). A second tour does the same on a picture of one's own with thousands of regions (a fine
// grid, imported before the clock starts), beside the book's sketch.
//
// Kinds: fade (the screen fade runs), slide (a page of the selection screen slides), popup (a
// popup, box or page opens or closes), open (the loading screen, and the play screen's first
// 60 frames), home (the press of home on the play screen), finder (its press and pulse), drag (a
// stroke), idle (a frame that draws nothing, or a steady screen's own animation).
//
//   taskset -c 10 build/bench/session_bench [--runs N] [--size WxH] [--grid COLSxROWS] [--slow MS] [--cpu]
//
// --slow MS lists every frame over MS milliseconds with its place in the tour; --cpu times frames
// by the thread's CPU time instead of the wall clock.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "BenchApp.h"
#include "paper/PlayMgr.h"
#include "library/ImportedSketches.h"
#include "os/FileRead.h"
#include "testing/ScriptPlayer.h"
#include "platform/sdl/SdlBackend.h"
#include "screens/FadeInOutCtr.h"
#include "screens/ThumbMaker.h"
#include "base/AppState.h"

namespace {

using benchapp::App;
using Clock = std::chrono::steady_clock;

struct Segment {
    const char* kind;
    const char* name;
    std::string script;
};

// From the detail view's play button: the fade, the opening, a stroke, the four popups, the
// finder and home.
std::vector<Segment> playScreen(const std::string& stroke) {
    return {
        {"fade", "play", "tap @DetailPlay\nwait-ms 3000"},
        {"idle", "play screen", "wait-ms 1000"},
        {"drag", "stroke", stroke + "\nwait-ms 300"},
        {"popup", "tools", "tap @MenuTools\nwait-ms 500"},
        {"popup", "tools close", "tap @PopupClose\nwait-ms 500"},
        {"popup", "palette", "tap @MenuPalette\nwait-ms 500"},
        {"popup", "palette closes", "tap @PopupClose\nwait-ms 500"},
        {"popup", "zoom box", "tap @MenuZoom\nwait-ms 500"},
        {"popup", "zoom box closes", "tap @PopupClose\nwait-ms 500"},
        {"popup", "clear paper box", "tap @MenuClear\nwait-ms 500"},
        {"popup", "clear paper box closes", "tap @PaperClearNo\nwait-ms 500"},
        {"finder", "finder", "tap @PlayFinder\nwait-ms 4000"},
        {"home", "home", "tap @PlayHome\nwait-ms 2000"},
        {"idle", "selection", "wait-ms 1000"},
    };
}

std::vector<Segment> joined(std::vector<Segment> a, const std::vector<Segment>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The book's sketch: every screen from the title on.
std::vector<Segment> bookTour(const std::string& stroke) {
    return joined({{"idle", "title", "wait-ms 1000"},
                   {"fade", "title to selection", "tap @StartButton\nwait-ms 1500"},
                   {"slide", "next page", "tap @PageNext\nwait-ms 1000"},
                   {"slide", "previous page", "tap @PagePrev\nwait-ms 1000"},
                   {"popup", "detail view", "tap @Slot1\nwait-ms 600"},
                   {"popup", "clear box", "tap @DetailBin\nwait-ms 600"},
                   {"popup", "clear box closes", "tap @ClearCancel\nwait-ms 600"},
                   {"popup", "info book", "tap @DetailInfo\nwait-ms 800"},
                   {"popup", "info book closes", "tap @InfoHome\nwait-ms 600"},
                   {"popup", "detail view again", "tap @Slot1\nwait-ms 600"}},
                  playScreen(stroke));
}

// A picture of one's own: the import left its detail view open on page 3.
std::vector<Segment> ownTour(const std::string& stroke) {
    return joined({{"idle", "detail view", "wait-ms 500"},
                   {"popup", "detail view closes", "tap @DetailHome\nwait-ms 600"},
                   {"slide", "previous page", "tap @PagePrev\nwait-ms 1000"},
                   {"slide", "next page", "tap @PageNext\nwait-ms 1000"},
                   {"popup", "detail view", "tap @Slot0\nwait-ms 600"},
                   {"popup", "remove box", "tap @DetailRemove\nwait-ms 600"},
                   {"popup", "remove box closes", "tap @RemoveCancel\nwait-ms 600"}},
                  playScreen(stroke));
}

struct Frame {
    std::string kind;
    std::string where;
    double ms;
};

// Frames are timed by the wall clock (what a person waits for, fsync included) or, with --cpu, by
// the thread's own CPU time (what the frame costs, without the waits of a machine shared with
// other work).
bool cpuClock = false;
double frameClock() {
    if (cpuClock) {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

bool active(const char* name) { return cb::Engine::get().findActive(name) != nullptr; }

// A stroke of 90 frames inside one region of a region map (row 0 at the bottom), as the widest
// open stretch it finds: across 300 paper pixels in a large region, a few in a small one.
std::string strokeIn(const cb::Texture& map) {
    for (auto [w, h] : {std::pair{300, 40}, {160, 30}, {60, 20}, {10, 6}}) {
        const int stepX = std::max(1, w / 40), stepY = std::max(1, h / 10);
        for (int y = 300; y < map.height() - 300; y += 3)
            for (int x = 300; x < map.width() - 300; x += 3) {
                bool open = true;
                for (int dy = 0; dy <= h && open; dy += stepY)
                    for (int dx = 0; dx <= w && open; dx += stepX) open = map.getPixel32(x + dx, y + dy).r == 255;
                if (!open) continue;
                // Paper pixel -> the paper's world offset at 1x (its centre is the object's).
                auto at = [&](int px, int py) {
                    return "@Paper+" + std::to_string(px - map.width() / 2) + "," +
                           std::to_string(py - map.height() / 2);
                };
                return "drag " + at(x + 1, y + h / 4) + " " + at(x + w - 1, y + 3 * h / 4) + " 90";
            }
    }
    throw std::runtime_error("no open stretch in the region map");
}

// Plays the segments as one script; every frame timed and given its kind.
void play(const std::vector<Segment>& tour, std::vector<Frame>& out) {
    cb::Engine& e = cb::Engine::get();
    std::string script;
    std::vector<size_t> segmentOfLine{0};  // by script line (1-based)
    for (size_t i = 0; i < tour.size(); ++i) {
        script += tour[i].script + "\n";
        const size_t lines = size_t(std::count(tour[i].script.begin(), tour[i].script.end(), '\n')) + 1;
        segmentOfLine.insert(segmentOfLine.end(), lines, i);
    }
    cb::ScriptPlayer player = cb::ScriptPlayer::fromText(script, "tour");
    int playFrames = -1;  // frames since the play screen showed, -1 while it is not shown
    size_t segment = ~size_t(0);
    int k = 0;  // the frame's place in its segment
    while (true) {
        player.beforeFrame(e);
        if (player.finished()) break;
        const size_t now = segmentOfLine.at(size_t(player.playing()->line));
        k = now == segment ? k + 1 : 0;
        segment = now;
        const Segment& s = tour[segment];
        const Clock::time_point frameStart = Clock::now();
        const double t0 = frameClock();
        e.step();
        const double ms = frameClock() - t0;
        const bool drew = !e.lastDamage().empty();
        playFrames = active("PlayScreen") ? playFrames + 1 : -1;
        std::string kind = s.kind;
        // The press and its click (a tap's two frames) keep the segment's kind.
        if (kind != "idle" && k >= 2) {
            if (active("Fade"))
                kind = "fade";
            else if (active("LoadingScreen") ||
                     (playFrames >= 0 && playFrames < 60 && std::strcmp(s.kind, "fade") == 0))
                kind = "open";
            else if (!drew)
                kind = "idle";
        }
        out.push_back({kind, std::string(s.name) + " #" + std::to_string(k), ms});
        // A window waits for its next frame at 60 a second: while thumbnails are being made
        // ahead on their thread, the bench leaves it the rest of the frame as a window would
        // (frames are otherwise run back to back).
        if (ThumbMaker::Instance().Busy()) std::this_thread::sleep_until(frameStart + std::chrono::microseconds(16667));
    }
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

void summarise(const char* title, const std::vector<Frame>& frames, double slowMs) {
    static const char* kinds[] = {"fade", "slide", "popup", "open", "home", "finder", "drag", "idle"};
    std::printf("%s\n  %-7s %6s %9s %9s %9s %8s\n", title, "kind", "frames", "median", "p99", "worst", ">8 ms");
    size_t over = 0;
    for (const char* kind : kinds) {
        std::vector<double> ms;
        size_t n8 = 0;
        for (const Frame& f : frames)
            if (f.kind == kind) {
                ms.push_back(f.ms);
                n8 += f.ms > 8.0;
            }
        over += n8;
        if (ms.empty()) continue;
        std::printf("  %-7s %6zu %8.2fms %8.2fms %8.2fms %8zu\n", kind, ms.size(), percentile(ms, 0.5),
                    percentile(ms, 0.99), *std::max_element(ms.begin(), ms.end()), n8);
    }
    std::printf("  all     %6zu frames, %zu over 8 ms\n", frames.size(), over);
    if (slowMs > 0)
        for (const Frame& f : frames)
            if (f.ms > slowMs) std::printf("    %7.2f ms  %-7s %s\n", f.ms, f.kind.c_str(), f.where.c_str());
}

std::unique_ptr<cb::Backend> software(int w, int h) {
    return cb::createSdlBackend({.offscreen = true, .width = w, .height = h, .drawEveryFrame = true});
}

size_t regionsOnPaper() { return cb::Engine::get().find("PlayScreen")->getComponent<PlayMgr>()->listPaperPart->size(); }

// The book's tour; the regions of the sketch it colours come back.
size_t bookRun(int w, int h, std::vector<Frame>& frames) {
    App app(software(w, h));
    auto map = cb::Resources::loadTexture(Page_Select_Ctr::SketchLinePath(2).replace(12, 1, "a"));
    play(bookTour(strokeIn(*map)), frames);
    size_t regions = 0;
    // The play screen has gone; its list of regions stays with it.
    regions = regionsOnPaper();
    return regions;
}

// A line grid of cols x rows cells on white, as a PNG file.
std::string gridPicture(int cols, int rows) {
    const int w = 1613, h = 1042;
    cb::Texture t(w, h);
    t.fill32({255, 255, 255, 255});
    for (int c = 0; c <= cols; ++c) {
        const int x0 = std::min(w - 2, c * (w - 2) / cols);
        for (int y = 0; y < h; ++y)
            for (int x = x0; x < x0 + 2; ++x) t.setPixel32(x, y, {0, 0, 0, 255});
    }
    for (int r = 0; r <= rows; ++r) {
        const int y0 = std::min(h - 2, r * (h - 2) / rows);
        for (int y = y0; y < y0 + 2; ++y)
            for (int x = 0; x < w; ++x) t.setPixel32(x, y, {0, 0, 0, 255});
    }
    const std::vector<uint8_t> png = t.encodePng();
    const std::string path =
        (std::filesystem::temp_directory_path() / ("cb-session-grid-" + std::to_string(::getpid()) + ".png")).string();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(png.data(), 1, png.size(), f) != png.size() || std::fclose(f) != 0)
        throw std::runtime_error("cannot write " + path);
    return path;
}

// The tour of a picture of one's own: imported (untimed) from the selection screen, then home.
size_t ownRun(int w, int h, const std::string& picture, std::vector<Frame>& frames) {
    App app(software(w, h));
    app.toGrid();
    cb::Engine& e = cb::Engine::get();
    e.input().dropFile(picture);
    for (int i = 0; i < 2000 && !active("PlayScreen"); ++i) e.step();
    if (!active("PlayScreen")) throw std::runtime_error("the grid picture did not open");
    app.step(120);
    const size_t regions = regionsOnPaper();
    e.find("PlayScreen")->getComponent<PlayMgr>()->OnClick_Home();
    app.step(120);
    cb::Texture map(1, 1);
    if (!map.loadPng(cb::readRegularFile(G_SaveCtr::Instance().t_FilePath + "/" + ImportedSketches::MapFileName(1),
                                         size_t(64) << 20)))
        throw std::runtime_error("cannot read the grid's region map");
    play(ownTour(strokeIn(map)), frames);
    return regions;
}

// SDL's software renderer blending a half-transparent window-sized texture over the whole window.
void sdlBlend(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
    SDL_Texture* t = r ? SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h) : nullptr;
    if (!t) throw std::runtime_error(std::string("SDL: ") + SDL_GetError());
    std::vector<uint32_t> px(size_t(w) * h);
    for (size_t i = 0; i < px.size(); ++i) px[i] = 0x80000000u | uint32_t(i * 2654435761u & 0xffffff);
    SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    std::vector<double> ms;
    for (int i = 0; i < 40; ++i) {
        const auto t0 = Clock::now();
        SDL_RenderCopy(r, t, nullptr, nullptr);
        SDL_RenderFlush(r);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::printf("SDL full-window blend %dx%d: median %.2f ms (%.2f-%.2f)\n", w, h, percentile(ms, 0.5),
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()));
    SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(s);
}

}  // namespace

int main(int argc, char** argv) {
    cb::AppState state;  // what the app keeps for the run
    int runs = 3, cols = 100, rows = 87;
    double slow = 0;
    std::vector<std::pair<int, int>> sizes;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : "";
        int x = 0, y = 0;
        if (a == "--runs")
            runs = std::max(1, std::atoi(v)), ++i;
        else if (a == "--slow")
            slow = std::atof(v), ++i;
        else if (a == "--cpu")
            cpuClock = true;
        else if (a == "--size" && std::sscanf(v, "%dx%d", &x, &y) == 2)
            sizes.push_back({x, y}), ++i;
        else if (a == "--grid" && std::sscanf(v, "%dx%d", &cols, &rows) == 2)
            ++i;
        else {
            std::fprintf(stderr,
                         "usage: session_bench [--runs N] [--size WxH]... [--grid COLSxROWS] [--slow MS] [--cpu]\n");
            return 2;
        }
    }
    if (sizes.empty()) sizes = {{1280, 720}, {1920, 1080}};
    const std::string picture = gridPicture(cols, rows);
    for (auto [w, h] : sizes) {
        std::vector<Frame> book, own;
        size_t bookRegions = 0, ownRegions = 0;
        for (int i = 0; i < runs; ++i) {
            bookRegions = bookRun(w, h, book);
            ownRegions = ownRun(w, h, picture, own);
        }
        std::printf("\n== %dx%d, %d runs, frames timed by %s\n", w, h, runs,
                    cpuClock ? "the thread's CPU time" : "the wall clock");
        sdlBlend(w, h);
        summarise(("book's sketch 2 (" + std::to_string(bookRegions) + " regions)").c_str(), book, slow);
        summarise(("picture of one's own, a " + std::to_string(cols) + "x" + std::to_string(rows) + " grid (" +
                   std::to_string(ownRegions) + " regions)")
                      .c_str(),
                  own, slow);
    }
    std::remove(picture.c_str());
    return 0;
}
