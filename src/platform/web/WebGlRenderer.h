#pragma once
// The browser's WebGL2 renderer: one shader (a textured quad times its colour, and a silhouette
// mode for the outline's copies), quads batched per texture, the canvas keeping its picture so a
// frame repaints only its damage under a scissor.
#include <functional>
#include <memory>

#include "platform/web/WebRenderer.h"

namespace cb::web {

// What the window half hears of a lost GL context (a phone under memory pressure, a long time in
// the background): `restored` once the browser gave it back (the next frame must draw it all),
// `givenUp` when it did not come back in time (another renderer takes over; the WebGL2 renderer
// may be let go from inside it).
struct GlContextHooks {
    std::function<void()> restored;
    std::function<void()> givenUp;
};

// A WebGL2 renderer on the page's "#canvas"; null when the browser gives no WebGL2 context.
std::unique_ptr<WebRenderer> createWebGlRenderer(GlContextHooks hooks);

}  // namespace cb::web
