// The rows of a column-major block, handled kRowGroup at a time: gathered
// from the columns in one sweep, so that each column is read and written
// along consecutive entries instead of one entry a column apart. A group's
// rows sit in one buffer, row r at rows + r * stride.
#pragma once

#include <cstddef>

#include "host/work_memory.h"

constexpr int kRowGroup = 16;

// Entry r < group of column(q), for every q < cols, into rows[r * stride +
// at + q].
template <typename Column>
OUTSIDE_OWNER_SCOPE void gather_rows(Column column, int cols, int group, double* rows,
                                     size_t stride, size_t at) {
    for (int q = 0; q < cols; ++q) {
        const double* source = column(q);
        for (int r = 0; r < group; ++r)
            rows[r * stride + at + q] = source[r];
    }
}

// Back: rows[r * stride + entry(q)] into entry r < group of column(q).
template <typename Column, typename Entry>
OUTSIDE_OWNER_SCOPE void scatter_rows(const double* rows, size_t stride, int group, int cols,
                                      Column column, Entry entry) {
    for (int q = 0; q < cols; ++q) {
        const double* source = rows + entry(q);
        double* target = column(q);
        for (int r = 0; r < group; ++r)
            target[r] = source[r * stride];
    }
}
