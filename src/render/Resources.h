#pragma once
// Resources load by path without extension from the asset root and are cached:
// "sketch/0004/a" -> <root>/sketch/0004/a.png. A missing or unreadable resource throws
// ResourceError naming the path and the asset root.
#include <stdexcept>
#include <string>

#include "render/Sprite.h"
#include "render/Texture.h"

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

    // Deferred decoding (the browser build): loadTexture reads the file and its PNG header and
    // leaves the decode to the first use of the pixels (Texture::deferPng), so building every
    // screen at the start decodes only what the first one draws. Off by default (natively every
    // picture is decoded as it loads). readTexture always decodes at once.
    static void setDeferredDecoding(bool on);
    // Decodes the next cached picture still waiting, in the order they were loaded; false when
    // none waits. The browser's loop calls it while it rests, so a screen's pictures are ready
    // before it is shown in most runs.
    static bool decodeNextDeferred();
};

}  // namespace cb
