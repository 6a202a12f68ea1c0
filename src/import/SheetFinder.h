#pragma once
// Finding the sheet of paper in a photo of a colouring page, and straightening it.
//
// The photo is looked at small (about 640 pixels across), the drawing's lines closed away (a
// grey closing). Edges are where the brightness falls by more than 18 % within three pixels (the
// sheet's against the table; a soft shadow's edge changes less). A region is grown from the
// brightest place near the middle through neighbours within 10 % of each other, kept a few
// pixels clear of every edge (so a short stretch where the sheet's edge does not show, a shadow's
// edge running along it, lets nothing through), then backed out to the edges without crossing
// one. Light falling off, a vignette and soft shadows scale the paper's brightness smoothly and
// let it through. The region's holes are filled, its convex hull is cut to the quadrilateral of
// largest area, and each side is fitted again to the region's edge points along it. The result
// is a sheet only when it is plausible: it keeps clear of the photo's edges, covers a tenth of
// the photo or more, fills its quadrilateral, has corners of 40-140 degrees, opposite sides
// within 1:3 and an aspect within 1:3, and the table just outside every side is at most 88 % as
// bright as the sheet just inside at the same place (so light and shadow across both change
// nothing). Paper as bright as the sheet just outside (a printed border inside the sheet's own
// margin) is grown into as well and the whole judged again; a drawing file or a scan, whose
// paper reaches the picture's edges, is no sheet on a table and stays whole.
//
// The page's aspect comes from the corners by the pinhole camera (the focal length found from
// the perspective, the principal point at the photo's centre), so a sheet photographed at a
// slant is not stretched; where the perspective is too weak to say, from the sides' lengths.
// The corners are ordered so that the straightened page is turned as little as possible from
// the way the photo shows it.
#include <array>

#include "import/Picture_Import.h"

namespace picture_import {

struct SheetCorners {
    bool found = false;
    // Top-left, top-right, bottom-right, bottom-left, in the picture's pixels (x right, y down).
    std::array<std::array<double, 2>, 4> corner{};
    double aspect = 0;  // the page's width over its height
};

SheetCorners findSheet(const GrayPicture& photo);

// The sheet cut out along its corners, straightened and fitted into width x height keeping its
// aspect, centred on white (as fitInto fits a whole picture).
GrayPicture warpSheet(const GrayPicture& photo, const SheetCorners& sheet, int width, int height);

// The page a picture shows, fitted into width x height: the sheet straightened where the
// picture is a photo of one, else the whole picture (fitInto).
GrayPicture fitPage(const GrayPicture& picture, int width, int height, SheetCorners* found = nullptr);

}  // namespace picture_import
