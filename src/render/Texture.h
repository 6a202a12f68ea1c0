#pragma once
// CPU-side RGBA8 picture. Row 0 is the bottom row. Writes change only CPU memory; upload() marks
// the changed rectangle for the renderer and counts the call, so tests can check how often the
// app uploads.
#include <cstdint>
#include <cstddef>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "base/Assert.h"
#include "base/Math.h"

namespace cb {

// What a renderer keeps for a texture (an SDL texture, say). Owned by the texture, reached only by
// backends (through GpuSlot in Backend.h).
class GpuTexture {
public:
    virtual ~GpuTexture() = default;
};

// Frees a texture's pixel memory with the alignment it was allocated with.
struct FreePixels {
    std::size_t align = 0;  // 0: the default alignment
    void operator()(Rgba8* p) const {
        if (align)
            ::operator delete(p, std::align_val_t(align));
        else
            ::operator delete(p);
    }
};

class Texture {
public:
    Texture(int width, int height);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    // Per-pixel access with float colours; reads clamp to the edge, writes outside are ignored.
    Color getPixel(int x, int y) const;
    void setPixel(int x, int y, const Color& c);
    // Unchecked in optimised builds: (x, y) must lie inside.
    Rgba8 getPixel32(int x, int y) const {
        CB_ASSERT(contains(x, y), "pixel outside the texture");
        return data()[size_t(y) * width_ + x];
    }
    void setPixel32(int x, int y, Rgba8 p) {
        CB_ASSERT(contains(x, y), "pixel outside the texture");
        data()[size_t(y) * width_ + x] = p;
    }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Whole-picture access. setPixels takes width*height colours, bottom row first.
    std::vector<Color> getPixels() const;
    void setPixels(std::span<const Color> colors);
    void fill(const Color& c);
    void fill32(Rgba8 p);

    // Every way to the pixels decodes a deferred PNG first (below).
    Rgba8* data() {
        if (deferred_) [[unlikely]]
            decodeDeferred();
        return pixels_.get();
    }
    const Rgba8* data() const {
        if (deferred_) [[unlikely]]
            decodeDeferred();
        return pixels_.get();
    }
    std::span<Rgba8> pixels() { return {data(), count_}; }
    std::span<const Rgba8> pixels() const { return {data(), count_}; }

    // Changes the size; the pixels become transparent black. The memory is kept when the pixel
    // count stays the same.
    void resize(int width, int height);
    // The same, every pixel becoming `fill`.
    void resize(int width, int height, Rgba8 fill);

    // Marks the whole picture, or a changed rectangle, for the renderer and counts the call.
    void upload();
    void upload(IntRect changed);
    int uploadCount() const { return uploadCount_; }
    // The union of the rectangles uploaded since the renderer last took them.
    IntRect pendingRect() const { return pending_; }
    IntRect takePendingRect();
    // The union of the rectangles uploaded since the engine last looked, to find what a frame
    // changed on screen (kept apart from the renderer's, which takes its own when it copies).
    IntRect takeChangedRect() const;
    // Changes with every upload and every new size or picture: what a renderer worked out from
    // the pixels holds while it stays the same.
    uint64_t version() const { return version_; }

    // PNG: decoding replaces size and pixels (the file's first row becomes the top row). The file
    // is decoded straight into the texture's memory, which is kept when the size stays the same.
    // A file that fails to decode leaves size and pixels as they were.
    [[nodiscard]] bool loadPng(std::span<const uint8_t> bytes, std::string* error = nullptr);
    // The same, decoded only when the pixels are first reached (data(), pixels(), a pixel's get or
    // set, an encode): the size is the header's from now on. The browser build's asset pictures
    // load this way, so starting decodes only what the first screen shows. False, with nothing
    // changed, when the bytes do not begin like a PNG; a file whose body then fails to decode
    // becomes transparent, with the reason logged. Resizing or loading another picture drops it.
    [[nodiscard]] bool deferPng(std::shared_ptr<const std::vector<uint8_t>> bytes, std::string* error = nullptr);
    bool decoded() const { return !deferred_; }
    [[nodiscard]] std::vector<uint8_t> encodePng(int level = 1) const;

    // Frees the renderer's copy of the pixels; the backend makes it again when the texture is next
    // drawn (a screen that goes away can give its pictures' renderer memory back).
    void releaseRendererCopy() const { gpu_.reset(); }
    bool hasRendererCopy() const { return gpu_ != nullptr; }
    // Unique for the life of the process (never reused, unlike an address).
    uint64_t id() const { return id_; }

private:
    friend class GpuSlot;
    // The renderer's copy; created and refreshed by the backend.
    mutable std::unique_ptr<GpuTexture> gpu_;
    uint64_t id_;
    // Sets the size; the pixels are left undefined, for a caller that writes every one next.
    void reshape(int width, int height);
    // Decodes the deferred PNG into the texture's memory (its size is already set).
    void decodeDeferred() const;

    // Memory for `count` pixels, not initialised (Rgba8 is an aggregate of bytes).
    static std::unique_ptr<Rgba8, FreePixels> allocatePixels(std::size_t count);
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<Rgba8, FreePixels> pixels_;
    size_t count_ = 0;
    mutable std::shared_ptr<const std::vector<uint8_t>> deferred_;  // a PNG not decoded yet
    std::string name_;
    int uploadCount_ = 0;
    IntRect pending_{};
    mutable IntRect changed_{};
    uint64_t version_ = 0;
};

using TexturePtr = std::shared_ptr<Texture>;

// Shrinks `src` into `dst` at dst's size: each destination pixel is the mean of the source pixels
// whose centres fall inside it, weighted by their alpha so that transparent pixels lend no colour
// (thin lines on a clear ground keep their colour and become partly transparent). A destination
// larger than the source in a direction repeats source pixels in that direction.
void downscaleInto(const Texture& src, Texture& dst);
// The same for the destination pixels inside `dstArea` alone (the others are left as they are),
// each the very value the whole shrink gives it.
void downscaleInto(const Texture& src, Texture& dst, IntRect dstArea);
// The destination pixels of a shrink from srcW x srcH to dstW x dstH that read source pixels
// inside `srcArea` (a little more at the edges is fine: they come out the same).
IntRect downscaledArea(IntRect srcArea, int srcW, int srcH, int dstW, int dstH);

}  // namespace cb
