#pragma once
// Frame timing. A clock gives "now"; the engine samples it once per frame.
#include <chrono>
#include <memory>

namespace cb {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the clock started.
    virtual double now() = 0;
    // Called by the engine before each frame; a fixed-step clock moves on here.
    virtual void beginFrame() {}
    [[nodiscard]] virtual bool isFixedStep() const { return false; }
    // Leaves out time that passed while the app slept with nothing to do (a real clock; a fixed
    // step clock only moves by frames anyway).
    virtual void skip(double seconds) {}
};

class RealClock : public Clock {
public:
    RealClock() : start_(std::chrono::steady_clock::now()) {}
    double now() override { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }
    void skip(double seconds) override {
        if (seconds > 0)
            start_ +=
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    }

private:
    std::chrono::steady_clock::time_point start_;
};

// Moves by exactly one frame duration per frame: tests and scripted runs are repeatable.
class FixedClock : public Clock {
public:
    explicit FixedClock(double frameSeconds) : step_(frameSeconds) {}
    double now() override { return now_; }
    void beginFrame() override { now_ += step_; }
    [[nodiscard]] bool isFixedStep() const override { return true; }
    void setStep(double seconds) { step_ = seconds; }
    [[nodiscard]] double step() const { return step_; }
    // Lets time pass without frames (an app sent to the background, say).
    void advance(double seconds) { now_ += seconds; }

private:
    double step_;
    double now_ = 0;
};

class Time {
public:
    explicit Time(std::unique_ptr<Clock> clock) : clock_(std::move(clock)) {}

    // Real time since start-up in seconds, unaffected by the time scale.
    [[nodiscard]] float realtimeSinceStartup() const { return float(clock_->now()); }
    // Scaled duration of the last frame, and its smoothed value, in seconds.
    [[nodiscard]] float deltaTime() const { return deltaTime_; }
    [[nodiscard]] float smoothDeltaTime() const { return smoothDeltaTime_; }
    [[nodiscard]] float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    [[nodiscard]] float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    [[nodiscard]] int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    [[nodiscard]] int frameCount() const { return frameCount_; }
    Clock& clock() { return *clock_; }

    // Engine use: sample the clock at the start of a frame.
    void beginFrame();

private:
    std::unique_ptr<Clock> clock_;
    double lastSample_ = -1;
    float deltaTime_ = 0;
    float smoothDeltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    float timeScale_ = 1;
    int targetFrameRate_ = -1;
    int frameCount_ = 0;
};

}  // namespace cb
