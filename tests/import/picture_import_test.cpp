#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "import/ImportJob.h"
#include "library/ImportedSketches.h"
#include "import/Picture_Import.h"
#include "codecs/ExifOrientation.h"
#include "codecs/Png.h"
#include "regionmap/RegionCheck.h"
#include "support/ImportFixtures.h"
#include "support/TempDir.h"
#include "screens/ImportWords.h"

using namespace picture_import;

namespace {

constexpr int W = 1613, H = 1042;

std::vector<uint8_t> pngOf(const GrayPicture& g) {
    std::vector<uint8_t> rgba(g.v.size() * 4);
    for (size_t i = 0; i < g.v.size(); ++i) {
        rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = g.v[i];
        rgba[i * 4 + 3] = 255;
    }
    return cb::png::encode(rgba.data(), g.width, g.height, std::ptrdiff_t(g.width) * 4);
}

std::string refusal(const std::vector<uint8_t>& bytes) {
    try {
        importPicture(bytes, W, H);
    } catch (const ImportError& e) {
        return import_words::Words(e);
    }
    return "(accepted)";
}

// Each of the `want` regions is matched by one `got` region holding more than `share` of its pixels.
void expectSameRegions(const std::vector<int>& want, const std::vector<int>& got, double share) {
    std::map<std::pair<int, int>, int> overlap;
    std::vector<int> size(6, 0);
    for (size_t i = 0; i < want.size(); ++i) {
        if (want[i] < 0) continue;
        ++size[size_t(want[i])];
        if (got[i] >= 0) ++overlap[{want[i], got[i]}];
    }
    std::set<int> used;
    for (int r = 0; r < 6; ++r) {
        int best = -1, bestPx = 0;
        for (const auto& [key, px] : overlap)
            if (key.first == r && px > bestPx) best = key.second, bestPx = px;
        EXPECT_GT(double(bestPx) / size[size_t(r)], share) << "region " << r;
        EXPECT_TRUE(used.insert(best).second) << "two regions fall into region " << best;
    }
}

}  // namespace

TEST(PictureImport, ACleanDrawingGivesItsRegionsExactly) {
    const GrayPicture clean = importfix::drawing();
    const Sketch s = importPicture(pngOf(clean), W, H);
    int n = 0;
    const std::vector<int> label = importfix::regionsOf(s, &n);
    ASSERT_EQ(n, 6);
    EXPECT_EQ(s.regions, 6);
    EXPECT_EQ(s.leaks, 0);
    // Every white area of the drawing is exactly one region; a region may reach under the line's
    // soft edge (pixels of the drawn line next to it) but never into another area.
    std::map<int, int> areaOfRegion;
    assetgen::LineMask drawn{W, H, std::vector<uint8_t>(clean.v.size())};
    for (size_t i = 0; i < clean.v.size(); ++i) drawn.line[i] = clean.v[i] < 128;
    std::vector<int> area;
    ASSERT_EQ(assetgen::labelWhite(drawn, area), 6);
    int underLine = 0;
    for (size_t i = 0; i < area.size(); ++i) {
        if (area[i] >= 0) {
            ASSERT_GE(label[i], 0) << "white pixel " << i % W << "," << i / W << " belongs to no region";
            auto [it, fresh] = areaOfRegion.emplace(label[i], area[i]);
            ASSERT_EQ(it->second, area[i]) << "region " << label[i] << " spans two drawn areas";
        } else if (label[i] >= 0) {
            ++underLine;
        }
    }
    EXPECT_EQ(areaOfRegion.size(), 6u);
    // The line keeps its solid core: only its outer corners soften under the threshold's blur.
    EXPECT_LT(underLine, 100);
    // Line art: dark, opaque on every boundary pixel, transparent on the paper.
    const std::vector<uint8_t> art = lineArtRgba(s);
    for (size_t i = 0; i < s.boundary.size(); ++i) {
        if (s.boundary[i]) {
            ASSERT_EQ(art[i * 4 + 3], 255);
        }
        if (area[i] >= 0 && label[i] >= 0 && clean.v[i] == 255) {
            // paper well away from the line is clear
            const int x = int(i % W), y = int(i / W);
            if (x > 2 && y > 2 && x < W - 3 && y < H - 3 && clean.v[i - 2] == 255 && clean.v[i + 2] == 255 &&
                clean.v[i - 2 * W] == 255 && clean.v[i + 2 * W] == 255) {
                ASSERT_EQ(art[i * 4 + 3], 0) << x << "," << y;
            }
        }
    }
}

