#pragma once
// A frame drawn in memory: each damaged piece of the window is cleared to black and drawn again
// with SoftCanvas from the commands that reach it, or, over a flat layer (the screen fade, a
// popup's dim), taken from a kept picture of what lies under the layer with the layer and what
// lies over it drawn again. It is the one software drawing of the app: the offscreen picture, a
// window on SDL's software renderer and the browser's 2D canvas all come from it, so they show
// the same pixels.
#include <cstdint>
#include <functional>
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

    // Pieces and commands drawn so far.
    uint64_t piecesDrawn() const { return pieces_; }
    uint64_t commandsDrawn() const { return commands_; }

    // Where an unturned rectangle's texels go (texel rows top first, window pixels y down);
    // false for a turned one.
    static bool axisQuad(const Vec2 p[4], const Rect& uv, int texelsWide, int texelsHigh, TexelQuad& q);
    // Texels of a texture as drawn: straight from its memory, top row first.
    static Texels texelsOf(const Texture& t);

private:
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
    std::vector<IntRect> bounds_;  // of the commands being drawn, window pixels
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
};

}  // namespace cb
