// The selection screen's pictures: thumbnails held at the slot's size, the detail view's
// paper-sized colouring and the export made from it; stored bytes that are not a paper-sized
// picture (a header declaring a huge picture, another size, damage) show and export as white paper.
#include <gtest/gtest.h>
#include <libdeflate.h>

#include "codecs/Png.h"
#include "screens/AppTestSupport.h"
#include "screens/GalleryExport.h"
#include "screens/ThumbMaker.h"

namespace {

namespace fs = std::filesystem;
constexpr int kW = G_Def::SIZE::PAPER_WIDTH, kH = G_Def::SIZE::PAPER_HEIGHT;
constexpr cb::Rgba8 kWhite{255, 255, 255, 255};

std::vector<uint8_t> solidPng(int w, int h, cb::Rgba8 c) {
    std::vector<cb::Rgba8> px(size_t(w) * size_t(h), c);
    return cb::png::encode(reinterpret_cast<const uint8_t*>(px.data()), w, h, std::ptrdiff_t(w) * 4);
}

void be32(std::vector<uint8_t>& o, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) o.push_back(uint8_t(v >> s));
}

void chunk(std::vector<uint8_t>& o, const char* type, const std::vector<uint8_t>& data) {
    be32(o, uint32_t(data.size()));
    const size_t start = o.size();
    o.insert(o.end(), type, type + 4);
    o.insert(o.end(), data.begin(), data.end());
    be32(o, libdeflate_crc32(0, o.data() + start, data.size() + 4));
}

// A valid RGBA PNG of w x h transparent black pixels whose image data is a few megabytes of
// deflate at most: a zero literal, then back-references of 258 bytes at distance 1 (fixed codes),
// so a 8192 x 8192 picture (256 MiB of pixels) is stored in under 2 MB, written without ever
// holding the pixels.
std::vector<uint8_t> bombPng(uint32_t w, uint32_t h) {
    std::vector<uint8_t> z = {0x78, 0x01};
    uint32_t acc = 0;
    int bits = 0;
    auto put = [&](uint32_t v, int n) {  // n bits, least significant first
        acc |= v << bits;
        bits += n;
        while (bits >= 8) {
            z.push_back(uint8_t(acc));
            acc >>= 8;
            bits -= 8;
        }
    };
    auto code = [&](uint32_t c, int n) {  // a Huffman code, most significant bit first
        for (int i = n - 1; i >= 0; --i) put((c >> i) & 1, 1);
    };
    const uint64_t total = uint64_t(h) * (1 + uint64_t(w) * 4);  // every filter byte and sample is 0
    put(1, 1);                                                   // the last block
    put(1, 2);                                                   // fixed Huffman codes
    code(0x30, 8);                                               // literal 0
    uint64_t left = total - 1;
    for (; left >= 258; left -= 258) {
        code(0xC5, 8);  // length 258 (code 285)
        code(0, 5);     // distance 1
    }
    for (; left > 0; --left) code(0x30, 8);
    code(0, 7);  // end of block
    if (bits) put(0, 8 - bits);
    const uint32_t adler = uint32_t((total % 65521) << 16 | 1);
    be32(z, adler);

    std::vector<uint8_t> o = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    be32(ihdr, w);
    be32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(o, "IHDR", ihdr);
    chunk(o, "IDAT", z);
    chunk(o, "IEND", {});
    return o;
}

class SelectPictures : public apptest::AppFixture {
protected:
    // Stores the bytes as sketch `index`'s colouring and opens every sketch.
    void store(int index, const std::vector<uint8_t>& bytes) {
        fs::create_directories(work() / "SaveData");
        Sketch_Info info;
        info.txbyte = bytes;
        G_SaveCtr::BinarySerialize(info, saveFile(index).string());
        G_SaveCtr::BinarySerialize(std::vector<bool>(12, false),
                                   (work() / "SaveData" / G_SaveCtr::kLockFileName).string());
    }
};

TEST(SelectPicturesFixture, TheBombIsAValidPictureOfItsDeclaredSize) {
    // A smaller one of the same making decodes; the big one is only ever refused by its header.
    cb::png::Image img;
    ASSERT_TRUE(cb::png::decode(bombPng(300, 200), img));
    EXPECT_EQ(img.width, 300);
    EXPECT_EQ(img.height, 200);
    EXPECT_TRUE(std::all_of(img.rgba.begin(), img.rgba.end(), [](uint8_t b) { return b == 0; }));
    int w = 0, h = 0;
    ASSERT_TRUE(cb::png::readSize(bombPng(8192, 8192), w, h));
    EXPECT_EQ(w, 8192);
    EXPECT_EQ(h, 8192);
}