TEST(PictureImport, ABadPhotoOfTheDrawingGivesTheSameRegions) {
    int n0 = 0;
    const Sketch clean = importPicture(pngOf(importfix::drawing()), W, H);
    const std::vector<int> want = importfix::regionsOf(clean, &n0);
    ASSERT_EQ(n0, 6);
    // Photographed at twice the paper's size, saved as a JPEG of quality 60.
    const std::vector<uint8_t> photo = importfix::jpeg(importfix::photograph(importfix::drawing(2, 0, 20, 235)), 60);
    const Sketch s = importPicture(photo, W, H);
    int n = 0;
    const std::vector<int> got = importfix::regionsOf(s, &n);
    ASSERT_EQ(n, 6) << "specks dropped " << s.specksDropped << ", line px " << s.linePixels;
    EXPECT_EQ(s.leaks, 0);
    expectSameRegions(want, got, 0.97);
}

// How a camera held on its side or upside down stores what it sees, by the Exif definition of
// each tag: which side of the scene the stored picture's first row and first column show.
GrayPicture asStored(const GrayPicture& seen, int tag) {
    const int w = seen.width, h = seen.height;
    const bool turned = tag >= 5;
    GrayPicture out{turned ? h : w, turned ? w : h, std::vector<uint8_t>(seen.v.size())};
    for (int r = 0; r < out.height; ++r)
        for (int c = 0; c < out.width; ++c) {
            int x = 0, y = 0;
            switch (tag) {
                case 1:
                    x = c;
                    y = r;
                    break;  // row 0 top, column 0 left
                case 2:
                    x = w - 1 - c;
                    y = r;
                    break;  // top, right
                case 3:
                    x = w - 1 - c;
                    y = h - 1 - r;
                    break;  // bottom, right
                case 4:
                    x = c;
                    y = h - 1 - r;
                    break;  // bottom, left
                case 5:
                    x = r;
                    y = c;
                    break;  // left, top
                case 6:
                    x = w - 1 - r;
                    y = c;
                    break;  // right, top
                case 7:
                    x = w - 1 - r;
                    y = h - 1 - c;
                    break;  // right, bottom
                case 8:
                    x = r;
                    y = h - 1 - c;
                    break;  // left, bottom
            }
            out.v[size_t(r) * out.width + c] = seen.v[size_t(y) * w + x];
        }
    return out;
}

// A JPEG with an Exif block right after its start marker holding the orientation `tag`, in either
// byte order.
std::vector<uint8_t> withOrientation(std::vector<uint8_t> jpeg, int tag, bool littleEndian) {
    std::vector<uint8_t> tiff =
        littleEndian ? std::vector<uint8_t>{'I', 'I', 42,           0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0,
                                            0,   0,   uint8_t(tag), 0, 0, 0}
                     : std::vector<uint8_t>{'M', 'M', 0, 42,           0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0,
                                            0,   1,   0, uint8_t(tag), 0, 0};
    for (int i = 0; i < 4; ++i) tiff.push_back(0);  // no next directory
    std::vector<uint8_t> app1 = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    app1[2] = uint8_t((app1.size() - 2) >> 8);
    app1[3] = uint8_t(app1.size() - 2);
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    return jpeg;
}

TEST(PictureImport, APhotoTakenOnItsSideOrUpsideDownIsTurnedUpright) {
    const GrayPicture seen = importfix::photograph(importfix::drawing(1, 0, 20, 235));
    int n0 = 0;
    const std::vector<int> want = importfix::regionsOf(importPicture(importfix::jpeg(seen, 80), W, H), &n0);
    ASSERT_EQ(n0, 6);
    for (const auto& [tag, little] : {std::pair{6, false}, std::pair{3, true}}) {
        const std::vector<uint8_t> bytes = withOrientation(importfix::jpeg(asStored(seen, tag), 80), tag, little);
        ASSERT_EQ(cb::jpegOrientation(bytes), tag);
        int n = 0;
        const std::vector<int> got = importfix::regionsOf(importPicture(bytes, W, H), &n);
        ASSERT_EQ(n, 6) << "tag " << tag;
        expectSameRegions(want, got, 0.99);
    }
    // Every tag turns a small picture back to what was seen, pixel for pixel.
    GrayPicture small{5, 3, {}};
    for (int i = 0; i < 15; ++i) small.v.push_back(uint8_t(i * 10));
    for (int tag = 1; tag <= 8; ++tag) {
        const GrayPicture back = orient(asStored(small, tag), tag);
        EXPECT_EQ(back.width, 5) << tag;
        EXPECT_EQ(back.v, small.v) << "tag " << tag;
    }
}

