// The registry of static instances, reset to their first values when a run starts afresh.
#include "host/statics.h"

namespace host {

namespace {
StaticBase* g_statics = nullptr;
}

StaticBase::StaticBase() {
    next_ = g_statics;
    if (g_statics) g_statics->prev_ = this;
    g_statics = this;
}

StaticBase::~StaticBase() {
    if (prev_)
        prev_->next_ = next_;
    else if (g_statics == this)
        g_statics = next_;
    if (next_) next_->prev_ = prev_;
}

void ResetStatics() {
    for (StaticBase* s = g_statics; s; s = s->next_) s->ResetToInitial();
}

}  // namespace host
