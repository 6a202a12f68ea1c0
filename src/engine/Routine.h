#pragma once
// Routines: functions that run across frames. A routine runs synchronously until its first
// `co_await NextFrame{}`, then the engine resumes it once per frame, after the per-frame updates.
//
//     cb::Routine blink(Image& img) {
//         for (int i = 0; i < 10; ++i) { img.setEnabled(i % 2 == 0); co_await cb::NextFrame{}; }
//     }
//     Engine::get().startRoutine(blink(img), this);
#include <exception>
#include <utility>

#include "base/Compat.h"

namespace cb {

class Routine {
public:
    struct promise_type {
        Routine get_return_object() { return Routine(co::coroutine_handle<promise_type>::from_promise(*this)); }
        co::suspend_never initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        std::exception_ptr error;
    };
    using Handle = co::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    [[nodiscard]] bool done() const { return !h_ || h_.done(); }
    // Runs to the next suspension; rethrows what the routine threw.
    void resume() {
        if (done()) return;
        h_.resume();
        if (h_.done() && h_.promise().error) std::rethrow_exception(h_.promise().error);
    }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_{};
};

// Suspends the routine until the next frame.
struct NextFrame {
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(co::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};

}  // namespace cb
