// The hand-off of the service sandboxes: reports reach the game through World::Post, from the
// caller's thread or from a worker thread.
#include "runtime/services/sandboxes.h"

namespace runtime {

HandOff::HandOff() : mainThread_(std::this_thread::get_id()) {}

HandOff::~HandOff() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void HandOff::SetWorker(bool on) {
    worker_ = on;
    if (on && !thread_.joinable()) thread_ = std::thread([this] { Loop(); });
}

void HandOff::Pending::Run(uint64_t id) {
    for (auto it = reports.begin(); it != reports.end(); ++it) {
        if (it->first != id) continue;
        auto fn = std::move(it->second);
        reports.erase(it);
        fn();
        return;
    }
}

void HandOff::Report(std::function<void()> report) {
    World& w = World::Current();
    const uint64_t id = ++pending_->next;
    pending_->reports.emplace_back(id, std::move(report));
    std::function<void()> fn = [weak = std::weak_ptr<Pending>(pending_), id] {
        if (auto p = weak.lock()) p->Run(id);
    };
    if (!worker_) {
        if (std::this_thread::get_id() != mainThread_) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++offThread_;
        }
        w.Post(std::move(fn));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.emplace_back(&w, std::move(fn));
    }
    wake_.notify_one();
    // Posted before the caller goes on, so the report arrives at the same frame as without the
    // worker.
    Drain();
}

void HandOff::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping with nothing left
        auto [world, fn] = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        if (std::this_thread::get_id() != mainThread_) ++offThread_;
        lock.unlock();
        world->Post(std::move(fn));
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
}

void HandOff::Drain() {
    if (!thread_.joinable()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

int HandOff::offThreadPosts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return offThread_;
}

}  // namespace runtime
