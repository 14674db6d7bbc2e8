#pragma once
// The bookkeeping behind host::Counted: every counted object of the process, and the objects
// whose last reference went, freed at safe points between handlers.
#include <cstddef>

namespace host {
class Counted;

class CountedList {
  public:
    // Frees every object that nothing refers to any more (repeats while freeing frees more).
    static void FreeUnreferenced();
    // Frees every counted object there is, referenced or not. Only at the end of a run, after
    // everything that could still read them is gone.
    static void Sweep();
    static size_t LiveCount();
    // Every counted object there is, newest first (for leak checks).
    static void ForEach(void (*fn)(const Counted&, void*), void* context);
};

}  // namespace host