// Damaged or hostile Exif bytes give "as stored", never a read past them.
TEST(PictureImport, AnExifBlockThatCannotBeReadLeavesThePictureAsStored) {
    const std::vector<uint8_t> good = withOrientation(importfix::jpeg(importfix::drawing(0.05), 80), 8, false);
    ASSERT_EQ(cb::jpegOrientation(good), 8);
    const size_t app1 = 2, tiff = app1 + 10, entry = tiff + 10;
    auto with = [&](size_t at, uint8_t v) {
        std::vector<uint8_t> b = good;
        b[at] = v;
        return b;
    };
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"tag 9", with(entry + 9, 9)},
        {"tag 0", with(entry + 9, 0)},
        {"not a SHORT", with(entry + 3, 4)},
        {"byte order XX", with(tiff, 'X')},
        {"not 42", with(tiff + 3, 43)},
        {"directory past the block", with(tiff + 7, 0xF0)},
        {"entries past the block, none the orientation",
         [&] {
             std::vector<uint8_t> b = with(tiff + 9, 0xFF);
             b[entry + 1] = 0x13;
             return b;
         }()},
        {"segment longer than the file", with(app1 + 2, 0xFF)},
        {"segment length 1", with(app1 + 3, 1) /* high byte 0 */},
        {"not Exif", with(app1 + 4, 'e')},
        {"cut inside the block", std::vector<uint8_t>(good.begin(), good.begin() + long(entry + 6))},
        {"only the start", std::vector<uint8_t>{0xFF, 0xD8}},
        {"empty", {}},
    };
    for (const auto& [what, bytes] : cases) EXPECT_EQ(cb::jpegOrientation(bytes), 1) << what;
    // A file decoded with an unreadable block is the stored picture.
    EXPECT_EQ(decodePicture(with(entry + 9, 9)).width, decodePicture(good).height);
}

// A print tool's JPEG (CMYK or YCCK, inverted under the Adobe marker) opens as the same picture
// its grey says, and imports to the drawing's regions.
TEST(PictureImport, CmykAndYcckJpegsOpenAsTheirLight) {
    const GrayPicture clean = importfix::drawing(0.5);
    for (bool ycck : {false, true}) {
        const std::vector<uint8_t> bytes = importfix::cmykJpeg(clean, 95, ycck);
        const GrayPicture g = decodePicture(bytes);
        ASSERT_EQ(g.width, clean.width);
        ASSERT_EQ(g.height, clean.height);
        // (250 * k / 255) * 77 + k * 150 + (252 * k / 255) * 29, over 256: about 0.99 k.
        long diff = 0;
        for (size_t i = 0; i < g.v.size(); ++i) diff += std::abs(int(g.v[i]) - int(clean.v[i] * 0.99));
        EXPECT_LT(double(diff) / double(g.v.size()), 3.0) << (ycck ? "YCCK" : "CMYK");
        EXPECT_EQ(importPicture(bytes, W, H).regions, 6) << (ycck ? "YCCK" : "CMYK");
    }
}

// A shadow band with sharp edges across the page (a ruler's, a phone's) is no line: the paper just
// inside the shadow is measured against the shadowed paper beside it, not the lit paper further.
TEST(PictureImport, ASharpShadowBandIsNoLineNorARegionEdge) {
    GrayPicture page = importfix::drawing(1, 0, 30, 235);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double d = x * 0.9 + y * 0.4;
            if (d > 600 && d < 800) page.v[size_t(y) * W + x] = uint8_t(page.v[size_t(y) * W + x] * 0.55);
        }
    auto strayLine = [&](const Sketch& s) {
        int stray = 0;  // line pixels well away from every drawn line
        for (int y = 3; y < H - 3; ++y)
            for (int x = 3; x < W - 3; ++x) {
                if (!s.lineAlpha[size_t(y) * W + x]) continue;
                bool near = false;
                for (int dy = -3; dy <= 3 && !near; ++dy)
                    for (int dx = -3; dx <= 3 && !near; ++dx) near = importfix::onLine(x + dx + 0.5, y + dy + 0.5, 0);
                stray += !near;
            }
        return stray;
    };
    const Sketch s = makeSketch(page);
    EXPECT_EQ(s.regions, 6);
    EXPECT_LT(strayLine(s), 50);
    // Measured against the mean alone, both edges of the band become lines and cut regions.
    Options meanOnly;
    meanOnly.closeRadiusPx = 0;
    const Sketch before = makeSketch(page, meanOnly);
    EXPECT_GT(before.regions, 6);
    EXPECT_GT(strayLine(before), 2000);
}

