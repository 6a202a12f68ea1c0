// Watching a colouring again: the replay walks the undo history back to its oldest picture and
// plays it forward to the stored colouring, which its last frame equals pixel for pixel, for every
// kind of step; a history that does not reach white paper starts where it does; the detail view's
// button plays it with the music on, and a tap stops it on the stored colouring.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "screens/AppTestSupport.h"
#include "screens/DetailReplayCtr.h"
#include "codecs/Png.h"
#include "screens/GalleryExport.h"
#include "screens/ReplayMovie.h"
#include "screens/SketchReplay.h"
#include "sound/SoundMgr.h"
#include "store/HistoryCtr.h"
#include "store/SketchHistory.h"

namespace {

using Picture = std::vector<cb::Rgba8>;
constexpr cb::Rgba8 kWhite{255, 255, 255, 255};

// A sequence of pictures from white paper and the history of steps between them.
struct Made {
    int w = 0, h = 0;
    std::vector<Picture> pictures;  // [0] white, [k] after step k
    SketchHistory history;
};

using Change = std::function<void(Picture&, int w, int h)>;

Made make(int w, int h, const std::vector<Change>& changes) {
    Made m{w, h, {Picture(size_t(w) * size_t(h), kWhite)}, {}};
    for (const Change& change : changes) {
        Picture after = m.pictures.back();
        change(after, w, h);
        PaperStep step = PaperStep::Diff(m.pictures.back().data(), after.data(), w, h, w, {0, 0, w, h});
        EXPECT_FALSE(step.empty());
        m.history.Push(std::move(step));
        m.pictures.push_back(std::move(after));
    }
    return m;
}

// The kinds of step a colouring is made of.
const Change kFill = [](Picture& p, int w, int h) {
    for (int y = h / 4; y < h * 3 / 4; ++y)
        for (int x = 0; x < w / 2; ++x) p[size_t(y) * w + x] = {240, 90, 90, 255};
};
const Change kStroke = [](Picture& p, int w, int h) {  // a soft diagonal line
    for (int i = 0; i < std::min(w, h); ++i)
        for (int d = -2; d <= 2; ++d)
            if (i + d >= 0 && i + d < w) p[size_t(i) * w + i + d] = {20, 60, 200, uint8_t(255 - 40 * std::abs(d))};
};
const Change kBlend = [](Picture& p, int w, int h) {  // the blending brush: colours mix a little
    for (int y = 0; y < h; y += 2)
        for (int x = w / 3; x < w; x += 3) {
            cb::Rgba8& c = p[size_t(y) * w + x];
            c = {uint8_t((c.r + 30) / 2), uint8_t((c.g + 200) / 2), c.b, c.a};
        }
};
const Change kPattern = [](Picture& p, int w, int h) {  // a pattern paper: every pixel its own
    for (int y = h / 2; y < h; ++y)
        for (int x = w / 2; x < w; ++x) p[size_t(y) * w + x] = {uint8_t(x * 7), uint8_t(y * 13), uint8_t(x ^ y), 255};
};
const Change kErase = [](Picture& p, int w, int h) {  // back to white in a band
    for (int y = 0; y < h; ++y)
        for (int x = w / 4; x < w / 4 + 6; ++x) p[size_t(y) * w + x] = kWhite;
};
const Change kPixel = [](Picture& p, int w, int) { p[size_t(3) * w + 5] = {1, 2, 3, 4}; };
const Change kClear = [](Picture& p, int, int) { std::fill(p.begin(), p.end(), kWhite); };

// Plays the whole replay in `frames` even steps, checking each frame on the way: every pixel is
// the picture before or after the step being shown.
void playThrough(SketchReplay& r, const Made& m, size_t first, int frames) {
    const size_t n = r.StepCount();
    for (int f = 1; f <= frames; ++f) {
        const double t = double(f) / frames;
        r.SeekTo(t);
        const size_t k = std::min(n - 1, size_t(t * double(n)));  // step shown (played index)
        const Picture& before = m.pictures[first + k];
        const Picture& after = m.pictures[first + k + 1];
        for (size_t i = 0; i < before.size(); ++i)
            ASSERT_TRUE(r.Shown()[i] == before[i] || r.Shown()[i] == after[i]) << "frame " << f << " pixel " << i;
    }
}

TEST(SketchReplay, EndsOnTheStoredColouringForEveryKindOfStep) {
    const struct {
        const char* name;
        std::vector<Change> changes;
    } cases[] = {
        {"fill", {kFill}},
        {"stroke over a fill", {kFill, kStroke}},
        {"blend", {kFill, kBlend}},
        {"pattern", {kPattern}},
        {"erase", {kFill, kStroke, kErase}},
        {"one pixel, colour and alpha", {kPixel}},
        {"clear to white", {kFill, kPattern, kClear}},
        {"all of them", {kFill, kStroke, kBlend, kPattern, kErase, kPixel, kClear, kFill, kStroke}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Made m = make(97, 61, c.changes);
        SketchReplay r(m.pictures.back(), m.w, m.h, m.history);
        ASSERT_TRUE(r.Prepare());
        EXPECT_EQ(r.StepCount(), c.changes.size());
        EXPECT_TRUE(r.FromWhite());
        EXPECT_TRUE(std::equal(m.pictures[0].begin(), m.pictures[0].end(), r.Shown())) << "does not start white";
        for (int frames : {7, 240}) {
            SketchReplay again(m.pictures.back(), m.w, m.h, m.history);
            again.Prepare();
            playThrough(again, m, 0, frames);
            EXPECT_TRUE(again.Finished());
            EXPECT_TRUE(std::equal(m.pictures.back().begin(), m.pictures.back().end(), again.Shown()))
                << "last frame differs, " << frames << " frames";
        }
    }
}

TEST(SketchReplay, AStepFlowsInFromOneEndOfItsPixels) {
    const Made m = make(97, 61, {kStroke});
    SketchReplay r(m.pictures.back(), m.w, m.h, m.history);
    r.Prepare();
    const cb::IntRect early = r.SeekTo(0.2);
    // A fifth of a diagonal stroke: a small rectangle at one of its ends.
    ASSERT_FALSE(early.empty());
    EXPECT_LE(early.w, 97 / 4 + 6);
    EXPECT_LE(early.h, 61 / 4 + 2);
    EXPECT_TRUE(early.y == 0 || early.y + early.h >= 56) << early.y;
    EXPECT_TRUE(r.SeekTo(0.1).empty()) << "the replay went back";
}

TEST(SketchReplay, AHistoryThatDoesNotReachWhiteStartsAtItsOldestPicture) {
    const Made m = make(64, 40, {kFill, kStroke, kPattern, kBlend});
    struct Case {
        const char* name;
        std::function<void(SketchHistory&)> change;
        size_t firstPicture;  // the picture the replay starts from
        size_t steps;
        size_t finalPicture;
    } cases[] = {
        {"oldest step dropped by a cap", [](SketchHistory& h) { h.DropOldest(); }, 1, 3, 4},
        {"a damaged step", [](SketchHistory& h) { h.listStep[1].png.resize(10); }, 2, 2, 4},
        {"the newest damaged", [](SketchHistory& h) { h.listStep[3].png.clear(); }, 4, 0, 4},
        {"redo steps are not part of the colouring", [](SketchHistory& h) { h.nApplied = 2; }, 0, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SketchHistory h = m.history;
        c.change(h);
        SketchReplay r(m.pictures[c.finalPicture], m.w, m.h, h);
        ASSERT_TRUE(r.Prepare());
        EXPECT_EQ(r.StepCount(), c.steps);
        EXPECT_EQ(r.FromWhite(), c.firstPicture == 0);
        const Picture& start = m.pictures[c.firstPicture];
        EXPECT_TRUE(std::equal(start.begin(), start.end(), r.Shown()));
        r.SeekTo(1);
        EXPECT_TRUE(r.Finished());
        const Picture& last = m.pictures[c.finalPicture];
        EXPECT_TRUE(std::equal(last.begin(), last.end(), r.Shown()));
    }
}

TEST(SketchReplay, PreparesABudgetAtATime) {
    const Made m = make(64, 40, {kFill, kStroke, kPattern, kBlend, kFill});
    SketchReplay r(m.pictures.back(), m.w, m.h, m.history);
    int calls = 1;
    while (!r.Prepare(1)) ++calls;
    EXPECT_GE(calls, 5);  // a step a call at least
    EXPECT_TRUE(r.FromWhite());
    r.SeekTo(1);
    EXPECT_TRUE(std::equal(m.pictures.back().begin(), m.pictures.back().end(), r.Shown()));
}

TEST(SketchReplay, AWholePaperStepIsUndoneAndMadeReadyOverSeveralCalls) {
    // A fill, a pattern over the whole paper, a stroke: the pattern's difference is decoded, laid,
    // walked and coloured a share a call, never in one.
    constexpr int W = G_Def::SIZE::PAPER_WIDTH, H = G_Def::SIZE::PAPER_HEIGHT;
    const Change whole = [](Picture& p, int w, int h) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p[size_t(y) * w + x] = {uint8_t(x * 3), uint8_t(y * 5), uint8_t(x ^ y), 255};
    };
    const Made m = make(W, H, {kFill, whole, kStroke});
    SketchReplay r(m.pictures.back(), W, H, m.history);
    int calls = 1;
    while (!r.Prepare()) ++calls;
    EXPECT_GE(calls, 6) << "the whole-paper step was undone in one call";
    EXPECT_TRUE(r.FromWhite());
    // Ready for the fill at once, for the pattern after several calls of a frame's share.
    int ahead = 0;
    while (!r.Ready(0.5) && ahead < 1000) r.PrepareAhead(), ++ahead;
    EXPECT_GE(ahead, 6) << "the whole-paper step was made ready in one call";
    for (int f = 1; f <= 30; ++f) {
        const double t = f / 30.0;
        while (!r.Ready(t)) r.PrepareAhead();
        r.SeekTo(t);
        const size_t k = std::min<size_t>(2, size_t(t * 3));
        for (size_t i = 0; i < m.pictures[0].size(); i += 997)
            ASSERT_TRUE(r.Shown()[i] == m.pictures[k][i] || r.Shown()[i] == m.pictures[k + 1][i]) << f << " " << i;
    }
    EXPECT_TRUE(r.Finished());
    EXPECT_TRUE(std::equal(m.pictures.back().begin(), m.pictures.back().end(), r.Shown()));
}

// The detail view's "watch again" on a stored colouring with its history.
class Replay : public apptest::AppFixture {
protected:
    static constexpr int kW = G_Def::SIZE::PAPER_WIDTH, kH = G_Def::SIZE::PAPER_HEIGHT;

    void store(const std::vector<Change>& changes) {
        made = make(kW, kH, changes);
        cb::Texture t(kW, kH);
        std::copy(made.pictures.back().begin(), made.pictures.back().end(), t.data());
        Sketch_Info& info = G_Data::Instance().arrSketch.at(0);
        info.txbyte = t.encodePng();
        SketchHistory& h = HistoryCtr::Instance().Get(0);
        h = made.history;
        h.nPictureHash = HistoryCtr::PictureHash(info);
    }
    DetailReplayCtr& replay() { return ctr<DetailReplayCtr>("SelectSketch"); }
    bool detailShows(const Picture& p) {
        const cb::Texture& t = *select().txDetail;
        return std::equal(p.begin(), p.end(), t.data());
    }
    Made made;
};

TEST_F(Replay, PlaysFromWhiteToTheStoredColouringWithMusicAndEndsOnIt) {
    startToGrid();
    store({kFill, kStroke, kPattern, kClear, kFill, kStroke});
    tap("Slot0");
    ASSERT_TRUE(detailShows(made.pictures.back()));
    SoundMgr& sound = *G_Data::Instance().scSoundMgr;
    sound.StopSound();
    tap("DetailReplay");
    ASSERT_TRUE(replay().Playing());
    EXPECT_FALSE(isActive("DetailReplay"));
    EXPECT_TRUE(isActive("ReplayStop"));
    EXPECT_EQ(sound.eBGM_Now, SoundMgr::BGM_LIST::MAIN);
    EXPECT_EQ(sound.GetPlaySound(), SoundMgr::SOUND_LIST::MAX) << "the replay's button clicked";
    // The history is walked back a budget a frame (whole-paper steps take one each).
    int frames = 0;
    while (!replay().Current()->Prepared() && frames < 120) step(), ++frames;
    EXPECT_TRUE(detailShows(made.pictures[0])) << "the replay starts on white paper";
    while (replay().Playing() && frames < 60 * 25) step(), ++frames;
    EXPECT_FALSE(replay().Playing());
    // About ten seconds, never over twenty.
    EXPECT_GE(frames, 60 * 9);
    EXPECT_LE(frames, 60 * 12);
    EXPECT_TRUE(detailShows(made.pictures.back())) << "the last frame is not the stored colouring";
    EXPECT_TRUE(isActive("DetailReplay"));
    EXPECT_FALSE(isActive("ReplayStop"));
}

TEST_F(Replay, ATapStopsItOnTheStoredColouring) {
    startToGrid();
    store({kFill, kPattern, kStroke});
    tap("Slot0");
    tap("DetailReplay");
    step(200);
    ASSERT_TRUE(replay().Playing());
    EXPECT_FALSE(detailShows(made.pictures.back()));
    tap("ReplayStop");
    EXPECT_FALSE(replay().Playing());
    EXPECT_TRUE(detailShows(made.pictures.back()));
    EXPECT_TRUE(isActive("DetailReplay"));
    // The back key during a replay closes the view, and opening it again shows the colouring.
    tap("DetailReplay");
    step(100);
    back();
    EXPECT_FALSE(replay().Playing());
    tap("Slot0");
    EXPECT_TRUE(detailShows(made.pictures.back()));
}

TEST_F(Replay, NoStepsKeptSaysSoAndShowsTheColouring) {
    startToGrid();
    tap("Slot0");
    tap("DetailReplay");
    EXPECT_FALSE(replay().Playing());
    EXPECT_EQ(balloonText(), "No steps of this colouring are kept to watch.");
    EXPECT_TRUE(isActive("DetailReplay"));
}

}  // namespace

namespace {

// A small APNG reader for the saved replay: every chunk's CRC, the frame control and data chunks'
// sequence numbers (0, 1, 2... over fcTL and fdAT together), the first frame as the default image
// over the whole picture, and each frame drawn as the file says (no disposal, source blend).
struct ApngRead {
    int width = 0, height = 0;
    uint32_t frames = 0;  // acTL's count
    uint32_t fcTLs = 0;   // frame controls found
    int totalDelayMs = 0;
    std::vector<cb::Rgba8> first, last;  // top row first
    std::string error;
};

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

ApngRead readApng(const std::vector<uint8_t>& f) {
    ApngRead r;
    auto fail = [&](std::string why) {
        r.error = std::move(why);
        return r;
    };
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (f.size() < 8 || !std::equal(sig, sig + 8, f.begin())) return fail("no PNG signature");
    uint32_t nextSeq = 0;
    struct Pending {
        uint32_t w = 0, h = 0, x = 0, y = 0;
        std::vector<uint8_t> z;
        bool open = false;
    } frame;
    std::vector<uint8_t> ihdr;
    auto draw = [&]() -> bool {
        if (!frame.open) return true;
        // The frame's pixels: a PNG of its own size around its data.
        std::vector<uint8_t> png(sig, sig + 8);
        auto put = [&](const char* type, const std::vector<uint8_t>& d) {
            for (int s = 24; s >= 0; s -= 8) png.push_back(uint8_t(d.size() >> s));
            const size_t at = png.size();
            png.insert(png.end(), type, type + 4);
            png.insert(png.end(), d.begin(), d.end());
            const uint32_t crc = cb::png::crc32(png.data() + at, d.size() + 4);
            for (int s = 24; s >= 0; s -= 8) png.push_back(uint8_t(crc >> s));
        };
        std::vector<uint8_t> h = ihdr;
        for (int i = 0; i < 4; ++i)
            h[size_t(i)] = uint8_t(frame.w >> (24 - 8 * i)), h[size_t(4 + i)] = uint8_t(frame.h >> (24 - 8 * i));
        put("IHDR", h);
        put("IDAT", frame.z);
        put("IEND", {});
        cb::png::Image img;
        if (!cb::png::decode(png, img)) return false;
        if (frame.x + frame.w > uint32_t(r.width) || frame.y + frame.h > uint32_t(r.height)) return false;
        for (uint32_t y = 0; y < frame.h; ++y)
            std::memcpy(&r.last[size_t(frame.y + y) * size_t(r.width) + frame.x],
                        img.rgba.data() + size_t(y) * frame.w * 4, frame.w * 4);
        if (r.fcTLs == 1) r.first = r.last;
        frame = {};
        return true;
    };
    size_t pos = 8;
    bool ended = false;
    while (pos + 12 <= f.size() && !ended) {
        const uint32_t len = be32(&f[pos]);
        if (pos + 12 + len > f.size()) return fail("a chunk runs past the end");
        const std::string type(reinterpret_cast<const char*>(&f[pos + 4]), 4);
        const uint8_t* d = &f[pos + 8];
        if (cb::png::crc32(&f[pos + 4], len + 4) != be32(d + len)) return fail("CRC of " + type);
        if (type == "IHDR") {
            ihdr.assign(d, d + len);
            r.width = int(be32(d));
            r.height = int(be32(d + 4));
            r.last.assign(size_t(r.width) * size_t(r.height), {});
        } else if (type == "acTL") {
            r.frames = be32(d);
        } else if (type == "fcTL") {
            if (!draw()) return fail("a frame does not decode");
            if (be32(d) != nextSeq++) return fail("fcTL sequence number");
            frame.w = be32(d + 4), frame.h = be32(d + 8), frame.x = be32(d + 12), frame.y = be32(d + 16);
            const int num = (d[20] << 8) | d[21], den = (d[22] << 8) | d[23];
            r.totalDelayMs += num * 1000 / (den ? den : 100);
            if (d[24] != 0 || d[25] != 0) return fail("disposal or blending other than none / source");
            if (r.fcTLs == 0 && (frame.w != uint32_t(r.width) || frame.h != uint32_t(r.height) || frame.x || frame.y))
                return fail("the first frame is not the whole picture");
            frame.open = true;
            ++r.fcTLs;
        } else if (type == "IDAT") {
            if (r.fcTLs != 1) return fail("IDAT that is not the first frame's");
            frame.z.insert(frame.z.end(), d, d + len);
        } else if (type == "fdAT") {
            if (be32(d) != nextSeq++) return fail("fdAT sequence number");
            if (r.fcTLs < 2) return fail("fdAT in the first frame");
            frame.z.insert(frame.z.end(), d + 4, d + len);
        } else if (type == "IEND") {
            if (!draw()) return fail("a frame does not decode");
            ended = true;
        }
        pos += 12 + len;
    }
    if (!ended) return fail("no IEND");
    if (r.frames != r.fcTLs)
        return fail("acTL counts " + std::to_string(r.frames) + " frames, the file has " + std::to_string(r.fcTLs));
    return r;
}

// A paper-sized picture as the movie shows it: with the line art, halved, top row first.
std::vector<cb::Rgba8> asMovieFrame(const Picture& colouring, const cb::Texture& line) {
    cb::Texture t(G_Def::SIZE::PAPER_WIDTH, G_Def::SIZE::PAPER_HEIGHT);
    std::copy(colouring.begin(), colouring.end(), t.data());
    cb::Texture half(ReplayMovie::Width(), ReplayMovie::Height());
    cb::downscaleInto(*GalleryExport::ComposeSketch(t, line), half);
    std::vector<cb::Rgba8> out;
    for (int y = half.height() - 1; y >= 0; --y)
        out.insert(out.end(), half.data() + size_t(y) * half.width(), half.data() + size_t(y + 1) * half.width());
    return out;
}

TEST_F(Replay, SavedAsAnAnimatedPngThatPlaysFromWhiteToTheColouring) {
    cb::DateTime::setNowForTest(cb::DateTime{2025, 2, 1, 9, 5, 3, 250});
    startToGrid();
    store({kFill, kStroke, kPattern, kBlend, kClear, kFill, kStroke});
    tap("Slot0");
    replay().fSaveFrameBudgetMs = 0;  // a step a frame: the bar is seen moving
    tap("DetailSaveReplay");
    ASSERT_TRUE(replay().Saving());
    EXPECT_TRUE(isActive("SaveReplayProgress"));
    EXPECT_FALSE(isActive("DetailSaveReplay"));
    const apptest::fs::path file = work() / "SaveSketch" / "MySketch_2025-02-01 09_05_03 replay.png";
    const cb::Image& fill = *active("SaveReplayFill")->getComponent<cb::Image>();
    float last = fill.fillAmount();
    int frames = 0, moved = 0;
    while (replay().Saving() && frames < 1000) {
        EXPECT_FALSE(apptest::fs::exists(file)) << "written before it was made";
        step(), ++frames;
        if (!replay().Saving()) break;
        EXPECT_GE(fill.fillAmount(), last);
        moved += fill.fillAmount() > last;
        last = fill.fillAmount();
    }
    EXPECT_GT(frames, 90) << "made in one go";
    EXPECT_GT(moved, 80);
    EXPECT_FALSE(isActive("SaveReplayProgress"));
    EXPECT_TRUE(isActive("DetailSaveReplay"));
    ASSERT_TRUE(apptest::fs::exists(file));
    EXPECT_EQ(balloonText(), "Saved in the folder " + (work() / "SaveSketch").lexically_normal().string() +
                                 " as\nMySketch_2025-02-01 09_05_03 replay.png");
    const std::vector<uint8_t> bytes = apptest::readFile(file);
    EXPECT_LT(bytes.size(), size_t(10) << 20);
    const ApngRead movie = readApng(bytes);
    ASSERT_EQ(movie.error, "");
    EXPECT_EQ(movie.width, 806);
    EXPECT_EQ(movie.height, 521);
    EXPECT_GE(movie.frames, 8u);  // at least one frame a step, and the first
    EXPECT_LE(movie.frames, 92u);
    EXPECT_EQ(movie.totalDelayMs, ReplayMovie::kHoldStartMs + ReplayMovie::kPlayMs + ReplayMovie::kHoldEndMs);
    const cb::Texture& line = *select().ImgSelect_Line->sprite()->texture;
    EXPECT_TRUE(movie.first == asMovieFrame(made.pictures[0], line)) << "the first frame is not white paper";
    EXPECT_TRUE(movie.last == asMovieFrame(made.pictures.back(), line)) << "the last frame is not the colouring";
    // Viewers without animation show the default image: the first frame.
    cb::png::Image still;
    ASSERT_TRUE(cb::png::decode(bytes, still));
    EXPECT_EQ(still.width, 806);

    // The file made in steps over the frames is the one made at once.
    cb::Texture colouring(kW, kH);
    std::copy(made.pictures.back().begin(), made.pictures.back().end(), colouring.data());
    EXPECT_TRUE(bytes == ReplayMovie::Make(colouring, line, made.history)) << "the steps changed the file";
}

TEST(ReplayMovie, TheFileIsTheSameHoweverItsStepsAreSpread) {
    // A replay whose walk back takes several steps (a whole-paper step among small ones), made at
    // once and a step at a time with every frame's rectangle composed and shrunk alone, against
    // the movie frames drawn whole.
    constexpr int W = G_Def::SIZE::PAPER_WIDTH, H = G_Def::SIZE::PAPER_HEIGHT;
    const Made m = make(W, H, {kFill, kStroke, kPattern, kPixel, kBlend, kErase, kClear, kStroke, kPixel});
    cb::Texture colouring(W, H), line(W, H);
    std::copy(m.pictures.back().begin(), m.pictures.back().end(), colouring.data());
    line.fill32({0, 0, 0, 0});
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if ((x + y) % 61 < 3) line.setPixel32(x, y, {40, 30, 50, uint8_t(120 + (x % 3) * 60)});
    const std::vector<uint8_t> once = ReplayMovie::Make(colouring, line, m.history);
    ReplayMovieJob job(colouring, line, m.history);
    float progress = job.Progress();
    int steps = 0;
    while (job.Step()) {
        EXPECT_GE(job.Progress(), progress);
        progress = job.Progress();
        ++steps;
    }
    EXPECT_GT(steps, ReplayMovie::kPlayFrames);
    EXPECT_EQ(job.Progress(), 1.0f);
    EXPECT_TRUE(job.Take() == once);
    const ApngRead movie = readApng(once);
    ASSERT_EQ(movie.error, "");
    EXPECT_TRUE(movie.first == asMovieFrame(m.pictures[0], line));
    EXPECT_TRUE(movie.last == asMovieFrame(m.pictures.back(), line));
}

TEST_F(Replay, ATapOnTheBarOrLeavingStopsTheSavingAndWritesNothing) {
    startToGrid();
    store({kFill, kStroke, kPattern, kBlend, kClear, kFill, kStroke});
    tap("Slot0");
    replay().fSaveFrameBudgetMs = 0;
    tap("DetailSaveReplay");
    step(5);
    ASSERT_TRUE(replay().Saving());
    tap("SaveReplayProgress");
    EXPECT_FALSE(replay().Saving());
    EXPECT_EQ(balloonText(), "The replay was not saved.");
    EXPECT_FALSE(isActive("SaveReplayProgress"));
    EXPECT_TRUE(isActive("DetailSaveReplay"));
    EXPECT_TRUE(isActive("DetailReplay"));
    step(200);
    EXPECT_FALSE(apptest::fs::exists(work() / "SaveSketch")) << "something was written";
    // Back closes the view mid-way: nothing either.
    tap("DetailSaveReplay");
    step(5);
    ASSERT_TRUE(replay().Saving());
    back();
    EXPECT_FALSE(replay().Saving());
    step(200);
    EXPECT_FALSE(apptest::fs::exists(work() / "SaveSketch")) << "something was written";
}

TEST_F(Replay, SavingWithNoStepsKeptWritesNothing) {
    startToGrid();
    tap("Slot0");
    tap("DetailSaveReplay");
    EXPECT_EQ(balloonText(), "No steps of this colouring are kept to watch.");
    EXPECT_FALSE(apptest::fs::exists(work() / "SaveSketch"));
}

}  // namespace
