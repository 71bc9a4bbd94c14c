#include <cstring>

#include "host/error_texts.h"
#include "transforms/step_kernels.h"
#include "transforms/filter_steps.h"

namespace {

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

// One group of up to 16 rows of a block: gathered from the columns in one
// sweep into extended row buffers, transformed, scattered back.
OUTSIDE_OWNER_SCOPE void analyse_row_group(const FilterPair& f, double* const* columns, int row,
                                           int rows_in_group, int col0, int cols, int order,
                                           double* const* buffers) {
    const int first = f.first();
    for (int q = 0; q < cols; ++q) {
        const double* source = columns[col0 + q] + row;
        for (int r = 0; r < rows_in_group; ++r)
            buffers[r][q - first] = source[r];
    }
    const int half = cols / 2;
    for (int r = 0; r < rows_in_group; ++r) {
        double* ext = buffers[r];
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
    for (int q = 0; q < cols; ++q) {
        const int entry = q < half ? 2 * q + low_parity : 2 * (q - half) + 1 - low_parity;
        double* target = columns[col0 + q] + row;
        for (int r = 0; r < rows_in_group; ++r)
            target[r] = buffers[r][entry];
    }
}

constexpr int kRowGroup = 16;

// The synthesis of x into y, of a length the step accepts.
OUTSIDE_OWNER_SCOPE void periodic_synthesis_of(const double* x, double* y, int n, int order) {
    const FilterPair f = dual_filters();
    const int half = n / 2;
    const double* s = order == 0 ? x : x + half;
    const double* d = order == 0 ? x + half : x;
    periodic_synthesis(f, SynthesisTerms(f, s, d), s, d, n, y, n);
}

}  // namespace

const char* analysis_step_periodic(double* x, int n, int order) {
    if (n < 2)
        return error_message(ERR_INVALID_LEVEL);
    return analysis_in_work_buffer(x, n, order, periodic_analysis);
}

const char* analysis_step_periodic2d(double* const* columns, int rows, int cols, int row0,
                                     int col0, int column_order, int row_order) {
    if (rows < 2 || cols < 2)
        return error_message(ERR_INVALID_LEVEL);
    const FilterPair f = primal_filters();
    {
        const WorkBuffer<double> ext = step_buffer(f.extended_length(rows));
        if (!ext)
            return error_message(ERR_OUT_OF_MEMORY);
        for (int q = 0; q < cols; ++q)
            periodic_analysis(f, columns[col0 + q] + row0, rows, column_order, ext.get());
    }

    const int64_t row_length = f.extended_length(cols);
    const WorkBuffer<double> storage = step_buffer(kRowGroup * row_length);
    if (!storage)
        return error_message(ERR_OUT_OF_MEMORY);
    double* buffers[kRowGroup];
    for (int r = 0; r < kRowGroup; ++r)
        buffers[r] = storage.get() + r * row_length;
    for (int row = 0; row < rows; row += kRowGroup)
        analyse_row_group(f, columns, row0 + row, std::min(kRowGroup, rows - row), col0, cols,
                          row_order, buffers);
    return nullptr;
}

const char* synthesis_step_periodic(double* x, int n, int order) {
    if (n < 2)
        return error_message(ERR_INVALID_LEVEL);
    // The buffer of the scatter's extent, though the gather writes only its
    // first n entries: the same requests find storage as before.
    return through_work_buffer(x, n, order, dual_filters().extended_length(n),
                               periodic_synthesis_of);
}

const char* synthesis_step_periodic_into(const double* x, double* y, int n, int order) {
    if (n < 2)
        return error_message(ERR_INVALID_LEVEL);
    // Refused where the scatter's buffer would be, though none is needed.
    if (dual_filters().extended_length(n) > kMaxWorkDoubles)
        return error_message(ERR_OUT_OF_MEMORY);
    periodic_synthesis_of(x, y, n, order);
    return nullptr;
}
