#pragma once
// Reading the big per-sketch pictures (region map, line art) without the resource cache: they are
// needed while one sketch is open, and caching all twelve of each would hold about 160 MB.
#include <string>

#include "platform/Texture.h"

class Paper_Files {
public:
    // The picture at resource path `path` (no extension) under the asset root, decoded afresh.
    // Throws cb::ResourceError naming the path and the asset root when it is missing or damaged.
    static cb::TexturePtr LoadTexture(const std::string& path);
};
