#pragma once
// A frame drawn in memory: each damaged piece of the window is cleared to black and drawn again
// with SoftCanvas from the commands that reach it, or, over a flat layer (the screen fade, a
// popup's dim), taken from a kept picture of what lies under the layer with the layer and what
// lies over it drawn again. It is the one software drawing of the app: the offscreen picture, a
// window on SDL's software renderer and the browser's 2D canvas all come from it, so they show
// the same pixels.
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "render/DamageTracker.h"
#include "render/DrawCommand.h"
#include "render/SoftCanvas.h"

namespace cb {

class Camera;

class SoftFrame {
public:
    // The pixels of a text command's set text (white, top row first), or null when there are none.
    using TextPixels = std::function<const Texels*(const DrawCommand&)>;
    // Draws a quad turned off the window's axes (corners in window pixels, y down) under the
    // canvas's clip; unset, the canvas draws it itself. `texels` is null for a flat colour.
    using Turned = std::function<void(const DrawCommand&, const Texels* texels, const Vec2 p[4], const Rect& uv,
                                      Rgba8 colour, bool silhouette)>;

    explicit SoftFrame(TextPixels text, Turned turned = {}) : text_(std::move(text)), turned_(std::move(turned)) {}

    // Draws `damage` of a width x height picture into `canvas`, whose target is that picture and
    // holds what the last draw left there (unless lostPicture was called since).
    void draw(SoftCanvas& canvas, const Camera& camera, const std::vector<DrawCommand>& commands, const Damage& damage,
              int width, int height);
    // The target's picture is gone (a resized or uncovered window): nothing kept stands for it.
    void lostPicture();
    // The next draw draws every pixel from its commands alone (a true full redraw).
    void forgetKeptPictures();

    // Whether a piece skips what lies wholly under an opaque command (on unless a test compares).
    void setSkipCovered(bool skip) { skipCovered_ = skip; }

    // Pieces and commands drawn so far.
    uint64_t piecesDrawn() const { return pieces_; }
    uint64_t commandsDrawn() const { return commands_; }

    // Where an unturned rectangle's texels go (texel rows top first, window pixels y down);
    // false for a turned one.
    static bool axisQuad(const Vec2 p[4], const Rect& uv, int texelsWide, int texelsHigh, TexelQuad& q);
    // Texels of a texture as drawn: straight from its memory, top row first.
    static Texels texelsOf(const Texture& t);

private:
    // A texture's texel rows (top first), each with its longest run of fully opaque texels
    // [lo, hi), worked out the first time a row is asked about since the texture last changed.
    struct OpaqueRuns {
        uint64_t version = 0;
        const void* base = nullptr;
        int width = 0, height = 0;
        uint64_t used = 0;  // the frame that last asked
        std::vector<int> lo, hi;
        std::vector<uint8_t> known;
    };
    // The corners of a command in window pixels (y down).
    static void cornersOf(const Camera& camera, const DrawCommand& c, int height, Vec2 p[4]);
    // Whether command `c` (corners `p`) gives every pixel of `area` an opaque colour of its own,
    // so that nothing under it shows there.
    bool covers(const DrawCommand& c, const Vec2 p[4], IntRect area);
    // The topmost of commands [first, count) that covers `area` (inside the view) wholly; `count`
    // when none does.
    size_t coveringCommand(const Camera& camera, const std::vector<DrawCommand>& commands, size_t first, size_t count,
                           IntRect area, int height);
    // Paints a tile afresh: black, then the first `count` commands that reach it inside the view.
    void tile(SoftCanvas& canvas, const Camera& camera, const std::vector<DrawCommand>& commands, size_t count,
              IntRect tile, IntRect view, int height);
    // Draws the commands from `first` on that reach `area` (inside the view).
    void commandsIn(SoftCanvas& canvas, const Camera& camera, const std::vector<DrawCommand>& commands, size_t first,
                    size_t count, IntRect area, int height);
    // The layer a frame is split at; -1 when there is none.
    long veilOf(const std::vector<DrawCommand>& commands, IntRect view) const;
    // Copies a rectangle between the canvas's picture and the kept picture under the layer.
    void copyUnder(SoftCanvas& canvas, IntRect r, bool toUnder, int width);
    // A frame over a flat layer, or the first after it went; false: drawn the ordinary way.
    bool drawLayered(SoftCanvas& canvas, const Camera& camera, const std::vector<DrawCommand>& commands,
                     const Damage& damage, IntRect view, int width, int height);
    void command(SoftCanvas& canvas, const DrawCommand& c, const Vec2 p[4]);
    void quad(SoftCanvas& canvas, const DrawCommand& c, const Texels* texels, const Vec2 p[4], const Rect& uv,
              Rgba8 colour, bool silhouette);

    TextPixels text_;
    Turned turned_;
    std::vector<IntRect> bounds_;   // of the commands being drawn, window pixels
    std::vector<IntRect> painted_;  // pieces of this frame repainted under the layer
    uint64_t pieces_ = 0, commands_ = 0;
    // Drawing over a flat layer (drawLayered): the picture of the commands under it, the tracker
    // of their changes, whether that picture is kept now and whether the target shows exactly
    // the commands the tracker saw last.
    std::vector<uint32_t> under_;
    std::vector<DrawCommand> underCommands_;
    DamageTracker underTracker_{false};
    bool underKept_ = false;
    bool screenIsTracked_ = false;
    bool drawPlain_ = false;  // the next frame is drawn tile by tile from the commands alone
    bool skipCovered_ = true;
    std::unordered_map<uint64_t, OpaqueRuns> opaque_;  // by texture id
    uint64_t frame_ = 0;
};

}  // namespace cb
