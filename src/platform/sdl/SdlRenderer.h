#pragma once
// The SDL backends' renderer half: draws the engine's frames through an SDL renderer (into a
// window, or into an offscreen picture in memory), keeps the renderer's copies of textures and
// the set texts, and reads the picture back for screenshots. The window half (SdlBackend.cpp)
// opens the window, makes the renderer, takes the events and paces the frames.
#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/DrawCommand.h"

namespace cb {

class Camera;

// Deleters for the SDL handles the backends own.
struct SdlFree {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
template <class T>
using SdlPtr = std::unique_ptr<T, SdlFree>;

class SdlRenderer {
public:
    // Draws with `renderer` into `window` (null: into the offscreen `picture` the renderer was
    // made on). The renderer and the font library outlive it.
    static std::unique_ptr<SdlRenderer> create(SDL_Renderer* renderer, SDL_Window* window, SDL_Surface* picture);
    virtual ~SdlRenderer() = default;

    // The picture's size in pixels (a window's changes).
    virtual void setSize(int width, int height) = 0;
    // Draws `damage` of the frame (the first frame: all of it) and shows it.
    virtual void render(const Camera& camera, const std::vector<DrawCommand>& commands, const Damage& damage) = 0;
    // Writes the last frame as a PNG file (drawing it first when none was drawn yet).
    virtual bool screenshot(const std::string& path, std::string* error) = 0;
    // The size of a text as it is set and drawn; none when its font does not open.
    virtual std::optional<Vec2> measureText(const std::string& fontFile, int px, const std::string& text, int wrap,
                                            int column) = 0;
    // The next frame draws every pixel from its commands alone.
    virtual void forgetKeptPictures() = 0;
    // The window's picture is gone: nothing kept stands for it.
    virtual void lostPicture() = 0;
};

}  // namespace cb
