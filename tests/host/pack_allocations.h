// The pack's own blocks, watched from the test program: malloc, calloc,
// realloc, free and nothrow new are interposed, and a block counts as the
// pack's when the code that asked for it lies in the pack's module (the
// host's stand-ins and the tests allocate through the same functions).
// Where AddressSanitizer owns malloc nothing is watched; its leak checker
// takes over.
#pragma once

#include "harness/loader.h"

namespace pack_allocations {

// Whether blocks are watched in this build.
bool available();

// Watches the allocations of the loaded pack from now on, until stop().
void watch(const PackLoader& pack);
void stop();

// Blocks that the pack took and nobody has freed yet.
long held();

// The most bytes the pack asked for in one request (granted or not) since
// watch() or the last clear_largest_request().
unsigned long long largest_request();
void clear_largest_request();

// Grants that many of the pack's next allocations and refuses the one after,
// then grants again; -1 grants them all.
void refuse_after(long granted);
// Whether a refusal happened since the last refuse_after.
bool refused();

}  // namespace pack_allocations
