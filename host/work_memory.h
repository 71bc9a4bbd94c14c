// Work memory of the pack. A floating-point trap can unwind from any
// arithmetic instruction, so every block that a call allocates is owned by
// one of these from the moment it is allocated; every way out of the call,
// a trap, a thrown text and an error value included, releases it. A block
// handed over to the host (a result's plane) leaves its owner by release().
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "host/host_values.h"

// With traps unwinding from any instruction, every load, store and sum in a
// function that holds an owner gets an unwinding edge to the owner's
// release, which keeps the compiler from scheduling and vectorising its
// loops. A function marked OUTSIDE_OWNER_SCOPE is never inlined into such a
// scope, so that its own loops carry no such edges. It applies to a function
// that holds no owner, runs the loops of a computation, and is called where
// an owner is held: a step's kernel beside its work buffer, a matrix line's
// gather beside its row buffers. A function that holds owners and computes
// keeps the edges until its loops move into such a function; helpers without
// loops gain nothing from it.
#define OUTSIDE_OWNER_SCOPE __attribute__((noinline))

struct FreeWorkMemory {
    void operator()(void* p) const { std::free(p); }
};

// n elements of T, or null when the memory cannot be had (n beyond the
// address space included). A count of 0 still gets a block, so that null
// always means failure.
template <typename T>
using WorkBuffer = std::unique_ptr<T[], FreeWorkMemory>;

template <typename T>
WorkBuffer<T> work_buffer(uint64_t n) {
    if (n == 0) n = 1;
    if (n > SIZE_MAX / sizeof(T)) return WorkBuffer<T>();
    return WorkBuffer<T>(static_cast<T*>(std::malloc(static_cast<size_t>(n) * sizeof(T))));
}

// The same, every byte zero.
template <typename T>
WorkBuffer<T> zeroed_work_buffer(uint64_t n) {
    if (n == 0) n = 1;
    if (n > SIZE_MAX / sizeof(T)) return WorkBuffer<T>();
    return WorkBuffer<T>(static_cast<T*>(std::calloc(static_cast<size_t>(n), sizeof(T))));
}

// Column pointers of a host array (column_pointers, host/value_helpers.h).
using ColumnPointers = WorkBuffer<double*>;
