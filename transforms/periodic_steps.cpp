#include <cstring>

#include "host/error_texts.h"
#include "transforms/filter_steps.h"
#include "transforms/row_groups.h"
#include "transforms/step_kernels.h"

namespace {

// The indices that one filter's taps meet in a step of n samples: tap t of
// coefficient k < n/2 at 2k + start + t, so [first, last] = [start, start +
// length + n - 3]; the multiple of n that the filter moves down by.
struct Reach {
    int64_t first;
    int64_t last;
    int64_t shift = 0;
};

// Moves each of the two reaches that lies wholly from n on down by a
// multiple of n: it stays from n on and above the reach below it, or moves
// with that reach where it overlaps it.
void move_down(Reach* a, Reach* b, int n) {
    if (b->first < a->first)
        std::swap(a, b);
    int64_t bottom = n;  // where a reach that moves alone may start, at the lowest
    const Reach* below = nullptr;
    for (Reach* reach : {a, b}) {
        if (reach->last < 0)
            continue;
        if (reach->first >= n)
            reach->shift = below && reach->first <= below->last
                               ? below->shift
                               : (reach->first - bottom) / n * n;
        bottom = std::max(bottom, reach->last - reach->shift + 1);
        below = reach;
    }
}

// The pair f with its starts moved by multiples of the period n, so that
// the extension spans about the data whatever the offsets. The extension
// is periodic, so every sum of the analysis reads the same values. The
// synthesis folds what its filters reach before 0 (from the lowest index
// up) and from n on (from the highest down) into the samples: each reach
// keeps its side of the data and its order there, and two that overlap
// move together, so the fold adds the same sums in the same order.
FilterPair periodic_pair(FilterPair f, int n) {
    const int64_t beyond = int64_t{n} - 3;
    Reach low{f.low_start, int64_t{f.low_start} + f.low_length + beyond};
    Reach high{f.high_start, int64_t{f.high_start} + f.high_length + beyond};
    move_down(&low, &high, n);
    // Before 0 is from n on in the mirror i -> n - 1 - i.
    Reach low_mirror{n - 1 - low.last, n - 1 - low.first};
    Reach high_mirror{n - 1 - high.last, n - 1 - high.first};
    move_down(&low_mirror, &high_mirror, n);
    f.low_start = static_cast<int>(f.low_start - low.shift + low_mirror.shift);
    f.high_start = static_cast<int>(f.high_start - high.shift + high_mirror.shift);
    return f;
}

// Fills the periodic extension of x around the copy of x at ext[-first].
void extend_periodic(const FilterPair& f, const double* x, int n, double* ext) {
    const int first = f.first();
    double* origin = ext - first;  // origin[i] is index i
    std::memcpy(origin, x, static_cast<size_t>(n) * sizeof(double));
    for (int i = first; i < 0; ++i)
        origin[i] = x[wrap_index(i, n)];
    for (int i = n; i <= n + f.last(); ++i)
        origin[i] = x[wrap_index(i, n)];
}

// The periodic analysis of x (n even, n >= 2) in the work buffer ext.
OUTSIDE_OWNER_SCOPE void periodic_analysis(const FilterPair& f, double* x, int n, int order,
                                           double* ext) {
    extend_periodic(f, x, n, ext);
    const HalvesOut out(x, n / 2, n / 2, order);
    analysis_pass(
        f, ext, n / 2, n / 2,
        [&](int k, double s, double d) {
            out.low[k] = s;
            out.high[k] = d;
        },
        [](int, double) {});
}

// One group of rows of a block: gathered from the columns into extended
// row buffers, transformed, scattered back.
OUTSIDE_OWNER_SCOPE void analyse_row_group(const FilterPair& f, double* const* columns, int row,
                                           int rows_in_group, int col0, int cols, int order,
                                           double* rows, size_t stride) {
    const int first = f.first();
    auto column = [columns, col0, row](int q) { return columns[col0 + q] + row; };
    gather_rows(column, cols, rows_in_group, rows, stride, static_cast<size_t>(-first));
    const int half = cols / 2;
    for (int r = 0; r < rows_in_group; ++r) {
        double* ext = rows + r * stride;
        double* origin = ext - first;
        for (int i = first; i < 0; ++i)
            origin[i] = origin[wrap_index(i, cols)];
        for (int i = cols; i <= cols + f.last(); ++i)
            origin[i] = origin[wrap_index(i, cols)];
        // s_k and d_k go to entries 2k and 2k + 1, which no later k reads.
        analysis_pass(
            f, ext, half, half,
            [ext](int k, double s, double d) {
                ext[2 * k] = s;
                ext[2 * k + 1] = d;
            },
            [](int, double) {});
    }
    // Low-pass coefficient k is at entry 2k, high-pass k at 2k + 1.
    const int low_parity = order == 0 ? 0 : 1;
    scatter_rows(rows, stride, rows_in_group, cols, column, [half, low_parity](int q) {
        return q < half ? 2 * q + low_parity : 2 * (q - half) + 1 - low_parity;
    });
}

// The synthesis of x into y, of a length the step accepts.
OUTSIDE_OWNER_SCOPE void periodic_synthesis_of(const double* x, double* y, int n, int order) {
    const FilterPair f = periodic_pair(dual_filters(), n);
    const int half = n / 2;
    const double* s = order == 0 ? x : x + half;
    const double* d = order == 0 ? x + half : x;
    periodic_synthesis(f, SynthesisTerms(f, s, d), s, d, n, y, n);
}

// The extent of the synthesis scatter, which the step's buffer has.
int64_t synthesis_extent(int n) { return periodic_pair(dual_filters(), n).extended_length(n); }

}  // namespace

