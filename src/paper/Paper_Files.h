#pragma once
// Reading the big per-sketch pictures (region map, line art) without the resource cache: they are
// needed while one sketch is open, and caching all twelve of each would hold about 160 MB.
//
// One picture can be read ahead: the loader reads the line art in one of its light frames, so the
// frame that opens the canvas does not also decode it.
#include <cstdint>
#include <span>
#include <string>

#include "platform/Texture.h"

class Paper_Files {
public:
    // The picture at resource path `path` (no extension) under the asset root, decoded afresh, or
    // the one read ahead for that path (which is handed over once). Throws cb::ResourceError
    // naming the path and the asset root when it is missing or damaged.
    static cb::TexturePtr LoadTexture(const std::string& path);
    // Reads `path` ahead for the next LoadTexture of it, replacing any earlier read-ahead. A
    // failure is kept and thrown by that LoadTexture.
    static void Prefetch(const std::string& path);
    // The picture at `path` decoded afresh, leaving any read-ahead alone (for a screen that shows
    // sketches while none is open). Throws cb::ResourceError as LoadTexture does.
    static cb::TexturePtr Read(const std::string& path);
    // Drops the read-ahead picture.
    static void DropPrefetch();

    // Decodes a stored colouring into `paper` when its header declares the paper's size and the
    // whole file decodes; the size is checked before any pixel memory is taken, so a file that
    // declares a huge picture costs nothing. Otherwise returns false with the reason in `why`,
    // and `paper` is left as it was.
    static bool DecodeColouring(std::span<const uint8_t> bytes, cb::Texture& paper, std::string& why);
};
