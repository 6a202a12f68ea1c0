#pragma once
// Resources load by path without extension from the asset root and are cached:
// "sketch/0004/a" -> <root>/sketch/0004/a.png. A missing or unreadable resource throws
// ResourceError naming the path and the asset root.
#include <stdexcept>
#include <string>

#include "platform/Sprite.h"
#include "platform/Texture.h"

namespace cb {

class ResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Resources {
public:
    static void setRoot(std::string root);
    static const std::string& root();

    static TexturePtr loadTexture(const std::string& path);
    // A fresh copy that the cache does not keep (large pictures used once, such as line art).
    static TexturePtr readTexture(const std::string& path);
    static SpritePtr loadSprite(const std::string& path);
    // Full file paths of resources the backends open themselves (fonts, sounds).
    static std::string fontFile(const std::string& path);   // <root>/<path>.ttf
    static std::string audioFile(const std::string& path);  // <root>/<path>.wav
    // The file a picture is read from, whether or not it is there (a reader on another thread
    // opens it itself): <root>/<path>.png.
    static std::string pictureFile(const std::string& path);
    static bool exists(const std::string& path, const char* extension = ".png");
    static void clearCache();
};

}  // namespace cb
