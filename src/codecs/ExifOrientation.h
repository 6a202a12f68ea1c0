#pragma once
// The way a camera says its picture is to be turned: the Exif "Orientation" tag of a JPEG file
// (1 = as stored, 2 mirrored, 3 turned half round, 4 upside-down mirror, 5 to 8 the quarter turns
// and their mirrors). Phones store a portrait photo as landscape rows with tag 6 or 8.
//
// The parser reads only the markers before the image data, at most 64 of them, and within the
// Exif block at most the first directory's 512 entries; every offset is checked against the
// block's length, so damaged or hostile bytes give 1 (as stored), never a read outside them.
#include <cstdint>
#include <span>

namespace cb {

// 1..8; 1 when the bytes are not a JPEG, carry no Exif block, or the tag is missing or invalid.
int jpegOrientation(std::span<const uint8_t> jpeg);

// The Exif block's own bytes (after the APP1 length: "Exif\0\0" and the TIFF data); 0 when it
// carries no valid orientation.
int exifOrientation(std::span<const uint8_t> app1);

}  // namespace cb