const char* analysis_step_periodic(double* x, int n, int order) {
    if (n < 2)
        return error_message(ERR_INVALID_LEVEL);
    return analysis_in_work_buffer(periodic_pair(primal_filters(), n), x, n, order,
                                   periodic_analysis);
}

const char* analysis_step_periodic2d(double* const* columns, int rows, int cols, int row0,
                                     int col0, int column_order, int row_order) {
    if (rows < 2 || cols < 2)
        return error_message(ERR_INVALID_LEVEL);
    {
        const FilterPair f = periodic_pair(primal_filters(), rows);
        const WorkBuffer<double> ext = step_buffer(f.extended_length(rows));
        if (!ext)
            return error_message(ERR_OUT_OF_MEMORY);
        for (int q = 0; q < cols; ++q)
            periodic_analysis(f, columns[col0 + q] + row0, rows, column_order, ext.get());
    }

    const FilterPair f = periodic_pair(primal_filters(), cols);
    const int64_t row_length = f.extended_length(cols);
    const WorkBuffer<double> storage = step_buffer(kRowGroup * row_length);
    if (!storage)
        return error_message(ERR_OUT_OF_MEMORY);
    for (int row = 0; row < rows; row += kRowGroup)
        analyse_row_group(f, columns, row0 + row, std::min(kRowGroup, rows - row), col0, cols,
                          row_order, storage.get(), static_cast<size_t>(row_length));
    return nullptr;
}

const char* synthesis_step_periodic(double* x, int n, int order) {
    if (n < 2)
        return error_message(ERR_INVALID_LEVEL);
    // The buffer of the scatter's extent, though the gather writes only its
    // first n entries: the same requests find storage as before.
    return through_work_buffer(x, n, order, synthesis_extent(n), periodic_synthesis_of);
}

const char* synthesis_step_periodic_into(const double* x, double* y, int n, int order) {
    if (n < 2)
        return error_message(ERR_INVALID_LEVEL);
    // Refused where the scatter's buffer would be, though none is needed.
    if (synthesis_extent(n) > kMaxWorkDoubles)
        return error_message(ERR_OUT_OF_MEMORY);
    periodic_synthesis_of(x, y, n, order);
    return nullptr;
}