TEST(PictureImport, AGapOfThreePixelsDoesNotLeak) {
    const std::vector<uint8_t> gapped = pngOf(importfix::drawing(1, 3));
    const Sketch s = importPicture(gapped, W, H);
    EXPECT_EQ(s.regions, 6);
    EXPECT_EQ(s.leaks, 0);
    EXPECT_GT(s.gapPixelsClosed, 0);
    // The same picture without closing: the two upper cells run into each other.
    Options open;
    open.closeGapPx = 0;
    EXPECT_EQ(importPicture(gapped, W, H, open).regions, 5);
    // A wider gap than chosen stays open.
    EXPECT_EQ(importPicture(pngOf(importfix::drawing(1, 12)), W, H).regions, 5);
}

TEST(PictureImport, ASmallPictureIsFittedIntoThePaperOnWhite) {
    // A tall drawing at a third of the height: enlarged, centred, white at both sides.
    GrayPicture tall = importfix::drawing();
    GrayPicture rot{H, W, std::vector<uint8_t>(tall.v.size())};
    for (int y = 0; y < W; ++y)
        for (int x = 0; x < H; ++x) rot.v[size_t(y) * H + x] = tall.v[size_t(x) * W + (W - 1 - y)];
    const GrayPicture fitted = fitInto(rot, W, H);
    const int fw = int(std::lround(H * double(H) / W));
    const int ox = (W - fw) / 2;
    for (int y = 0; y < H; ++y) {
        ASSERT_EQ(fitted.v[size_t(y) * W + ox / 2], 255);
        ASSERT_EQ(fitted.v[size_t(y) * W + W - 1 - ox / 2], 255);
    }
    const Sketch s = makeSketch(fitted);
    EXPECT_EQ(s.regions, 6);  // the same drawing on its side, outside the frame joined with the margins
}

TEST(PictureImport, PicturesThatCannotBecomeASketchAreRefusedWithAReason) {
    // Blank paper, photographed: light, shadow, noise, JPEG.
    const std::vector<uint8_t> blank = importfix::jpeg(importfix::photograph(importfix::drawing(1, 0, 235, 235)), 60);
    EXPECT_NE(refusal(blank).find("No lines"), std::string::npos) << refusal(blank);

    const std::string text = "this is not a picture at all";
    EXPECT_NE(refusal(std::vector<uint8_t>(text.begin(), text.end())).find("not a picture"), std::string::npos);
    EXPECT_NE(refusal({}).find("not a picture"), std::string::npos);

    std::vector<uint8_t> cut = importfix::jpeg(importfix::drawing(), 90);
    cut.resize(cut.size() / 2);
    EXPECT_NE(refusal(cut).find("JPEG"), std::string::npos) << refusal(cut);
    std::vector<uint8_t> head = importfix::jpeg(importfix::drawing(), 90);
    head.resize(60);
    EXPECT_NE(refusal(head).find("JPEG"), std::string::npos) << refusal(head);

    // Decompression bombs: small files whose headers claim 60000 x 60000 pixels.
    std::vector<uint8_t> jbomb = importfix::jpeg(GrayPicture{16, 16, std::vector<uint8_t>(256, 128)}, 90);
    for (size_t i = 0; i + 9 < jbomb.size(); ++i)
        if (jbomb[i] == 0xFF && jbomb[i + 1] == 0xC0) {
            jbomb[i + 5] = 0xEA, jbomb[i + 6] = 0x60, jbomb[i + 7] = 0xEA, jbomb[i + 8] = 0x60;
            break;
        }
    EXPECT_NE(refusal(jbomb).find("too large"), std::string::npos) << refusal(jbomb);

    std::vector<uint8_t> pbomb = pngOf(GrayPicture{16, 16, std::vector<uint8_t>(256, 128)});
    pbomb[16] = 0, pbomb[17] = 0, pbomb[18] = 0xEA, pbomb[19] = 0x60;  // width
    pbomb[20] = 0, pbomb[21] = 0, pbomb[22] = 0xEA, pbomb[23] = 0x60;  // height
    const uLong crc = crc32(0, pbomb.data() + 12, 17);
    for (int k = 0; k < 4; ++k) pbomb[29 + k] = uint8_t(crc >> (24 - 8 * k));
    EXPECT_NE(refusal(pbomb).find("too large"), std::string::npos) << refusal(pbomb);

    std::vector<uint8_t> badPng = pngOf(importfix::drawing());
    badPng.resize(badPng.size() / 3);
    EXPECT_NE(refusal(badPng).find("PNG"), std::string::npos) << refusal(badPng);
}

