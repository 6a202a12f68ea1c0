#pragma once
// The checks every sketch passes before it becomes a region map: specks of white that the loader
// would never reach (no scan point inside) are closed into the line, and regions that are joined
// only through a gap too narrow to see are reported as leaks.
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// A map of w x h cells, top row first; 1 = line (any opacity), 0 = colourable white.
struct LineMask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> line;
};

// The loader seeds regions at pixels whose column and row (counted from the BOTTOM row) are both
// multiples of 10. `row` here counts from the top.
inline bool isScanPoint(int x, int row, int height) { return x % 10 == 0 && (height - 1 - row) % 10 == 0; }

struct Leak {
    int x = 0, y = 0;  // paper coordinates (y from the bottom) of the smaller joined part
    int areaA = 0, areaB = 0;
};

struct CheckResult {
    int regions = 0;      // white areas holding a scan point, after closing
    int closedAreas = 0;  // white areas without a scan point, closed into the line
    int closedPixels = 0;
    std::vector<Leak> leaks;
};

// 4-connected labels of the white cells: label -1 for line cells, 0.. for areas.
int labelWhite(const LineMask& m, std::vector<int>& labels);

// Closes the unreachable specks in place and looks for leaks: the line is thickened by
// `gapRadius` pixels on every side; a region that falls apart into two or more parts of at least
// `minPart` pixels each was held together only by gaps of at most 2 * gapRadius pixels.
CheckResult checkAndClose(LineMask& m, int gapRadius = 2, int minPart = 150);

// checkAndClose in its two halves: the closing (which leaves the labels of the white cells as
// they were before it, -1 on line cells) and the leak search on the closed mask with those labels.
CheckResult closeUnreachable(LineMask& m, std::vector<int>& labels);
void findLeaks(const LineMask& m, const std::vector<int>& labels, int gapRadius, int minPart, CheckResult& res);

}  // namespace assetgen
