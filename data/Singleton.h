#pragma once
// The single-instance component base: one registered component of T per run, found or created
// on demand and kept across scene loads.
#include <string>
#include <typeinfo>

#include "host/object.h"
#include "host/ref.h"
#include "host/services.h"
#include "host/statics.h"

namespace vyk {

namespace singleton_detail {
// "vyk::GameConfiguration" and "GameConfiguration".
std::string FullTypeName(const std::type_info& t);
std::string ShortTypeName(const std::type_info& t);
}  // namespace singleton_detail

template <class T>
class Singleton : public host::Component {
  public:
    // The registered instance; null until one is registered or found.
    static inline host::Static<host::Ref<T>> instance;
    // Set when the application quits; never cleared within a run.
    static inline host::Static<bool> applicationIsQuitting{false};

    // The registered instance, found in the loaded scenes or created when there is none; null
    // once the application is quitting.
    static host::Ref<T> Instance() {
        if (applicationIsQuitting.get()) {
            host::Log::Write(singleton_detail::FullTypeName(typeid(T)) +
                             " [Qel.Singleton] is already destroyed. Returning null. Please check "
                             "HasInstance first before accessing instance in destructor.");
            return nullptr;
        }
        if (!instance.get()) instance = host::GameObject::FindObjectOfType<T>();
        if (!instance.get()) {
            auto go = host::GameObject::Create(singleton_detail::ShortTypeName(typeid(T)));
            instance = go->template AddComponent<T>();
        }
        return instance.get();
    }
    static bool HasInstance() { return static_cast<bool>(instance.get()); }
    static bool IsDestroyed() { return !HasInstance(); }

    // The first component registers itself and survives scene loads; later ones stay
    // unregistered and are left alone.
    void OnCreated() override {
        // An instance found by Instance() before its own creation handler ran counts as this one.
        if (!instance.get() || instance.get() == static_cast<T*>(this)) {
            instance = host::Ref<T>(static_cast<T*>(this));
            host::GameObject::DontDestroyOnLoad(host::Ref<host::GameObject>(&gameObject()));
        }
    }

    void OnApplicationQuit() override {
        instance = nullptr;
        applicationIsQuitting = true;
        host::Log::Write(singleton_detail::FullTypeName(typeid(T)) +
                         " [Qel.Singleton] instance destroyed with the OnApplicationQuit event");
    }

  protected:
    Singleton() = default;
};

}  // namespace vyk
