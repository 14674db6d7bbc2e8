#pragma once
// What runs later, between frames: timed sequences, delayed and repeating calls, and destroys
// at the end of the frame or after a delay.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/object.h"
#include "host/sequence.h"

namespace runtime {

class World;

class Schedule {
  public:
    explicit Schedule(World& world) : w_(world) {}
    Schedule(const Schedule&) = delete;
    Schedule& operator=(const Schedule&) = delete;

    // ---- timed sequences: run at once up to their first wait
    host::SequenceId StartSequence(host::Component* owner, host::Sequence s);
    void StopSequence(host::Component* owner, host::SequenceId id);
    void StopSequences(host::Component* owner);
    // The frame's step: resumes every sequence whose wait is over.
    void RunSequences();

    // ---- delayed and repeating calls of a handler without argument
    void Invoke(host::Component* owner, std::string_view handler, float delay, float interval);
    void CancelInvoke(host::Component* owner, std::string_view handler /* empty: all */);
    bool IsInvoking(const host::Component* owner, std::string_view handler) const;
    // The frame's step: the calls that are due, the earliest first.
    void RunInvokes();

    // ---- destroys: at the end of the frame (no delay), or once the delay of game time passed
    void DestroyLater(host::Ref<host::GameObject> go, float delay);
    void DestroyLater(host::Ref<host::Component> c, float delay);
    // The end of the frame's step: the destroys that are due.
    void RunDestroys();

    // Drops the sequences that ended.
    void DropEnded();
    // At the end of a run: nothing runs any more.
    void Clear();

  private:
    struct SequenceState {
        host::SequenceId id;
        host::Component* owner;
        host::Sequence::Handle handle;
        double until = 0;
        int suspendedFrame = 0;
        bool running = false;
        bool cancelled = false;
    };
    struct InvokeState {
        host::Component* owner;
        std::string handler;
        double due;
        double interval;  // < 0: once
        uint64_t seq;
        bool cancelled = false;
    };
    struct DelayedDestroy {
        host::Ref<host::GameObject> go;
        host::Ref<host::Component> c;
        double due;
    };

    void Resume(SequenceState& s);
    void Cancel(SequenceState& s);
    double Now() const;

    World& w_;
    std::vector<std::unique_ptr<SequenceState>> sequences_;
    host::SequenceId nextSequence_ = 0;
    std::vector<InvokeState> invokes_;
    uint64_t invokeSeq_ = 0;
    std::vector<DelayedDestroy> delayed_;
    std::vector<host::Ref<host::GameObject>> endOfFrame_;
    std::vector<host::Ref<host::Component>> endOfFrameComponents_;
};

}  // namespace runtime
