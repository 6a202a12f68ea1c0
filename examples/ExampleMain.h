#pragma once
// The frame every example shares: a window (or, with --offscreen or no display, an offscreen
// renderer that writes the last frame to a PNG), the engine, the example's scene, the run.
//
//   example [--offscreen] [--frames N] [--size WxH] [--out FILE.png]
//
// Offscreen runs step a fixed 60 fps clock for N frames (default 90) and call the example's
// `demo` hook before each frame, which can press, move or release a finger the way a hand would.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "render/Camera.h"
#include "engine/Engine.h"
#include "ui/Image.h"
#include "render/Resources.h"
#include "platform/sdl/SdlBackend.h"

#ifndef CB_EXAMPLE_ASSETS
#define CB_EXAMPLE_ASSETS "assets"
#endif

namespace example {

struct Example {
    const char* name;
    int width = 1280, height = 720;
    std::function<void(cb::Engine&)> build;
    // Offscreen only: input for frame `frame` (0-based), sent before the frame runs.
    std::function<void(cb::Engine&, int frame)> demo;
};

inline int run(int argc, char** argv, Example ex) {
    cb::SdlBackendConfig cfg;
    cfg.width = ex.width;
    cfg.height = ex.height;
    cfg.title = ex.name;
    int frames = 90;
    std::string out = std::string(ex.name) + ".png";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--offscreen") {
            cfg.offscreen = true;
        } else if (a == "--frames" && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--size" && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &cfg.width, &cfg.height) == 2) {
        } else if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--offscreen] [--frames N] [--size WxH] [--out FILE.png]\n", ex.name);
            return 2;
        }
    }
    cb::Resources::setRoot(std::getenv("COLORBOOK_ASSETS") ? std::getenv("COLORBOOK_ASSETS") : CB_EXAMPLE_ASSETS);

    std::unique_ptr<cb::Backend> backend;
    try {
        backend = cb::createSdlBackend(cfg);
    } catch (const cb::NoDisplayError& e) {
        std::fprintf(stderr, "%s: %s, rendering offscreen\n", ex.name, e.what());
        cfg.offscreen = true;
        backend = cb::createSdlBackend(cfg);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", ex.name, e.what());
        return 1;
    }
    cb::EngineOptions opts;
    if (cfg.offscreen) opts.fixedFrameMs = 1000.0 / 60.0;
    cb::Engine& engine = cb::Engine::create(std::move(backend), opts);
    int status = 0;
    try {
        ex.build(engine);
        if (cfg.offscreen) {
            for (int f = 0; f < frames; ++f) {
                if (ex.demo) ex.demo(engine, f);
                engine.step();
            }
            engine.render();
            std::string err;
            if (engine.backend().screenshot(out, &err)) {
                std::fprintf(stderr, "%s: wrote %s\n", ex.name, out.c_str());
            } else {
                std::fprintf(stderr, "%s: %s\n", ex.name, err.c_str());
                status = 1;
            }
        } else {
            engine.run();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", ex.name, e.what());
        status = 1;
    }
    cb::Engine::shutdown();
    return status;
}

// A 1 x 1 white texture: images of flat colour tint it.
inline cb::SpritePtr white() {
    auto t = std::make_shared<cb::Texture>(1, 1);
    t->fill(cb::Color::white());
    t->upload();
    return cb::Sprite::fromTexture(t, "white");
}

// The scene's root: the camera's 1920 x 1080 world units, built inactive; activate it when the
// scene is complete, so every component's onCreate and onEnable run in order.
inline cb::SceneObject& canvas(cb::Engine& engine) {
    cb::SceneObject& root = engine.createObject("Canvas");
    root.transform().setSizeDelta({cb::Camera::kWorldWidth, cb::Camera::kWorldHeight});
    root.setActive(false);
    return root;
}

// An image of flat colour filling a new object's rectangle.
inline cb::Image& panel(cb::SceneObject& parent, const std::string& name, cb::Vec2 pos, cb::Vec2 size, cb::Color c);

// An object with a rectangle (world units, y up, origin at the centre of the 1920 x 1080 view).
inline cb::SceneObject& node(cb::SceneObject& parent, const std::string& name, cb::Vec2 pos, cb::Vec2 size) {
    cb::SceneObject& o = parent.addChild(name);
    o.transform().setLocalPosition({pos.x, pos.y, 0});
    o.transform().setSizeDelta(size);
    return o;
}

inline cb::Image& panel(cb::SceneObject& parent, const std::string& name, cb::Vec2 pos, cb::Vec2 size, cb::Color c) {
    auto& img = node(parent, name, pos, size).addComponent<cb::Image>();
    img.setSprite(white());
    img.setColor(c);
    return img;
}

}  // namespace example
