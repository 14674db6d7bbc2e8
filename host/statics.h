#pragma once
// Static instances and other process-wide values of the game, kept in one place.
//
// Each `Static<T>` registers itself in one list; the runtime resets every one of them to its
// first value when the game restarts and between tests, so nothing of one run leaks into the
// next. Write `static inline host::Static<Ref<Foo>> instance;` in a class.
//
// Reading a static instance that may be empty (its scene not loaded, or gone): test it in the
// same statement that uses it, `if (Foo::instance) Foo::instance->Bar();`, or call a helper of
// the owning class that does (`CanvasMenu::PlayClick()`, `AdsManager::ShowInterstitialIfAny()`).
// Never keep what it points to across a frame. An unguarded `Foo::instance->Bar()` on an empty
// instance throws host's null-reference error, which ends the handler (the guard logs it): write
// one only where that is what the game does.
#include <utility>

#include "host/ref.h"

namespace host {

class StaticBase {
  public:
    StaticBase();
    StaticBase(const StaticBase&) = delete;
    StaticBase& operator=(const StaticBase&) = delete;
    virtual ~StaticBase();
    virtual void ResetToInitial() = 0;

  private:
    friend void ResetStatics();
    StaticBase* next_ = nullptr;
    StaticBase* prev_ = nullptr;
};

// Resets every Static to its first value (static instances become empty).
void ResetStatics();

template <class T>
class Static final : public StaticBase {
  public:
    Static() = default;
    explicit Static(T initial) : initial_(initial), value_(std::move(initial)) {}

    T& get() { return value_; }
    const T& get() const { return value_; }
    operator T&() { return value_; }
    operator const T&() const { return value_; }
    Static& operator=(T v) {
        value_ = std::move(v);
        return *this;
    }
    // For static instances: `Foo::instance->Bar()`.
    auto operator->() const {
        if constexpr (requires { value_.operator->(); }) {
            return value_.operator->();
        } else {
            return &value_;
        }
    }
    explicit operator bool() const requires requires(const T& t) { static_cast<bool>(t); }
    { return static_cast<bool>(value_); }
    void ResetToInitial() override { value_ = initial_; }

  private:
    T initial_{};
    T value_{};
};

}  // namespace host
