// Small vector operations of the local cosine transforms. Counts of zero or
// less do nothing; increments count in doubles.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

void vec_fill(double* x, int n, double v);
void vec_copy(const double* src, double* dst, int n);
void vec_add(const double* x, double* y, int n);
void vec_copy_strided(const double* src, ptrdiff_t src_inc, double* dst, ptrdiff_t dst_inc, int n);
void vec_add_strided(const double* x, ptrdiff_t x_inc, double* y, ptrdiff_t y_inc, int n);

// A new array of n doubles, all 0.0; null when the memory cannot be had.
double* vec_alloc_zeroed(size_t n);
void vec_free(double* x);

// Work memory of the pack's own, released on every way out of a call
// (floating-point traps unwind through the drivers too).
struct FreeMemory {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using WorkArray = std::unique_ptr<T[], FreeMemory>;

inline WorkArray<double> work_vector(size_t n) { return WorkArray<double>(vec_alloc_zeroed(n)); }
