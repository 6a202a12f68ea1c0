#pragma once
// Turning a person's own picture (a line drawing, a photo of a paper colouring page) into a
// sketch that colours like the twelve: line art drawn over the colouring and a region map made by
// the same rule the asset generator applies to the twelve (regionmap/RegionMap.h).
//
// The steps: decode (PNG through our own banded decoder, PngGray.h; JPEG through libjpeg), refusing anything that is
// not a picture, is damaged, or claims more than the pixel limit in its header (checked before any
// pixel memory is taken, so a small file claiming a huge picture costs nothing); fit into the
// paper keeping the aspect, letterboxed with white; find the lines with a threshold against the
// local mean brightness (an integral image), so uneven light, soft shadows, paper texture and JPEG
// noise do not become lines; drop specks; close gaps in the lines up to a chosen width so colour
// cannot leak through them; then build the region map. A JPEG is turned as its Exif orientation says.
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace assetgen {
class RegionMapBuilder;
}

namespace picture_import {

// Why a picture cannot become a sketch. The import says only which and the facts that go with it
// (sizes, a file's name, a decoder's own words); the screen that tells the person words it, in the
// device's language when it shows it (screens/ImportWords.h).
enum class ImportFault {
    PictureEmpty,
    PictureSideTooLarge,   // facts: width, height, the largest side
    PictureTooManyPixels,  // facts: width, height, its megapixels, the most
    FileTooLarge,
    NotAPicture,
    PictureUnreadable,
    NoPictureFile,   // facts: the path
    FileUnreadable,  // facts: the path, why
    ImportFull,      // facts: how many there can be
    JpegCutShort,
    JpegDamaged,  // facts: the decoder's words
    JpegUnsupported,
    PngCutShort,
    PngDamaged,  // facts: what is wrong, in the decoder's words
    PngDataShort,
    PngDataCorrupt,
    NoLines,
    NothingEnclosed,
    NotKept,  // the store could not keep it
    Failed,   // anything else went wrong (memory, a library's own exception)
    Count
};

// The fault's name, for the log ("PictureTooManyPixels").
const char* FaultName(ImportFault fault);

// A refused picture: the fault and its facts. what() is the fault's name and its facts, for the
// log; it holds no words for the person.
struct ImportError : std::runtime_error {
    explicit ImportError(ImportFault fault, std::vector<std::string> facts = {});
    ImportFault fault;
    std::vector<std::string> facts;
};

constexpr int64_t kMaxPixels = 40'000'000;
constexpr int64_t kMaxSide = 65535;  // no side longer, whatever the pixel count (as JPEG's own limit)

// Luminance 0..255, top row first.
struct GrayPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> v;
};

// Refuses an empty picture, one with a side over kMaxSide, or one of more than maxPixels, with
// the message the person sees. Takes any size a header can claim without overflow.
void checkSize(int64_t width, int64_t height, int64_t maxPixels = kMaxPixels);

// A picture file larger than this is refused before it is read.
constexpr uint64_t kMaxFileBytes = uint64_t(256) << 20;

// The refusals every way in shares (a file read here, and the browser's picker, which checks and
// decodes the file itself): ImportFault::FileTooLarge (more than kMaxFileBytes), NotAPicture (neither
// PNG nor JPEG, or nothing can decode it), JpegCutShort (a JPEG that ends before its picture
// does), PngCutShort (a PNG that ends before its last chunk).

// Decodes PNG or JPEG bytes to luminance (transparent PNG pixels count as white paper), a JPEG
// turned the way its Exif orientation says (platform/ExifOrientation.h). A JPEG is decoded at the
// smallest of its 1/1, 1/2, 1/4, 1/8 scales that still covers fitWidth x fitHeight after fitting
// (0 = full size). Throws ImportError.
GrayPicture decodePicture(std::span<const uint8_t> bytes, int fitWidth = 0, int fitHeight = 0,
                          int64_t maxPixels = kMaxPixels);

