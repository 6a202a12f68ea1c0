#pragma once
// The sixteen patterns of the pattern tool, drawn over a w x h area at a motif scale (1 on the
// paper; smaller on swatches and icons so the motif stays readable).
#include <cairo.h>

namespace assetgen {

constexpr int kPatternCount = 16;
const char* patternName(int n);  // 1..16
void drawPattern(cairo_t* cr, int n, double w, double h, double scale);

}  // namespace assetgen