TEST(ImportedSketches, StoredListedRemovedAndLeftoversOfAKilledWriteGo) {
    cbtest::TempDir dir("cbimported");
    const std::string folder = dir.str() + "/";
    const GrayPicture drawing = importfix::drawing();
    EXPECT_EQ(ImportJob::ImportPicture(folder, "frame", drawing), 1);
    EXPECT_EQ(ImportJob::ImportPicture(folder, "frame again", drawing), 2);
    // Pictures without a record (a write killed before the record) are not an import.
    EXPECT_TRUE(ImportedSketches::Remove(folder, 1));
    std::ofstream(folder + ImportedSketches::MapFileName(1)) << "half";
    auto list = ImportedSketches::List(folder);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].nNumber, 2);
    EXPECT_EQ(list[0].record.strName, "frame again");
    // The lowest free number is reused, its old pictures replaced.
    EXPECT_EQ(ImportJob::ImportPicture(folder, "third", drawing), 1);
    EXPECT_EQ(ImportedSketches::List(folder).size(), 2u);
    // Temporary files of a killed write go; everything else stays.
    for (const std::string& f :
         {ImportedSketches::ColouringFileName(2) + ".tmp.123.4", ImportedSketches::RecordFileName(7) + ".tmp.9.1",
          std::string("Sketch013.undo.tmp.5.5")})
        std::ofstream(folder + f) << "x";
    std::ofstream(folder + "mine.tmp.1.1") << "keep";
    EXPECT_EQ(ImportedSketches::RemoveLeftovers(folder), 3);
    EXPECT_TRUE(std::filesystem::exists(folder + "mine.tmp.1.1"));
    EXPECT_EQ(ImportedSketches::List(folder).size(), 2u);

    // An import killed before its record: its pictures, colouring and history go at the next
    // start; a number with a record, even one that does not read, keeps everything.
    const std::vector<std::string> orphans = {ImportedSketches::MapFileName(5), ImportedSketches::LineFileName(5),
                                              ImportedSketches::ColouringFileName(5), "Sketch016.undo",
                                              "Sketch016.undo.new"};
    for (const std::string& f : orphans) std::ofstream(folder + f) << "x";
    std::ofstream(folder + ImportedSketches::RecordFileName(6)) << "{damaged";
    std::ofstream(folder + ImportedSketches::MapFileName(6)) << "kept";
    EXPECT_EQ(ImportedSketches::RemoveLeftovers(folder), 5);
    for (const std::string& f : orphans) EXPECT_FALSE(std::filesystem::exists(folder + f)) << f;
    EXPECT_TRUE(std::filesystem::exists(folder + ImportedSketches::MapFileName(6)));
    EXPECT_EQ(ImportedSketches::List(folder).size(), 2u);
    EXPECT_EQ(ImportedSketches::RemoveLeftovers(folder), 0);
}

// A picture the platform decoded itself (the browser's photo) is stored like an imported file;
// a picture past the pixel limit or with pixels missing is refused and stores nothing.
TEST(ImportedSketches, APictureDecodedByThePlatformIsStoredLikeAFile) {
    cbtest::TempDir dir("cbimported");
    const std::string folder = dir.str() + "/";
    const GrayPicture photo = importfix::photograph(importfix::drawing(1.5, 0, 20, 235));
    EXPECT_EQ(ImportJob::ImportPicture(folder, "camera.jpg", photo), 1);
    auto list = ImportedSketches::List(folder);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].record.strName, "camera");

    GrayPicture torn = photo;
    torn.v.resize(torn.v.size() / 2);
    GrayPicture huge{9000, 5000, {}};
    for (const GrayPicture* bad : {&torn, &huge})
        EXPECT_THROW(ImportJob::ImportPicture(folder, "bad.png", *bad), picture_import::ImportError);
    EXPECT_EQ(ImportedSketches::List(folder).size(), 1u);
}