// decodePicture in slices of bounded work, for a caller that spreads them over frames: the constructor
// reads the header (and refuses what decodePicture refuses there); the picture is then decoded a
// band of rows a step (a PNG's rows over all its passes). `bytes` must outlive it.
class JpegSlices;
class PngSlices;
class PictureDecoder {
public:
    static constexpr int kSlices = 8;
    PictureDecoder(std::span<const uint8_t> bytes, int fitWidth = 0, int fitHeight = 0, int64_t maxPixels = kMaxPixels);
    ~PictureDecoder();
    // Decodes the next band; false once the picture is whole (then take() it). Throws ImportError.
    bool step();
    [[nodiscard]] float progress() const;  // 0..1
    GrayPicture take() { return std::move(picture_); }

private:
    GrayPicture picture_;
    std::unique_ptr<JpegSlices> jpeg_;
    std::unique_ptr<PngSlices> png_;
    [[maybe_unused]] int orientation_ = 1;  // read from a JPEG (none where JPEG is not built in)
    bool done_ = false;
};

// The picture turned and mirrored as Exif orientation `o` (1..8) says it is to be seen; any other
// value leaves it as it is.
GrayPicture orient(GrayPicture picture, int o);

// The picture fitted into width x height, aspect kept, centred on white.
GrayPicture fitInto(const GrayPicture& src, int width, int height);

struct Options {
    int closeGapPx = 4;      // gaps in a line up to this width are closed (0 = none)
    int minSpeckPx = 30;     // line pieces smaller than this (8-connected pixels) are dropped
    int windowPx = 41;       // side of the square the local mean brightness is taken over
    float lineAt = 0.12f;    // darker than the local mean by this fraction: the line begins
    float solidAt = 0.45f;   // darker by this fraction: the line is solid
    int closeRadiusPx = 12;  // lines narrower than 2 r + 1 are measured against the paper beside them
};

// The running maximum (or minimum) of a w x h picture over a square of 2 r + 1 (outside the
// picture ignored), in a few comparisons a pixel whatever r.
std::vector<uint8_t> squareExtreme(const std::vector<uint8_t>& v, int w, int h, int r, bool maximum);

// A grey closing of a w x h picture over a square of 2 r + 1: the running maximum, then minimum.
// Dark things narrower than the square go; steps in brightness stay where they are.
std::vector<uint8_t> grayClosing(const std::vector<uint8_t>& v, int w, int h, int r);

struct Sketch {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> lineAlpha;  // line art opacity, top row first
    std::vector<uint8_t> boundary;   // 1 = boundary in the region map
    int regions = 0;
    int linePixels = 0;  // pixels with any line after specks and closing
    int specksDropped = 0;
    int gapPixelsClosed = 0;
    int leaks = 0;  // regions still joined through a narrow gap (reported, kept)
};

// The line's opacity 0..255 for every pixel of a paper-sized picture (top row first): darkness
// against the mean brightness around it, so light and shadow that scale paper and ink alike
// change nothing.
std::vector<uint8_t> lineOpacity(const GrayPicture& paper, const Options& options = {});

// The way from a paper-sized picture to a sketch in steps of bounded work (lines, specks, gaps,
// the region map's six steps), for a caller that spreads them over frames and shows how far it is.
class SketchMaker {
public:
    static constexpr int kSteps = 9;
    SketchMaker(GrayPicture paper, const Options& options = {});
    ~SketchMaker();
    // Does the next step; false once the sketch is made (then take() it). Throws ImportError when
    // the picture holds no lines to colour between.
    bool step();
    [[nodiscard]] float progress() const;  // 0..1, the share of the work done
    Sketch take() { return std::move(sketch_); }

private:
    GrayPicture paper_;
    Options opt_;
    std::vector<uint8_t> alpha_, mask_;
    std::unique_ptr<assetgen::RegionMapBuilder> regions_;
    Sketch sketch_;
    int step_ = 0;
};

// Lines, specks, gaps and the region map of a paper-sized picture, all at once. Throws
// ImportError when it holds no lines to colour between.
Sketch makeSketch(const GrayPicture& paper, const Options& options = {});

// A photo is decoded at (at least) this many times the paper's size, as the browser hands its
// pictures over: a sheet that fills only part of the photo keeps enough pixels to be straightened.
constexpr int kDecodeScale = 2;

// The whole way from file bytes to a sketch on a width x height paper: decoded, the sheet found
// and straightened where it is a photo of one (SheetFinder.h), else fitted whole, then made into
// a sketch.
Sketch importPicture(std::span<const uint8_t> bytes, int width, int height, const Options& options = {},
                     int64_t maxPixels = kMaxPixels);

// The two pictures the play screen reads, RGBA top row first: the region map (white regions,
// black boundary, opaque) and the line art (ink colour, the line's opacity).
std::vector<uint8_t> regionMapRgba(const Sketch& s);
std::vector<uint8_t> lineArtRgba(const Sketch& s);

}  // namespace picture_import
