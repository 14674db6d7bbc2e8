// References to counted objects: the list of every counted object, and the ones whose last
// reference went, freed between handlers.
#include "host/ref.h"

#include <string>
#include <vector>

#include "runtime/counted.h"

namespace host {

namespace detail {
bool g_sweeping = false;

void ThrowNullReference(const char* type) {
    throw NullReference(std::string("NullReferenceException: empty reference to ") + type);
}
}  // namespace detail

namespace {
Counted* g_head = nullptr;
size_t g_count = 0;
std::vector<Counted*>& PendingFree() {
    static std::vector<Counted*> list;
    return list;
}
}  // namespace

Counted::Counted() {
    next_ = g_head;
    if (g_head) g_head->prev_ = this;
    g_head = this;
    ++g_count;
}

Counted::~Counted() {
    if (prev_)
        prev_->next_ = next_;
    else if (g_head == this)
        g_head = next_;
    if (next_) next_->prev_ = prev_;
    --g_count;
}

void Counted::Unreferenced() {
    // Never freed in the middle of a handler: the object may be running.
    if (!queuedFree_) {
        queuedFree_ = true;
        PendingFree().push_back(this);
    }
}

void CountedList::FreeUnreferenced() {
    auto& list = PendingFree();
    while (!list.empty()) {
        std::vector<Counted*> batch;
        batch.swap(list);
        for (Counted* c : batch) {
            c->queuedFree_ = false;
            if (c->refs_ == 0) delete c;
        }
    }
}

void CountedList::Sweep() {
    detail::g_sweeping = true;
    while (g_head) delete g_head;
    PendingFree().clear();
    detail::g_sweeping = false;
}

size_t CountedList::LiveCount() {
    return g_count;
}

void CountedList::ForEach(void (*fn)(const Counted&, void*), void* context) {
    for (Counted* c = g_head; c; c = c->next_) fn(*c, context);
}

}  // namespace host