TEST_F(SelectPictures, OnlyAPaperSizedColouringIsShownAndExported) {
    const cb::Rgba8 red{200, 30, 40, 255};
    std::vector<uint8_t> damaged = solidPng(kW, kH, red);
    damaged.resize(damaged.size() - 40);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"a paper-sized colouring", solidPng(kW, kH, red), true},
        {"a header declaring 8192 x 8192 (a decompression bomb)", bombPng(8192, 8192), false},
        {"another size that decodes", solidPng(1024, 640, red), false},
        {"one column wider than the paper", solidPng(kW + 1, kH, red), false},
        {"damaged image data", damaged, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) store(int(i), cases[i].bytes);
    launch();
    startToGrid();
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const cb::Rgba8 want = c.shown ? red : kWhite;
        // The thumbnail: the slot's size whatever the file declares.
        const cb::Texture& thumb = *select().txList[i];
        EXPECT_EQ(thumb.width(), 484) << c.what;
        EXPECT_EQ(thumb.height(), 313) << c.what;
        EXPECT_EQ(thumb.getPixel32(242, 156), want) << c.what;

        // The detail view: the paper's size.
        tap("Slot" + std::to_string(i));
        ASSERT_TRUE(isActive("DetailSave")) << c.what;
        const cb::Texture& detail = *select().txDetail;
        EXPECT_EQ(detail.width(), kW) << c.what;
        EXPECT_EQ(detail.height(), kH) << c.what;
        EXPECT_EQ(detail.getPixel32(kW / 2, kH / 2), want) << c.what;

        // The export: that colouring under the sketch's line art.
        cb::DateTime::setNowForTest(cb::DateTime{2025, 2, 1, 9, 5, int(i), 0});
        tap("DetailSave");
        const fs::path file = work() / "SaveSketch" / GalleryExport::FileName({2025, 2, 1, 9, 5, int(i), 0});
        ASSERT_TRUE(fs::exists(file)) << c.what;
        cb::png::Image out;
        ASSERT_TRUE(cb::png::decode(apptest::readFile(file), out)) << c.what;
        ASSERT_EQ(out.width, kW) << c.what;
        ASSERT_EQ(out.height, kH) << c.what;
        // Exactly what the export makes of the expected colouring.
        cb::Texture colouring(kW, kH);
        colouring.fill32(want);
        const cb::TexturePtr expected = GalleryExport::ComposeSketch(
            colouring, *cb::Resources::readTexture(Page_Select_Ctr::SketchLinePath(int(i) + 1)));
        int mismatched = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint8_t* p = &out.rgba[(size_t(kH - 1 - y) * kW + x) * 4];
                if (cb::Rgba8{p[0], p[1], p[2], p[3]} != expected->getPixel32(x, y)) ++mismatched;
            }
        EXPECT_EQ(mismatched, 0) << c.what;
        tap("DetailHome");
    }
}

TEST_F(SelectPictures, TheDetailViewsPictureIsLetGoWhenTheViewCloses) {
    startToGrid();
    tap("Slot0");
    ASSERT_TRUE(select().txDetail);
    std::weak_ptr<cb::Texture> detail = select().txDetail;
    std::weak_ptr<cb::Texture> lineArt = active("DetailLine")->getComponent<cb::Image>()->sprite()->texture;
    tap("DetailHome");
    EXPECT_TRUE(detail.expired());
    EXPECT_TRUE(lineArt.expired()) << "the detail view's line art is not kept by a cache";
    // Played and back: open again, then let go while the play screen shows.
    tap("Slot0");
    playFromDetail();
    EXPECT_FALSE(select().txDetail);
    EXPECT_FALSE(engine().find("DetailLine")->getComponent<cb::Image>()->sprite());
}

// Home from the play screen hands its paper and line art to the detail view: the view shows what
// decoding the stored colouring and reading the line art afresh would show.
TEST_F(SelectPictures, TheDetailViewAfterHomeShowsWhatWasStored) {
    std::vector<cb::Rgba8> px(size_t(kW) * kH);
    for (size_t i = 0; i < px.size(); ++i) px[i] = {uint8_t(i * 7), uint8_t(i >> 3), uint8_t(i >> 11), 255};
    store(1, cb::png::encode(reinterpret_cast<const uint8_t*>(px.data()), kW, kH, std::ptrdiff_t(kW) * 4));
    launch();
    startToGrid();
    tap("Slot1");
    playFromDetail();
    tap("Paper");  // a dot of the crayon: the paper is not what was stored before
    step(5);
    const std::vector<uint8_t> before = *G_Data::Instance().arrSketch[1].txbyte;
    const size_t taken = ThumbMaker::Instance().Taken();
    tap("PlayHome");
    untilWritten();
    ASSERT_TRUE(isActive("DetailSave"));
    const std::vector<uint8_t>& stored = *G_Data::Instance().arrSketch[1].txbyte;
    EXPECT_NE(stored, before) << "the dot was stored";
    cb::Texture decoded(0, 0);
    ASSERT_TRUE(decoded.loadPng(stored));
    const cb::Texture& detail = *select().txDetail;
    ASSERT_EQ(detail.width(), kW);
    EXPECT_TRUE(std::equal(detail.pixels().begin(), detail.pixels().end(), decoded.pixels().begin()));
    const cb::TexturePtr line = active("DetailLine")->getComponent<cb::Image>()->sprite()->texture;
    const cb::TexturePtr fresh = cb::Resources::readTexture(Page_Select_Ctr::SketchLinePath(2));
    ASSERT_EQ(line->width(), fresh->width());
    EXPECT_TRUE(std::equal(line->pixels().begin(), line->pixels().end(), fresh->pixels().begin()));
    // The slot's thumbnail was shrunk from the handed paper: what shrinking the decoded bytes gives.
    EXPECT_EQ(ThumbMaker::Instance().Taken() - taken, 1u);
    const cb::Texture& thumb = *select().txList[1];
    cb::Texture want(0, 0);
    want.resize(thumb.width(), thumb.height(), kWhite);
    cb::downscaleInto(decoded, want);
    EXPECT_TRUE(std::equal(thumb.pixels().begin(), thumb.pixels().end(), want.pixels().begin()));
}

