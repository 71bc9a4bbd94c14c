#include "cosine/inverse_cosine2d.h"

#include <algorithm>

#include "cosine/bell.h"
#include "cosine/cosine_arguments.h"
#include "cosine/folding.h"
#include "cosine/vector_utils.h"
#include "host/entry_frame.h"
#include "host/value_helpers.h"
#include "host/work_memory.h"
#include "transforms/packets.h"

namespace {

// The lines of one row's unfolding: the row gathered from the plane, its
// unfolded values and its spill before and after it.
struct LineBuffers {
    double* row;
    double* unfolded;
    double* left;
    double* right;
};

// The rectangles of the basis rows, each distinct rectangle once: in a
// cover, distinct rectangles have distinct top-left entries.
int fill_basis_rectangles(const aMatrix* basis, int M, int N, bool* started, Rectangles& out) {
    out.count = 0;
    // With an empty plane `started` has no element that the lookup below could use.
    if (M == 0 || N == 0) return 0;
    for (int e = 0; e < basis->rows; ++e) {
        const uint32_t level = static_cast<uint32_t>(matrix_real(basis, e, 0));
        const uint32_t i = static_cast<uint32_t>(matrix_real(basis, e, 1));
        const uint32_t j = static_cast<uint32_t>(matrix_real(basis, e, 2));
        const int R0 = static_cast<int>(subband_offset(static_cast<uint32_t>(M), i, level));
        const int C0 = static_cast<int>(subband_offset(static_cast<uint32_t>(N), j, level));
        // The marks are laid out like the plane, column times M plus row: with M = 8 a rectangle
        // starting at row 4, column 0 marks entry 4, one starting at row 0, column 4 marks entry
        // 32.
        bool& seen = started[static_cast<ptrdiff_t>(C0) * M + R0];
        if (seen) continue;
        seen = true;
        const int k = out.count++;
        out.first_row[k] = R0;
        // The last row and column are inclusive, so offset 4 with length 4 ends at 7; whoever
        // needs the length adds the 1 back.
        out.last_row[k] = R0 + static_cast<int>(subband_length(static_cast<uint32_t>(M), i, level)) - 1;
        out.first_col[k] = C0;
        out.last_col[k] = C0 + static_cast<int>(subband_length(static_cast<uint32_t>(N), j, level)) - 1;
    }
    return out.count;
}

// Unfolds rows R0..R1 of the rectangle with columns C0..C1 of W into those
// rows of P, spill included, and marks the columns it reaches.
OUTSIDE_OWNER_SCOPE void unfold_rectangle_rows(const double* W, double* P, int M, int N, int R0,
                                               int R1, int C0, int C1, const double* r,
                                               const double* q, int b, LineBuffers& lines,
                                               bool* reached) {
    const int width = C1 - C0 + 1;
    const int before = C0 == 0 ? N - b : C0 - b;
    const int after = C1 == N - 1 ? 0 : C1 + 1;
    for (int i = R0; i <= R1; ++i) {
        vec_fill(lines.left, b, 0.0);
        vec_fill(lines.unfolded, width, 0.0);
        vec_fill(lines.right, b, 0.0);
        vec_copy_strided(W + static_cast<ptrdiff_t>(C0) * M + i, M, lines.row, 1, width);
        unfold(lines.row, width, lines.unfolded, lines.left, lines.right, r, q, b);
        vec_add_strided(lines.unfolded, 1, P + static_cast<ptrdiff_t>(C0) * M + i, M, width);
        vec_add_strided(lines.left, 1, P + static_cast<ptrdiff_t>(before) * M + i, M, b);
        vec_add_strided(lines.right, 1, P + static_cast<ptrdiff_t>(after) * M + i, M, b);
    }
    std::fill(reached + C0, reached + C1 + 1, true);
    std::fill(reached + before, reached + before + b, true);
    std::fill(reached + after, reached + after + b, true);
}

// Unfolds rows R0..R1 of every reached column of P into the same column of
// out (leading dimension ld), spilling with wrap-around, and leaves those
// entries of P and the marks cleared for the next band.
OUTSIDE_OWNER_SCOPE void unfold_band_columns(double* P, int M, int N, int R0, int R1,
                                             const double* r, const double* q, int b,
                                             bool* reached, double* out, ptrdiff_t ld) {
    const int height = R1 - R0 + 1;
    for (int j = 0; j < N; ++j) {
        if (!reached[j]) continue;
        reached[j] = false;
        double* band = P + static_cast<ptrdiff_t>(j) * M + R0;
        double* column = out + j * ld;
        unfold(band, height, column + R0, periodic_before(column, M, R0, b),
               periodic_after(column, M, R1 + 1), r, q, b);
        vec_fill(band, height, 0.0);
    }
}

}  // namespace

