#pragma once
// The engine: owns the scene, the clock, input, the camera and the backend, and runs frames.
//
// One frame, in order: sample the clock; turn this frame's raw input into touches and key-downs;
// deliver UI events; run the per-frame update of every live component in hierarchy order (onStart
// first for those that have not started); resume routines; destroy what was queued; advance audio;
// draw (children over parents, later siblings over earlier ones).
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "render/Camera.h"
#include "render/DamageTracker.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace cb {

struct EngineOptions {
    // Milliseconds per frame for a fixed-step clock; 0 runs on the real clock.
    double fixedFrameMs = 0;
    // A clock of the caller's own instead (tests that play a window run through); wins over both.
    std::function<std::unique_ptr<Clock>()> clock;
};

class Engine {
public:
    using SceneBuilder = std::function<void(Engine&, int sceneIndex)>;

    static Engine& create(std::unique_ptr<Backend> backend, const EngineOptions& options = {});
    static Engine& get();
    static bool exists();
    // Ends the engine: deactivates the scene (with its hooks), then frees everything.
    static void shutdown();
    // Destroys an object at the end of the frame (now, when no engine runs).
    static void queueDestroy(SceneObject* obj);
    // Takes a component off its object at the end of the frame (now, when no engine runs).
    static void queueRemove(Component* c);

    // The hidden root; the scene's top-level objects are its children.
    SceneObject& root() { return *root_; }
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // The one active object with this name, or null (also null when there are several).
    SceneObject* findActive(const std::string& name, int* count = nullptr);
    SceneObject* find(const std::string& name) { return root_->findDeep(name); }

    void setSceneBuilder(SceneBuilder b) { builder_ = std::move(b); }
    // Destroys the current scene and builds the scene with this index.
    void loadScene(int index);

    // Runs one frame.
    void step();
    // Runs frames until a quit is asked for; `beforeFrame` runs ahead of each (the script player).
    void run(const std::function<void()>& beforeFrame = {});
    // Deactivates every active object with its hooks; the run ends after this frame.
    void quit();
    bool quitting() const { return quitting_; }

    // Sends the app to the background or back (components get onApplicationPause).
    void setPaused(bool paused);
    bool paused() const { return paused_; }

    Routine* startRoutine(Routine r, Component* owner = nullptr);
    void stopRoutines(Component* owner);
    size_t routineCount() const { return routines_.size(); }

    // Builds the draw list of the current scene and hands it to the backend with the damage since
    // the last drawn frame; hands over nothing when nothing on screen changed.
    void render();
    std::vector<DrawCommand> buildDrawList();
    // The next render repaints the whole window, from the commands alone.
    void redrawAll();
    // What the last render handed over (empty: nothing was drawn).
    const Damage& lastDamage() const { return lastDamage_; }

    // Asks for another frame at the normal pace even when nothing on screen changes: a component
    // that counts time (a timer, a phase of an animation) calls it each frame while it counts.
    // Without such a request, a running routine, a touch or a change on screen, a window run
    // sleeps until the next input.
    void requestFrame() { frameRequested_ = true; }
    // Asks for frames at `fps` a second at least: a gentle animation whose picture moves about a
    // pixel per frame at that rate (a slow bob, a breathing icon) looks the same as at the full
    // rate, and each frame it spares is a picture the screen need not show. When nothing else asks
    // for the full rate (a plain request, a routine, a finger down), frames run at the highest rate
    // asked for this frame.
    void requestFrame(int fps) { requestedRate_ = std::max(requestedRate_, fps); }
    // requestFrame at the rate at which a motion of `worldUnitsPerSecond` moves one screen pixel
    // (at least kGentleMinRate a second, at most the target rate).
    void requestFrameForMotion(float worldUnitsPerSecond);
    static constexpr int kGentleMinRate = 15;
    // Whether the frame just run needs a next one soon (at nextFrameRate()).
    bool wantsNextFrame() const;
    // Frames a second the next frame is wanted at: the target frame rate, or less when only
    // gentle animations asked for frames.
    int nextFrameRate() const;

    // Whether this frame's screen size differs from the last frame's (a resized window, a turned
    // phone). Gestures that follow screen pixels from frame to frame start again from where the
    // fingers are in such a frame.
    bool screenResized() const { return screenResized_; }
    // Whether the last step drew anything (something on screen changed).
    bool drewThisFrame() const { return drewThisFrame_; }

    Time& time() { return time_; }
    Input& input() { return input_; }
    Camera& camera() { return camera_; }
    EventSystem& events() { return events_; }
    Backend& backend() { return *backend_; }
    AudioDevice& audio() { return backend_->audio(); }
    int frameCount() const { return time_.frameCount(); }
    bool inFrameWalk() const { return walking_ > 0; }

private:
    // Only create() makes an engine; the key keeps the constructor out of reach elsewhere.
    struct Key {
        explicit Key() = default;
    };

public:
    Engine(Key, std::unique_ptr<Backend> backend, const EngineOptions& options);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

private:
    friend struct std::default_delete<Engine>;
    ~Engine();
    void teardown();
    void collectLive(SceneObject& o, std::vector<Component*>& out);
    void collectDraws(SceneObject& o, const DrawContext& context, std::vector<DrawCommand>& out);
    void flushDestroyed();
    void handleBackendEvents(const std::vector<BackendEvent>& events);
    bool quitAsked() const;

    std::unique_ptr<Backend> backend_;
    std::unique_ptr<SceneObject> root_;
    Time time_;
    Input input_;
    Camera camera_;
    EventSystem events_;
    SceneBuilder builder_;
    struct RunningRoutine {
        Routine routine;
        Component* owner;
    };
    std::vector<std::unique_ptr<RunningRoutine>> routines_;
    std::vector<SceneObject*> destroyQueue_;
    std::vector<Component*> removeQueue_;
    int walking_ = 0;
    bool quitting_ = false;
    bool paused_ = false;
    DamageTracker damage_;
    Damage lastDamage_;
    // Something wants the next frame at the full rate: a plain request, a routine, a finger down,
    // a pause, a quit or a destruction under way.
    bool wantsFullPace() const;

    bool frameRequested_ = false;
    int requestedRate_ = 0;
    bool drewThisFrame_ = false;
    bool screenResized_ = false;
};

}  // namespace cb
