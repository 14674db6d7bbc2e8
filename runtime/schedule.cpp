/*
 * Runs the work that components put off: coroutine sequences, handlers called by name after a
 * delay, and delayed destruction. Requests are queued with a due time or a wait kind, and
 * RunSequences, RunInvokes and RunDestroys each carry out what is due in their queue. The code
 * they call may queue or cancel more during a run, so entries are marked cancelled and erased
 * after the loop, or moved out of the queue before they are handled.
 */
#include "runtime/schedule.h"

#include <algorithm>

#include "host/registry.h"
#include "runtime/access.h"
#include "runtime/world.h"

namespace runtime {

using host::Component;
using host::GameObject;
using host::Ref;
using W = detail::WorldAccess;

namespace {
// Slack in seconds for rounding in due-time tests: ten steps of 0.1 add up to 0.9999999999999999,
// which still counts as reaching 1.0.
constexpr double kEpsilon = 1e-9;
}

double Schedule::Now() const {
    return W::frameGameTime(w_);
}

// ---- timed sequences ------------------------------------------------------------------------

host::SequenceId Schedule::StartSequence(Component* owner, host::Sequence s) {
    auto handle = s.Release();
    if (!handle) return 0;
    if (!owner || owner->destroyed() || !owner->gameObject().activeInHierarchy()) {
        w_.WriteLog("error: a sequence of " + (owner ? owner->typeName() : std::string("?")) +
                    " could not start: its object is inactive");
        handle.destroy();
        return 0;
    }
    auto state = std::make_unique<SequenceState>();
    state->id = ++nextSequence_;
    state->owner = owner;
    state->handle = handle;
    // The state sits behind a unique_ptr, so this reference survives when the resumed code starts
    // further sequences and the vector grows.
    SequenceState& ref = *state;
    sequences_.push_back(std::move(state));
    Resume(ref);
    return ref.id;
}

void Schedule::Resume(SequenceState& s) {
    // While this is set, Cancel just marks the sequence, since destroying a coroutine that is not
    // suspended is undefined behaviour. The handle is then destroyed below, once resume() has
    // returned.
    s.running = true;
    s.handle.resume();
    s.running = false;
    auto& promise = s.handle.promise();
    if (s.handle.done()) {
        if (promise.error) {
            try {
                std::rethrow_exception(promise.error);
            } catch (const std::exception& e) {
                w_.ReportError(s.owner, "sequence", e.what());
            } catch (...) {
                w_.ReportError(s.owner, "sequence", "unknown error");
            }
        }
        s.cancelled = true;
    }
    if (s.cancelled) {
        s.handle.destroy();
        s.handle = {};
        return;
    }
    // A sequence that starts a wait in frame 10 is not looked at again before frame 11, even for a
    // wait of zero seconds.
    s.suspendedFrame = w_.frameCount();
    switch (promise.waitKind) {
        case host::WaitKind::GameSeconds:
            s.until = Now() + promise.waitSeconds;
            break;
        case host::WaitKind::RealSeconds:
            s.until = w_.realTime() + promise.waitSeconds;
            break;
        default:
            s.until = 0;
            break;
    }
}

void Schedule::RunSequences() {
    // The count is taken first and entries are reached by index: sequences started during the loop
    // were already resumed once by StartSequence, and adding them may reallocate the vector.
    const size_t n = sequences_.size();
    for (size_t i = 0; i < n; ++i) {
        SequenceState& s = *sequences_[i];
        if (s.cancelled || !s.handle || s.suspendedFrame >= w_.frameCount()) continue;
        auto& promise = s.handle.promise();
        bool due = false;
        switch (promise.waitKind) {
            case host::WaitKind::GameSeconds:
                due = Now() + kEpsilon >= s.until;
                break;
            case host::WaitKind::RealSeconds:
                due = w_.realTime() + kEpsilon >= s.until;
                break;
            case host::WaitKind::Frame:
            case host::WaitKind::None:
                due = true;
                break;
            case host::WaitKind::Until:
                w_.Guard(s.owner, "sequence condition",
                         [&] { due = !promise.condition || promise.condition(); });
                break;
        }
        if (due) Resume(s);
    }
    DropEnded();
}

void Schedule::Cancel(SequenceState& s) {
    s.cancelled = true;
    if (!s.running && s.handle) {
        s.handle.destroy();
        s.handle = {};
    }
}

void Schedule::StopSequence(Component* owner, host::SequenceId id) {
    for (auto& s : sequences_)
        if (s->id == id && s->owner == owner && !s->cancelled) Cancel(*s);
}

void Schedule::StopSequences(Component* owner) {
    for (auto& s : sequences_)
        if (s->owner == owner && !s->cancelled) Cancel(*s);
}

void Schedule::DropEnded() {
    sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(),
                                    [](const std::unique_ptr<SequenceState>& s) {
                                        // A running entry stays, since the Resume() further up the
                                        // stack still uses it.
                                        return s->cancelled && !s->running;
                                    }),
                     sequences_.end());
}

// ---- delayed calls --------------------------------------------------------------------------

