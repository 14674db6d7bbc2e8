#pragma once
// Small scenes for the shooter, weapon and destruction kits: walls, characters, templates made
// in code.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "host/object.h"
#include "host/physics.h"
#include "host/shooter.h"
#include "host/template.h"
#include "world_fixture.h"

namespace vyktest {

// A template whose copies are built by a function.
class CodeTemplate : public host::TemplateSource {
  public:
    CodeTemplate(std::string name, std::function<void(host::GameObject&)> fill)
        : name_(std::move(name)), fill_(std::move(fill)) {}
    host::Ref<host::GameObject> Build() const override {
        auto go = host::GameObject::Create(name_);
        if (fill_) fill_(*go);
        return go;
    }
    std::string Name() const override { return name_; }

    static host::Template Make(std::string name, std::function<void(host::GameObject&)> fill = {}) {
        return host::Template(std::make_shared<CodeTemplate>(std::move(name), std::move(fill)));
    }

  private:
    std::string name_;
    std::function<void(host::GameObject&)> fill_;
};

class KitsTest : public WorldTest {
  protected:
    static runtime::WorldOptions Options() {
        runtime::WorldOptions o;
        o.fps = 50;  // one fixed step per frame
        return o;
    }
    KitsTest() : WorldTest(Options()) {}
    void SetUp() override { world().Boot(); }

    host::Ref<host::GameObject> Wall(const std::string& name, host::Vector3 pos,
                                     host::Vector3 size) {
        auto go = host::GameObject::Create(name);
        go->transform().setPosition(pos);
        go->AddComponent<host::BoxCollider>()->setSize(size);
        return go;
    }
    // A standing character: a capsule from the ground to 2 units up, with a health controller.
    host::Ref<host::GameObject> Character(const std::string& name, host::Vector3 feet,
                                          float health = 100) {
        auto go = host::GameObject::Create(name);
        go->transform().setPosition(feet);
        auto capsule = go->AddComponent<host::CapsuleCollider>();
        capsule->setCenter(host::Vector3(0, 1, 0));
        capsule->setRadius(0.4f);
        capsule->setHeight(2);
        auto h = go->AddComponent<host::HealthController>();
        h->maxHealth = health;
        h->_currentHealth = health;
        return go;
    }
};

}  // namespace vyktest
