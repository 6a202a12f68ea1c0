// What a chosen picture's file says about itself before it is decoded (the browser's page asks
// the module before the browser decodes anything): its kind, claimed size, Exif orientation and
// whether it reaches its end, the same however the file is fed in pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/PictureHeader.h"
#include "codecs/Png.h"
#include "support/ImportFixtures.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes pngFile(int w, int h) {
    const std::vector<uint8_t> rgba(size_t(w) * h * 4, 200);
    return cb::png::encode(rgba.data(), w, h, w * 4);
}

Bytes jpegFile(int w, int h) {
    importfix::GrayPicture g{w, h, std::vector<uint8_t>(size_t(w) * h)};
    for (size_t i = 0; i < g.v.size(); ++i) g.v[i] = uint8_t(i * 37);
    return importfix::jpeg(g, 80);
}

// An Exif block with the orientation `tag` right after the start marker.
Bytes withExif(Bytes jpeg, int tag) {
    const Bytes app1 = {0xFF, 0xE1, 0, 30, 'E',  'x',  'i', 'f', 0, 0, 'M', 'M', 0, 42,           0, 0,
                        0,    8,    0, 1,  0x01, 0x12, 0,   3,   0, 0, 0,   1,   0, uint8_t(tag), 0, 0};
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    return jpeg;
}

Bytes cut(Bytes b, size_t keep) {
    b.resize(keep);
    return b;
}

Bytes plus(Bytes b, const Bytes& tail) {
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

TEST(PictureHeader, SaysKindSizeOrientationAndWholenessHoweverTheFileArrives) {
    using K = cb::PictureHeader::Kind;
    const Bytes png = pngFile(37, 23), jpeg = jpegFile(41, 19);
    struct Case {
        std::string what;
        Bytes bytes;
        K kind;
        uint32_t w, h;
        int orientation;
        bool whole;
    };
    const std::vector<Case> cases = {
        {"a PNG", png, K::Png, 37, 23, 1, true},
        {"a PNG without its last bytes", cut(png, png.size() - 3), K::Png, 37, 23, 1, false},
        {"a PNG cut in its header", cut(png, 20), K::Png, 0, 0, 1, false},
        {"the PNG signature alone", cut(png, 8), K::Png, 0, 0, 1, false},
        {"a JPEG", jpeg, K::Jpeg, 41, 19, 1, true},
        {"a JPEG with what a camera appends", plus(jpeg, {1, 2, 3, 0xFF}), K::Jpeg, 41, 19, 1, true},
        {"a JPEG cut in its picture", cut(jpeg, jpeg.size() - 20), K::Jpeg, 41, 19, 1, false},
        {"a JPEG taken on its side", withExif(jpeg, 6), K::Jpeg, 41, 19, 6, true},
        {"a JPEG whose Exif says nonsense", withExif(jpeg, 9), K::Jpeg, 41, 19, 1, true},
        {"a JPEG's start alone", {0xFF, 0xD8, 0xFF, 0xE0}, K::Jpeg, 0, 0, 1, false},
        {"three bytes of a JPEG", {0xFF, 0xD8, 0xFF}, K::None, 0, 0, 1, false},
        {"a GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, K::None, 0, 0, 1, false},
        {"nothing", {}, K::None, 0, 0, 1, false},
    };
    for (const Case& c : cases) {
        for (const size_t piece : {size_t(1), size_t(2), size_t(7), size_t(64), c.bytes.size() + 1}) {
            cb::PictureHeaderReader r(c.bytes.size());
            for (size_t at = 0; at < c.bytes.size() && !r.done(); at += piece)
                r.feed(std::span(c.bytes).subspan(at, std::min(piece, c.bytes.size() - at)));
            const cb::PictureHeader& h = r.result();
            const std::string where = c.what + ", pieces of " + std::to_string(piece);
            EXPECT_EQ(h.kind, c.kind) << where;
            EXPECT_EQ(h.width, c.w) << where;
            EXPECT_EQ(h.height, c.h) << where;
            EXPECT_EQ(h.orientation, c.orientation) << where;
            EXPECT_EQ(h.whole, c.whole) << where;
        }
    }
}

TEST(PictureHeader, StopsReadingOnceTheAnswerIsKnown) {
    // A PNG's chunks are skipped by their lengths: its pixels need not be fed.
    const Bytes png = pngFile(300, 200);
    cb::PictureHeaderReader r(png.size());
    r.feed(std::span(png).first(33));  // the signature and the header chunk
    EXPECT_FALSE(r.done());
    EXPECT_EQ(r.result().width, 300u);
    r.feed(std::span(png).subspan(33));
    EXPECT_TRUE(r.done());
    EXPECT_TRUE(r.result().whole);

    // A JPEG is done at its end marker, whatever follows.
    const Bytes jpeg = plus(jpegFile(16, 16), Bytes(1000, 0));
    cb::PictureHeaderReader j(jpeg.size());
    j.feed(std::span(jpeg).first(jpeg.size() - 1000));
    EXPECT_TRUE(j.done());
    EXPECT_TRUE(j.result().whole);

    // A header claiming the largest sizes is read as claimed, for the caller to refuse.
    Bytes huge = cut(pngFile(1, 1), 33);
    huge[16] = huge[17] = huge[18] = huge[19] = 0xFF;
    EXPECT_EQ(cb::readPictureHeader(huge).width, 0xFFFFFFFFu);
}

}  // namespace
