#include "platform/web/WebPage.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <optional>

#include <cstdlib>
#include <map>
#include <utility>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "services/PictureOutlet.h"
#include "services/PictureSource.h"
#include "services/PrintOutlet.h"
#include "os/StorageSync.h"
#include "platform/web/WebBackend.h"

// clang-format off
EM_JS(void, cb_page_start, (const char* store), { cbPage.start(UTF8ToString(store)); });
EM_JS(void, cb_page_step, (double ms), { cbPage.stepped(ms); });
EM_JS(void, cb_page_drawn, (), { cbPage.drawn(); });
EM_JS(void, cb_page_ended, (), { cbPage.ended(); });
EM_JS(void, cb_page_failed, (const char* why), { cbPage.failed(UTF8ToString(why)); });
EM_JS(void, cb_store_flush, (const char* path), { cbStore.flush(UTF8ToString(path)); });
EM_JS(int, cb_store_available, (), { return cbStore.state === 'indexeddb' ? 1 : 0; });
EM_JS(void, cb_share_offer, (const char* path, int id), { cbShare.offer(UTF8ToString(path), id); });
EM_JS(int, cb_picture_open, (), { return cbPicture.open() ? 1 : 0; });
EM_JS(void, cb_print_open, (const uint8_t* png, int size, const char* title, int id), {
    cbPrint.open(HEAPU8.slice(png, png + size), UTF8ToString(title), id);
});
EM_JS(char*, cb_page_parameter, (const char* name), {
    const v = cbPage.parameter(UTF8ToString(name));
    if (v === null) return 0;
    const n = lengthBytesUTF8(v) + 1;
    const p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});
EM_JS(int, cb_page_reduced_motion, (), {
    return typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0;
});
// clang-format on

namespace cb::web {
namespace {

int gBackPresses = 0;
bool gAssetsArriving = true;  // until the page says the late pack is in
Engine* gEngine = nullptr;
std::function<void()> gStart;
std::function<void(const std::string&)> gStorageFailure;
std::function<void(const PictureRefusal&)> gPictureRefused;

// The page's file picker (on a phone it offers the camera too). What the person picks the page
// decodes itself and hands in as a dropped picture (cb_web_picture).
class PagePictureSource : public PictureSource {
public:
    bool open() override { return cb_picture_open() != 0; }
};

// Hands an exported picture to the page, which offers it as a download or to the share sheet.
class PageOutlet : public PictureOutlet {
public:
    void offer(const std::string& path, Done done) override {
        const int id = next_++;
        waiting_[id] = std::move(done);
        cb_share_offer(path.c_str(), id);
    }
    void answer(int id, Outcome outcome, const std::string& detail) {
        auto it = waiting_.find(id);
        if (it == waiting_.end()) return;
        Done done = std::move(it->second);
        waiting_.erase(it);
        if (done) done(outcome, detail);
    }

private:
    int next_ = 1;
    std::map<int, Done> waiting_;
};

// Hands a picture to print to the page: its print-only picture and the browser's print dialog.
class PagePrinter : public PrintOutlet {
public:
    void print(std::vector<uint8_t> png, const std::string& title, Done done) override {
        const int id = next_++;
        waiting_[id] = std::move(done);
        cb_print_open(png.data(), int(png.size()), title.c_str(), id);
    }
    void answer(int id, bool opened, const std::string& detail) {
        auto it = waiting_.find(id);
        if (it == waiting_.end()) return;
        Done done = std::move(it->second);
        waiting_.erase(it);
        if (done) done(opened, detail);
    }

private:
    int next_ = 1;
    std::map<int, Done> waiting_;
};

std::shared_ptr<PagePrinter>& printer() {
    static std::shared_ptr<PagePrinter> p = std::make_shared<PagePrinter>();
    return p;
}

std::shared_ptr<PageOutlet>& outlet() {
    static std::shared_ptr<PageOutlet> o = std::make_shared<PageOutlet>();
    return o;
}

}  // namespace

int takeBackPresses() { return std::exchange(gBackPresses, 0); }
bool assetsArriving() { return gAssetsArriving; }
void notifyStep(double ms) {
    cb_page_step(ms);
    if (gEngine && gEngine->quitting()) {
        emscripten_cancel_main_loop();
        cb_page_ended();
    }
}
void notifyFrameDrawn() { cb_page_drawn(); }
void watchVisibility(Engine& engine) { gEngine = &engine; }
void onStorageFailure(std::function<void(const std::string&)> handler) { gStorageFailure = std::move(handler); }
void onPictureRefused(std::function<void(const PictureRefusal&)> handler) { gPictureRefused = std::move(handler); }
bool storageAvailable() { return cb_store_available() != 0; }

void whenPageReady(std::function<void()> start) {
    gStart = std::move(start);
    // Every file replaced or removed under the stored folder goes on to IndexedDB by its path, in
    // one transaction with whatever else the same frame wrote, before the frame's task ends.
    StorageSync::setFlusher([](const std::string& path) { cb_store_flush(path.c_str()); });
    PictureOutlet::setInstance(outlet());
    PrintOutlet::setInstance(printer());
    PictureSource::setInstance(std::make_shared<PagePictureSource>());
    cb_page_start(kStoreFolder);
}

std::optional<std::string> pageParameter(const std::string& name) {
    char* p = cb_page_parameter(name.c_str());
    if (!p) return std::nullopt;
    std::string v(p);
    std::free(p);
    return v;
}

bool prefersReducedMotion() { return cb_page_reduced_motion() != 0; }

}  // namespace cb::web

