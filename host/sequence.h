#pragma once
// Timed sequences: routines written as C++20 coroutines that wait and resume between frames.
//
//   host::Sequence Component::Fade() {
//       co_await host::Wait(3.0f);          // 3 s of scaled game time
//       co_await host::WaitRealtime(2.0f);  // 2 s of real time
//       co_await host::NextFrame();         // one frame
//   }
//   StartSequence(Fade());
//
// Starting a sequence runs it at once up to its first wait. It ends when it returns, when its
// owner stops it, or when the owner's object is deactivated or destroyed.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace host {

enum class WaitKind : uint8_t { None, GameSeconds, RealSeconds, Frame, Until };

struct Wait {
    explicit Wait(float s) : seconds(s) {}
    float seconds;
};
struct WaitRealtime {
    explicit WaitRealtime(float s) : seconds(s) {}
    float seconds;
};
struct NextFrame {};
// Resumes at the first frame (checked after the frame updates) at which the condition holds.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
};

class Sequence {
  public:
    struct promise_type {
        WaitKind waitKind = WaitKind::None;
        float waitSeconds = 0;
        std::function<bool()> condition;
        std::exception_ptr error;

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct Suspend {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Suspend await_transform(Wait w) {
            waitKind = WaitKind::GameSeconds;
            waitSeconds = w.seconds;
            return {};
        }
        Suspend await_transform(WaitRealtime w) {
            waitKind = WaitKind::RealSeconds;
            waitSeconds = w.seconds;
            return {};
        }
        Suspend await_transform(NextFrame) {
            waitKind = WaitKind::Frame;
            return {};
        }
        Suspend await_transform(WaitUntil w) {
            waitKind = WaitKind::Until;
            condition = std::move(w.condition);
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() {
        if (h_) h_.destroy();
    }
    // Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(h_, {}); }

  private:
    explicit Sequence(Handle h) : h_(h) {}
    Handle h_;
};

// Identifies a running sequence, for StopSequence. 0 is none.
using SequenceId = uint64_t;

}  // namespace host
