#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_set>

#include "os/Application.h"
#include "os/QuitSignals.h"
#include "base/AppState.h"

namespace cb {
namespace {
// The longest a window run sleeps without input.
constexpr double kIdleWakeSeconds = 1.0;

// The running engine, held by the owner of the process's state; it ends before the owner's
// other instances, since its scene still reaches them as it is torn down.
struct Running {
    static constexpr bool kEndsFirst = true;
    std::unique_ptr<Engine> engine;
    ~Running() { Engine::shutdown(); }
};
std::unique_ptr<Engine>& instance() { return ownedState<Running>().engine; }
}  // namespace

Engine& Engine::create(std::unique_ptr<Backend> backend, const EngineOptions& options) {
    if (instance()) throw std::logic_error("an engine is already running");
    instance() = std::make_unique<Engine>(Key{}, std::move(backend), options);
    return *instance();
}

Engine& Engine::get() {
    if (!instance()) throw std::logic_error("no engine is running");
    return *instance();
}

bool Engine::exists() { return instance() != nullptr; }

void Engine::shutdown() {
    Engine* e = instance().get();
    if (!e) return;
    e->quit();
    // The scene is torn down while the engine is still the running one (its hooks may ask for it).
    e->teardown();
    instance().reset();
}

static std::unique_ptr<Clock> makeClock(const EngineOptions& o) {
    if (o.clock) return o.clock();
    if (o.fixedFrameMs > 0) return std::make_unique<FixedClock>(o.fixedFrameMs / 1000.0);
    return std::make_unique<RealClock>();
}

Engine::Engine(Key, std::unique_ptr<Backend> backend, const EngineOptions& options)
    : backend_(std::move(backend)), root_(std::make_unique<SceneObject>("")), time_(makeClock(options)) {
    camera_.fitScreen(backend_->screenWidth(), backend_->screenHeight());
}

Engine::~Engine() { teardown(); }

void Engine::teardown() {
    routines_.clear();
    // The scene goes before the backend: textures free their renderer copies on the way.
    root_.reset();
    backend_.reset();
}

SceneObject& Engine::createObject(std::string name, SceneObject* parent) {
    return (parent ? *parent : *root_).addChild(std::move(name));
}

SceneObject* Engine::findActive(const std::string& name, int* count) {
    SceneObject* found = nullptr;
    int n = 0;
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        if (!o.activeSelf()) return;
        if (&o != root_.get() && o.name() == name) {
            ++n;
            found = &o;
        }
        for (size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i));
    };
    walk(*root_);
    if (count) *count = n;
    return n == 1 ? found : nullptr;
}

void Engine::loadScene(int index) {
    for (size_t i = 0; i < root_->childCount(); ++i) queueDestroy(root_->child(i));
    flushDestroyed();
    routines_.clear();
    if (builder_) builder_(*this, index);
}

void Engine::queueDestroy(SceneObject* obj) {
    if (!obj) return;
    if (!instance()) {
        obj->runDestroyHooks();
        if (obj->parent()) obj->parent()->removeChild(obj);
        return;
    }
    Engine& e = *instance();
    if (std::find(e.destroyQueue_.begin(), e.destroyQueue_.end(), obj) == e.destroyQueue_.end())
        e.destroyQueue_.push_back(obj);
}

void Engine::queueRemove(Component* c) {
    if (!c) return;
    if (!instance()) {
        c->object().eraseComponent(c);
        return;
    }
    Engine& e = *instance();
    if (std::find(e.removeQueue_.begin(), e.removeQueue_.end(), c) == e.removeQueue_.end()) e.removeQueue_.push_back(c);
}