void Schedule::Invoke(Component* owner, std::string_view handler, float delay, float interval) {
    if (!owner || owner->destroyed()) return;
    const host::TypeInfo* t = owner->typeInfo();
    // Checked at the request, where a wrong name can be logged; once the call falls due, a handler
    // that is not found is skipped without a message.
    if (!t || !t->FindHandler(handler, host::ArgKind::None)) {
        w_.WriteLog("error: " + owner->typeName() + " has no handler '" + std::string(handler) +
                    "' to call");
        return;
    }
    invokes_.push_back({owner, std::string(handler), Now() + std::max(0.0f, delay),
                        interval < 0 ? -1.0 : double(interval), ++invokeSeq_});
}

void Schedule::CancelInvoke(Component* owner, std::string_view handler) {
    // An empty name matches every call of the owner. Entries are only marked, so cancelling from
    // inside a handler does not shift the vector that RunInvokes is indexing.
    for (auto& i : invokes_)
        if (i.owner == owner && (handler.empty() || i.handler == handler)) i.cancelled = true;
}

bool Schedule::IsInvoking(const Component* owner, std::string_view handler) const {
    for (const auto& i : invokes_)
        if (i.owner == owner && !i.cancelled && (handler.empty() || i.handler == handler))
            return true;
    return false;
}

void Schedule::RunInvokes() {
    if (invokes_.empty()) return;
    // Calls queued from here on get a higher number and are passed over below; a repeating call
    // keeps its number and stays eligible.
    const uint64_t last = invokeSeq_;
    const double now = Now();
    // Each round runs one call, so at most 100 run here and what is still due waits for the next
    // run.
    for (int round = 0; round < 100; ++round) {
        // The earliest due call first; calls made by these handlers wait for the next frame.
        size_t best = invokes_.size();
        for (size_t i = 0; i < invokes_.size(); ++i) {
            const auto& v = invokes_[i];
            if (v.cancelled || v.seq > last || v.due > now + kEpsilon) continue;
            if (best == invokes_.size() || v.due < invokes_[best].due ||
                (v.due == invokes_[best].due && v.seq < invokes_[best].seq))
                best = i;
        }
        if (best == invokes_.size()) break;
        InvokeState& v = invokes_[best];
        Component* owner = v.owner;
        // Looked up before the call, which may add calls and move `v`; the registry's name
        // outlives it, so no copy is made.
        const host::HandlerInfo* h = owner->typeInfo()->FindHandler(v.handler, host::ArgKind::None);
        // A repeat advances from its due time, not from now, so missed ones are caught up: due at
        // 1.0 with interval 0.25, a run at 1.5 makes the calls for 1.0, 1.25 and 1.5 and leaves
        // 1.75. The 1e-6 floor makes an interval of zero move forward too.
        if (v.interval < 0)
            v.cancelled = true;
        else
            v.due += std::max(v.interval, 1e-6);
        if (h) w_.Guard(owner, h->name.c_str(), [&] { h->call(*owner, {}); });
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [](const InvokeState& v) { return v.cancelled; }),
                   invokes_.end());
}

// ---- delayed destroys -----------------------------------------------------------------------

void Schedule::DestroyLater(Ref<GameObject> go, float delay) {
    if (!go || go->destroyed()) return;
    if (delay <= 0)
        endOfFrame_.push_back(std::move(go));
    else
        delayed_.push_back({std::move(go), nullptr, Now() + delay});
}

void Schedule::DestroyLater(Ref<Component> c, float delay) {
    if (!c || c->destroyed()) return;
    if (delay <= 0)
        endOfFrameComponents_.push_back(std::move(c));
    else
        delayed_.push_back({nullptr, std::move(c), Now() + delay});
}

void Schedule::RunDestroys() {
    Lifecycle& life = W::lifecycle(w_);
    if (!delayed_.empty()) {
        const double now = Now();
        // Entries not yet due keep their order at the front. The due ones go to a local vector,
        // because handlers run by Destroy may call DestroyLater and change `delayed_`.
        auto it = std::stable_partition(delayed_.begin(), delayed_.end(),
                                        [&](const auto& d) { return d.due > now + kEpsilon; });
        std::vector<DelayedDestroy> due(std::make_move_iterator(it),
                                        std::make_move_iterator(delayed_.end()));
        delayed_.erase(it, delayed_.end());
        for (auto& d : due) {
            if (d.go) life.Destroy(d.go.get());
            if (d.c) life.Destroy(d.c.get());
        }
    }
    // Destroyed handlers may destroy more; those go in the same frame.
    for (int round = 0; round < 64; ++round) {
        if (endOfFrame_.empty() && endOfFrameComponents_.empty()) break;
        // Requests made during this round land in the emptied lists and are taken by the next
        // round; after 64 rounds the remainder stays queued for the next run.
        auto objects = std::move(endOfFrame_);
        auto components = std::move(endOfFrameComponents_);
        endOfFrame_.clear();
        endOfFrameComponents_.clear();
        for (auto& c : components) life.Destroy(c.get());
        for (auto& g : objects) life.Destroy(g.get());
    }
}

// Pending handlers are not called and pending destroys are not carried out; the queues are just
// emptied.
void Schedule::Clear() {
    for (auto& s : sequences_) s->cancelled = true;
    sequences_.clear();
    invokes_.clear();
    delayed_.clear();
    endOfFrame_.clear();
    endOfFrameComponents_.clear();
}

}  // namespace runtime
