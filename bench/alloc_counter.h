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

}  // namespace vykbench