void Engine::flushDestroyed() {
    while (!destroyQueue_.empty() || !removeQueue_.empty()) {
        std::vector<Component*> gone;
        gone.swap(removeQueue_);
        for (Component* c : gone) {
            stopRoutines(c);
            c->object().eraseComponent(c);
        }
        std::vector<SceneObject*> batch;
        batch.swap(destroyQueue_);
        std::unordered_set<SceneObject*> set(batch.begin(), batch.end());
        for (SceneObject* o : batch) o->runDestroyHooks();
        for (SceneObject* o : batch) {
            bool ancestorQueued = false;
            for (SceneObject* p = o->parent(); p; p = p->parent())
                if (set.count(p)) ancestorQueued = true;
            if (ancestorQueued) continue;
            // Routines owned by anything in this subtree stop now.
            routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                           [&](auto& r) {
                                               if (!r->owner) return false;
                                               for (SceneObject* q = &r->owner->object(); q; q = q->parent())
                                                   if (q == o) return true;
                                               return false;
                                           }),
                            routines_.end());
            // Components queued for removal inside this subtree go with it.
            removeQueue_.erase(std::remove_if(removeQueue_.begin(), removeQueue_.end(),
                                              [&](Component* c) {
                                                  for (SceneObject* q = &c->object(); q; q = q->parent())
                                                      if (q == o) return true;
                                                  return false;
                                              }),
                               removeQueue_.end());
            events_.forget(o);
            if (o->parent()) o->parent()->removeChild(o);
        }
    }
}

void Engine::collectLive(SceneObject& o, std::vector<Component*>& out) {
    if (!o.activeSelf()) return;
    for (auto& c : o.components())
        if (c->isLive()) out.push_back(c.get());
    for (size_t i = 0; i < o.childCount(); ++i) collectLive(*o.child(i), out);
}

void Engine::handleBackendEvents(const std::vector<BackendEvent>& events) {
    for (BackendEvent ev : events) {
        switch (ev) {
            case BackendEvent::Quit: Application::quit(); break;
            case BackendEvent::Pause: setPaused(true); break;
            case BackendEvent::Resume: setPaused(false); break;
            case BackendEvent::Repaint: redrawAll(); break;
            case BackendEvent::None: break;
        }
    }
}

void Engine::step() {
    frameRequested_ = false;
    requestedRate_ = 0;
    drewThisFrame_ = false;
    handleBackendEvents(backend_->pollEvents(input_));
    time_.beginFrame();
    const int w = backend_->screenWidth(), h = backend_->screenHeight();
    screenResized_ = w != camera_.screenWidth() || h != camera_.screenHeight();
    // Fingers that stay down where they were keep their place in the resized window.
    if (screenResized_) input_.keepTopLeft(camera_.screenHeight(), h);
    input_.beginFrame();
    // The viewport follows the screen before this frame's input is delivered: the backend gave the
    // positions in the window as it is now.
    camera_.fitScreen(w, h);

    ++walking_;
    // Routines started from here on (by a press, an update or another routine) first resume in
    // the next frame.
    const size_t resumable = routines_.size();
    events_.process(*root_, camera_, input_);

    std::vector<Component*> live;
    collectLive(*root_, live);
    for (Component* c : live) {
        if (!c->isLive()) continue;  // switched off by an earlier update this frame
        if (!c->started_) {
            c->started_ = true;
            c->onStart();
            if (!c->isLive()) continue;
        }
        c->update();
    }

    // Routines: resume each once; those started this frame wait for the next.
    for (size_t i = 0; i < resumable && i < routines_.size(); ++i) {
        RunningRoutine* r = routines_[i].get();
        if (r->owner && !r->owner->isLive()) {
            r->routine = Routine();
            continue;
        }
        r->routine.resume();
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return r->routine.done(); }),
                    routines_.end());
    --walking_;

    flushDestroyed();
    backend_->audio().advance(time_.unscaledDeltaTime());
    if (backend_->drawsPictures()) render();

    if (quitAsked() && !quitting_) quit();
    int scene = Application::pendingSceneLoad();
    if (scene >= 0) {
        Application::clearPendingSceneLoad();
        loadScene(scene);
    }
}