// Called by the page.
extern "C" {

EMSCRIPTEN_KEEPALIVE void cb_web_page_ready() {
    auto start = std::move(cb::web::gStart);
    if (!start) return;
    try {
        start();
    } catch (const std::exception& e) {
        cb_page_failed(e.what());
    }
}

EMSCRIPTEN_KEEPALIVE void cb_web_assets_arrived() {
    cb::web::gAssetsArriving = false;
    cb::web::wakeMainLoop();
}

EMSCRIPTEN_KEEPALIVE void cb_web_back() {
    ++cb::web::gBackPresses;
    cb::web::wakeMainLoop();
}

// 0: the page was hidden (the colouring is stored now, while the page may still be closed);
// 1: shown again.
EMSCRIPTEN_KEEPALIVE void cb_web_visibility(int visible) {
    if (!cb::web::gEngine || cb::web::gEngine->quitting()) return;
    cb::web::gEngine->setPaused(visible == 0);
    cb::web::wakeMainLoop();
}

EMSCRIPTEN_KEEPALIVE void cb_web_storage_failed(const char* why) {
    if (cb::web::gStorageFailure) cb::web::gStorageFailure(why ? why : "");
    cb::web::wakeMainLoop();
}

// 0 shared, 1 downloaded, 2 failed.
EMSCRIPTEN_KEEPALIVE void cb_web_export_done(int id, int outcome, const char* detail) {
    using O = cb::PictureOutlet::Outcome;
    cb::web::outlet()->answer(id,
                              outcome == 0   ? O::Shared
                              : outcome == 1 ? O::Downloaded
                                             : O::Failed,
                              detail ? detail : "");
    cb::web::wakeMainLoop();
}

// The print dialog of cb_print_open: 1 opened, 0 it could not be.
EMSCRIPTEN_KEEPALIVE void cb_web_print_done(int id, int opened, const char* detail) {
    cb::web::printer()->answer(id, opened != 0, detail ? detail : "");
    cb::web::wakeMainLoop();
}

// A picture the page decoded: its luminance, top row first (copied; the page frees its buffer).
EMSCRIPTEN_KEEPALIVE void cb_web_picture(const char* name, int width, int height, const uint8_t* gray) {
    if (!cb::web::gEngine || cb::web::gEngine->quitting() || width <= 0 || height <= 0 || !gray) return;
    cb::DroppedPicture p{name ? name : "", width, height, {}};
    p.gray.assign(gray, gray + size_t(width) * size_t(height));
    cb::web::gEngine->input().dropPicture(std::move(p));
    cb::web::wakeMainLoop();
}

// A picture the page refused before decoding it, or could not decode (kind: PictureRefusal::Kind).
EMSCRIPTEN_KEEPALIVE void cb_web_picture_refused(int kind, double bytes, double width, double height) {
    if (!cb::web::gPictureRefused) return;
    cb::web::PictureRefusal r;
    r.kind = static_cast<cb::web::PictureRefusal::Kind>(kind);
    r.bytes = bytes;
    r.width = int64_t(width);
    r.height = int64_t(height);
    cb::web::gPictureRefused(r);
    cb::web::wakeMainLoop();
}

// Asks the installed picture source for a picture, as the selection screen's card does.
EMSCRIPTEN_KEEPALIVE int cb_web_open_picture_source() {
    cb::PictureSource* source = cb::PictureSource::instance();
    return source && source->open() ? 1 : 0;
}

// The rectangle of the one active object with this name, in CSS pixels from the page's top-left
// corner: x, y, width, height. Returns 0 when there is none (or several).
EMSCRIPTEN_KEEPALIVE int cb_web_find(const char* name, float* out) {
    if (!cb::web::gEngine || !name) return 0;
    cb::Engine& engine = *cb::web::gEngine;
    cb::SceneObject* o = engine.findActive(name);
    if (!o) return 0;
    cb::Vec2 corners[4];
    o->transform().worldCorners(corners);
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    const float h = float(engine.camera().screenHeight());
    for (const cb::Vec2& c : corners) {
        cb::Vec3 s = engine.camera().worldToScreen({c.x, c.y, 0});
        x0 = std::min(x0, s.x);
        x1 = std::max(x1, s.x);
        y0 = std::min(y0, h - s.y);
        y1 = std::max(y1, h - s.y);
    }
    const float dpr = float(emscripten_get_device_pixel_ratio());
    out[0] = x0 / dpr;
    out[1] = y0 / dpr;
    out[2] = (x1 - x0) / dpr;
    out[3] = (y1 - y0) / dpr;
    return 1;
}

}  // extern "C"
