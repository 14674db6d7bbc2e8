#pragma once
// A fresh World for every test: the run, its statics and its memory end with the test.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "host/object.h"
#include "runtime/world.h"

namespace vyktest {

// A new object under parent (keeping its world placement).
inline host::Ref<host::GameObject> Child(const host::Ref<host::GameObject>& parent,
                                         const std::string& name) {
    auto g = host::GameObject::Create(name);
    g->transform().SetParent(&parent->transform());
    return g;
}

// A World at 50 frames a second: one fixed step of 0.02 s in every frame.
inline runtime::WorldOptions OneStepPerFrame() {
    runtime::WorldOptions o;
    o.fps = 50;
    return o;
}

class WorldTest : public ::testing::Test {
  protected:
    explicit WorldTest(runtime::WorldOptions options = {})
        : world_(std::make_unique<runtime::World>(options)) {
        world_->SetSceneSource([this](int index, const std::string& name) {
            auto it = scenes_.find(name);
            if (it == scenes_.end()) return index == 0 && scenes_.empty();
            it->second();
            return true;
        });
    }
    // Scenes built in code: name -> builder.
    void Scene(const std::string& name, std::function<void()> build) { scenes_[name] = build; }
    runtime::World& world() { return *world_; }
    bool LogHas(const std::string& text) const {
        for (const auto& l : world_->LogLines())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    std::map<std::string, std::function<void()>> scenes_;
    std::unique_ptr<runtime::World> world_;
};

}  // namespace vyktest
