// One-level filter-bank steps: an analysis step splits a part of the data in
// place into its low-pass and high-pass halves, a synthesis step merges them
// back. Analysis reads the primal filters of the current filter, synthesis
// the dual ones; nothing else of the library's state is read.
//
// Every step answers an error text or null: "invalid level" when the part
// is too short (tested before anything is touched), "out of memory" when its
// work buffer cannot be had. The order flag 0 places the low-pass half first,
// 1 the high-pass half first (packet transforms pass the parity of the packet
// index, so that children stay in frequency order).
//
// Lengths: the periodic and interval steps take even lengths only; the
// symmetric steps take any length n >= 2 and give the low-pass half
// ceil(n/2) entries, the high-pass half floor(n/2).
#pragma once

#include "host/work_memory.h"

// Periodic wrap-around. "invalid level" for n < 2.
const char* analysis_step_periodic(double* x, int n, int order);
const char* synthesis_step_periodic(double* x, int n, int order);

// Periodic analysis of the block of `rows` x `cols` at (row0, col0) of a
// matrix given by its column pointers: every column of the block with the
// column order flag, then every row with the row order flag. "invalid level"
// when rows < 2 or cols < 2. After "out of memory" the block may be partly
// transformed.
const char* analysis_step_periodic2d(double* const* columns, int rows, int cols, int row0,
                                     int col0, int column_order, int row_order);

// Symmetric extension: whole-sample for odd filter lengths, half-sample for
// even ones. "invalid level" for n < 2.
const char* analysis_step_symmetric(double* x, int n, int order);
const char* synthesis_step_symmetric(double* x, int n, int order);

// The whole extended coefficient vector of the symmetric synthesis, for
// checking it: P = 2n - 2 values for an odd synthesis low-pass length, 2n
// for an even one, in two halves (extended low-pass and high-pass
// sequences, by the order flag), whose periodic synthesis begins with the
// symmetric synthesis of x. The step itself fills only the entries that
// those n samples read, and does not call this. *out owns the vector from
// before it is filled. True once it is made; false when out of storage.
bool symmetric_extend(const double* x, int n, WorkBuffer<double>* out, int* out_length,
                      int order);

// Interval wavelets: boundary filters at both ends, no wrap-around. Only for
// filters that have interval filters. "invalid level" when n/2 is less than
// the filter length.
const char* analysis_step_interval(double* x, int n, int order);
const char* synthesis_step_interval(double* x, int n, int order);

// Out-of-place forms, for rows that the caller holds in a buffer already:
// the step of x (n entries) written to y (n entries apart from x), with
// the texts of the step in place and no work buffer.
const char* synthesis_step_periodic_into(const double* x, double* y, int n, int order);
const char* analysis_step_interval_into(const double* x, double* y, int n, int order);
const char* synthesis_step_interval_into(const double* x, double* y, int n, int order);
