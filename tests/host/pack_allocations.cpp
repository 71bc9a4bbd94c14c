/*
 * Replaces the program's allocation functions and uses the caller's return address to tell the
 * pack's requests from the rest. A request from the pack has its size noted, may be refused on a
 * countdown, and, once granted, enters a set of held blocks that free empties again whoever calls
 * it. watch() must find the pack's module before anything is counted. Under AddressSanitizer the
 * same interface is built from stubs that report nothing.
 */
#include "tests/host/pack_allocations.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define PACK_ALLOCATION_SWITCH 0  // the sanitizer owns malloc
#else
#define PACK_ALLOCATION_SWITCH 1
#endif

#if PACK_ALLOCATION_SWITCH

namespace {

// Null switches the watching off, since from_pack() then answers false without a lookup.
const void* g_pack_base = nullptr;
long g_countdown = -1;  // the number of pack allocations still granted; -1: all
bool g_refused = false;
unsigned long long g_largest = 0;

bool from_pack(const void* caller) {
    Dl_info info;
    return g_pack_base && dladdr(caller, &info) && info.dli_fbase == g_pack_base;
}

// After refuse_after(2) the countdown reads 2 and then 1 for two granted requests; the third reads
// 0, is refused, and puts the countdown back to -1, so later requests succeed.
bool refuse() {
    if (g_countdown < 0) return false;
    if (g_countdown-- > 0) return false;
    g_countdown = -1;
    g_refused = true;
    return true;
}

// The blocks that the pack took and nobody has freed yet: an open-addressed
// set, since the heap it watches cannot serve it.
constexpr size_t kSlots = size_t{1} << 16;
const void* g_held[kSlots];
long g_held_count = 0;

// The shift drops low bits that alignment leaves zero, which would otherwise crowd blocks into few
// slots.
size_t slot_of(const void* p) {
    return (reinterpret_cast<uintptr_t>(p) >> 3) * 2654435761u % kSlots;
}

void hold(const void* p) {
    if (!p) return;
    // One slot stays free, so that every probe meets an empty slot and ends.
    if (g_held_count + 1 >= static_cast<long>(kSlots)) {
        // A raw write needs no heap block, whereas buffered output could re-enter malloc from
        // here.
        static const char message[] = "pack_allocations: the table of held blocks is full\n";
        (void)!write(2, message, sizeof message - 1);
        std::abort();
    }
    size_t i = slot_of(p);
    while (g_held[i]) i = (i + 1) % kSlots;
    g_held[i] = p;
    ++g_held_count;
}

// A block that was not the pack's ends its probe at an empty slot and changes nothing.
void forget(const void* p) {
    if (!p || g_held_count == 0) return;
    for (size_t i = slot_of(p); g_held[i]; i = (i + 1) % kSlots) {
        if (g_held[i] != p) continue;
        // Move later entries of the run back so that their probes still
        // reach them.
        size_t gap = i;
        for (size_t j = (i + 1) % kSlots; g_held[j]; j = (j + 1) % kSlots) {
            const size_t home = slot_of(g_held[j]);
            // True when the entry's home lies after the gap and up to j, counted around the end of
            // the table; such an entry must stay. With gap 5 and j 7, home 6 stays but home 5
            // moves, as its probe would stop at the gap.
            const bool between = gap <= j ? (home > gap && home <= j) : (home > gap || home <= j);
            if (!between) {
                g_held[gap] = g_held[j];
                gap = j;
            }
        }
        g_held[gap] = nullptr;
        --g_held_count;
        return;
    }
}

void note_request(unsigned long long bytes) {
    if (bytes > g_largest) g_largest = bytes;
}

// The caller's address comes in as an argument because a return address taken here would point
// into the interposed function. The size is noted before the refusal, so refused requests count
// towards the largest.
template <typename Allocate>
void* pack_allocation(const void* caller, unsigned long long bytes, Allocate allocate) {
    if (!from_pack(caller)) return allocate();
    note_request(bytes);
    if (refuse()) return nullptr;
    void* p = allocate();
    hold(p);
    return p;
}

}  // namespace

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
    return pack_allocation(__builtin_return_address(0), n, [n] { return __libc_malloc(n); });
}
void* calloc(size_t n, size_t size) {
    // Multiplied in the wider type so that a product too big for a 32-bit size_t is recorded in
    // full.
    return pack_allocation(__builtin_return_address(0), static_cast<unsigned long long>(n) * size,
                           [=] { return __libc_calloc(n, size); });
}
void* realloc(void* p, size_t n) {
    if (!from_pack(__builtin_return_address(0))) return __libc_realloc(p, n);
    note_request(n);
    if (refuse()) return nullptr;
    void* q = __libc_realloc(p, n);
    // When realloc fails, the old block still belongs to the pack and stays in the set.
    if (q) {
        forget(p);
        hold(q);
    }
    return q;
}
void free(void* p) {
    forget(p);
    __libc_free(p);
}
}

void* operator new(size_t n, const std::nothrow_t&) noexcept {
    return pack_allocation(__builtin_return_address(0), n, [n] { return __libc_malloc(n); });
}


// Objects made with new are counted too; refusing one would throw through
// the pack, so they are always granted.
void* operator new(size_t n) {
    // A request for zero bytes must still yield a distinct non-null pointer.
    void* p = __libc_malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    if (from_pack(__builtin_return_address(0))) {
        note_request(n);
        hold(p);
    }
    return p;
}
void* operator new[](size_t n) {
    void* p = __libc_malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    if (from_pack(__builtin_return_address(0))) {
        note_request(n);
        hold(p);
    }
    return p;
}

namespace pack_allocations {

bool available() { return true; }

// An exported symbol's address leads to the module's base. Blocks already held stay counted; just
// the largest request starts anew.
void watch(const PackLoader& pack) {
    g_largest = 0;
    Dl_info info;
    g_pack_base = dladdr(pack.symbol("theKiv"), &info) ? info.dli_fbase : nullptr;
}

void stop() { g_pack_base = nullptr; }

long held() { return g_held_count; }

unsigned long long largest_request() { return g_largest; }
void clear_largest_request() { g_largest = 0; }

void refuse_after(long granted) {
    g_refused = false;
    g_countdown = granted;
}

bool refused() { return g_refused; }

}  // namespace pack_allocations

#else

namespace pack_allocations {

bool available() { return false; }
void watch(const PackLoader&) {}
void stop() {}
long held() { return 0; }
unsigned long long largest_request() { return 0; }
void clear_largest_request() {}
void refuse_after(long) {}
bool refused() { return false; }

}  // namespace pack_allocations

#endif
