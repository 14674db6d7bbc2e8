#pragma once
// Counted references to scene objects and components.
//
// Every scene object and component is counted: a Ref keeps the memory of what it points to
// alive, so a field or a static instance that outlives the scene of its target can still be
// read. A destroyed target stays readable and calling into it is safe: the host's operations on
// a destroyed object do nothing. `alive()` tells whether the target still exists in a scene.
// Dereferencing an empty Ref throws NullReference, which the runtime catches around every
// handler, logs, and goes on.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace host {

class NullReference : public std::logic_error {
  public:
    explicit NullReference(const std::string& what) : std::logic_error(what) {}
};

namespace detail {
[[noreturn]] void ThrowNullReference(const char* type);
// Set while the runtime frees everything at the end of a run: counts are no longer kept.
extern bool g_sweeping;
struct Access;
}  // namespace detail

// The counted base of scene objects and components. Not copyable.
class Counted {
  public:
    Counted();
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    virtual ~Counted();

    // True once the object left its scene (destroyed or its scene unloaded).
    bool destroyed() const { return destroyed_; }

    void AddRef() { ++refs_; }
    void Release() {
        if (detail::g_sweeping) return;
        if (--refs_ == 0) Unreferenced();
    }
    uint32_t refCount() const { return refs_; }

  protected:
    bool destroyed_ = false;

  private:
    friend class CountedList;
    friend struct detail::Access;
    void Unreferenced();
    uint32_t refs_ = 0;
    bool queuedFree_ = false;
    // Every counted object of the run, live or destroyed, for the final sweep.
    Counted* prev_ = nullptr;
    Counted* next_ = nullptr;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : p_(p) {
        if (p_) p_->AddRef();
    }
    Ref(const Ref& o) : Ref(o.p_) {}
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}
    ~Ref() { reset(); }

    Ref& operator=(const Ref& o) {
        Ref(o).swap(*this);
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        Ref(std::move(o)).swap(*this);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    void reset() {
        // While the runtime frees everything, the target may be gone already: not even a
        // member call may touch it.
        if (T* p = std::exchange(p_, nullptr); p && !detail::g_sweeping) p->Release();
    }
    void swap(Ref& o) noexcept { std::swap(p_, o.p_); }

    T* get() const { return p_; }
    T* operator->() const {
        if (!p_) detail::ThrowNullReference(typeid(T).name());
        return p_;
    }
    T& operator*() const { return *operator->(); }
    // Holds something (possibly destroyed, still readable).
    explicit operator bool() const { return p_ != nullptr; }
    // Holds something that still exists in a scene.
    bool alive() const { return p_ && !p_->destroyed(); }

    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(p_));
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.p_ == b.p_; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.p_ == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.p_ == b; }

  private:
    T* p_ = nullptr;
};

}  // namespace host

template <class T>
struct std::hash<host::Ref<T>> {
    size_t operator()(const host::Ref<T>& r) const noexcept { return std::hash<T*>()(r.get()); }
};
