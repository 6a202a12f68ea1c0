#pragma once
// The stage the simulated advertising networks play on: a queue of network events delivered on the
// main thread, a frame or more after they were posted, and the adverts themselves, drawn by the
// app as engine widgets on a layer above the scene.
//
// The layer is an object named "SimAdLayer" under the scene root, created when a network first
// needs it; its component steps the stage once per frame. A full-screen advert is an object tree
// "SimAdOverlay" on it (backdrop, moving picture, countdown, progress bar, one large close button
// "SimAdClose") and a banner is a strip "SimAdBanner" across the top of the screen, which it
// reports as covered (cb::ScreenInsets::top) while it shows; a full-screen advert reports the whole
// screen covered (cb::ScreenInsets::wholeScreen) from the moment it is up until it is closed.
// Texts follow the device's language.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cb {

class SceneObject;
class SimAdLayer;
class Text;
class Image;
class Button;

class SimAdStage {
public:
    static constexpr float kBannerHeight = 96;  // world units
    static SimAdStage& instance();
    // Tests: drops queued events, overlays and banners.
    void resetForTest();

    // Runs `task` on the main thread in a later frame, once `delayMs` of frame time have passed.
    void post(int64_t delayMs, std::function<void()> task);
    [[nodiscard]] size_t pendingCount() const { return tasks_.size(); }

    struct Overlay {
        std::string title;
        std::string caption;        // shown under the title (the unit or placement)
        int64_t lengthMs = 5000;    // the countdown
        bool closableEarly = true;  // the close button is there from the start
        // When the countdown reaches zero (once).
        std::function<void()> onEnd;
        // When the user closes it: whether the countdown had run out.
        std::function<void(bool completed)> onClose;
    };
    // Puts up a full-screen advert. False when one is already showing or no engine runs.
    bool showOverlay(Overlay overlay);
    [[nodiscard]] bool overlayShowing() const { return showing_ != nullptr; }
    // Whether the showing advert's countdown has run out.
    [[nodiscard]] bool overlayCompleted() const;
    // Closes the showing advert as its close button does (false when there is none or the
    // button is not there yet).
    bool pressClose();

    // A banner strip across the top (or the bottom); returns its handle (0 when no engine runs).
    int addBanner(const std::string& caption, bool top = true);
    void removeBanner(int handle);
    [[nodiscard]] size_t bannerCount() const { return banners_.size(); }

    // One frame: time moves on by `dtMs`, due events run, the showing advert counts down.
    void step(double dtMs);
    [[nodiscard]] int64_t nowMs() const { return int64_t(nowMs_); }

    // The back key while a full-screen advert shows goes to the advert and never to the scene
    // behind it: it closes the advert where its close button is there, else it does nothing. The
    // stage takes it from the engine's input as soon as the key arrives and acts in its next step.
    bool takeBack();

    // The layer's component, when it goes.
    void layerGone(SimAdLayer* layer);

private:
    SimAdStage() = default;
    struct Task {
        double dueMs;
        uint64_t seq;
        uint64_t postedStep;
        std::function<void()> run;
    };
    struct Showing;
    struct Banner {
        int handle;
        SceneObject* object;
        bool top;
    };
    // The covered strip (cb::ScreenInsets) follows the banners on screen, the whole screen the
    // full-screen advert.
    void updateInsets();
    SceneObject* ensureLayer();
    void buildOverlay(Showing& s);
    void updateOverlay(Showing& s);
    void closeOverlay();

    std::vector<Task> tasks_;
    uint64_t seq_ = 0;
    uint64_t steps_ = 0;
    double nowMs_ = 0;
    SimAdLayer* layer_ = nullptr;
    std::unique_ptr<Showing> showing_;
    std::vector<Banner> banners_;
    int nextBanner_ = 1;
    bool backPressed_ = false;
};

}  // namespace cb
