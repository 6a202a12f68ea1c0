#pragma once
// Where pixels are: the one rule that drawing and input share. Screen coordinates are continuous;
// pixel column c covers [c, c + 1) (rows likewise), and a pixel stands for the point at its
// centre. A press on a pixel lands at that centre; a drawn rectangle's edges are snapped so that
// it covers exactly the pixels whose centres lie inside it. A pixel therefore shows the texel that
// a press on it reaches, whatever rounding the coordinates picked up on the way.
#include <cmath>

namespace cb {

// The pixel edge a drawn edge at v snaps to: pixels whose centres are at or right of v start there.
inline float snapToPixelEdge(float v) { return std::ceil(v - 0.5f); }

// The point a press on pixel `pixel` stands for, in units `pixelsPerPoint` times smaller than the
// pixel grid's own (the renderer's pixels per window point on a high-density screen).
inline float pixelCentre(int pixel, float pixelsPerPoint = 1.0f) { return (float(pixel) + 0.5f) * pixelsPerPoint; }

}  // namespace cb