// The thumbnails made ahead (on Start for the first page, and for the pages beside the one shown)
// are the very pictures the slide would have decoded itself: the slots' textures equal the
// stored colourings and the line art shrunk here, pixel for pixel, while the slide took what was
// made. A colouring that changed after it was made ahead is decoded again, not shown stale.
TEST_F(SelectPictures, ThumbnailsMadeAheadEqualTheDirectOnes) {
    // Grained colourings (every pixel its own), so a shrink that averaged other pixels shows.
    auto grained = [](int seed) {
        std::vector<cb::Rgba8> px(size_t(kW) * kH);
        for (size_t i = 0; i < px.size(); ++i) {
            const uint32_t v = uint32_t(i * 2654435761u) ^ uint32_t(seed * 40503);
            px[i] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 255};
        }
        return cb::png::encode(reinterpret_cast<const uint8_t*>(px.data()), kW, kH, std::ptrdiff_t(kW) * 4);
    };
    for (int i = 0; i < 12; ++i)
        if (i != 3 && i != 10) store(i, grained(i));  // two never coloured: white paper
    launch();
    auto shrunk = [](const cb::Texture& full, const cb::Texture& like, cb::Rgba8 fill) {
        auto t = std::make_unique<cb::Texture>(0, 0);
        t->resize(like.width(), like.height(), fill);
        cb::downscaleInto(full, *t);
        return t;
    };
    auto direct = [&](int index, const cb::Texture& like) {
        const auto& bytes = G_Data::Instance().arrSketch[size_t(index)].txbyte;
        cb::Texture paper(0, 0);
        if (!bytes) return shrunk(cb::Texture(0, 0), like, kWhite);  // resized white, nothing drawn
        EXPECT_TRUE(paper.loadPng(*bytes));
        return shrunk(paper, like, kWhite);
    };
    auto checkPage = [&](int page, const char* when) {
        for (int s = 0; s < Page_Select_Ctr::kSlots; ++s) {
            const int index = (page - 1) * Page_Select_Ctr::kSlots + s;
            const cb::Texture& thumb = *select().txList[size_t(s)];
            const cb::Texture& line = *select().txLineList[size_t(s)];
            const auto want = index == 3 || index == 10 ? nullptr : direct(index, thumb);
            const auto wantLine =
                shrunk(*cb::Resources::readTexture(Page_Select_Ctr::SketchLinePath(index + 1)), line, {});
            ASSERT_EQ(thumb.width(), 484);
            if (want)
                EXPECT_TRUE(std::equal(thumb.pixels().begin(), thumb.pixels().end(), want->pixels().begin()))
                    << when << ", sketch " << index + 1;
            else
                EXPECT_TRUE(
                    std::all_of(thumb.pixels().begin(), thumb.pixels().end(), [](cb::Rgba8 p) { return p == kWhite; }))
                    << when << ", sketch " << index + 1;
            EXPECT_TRUE(std::equal(line.pixels().begin(), line.pixels().end(), wantLine->pixels().begin()))
                << when << ", line art " << index + 1;
        }
    };
    ThumbMaker& maker = ThumbMaker::Instance();
    const size_t takenBefore = maker.Taken();
    tap("StartButton");
    maker.Drain();  // a window's fade leaves the thread the time; a test's frames run back to back
    for (int i = 0; i < 60 && !isActive("SelectRoot"); ++i) step();
    step(40);
    checkPage(1, "the first page");
    EXPECT_EQ(maker.Taken() - takenBefore, 12u) << "the first page was made while the fade ran";
    // The grid asked for its neighbours (page 2; page 3 holds only the add card): twelve
    // thumbnails wait made.
    maker.Drain();
    EXPECT_EQ(maker.Held(), 12u);
    tap("PageNext");
    EXPECT_EQ(maker.Taken() - takenBefore, 24u) << "the slide took what was made ahead";
    checkPage(2, "page 2, made ahead");

    // Page 1 is made ahead again while page 2 shows; sketch 2's colouring changes meanwhile.
    step(2);
    maker.Drain();
    G_Data::Instance().arrSketch[1].txbyte = grained(99);
    tap("PagePrev");
    checkPage(1, "page 1 with sketch 2 changed after it was made ahead");
}

}  // namespace
