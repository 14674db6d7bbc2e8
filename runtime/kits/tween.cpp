// Tweens: stepped in scaled game time after every frame's updates.
#include "host/tween.h"

#include <memory>
#include <vector>

#include "host/ui.h"
#include "runtime/world.h"

namespace host {

namespace detail {
struct TweenState {
    bool active = true;
};
}  // namespace detail

void TweenHandle::Kill() {
    if (s_) s_->active = false;
}

bool TweenHandle::active() const {
    return s_ && s_->active;
}

namespace {

class Tweens : public runtime::Subsystem {
  public:
    struct Entry {
        std::shared_ptr<detail::TweenState> state;
        Ref<Image> image;
        float from = 0, to = 0, duration = 0, elapsed = 0;
        int startFrame = 0;
        std::function<void()> onComplete;
    };

    void Add(Entry e) {
        KillAll(e.image.get());
        entries_.push_back(std::move(e));
    }

    void KillAll(const Image* image) {
        for (auto* list : {&entries_, &stepping_})
            for (auto& e : *list)
                if (e.image.get() == image) e.state->active = false;
    }

    void AfterUpdate(runtime::World& w) override {
        // Callbacks may start or kill tweens: they go to entries_ while these are stepped.
        stepping_ = std::move(entries_);
        entries_.clear();
        const float dt = w.deltaTime();
        std::vector<Entry> kept;
        for (size_t i = 0; i < stepping_.size(); ++i) {
            Entry& e = stepping_[i];
            if (!e.state->active) continue;
            if (!e.image.alive()) {
                e.state->active = false;
                continue;
            }
            if (e.startFrame >= w.frameCount()) {
                kept.push_back(std::move(e));
                continue;
            }
            e.elapsed += dt;
            if (e.elapsed < e.duration) {
                e.image->setFillAmount(std::lerp(e.from, e.to, e.elapsed / e.duration));
                kept.push_back(std::move(e));
                continue;
            }
            e.image->setFillAmount(e.to);
            e.state->active = false;
            if (e.onComplete) {
                // Moved out: the callback may start tweens, which can grow entries_ but not
                // stepping_.
                auto done = std::move(e.onComplete);
                auto owner = e.image;
                w.Guard(owner.get(), "Tween.onComplete", done);
            }
        }
        stepping_.clear();
        for (auto& e : entries_) kept.push_back(std::move(e));
        entries_ = std::move(kept);
    }

  private:
    std::vector<Entry> entries_;
    std::vector<Entry> stepping_;
};

static runtime::SubsystemRegistration g_tweens([]() -> std::unique_ptr<runtime::Subsystem> {
    return std::make_unique<Tweens>();
});

}  // namespace

TweenHandle Tween::FillAmount(Ref<Image> image, float to, float duration,
                              std::function<void()> onComplete) {
    auto state = std::make_shared<detail::TweenState>();
    runtime::World& w = runtime::World::Current();
    Tweens* tweens = w.Get<Tweens>();
    if (!image.alive() || !tweens) {
        state->active = false;
        return TweenHandle(state);
    }
    const float from = image->fillAmount();
    tweens->Add({state, std::move(image), from, to, duration < 0 ? 0 : duration, 0, w.frameCount(),
                 std::move(onComplete)});
    return TweenHandle(state);
}

void Tween::KillAll(const Ref<Image>& image) {
    if (auto* w = runtime::World::CurrentOrNull())
        if (auto* t = w->Get<Tweens>()) t->KillAll(image.get());
}

}  // namespace host