void Engine::run(const std::function<void()>& beforeFrame) {
    while (!quitting_) {
        if (beforeFrame) beforeFrame();
        if (quitting_) break;
        if (paused_) {
            handleBackendEvents(backend_->pollEvents(input_));
            backend_->waitForNextFrame(10);
            if (quitAsked()) quit();
            continue;
        }
        step();
        if (time_.clock().isFixedStep()) continue;
        if (wantsNextFrame()) {
            backend_->waitForNextFrame(nextFrameRate());
            continue;
        }
        // Nothing moves and nothing counts: sleep until input comes. No timed behaviour ran
        // meanwhile, so the frame clock leaves the sleep out and the next frame measures as one
        // ordinary frame (an animation that input starts then begins from its first step). The
        // wait is bounded, so a timer that forgot to ask for frames still moves, if slowly.
        const int fps = time_.targetFrameRate() > 0 ? time_.targetFrameRate() : 60;
        const double before = time_.clock().now();
        backend_->waitForInput(kIdleWakeSeconds);
        const double slept = time_.clock().now() - before;
        if (slept > 1.0 / fps) time_.clock().skip(slept - 1.0 / fps);
    }
}

bool Engine::wantsFullPace() const {
    return frameRequested_ || !routines_.empty() || input_.touchCount() > 0 || paused_ || quitting_ ||
           !destroyQueue_.empty() || QuitSignals::caught() != 0;
}

bool Engine::wantsNextFrame() const { return drewThisFrame_ || requestedRate_ > 0 || wantsFullPace(); }

int Engine::nextFrameRate() const {
    const int full = time_.targetFrameRate() > 0 ? time_.targetFrameRate() : 60;
    // A change on screen that nobody asked frames for keeps the full pace, unless gentle
    // animations (which change the screen themselves) are all that asked.
    if (wantsFullPace() || requestedRate_ <= 0) return full;
    return std::min(requestedRate_, full);
}

void Engine::requestFrameForMotion(float worldUnitsPerSecond) {
    const Vec2 ppu = camera_.pixelsPerUnit();
    const float pixelsPerSecond = std::fabs(worldUnitsPerSecond) * std::max(ppu.x, ppu.y);
    const int full = time_.targetFrameRate() > 0 ? time_.targetFrameRate() : 60;
    requestFrame(std::clamp(int(std::ceil(pixelsPerSecond)), std::min(kGentleMinRate, full), full));
}

// A quit from the app, or from the system (a signal, polled here on the main loop).
bool Engine::quitAsked() const { return Application::quitRequested() || QuitSignals::caught() != 0; }

void Engine::quit() {
    if (quitting_) return;
    quitting_ = true;
    for (size_t i = 0; i < root_->childCount(); ++i) root_->child(i)->setActive(false);
}

void Engine::setPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    std::vector<Component*> live;
    collectLive(*root_, live);
    for (Component* c : live)
        if (c->isLive()) c->onApplicationPause(paused);
}

Routine* Engine::startRoutine(Routine r, Component* owner) {
    if (r.done()) return nullptr;
    routines_.push_back(std::make_unique<RunningRoutine>(RunningRoutine{std::move(r), owner}));
    return &routines_.back()->routine;
}

void Engine::stopRoutines(Component* owner) {
    for (auto& r : routines_)
        if (r->owner == owner) r->routine = Routine();
    if (!walking_)
        routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return r->routine.done(); }),
                        routines_.end());
}

void Engine::collectDraws(SceneObject& o, const DrawContext& context, std::vector<DrawCommand>& out) {
    if (!o.activeSelf()) return;
    for (auto& c : o.components())
        if (c->isLive()) c->emitDraws(context, out);
    for (size_t i = 0; i < o.childCount(); ++i) collectDraws(*o.child(i), context, out);
}

std::vector<DrawCommand> Engine::buildDrawList() {
    std::vector<DrawCommand> list;
    collectDraws(*root_, DrawContext{camera_, *backend_}, list);
    return list;
}

void Engine::redrawAll() {
    damage_.invalidate();
    backend_->forgetKeptPictures();
}

void Engine::render() {
    std::vector<DrawCommand> list = buildDrawList();
    lastDamage_ = damage_.update(camera_, list);
    if (lastDamage_.empty()) return;
    drewThisFrame_ = true;
    backend_->render(camera_, list, lastDamage_);
}

}  // namespace cb