const char* inverse_cosine_packet_level2d(KivCallContext* context, double* W, int M, int N,
                                          const double* r, const double* q, int b,
                                          const Rectangles& rectangles, double* out,
                                          ptrdiff_t ld) {
    WorkBuffer<double> P = zeroed_work_buffer<double>(plane_count(M, N));
    WorkBuffer<double> row = zeroed_work_buffer<double>(N);
    WorkBuffer<double> unfolded = zeroed_work_buffer<double>(N);
    WorkBuffer<double> left = zeroed_work_buffer<double>(b);
    WorkBuffer<double> right = zeroed_work_buffer<double>(b);
    WorkBuffer<bool> reached = zeroed_work_buffer<bool>(N);
    WorkBuffer<int> order = zeroed_work_buffer<int>(rectangles.count);
    if (!P || !row || !unfolded || !left || !right || !reached || !order)
        return error_message(ERR_OUT_OF_MEMORY);

    for (int e = 0; e < rectangles.count; ++e) {
        const int R0 = rectangles.first_row[e], C0 = rectangles.first_col[e];
        if (const char* text = dct_block2d(context, W, M, R0, rectangles.last_row[e] - R0 + 1, C0,
                                           rectangles.last_col[e] - C0 + 1,
                                           BlockDirection::inverse))
            return text;
    }
    // A rectangle's rows spill into neighbours whose row bounds may differ
    // from its own, and the spill must be unfolded along the columns with
    // its own bounds. So the rectangles go by bands of equal row bounds
    // (each band in basis order): a band's rows are unfolded into P, then
    // those rows of P along the columns into out.
    for (int e = 0; e < rectangles.count; ++e) order[e] = e;
    const auto band_then_row = [&rectangles](int a, int c) {
        if (rectangles.first_row[a] != rectangles.first_row[c])
            return rectangles.first_row[a] < rectangles.first_row[c];
        if (rectangles.last_row[a] != rectangles.last_row[c])
            return rectangles.last_row[a] < rectangles.last_row[c];
        return a < c;
    };
    std::sort(order.get(), order.get() + rectangles.count, band_then_row);
    LineBuffers lines{row.get(), unfolded.get(), left.get(), right.get()};
    for (int k = 0; k < rectangles.count;) {
        const int R0 = rectangles.first_row[order[k]], R1 = rectangles.last_row[order[k]];
        for (; k < rectangles.count && rectangles.first_row[order[k]] == R0 &&
               rectangles.last_row[order[k]] == R1;
             ++k) {
            const int e = order[k];
            unfold_rectangle_rows(W, P.get(), M, N, R0, R1, rectangles.first_col[e],
                                  rectangles.last_col[e], r, q, b, lines, reached.get());
        }
        unfold_band_columns(P.get(), M, N, R0, R1, r, q, b, reached.get(), out, ld);
    }
    return nullptr;
}

Anyval* icpt2d_core(KivCallContext* context, aMatrix* coefficients, aComplex* level,
                    aMatrix* basis, double_to_double_func* bell_function) {
    if (Anyval* failure = check_inverse_arguments(context, coefficients, level, basis))
        return failure;
    if (basis->cols != 3) return fail(context, ERR_MUST_BE_2D_BASIS, 3);
    uint32_t levels = 0;
    aMatrix* result = nullptr;
    if (Anyval* failure =
            check_inverse_basis(context, coefficients, level, basis, true, &levels, &result))
        return failure;
    const int M = coefficients->rows, N = coefficients->cols;

    Bell bell;
    const int b = bell_half_length_2d(M, N, levels);
    if (const char* text = make_bell_pair(bell, b, bell_function)) return fail(context, text, 0);
    const size_t count = plane_count(M, N);
    WorkBuffer<double> W = zeroed_work_buffer<double>(count);
    const size_t listed = static_cast<size_t>(basis->rows);
    WorkBuffer<int> bounds = zeroed_work_buffer<int>(4 * uint64_t{listed});
    WorkBuffer<bool> started = zeroed_work_buffer<bool>(count);
    if (!W || !bounds || !started) return fail(context, ERR_OUT_OF_MEMORY, 0);
    copy_into_plane(coefficients, W.get());
    if (user_interrupted(context)) return fail(context, ERR_INTERRUPTED, 0);

    Rectangles rectangles{bounds.get(), bounds.get() + listed, bounds.get() + 2 * listed,
                          bounds.get() + 3 * listed, 0};
    fill_basis_rectangles(basis, M, N, started.get(), rectangles);
    if (const char* text = inverse_cosine_packet_level2d(context, W.get(), M, N, bell.r.get(),
                                                         bell.q.get(), b, rectangles, result->re,
                                                         result->ld))
        return fail(context, text, 0);
    return result;
}
