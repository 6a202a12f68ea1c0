#pragma once
// Divides a region map into its colourable regions.
//
// A region is a maximal 4-connected area of pure white pixels (255 in all four channels) that
// holds at least one scan point: a pixel whose column and row are both multiples of the scan step,
// on a row below the last band bound. Regions come in scan order of the first scan point each
// holds (rows bottom-up, columns left to right within a row), which is the order in which seeding
// a flood fill at every scan point in turn discovers them; the band of a region is the band whose
// rows hold that first scan point.
//
// The work is a run-length labelling: one pass finds the white runs of every row and joins runs of
// neighbouring rows that share a column (union-find), a second pass picks the regions and their
// boxes. Masks are then filled run by run, so building one costs its box plus its runs.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "paper/PartMask.h"
#include "base/Math.h"

class RegionSegmenter {
public:
    struct Region {
        int seedX = 0, seedY = 0;                      // the first scan point inside the region
        int band = 0;                                  // index of the band that finds it
        int left = 0, bottom = 0, right = 0, top = 0;  // inclusive bounding box
        uint32_t firstRun = 0, runCount = 0;           // its runs, see runs()
        uint64_t pixelCount = 0;
    };
    struct Run {
        int32_t y, x0, x1;  // the pixels [x0, x1) of row y
    };

    // Labels a width x height map, bottom row first. `bandBounds` are the exclusive upper row
    // bounds of the bands, ascending; rows from the last bound on hold no scan points.
    void Label(const cb::Rgba8* pixels, int width, int height, int step, std::span<const int> bandBounds);

    [[nodiscard]] const std::vector<Region>& regions() const { return regions_; }
    // The runs of region r are runs()[r.firstRun .. r.firstRun + r.runCount), bottom row first.
    [[nodiscard]] const std::vector<Run>& runs() const { return grouped_; }

    // The mask of region r: its bounding box, inside exactly at the region's pixels.
    [[nodiscard]] std::shared_ptr<PartMask> BuildMask(const Region& r) const;

    // Frees all working memory and the result.
    void Clear();

private:
    int32_t find(int32_t i);

    std::vector<Run> runs_;          // all white runs, row-major
    std::vector<int32_t> rowStart_;  // first run of each row; rowStart_[height] = runs_.size()
    std::vector<int32_t> parent_;    // union-find over runs
    std::vector<int32_t> regionOf_;  // per root run: region index or -1
    std::vector<uint64_t> bits_;     // one row as bits, 1 = white
    std::vector<Region> regions_;
    std::vector<Run> grouped_;  // runs of the regions, grouped by region
};
