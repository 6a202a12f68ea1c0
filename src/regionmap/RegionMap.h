#pragma once
// The rule that turns drawn line art into a region map, shared by every picture that becomes
// colourable: the twelve sketches (the asset generator) and a person's own pictures (the import).
// It links against nothing but the standard library.
//
// What is boundary: the line's solid core (fully opaque pixels). The line's anti-aliased edge
// belongs to the region it borders, so colour runs under it and the line art drawn on top blends
// into the colour instead of into white paper.
//
// How the regions are decided: first on the whole line (every pixel of any opacity is line), as
// a person sees the drawing. Areas there without a scan point are closed into the line (the
// loader could never reach them) and regions joined through a gap of 2 * gapRadius pixels or less
// are reported as leaks. Then every region grows into the soft edge pixels it reaches without
// crossing the solid core; where two regions' growth meets, the meeting pixels stay boundary, so
// the regions are exactly those of the whole line, only larger.
#include <cstdint>
#include <vector>

#include "regionmap/RegionCheck.h"

namespace assetgen {

struct RegionMap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> boundary;   // 1 = boundary (black in the map), 0 = colourable; top row first
    std::vector<uint8_t> lineAlpha;  // opacity of the line art to draw over the colouring: the
                                     // source's on colourable pixels, 255 on every boundary pixel
    CheckResult check;               // closing and gap lint on the whole line
    std::vector<Leak> finalLeaks;    // the gap lint once more on the finished map
    int regions = 0;                 // white areas holding a scan point in the finished map
    int softToRegions = 0;           // edge pixels (0 < alpha < 255) handed to a region
    int seamPixels = 0;              // edge pixels kept as boundary where two regions meet
};

// `alpha` holds width * height line opacities, top row first (0 = no line).
RegionMap buildRegionMap(int width, int height, const std::vector<uint8_t>& alpha, int gapRadius = 2,
                         int minPart = 150);

// The same rule in six steps of bounded work (the whole line's closing, its lint, the soft edge
// handed out, the seams, the finished map's closing, its lint), for a caller that spreads them
// over frames (the import's SketchMaker).
class RegionMapBuilder {
public:
    static constexpr int kSteps = 6;
    RegionMapBuilder(int width, int height, std::vector<uint8_t> alpha, int gapRadius = 2, int minPart = 150);
    // Does the next step; false once the map is finished (then take() it).
    bool step();
    [[nodiscard]] int stepsDone() const { return done_; }
    RegionMap take() { return std::move(out_); }

private:
    int w_, h_, gapRadius_, minPart_;
    std::vector<uint8_t> alpha_;
    LineMask whole_, finished_;
    std::vector<int> label_;
    CheckResult again_;
    RegionMap out_;
    int done_ = 0;
};

}  // namespace assetgen
