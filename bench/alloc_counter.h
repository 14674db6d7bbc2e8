#pragma once
// Counts heap allocations made by this thread inside a measured region.
//
// The benchmark binary replaces the global operator new and delete; they count only while a
// region is open on the calling thread, so other benchmarks, the benchmark library and other
// threads are never counted.
#include <cstdint>

namespace vykbench {

// Opens a counting region on this thread (nested regions are not supported).
void BeginCountingAllocations();
// Closes it and returns the number of allocations made inside it.
uint64_t EndCountingAllocations();

// A region for the lifetime of a scope.
class AllocationRegion {
  public:
    AllocationRegion() { BeginCountingAllocations(); }
    ~AllocationRegion() {
        if (open_) EndCountingAllocations();
    }
    AllocationRegion(const AllocationRegion&) = delete;
    AllocationRegion& operator=(const AllocationRegion&) = delete;
    uint64_t End() {
        open_ = false;
        return EndCountingAllocations();
    }

  private:
    bool open_ = true;
};

// Runs `step` once for every iteration of a benchmark's state; the heap allocations it made per
// run.
template <class State, class Step>
double AllocationsPerRun(State& state, Step&& step) {
    uint64_t allocations = 0, runs = 0;
    for (auto _ : state) {
        AllocationRegion region;
        step();
        allocations += region.End();
        ++runs;
    }
    return runs ? double(allocations) / double(runs) : 0;
}

}  // namespace vykbench
