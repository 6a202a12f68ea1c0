#include "platform/web/WebText.h"

#include <emscripten.h>

// The page's text engine (colorbook-page.js) does the work: cbText.layout() breaks lines the
// way the desktop's renderer does (at spaces, a word longer than the line at any character) and
// cbText.draw() sets them on a 2D canvas.

// clang-format off
EM_JS(void, cb_text_measure, (const char* font, int px, const char* text, int wrap, int* out), {
    const r = cbText.layout(UTF8ToString(font), px, UTF8ToString(text), wrap);
    HEAP32[out >> 2] = r.width;
    HEAP32[(out >> 2) + 1] = r.height;
});

EM_JS(int, cb_text_draw, (const char* font, int px, const char* text, int wrap, int align, int* out), {
    const img = cbText.draw(UTF8ToString(font), px, UTF8ToString(text), wrap, align);
    HEAP32[out >> 2] = img.width;
    HEAP32[(out >> 2) + 1] = img.height;
    if (!img.width || !img.height) return 0;
    const p = _malloc(img.data.length);
    HEAPU8.set(img.data, p);
    return p;
});
// clang-format on

namespace cb::web {

void measureText(const std::string& fontFile, int pixelSize, const std::string& text, int wrapWidth, int& width,
                 int& height) {
    int out[2] = {0, 0};
    cb_text_measure(fontFile.c_str(), pixelSize, text.c_str(), wrapWidth, out);
    width = out[0];
    height = out[1];
}

TextPixels renderText(const std::string& fontFile, int pixelSize, const std::string& text, int wrapWidth, int align) {
    int out[2] = {0, 0};
    auto* p =
        reinterpret_cast<uint8_t*>(cb_text_draw(fontFile.c_str(), pixelSize, text.c_str(), wrapWidth, align, out));
    TextPixels r;
    if (!p) return r;
    r.width = out[0];
    r.height = out[1];
    r.rgba.assign(p, p + size_t(r.width) * r.height * 4);
    free(p);
    return r;
}

}  // namespace cb::web
