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

// The rectangles of the basis rows, each distinct rectangle once: in a
// cover, distinct rectangles have distinct top-left entries.
int fill_basis_rectangles(const aMatrix* basis, int M, int N, bool* started, Rectangles& out) {
    out.count = 0;
    if (M == 0 || N == 0) return 0;
    for (int e = 0; e < basis->rows; ++e) {
        const uint32_t level = static_cast<uint32_t>(matrix_real(basis, e, 0));
        const uint32_t i = static_cast<uint32_t>(matrix_real(basis, e, 1));
        const uint32_t j = static_cast<uint32_t>(matrix_real(basis, e, 2));
        const int R0 = static_cast<int>(subband_offset(static_cast<uint32_t>(M), i, level));
        const int C0 = static_cast<int>(subband_offset(static_cast<uint32_t>(N), j, level));
        bool& seen = started[static_cast<ptrdiff_t>(C0) * M + R0];
        if (seen) continue;
        seen = true;
        const int k = out.count++;
        out.first_row[k] = R0;
        out.last_row[k] = R0 + static_cast<int>(subband_length(static_cast<uint32_t>(M), i, level)) - 1;
        out.first_col[k] = C0;
        out.last_col[k] = C0 + static_cast<int>(subband_length(static_cast<uint32_t>(N), j, level)) - 1;
    }
    return out.count;
}

}  // namespace

const char* inverse_cosine_packet_level2d(KivCallContext* context, double* W, int M, int N,
                                          const double* r, const double* q, int b,
                                          const Rectangles& rectangles) {
    WorkBuffer<double> P = zeroed_work_buffer<double>(plane_count(M, N));
    WorkBuffer<double> row = zeroed_work_buffer<double>(N);
    WorkBuffer<double> unfolded = zeroed_work_buffer<double>(N);
    WorkBuffer<double> left = zeroed_work_buffer<double>(b);
    WorkBuffer<double> right = zeroed_work_buffer<double>(b);
    if (!P || !row || !unfolded || !left || !right) return error_message(ERR_OUT_OF_MEMORY);
    auto at = [M](double* plane, int i, int j) {
        return plane + static_cast<ptrdiff_t>(j) * M + i;
    };

    for (int e = 0; e < rectangles.count; ++e) {
        const int R0 = rectangles.first_row[e], C0 = rectangles.first_col[e];
        if (const char* text = dct_block2d(context, W, M, R0, rectangles.last_row[e] - R0 + 1, C0,
                                           rectangles.last_col[e] - C0 + 1,
                                           BlockDirection::inverse))
            return text;
    }
    // Rows, from W into P.
    for (int e = 0; e < rectangles.count; ++e) {
        const int C0 = rectangles.first_col[e], C1 = rectangles.last_col[e];
        const int width = C1 - C0 + 1;
        const int before = C0 == 0 ? N - b : C0 - b;
        const int after = C1 == N - 1 ? 0 : C1 + 1;
        for (int i = rectangles.first_row[e]; i <= rectangles.last_row[e]; ++i) {
            vec_fill(left.get(), b, 0.0);
            vec_fill(unfolded.get(), width, 0.0);
            vec_fill(right.get(), b, 0.0);
            vec_copy_strided(at(W, i, C0), M, row.get(), 1, width);
            unfold(row.get(), width, unfolded.get(), left.get(), right.get(), r, q, b);
            vec_add_strided(unfolded.get(), 1, at(P.get(), i, C0), M, width);
            vec_add_strided(left.get(), 1, at(P.get(), i, before), M, b);
            vec_add_strided(right.get(), 1, at(P.get(), i, after), M, b);
        }
    }
    // Columns, from P back into W.
    std::fill(W, W + plane_count(M, N), 0.0);
    for (int e = 0; e < rectangles.count; ++e) {
        const int R0 = rectangles.first_row[e], R1 = rectangles.last_row[e];
        for (int j = rectangles.first_col[e]; j <= rectangles.last_col[e]; ++j) {
            double* column = at(W, 0, j);
            unfold(at(P.get(), R0, j), R1 - R0 + 1, column + R0, periodic_before(column, M, R0, b),
                   periodic_after(column, M, R1 + 1), r, q, b);
        }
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
                                                         bell.q.get(), b, rectangles))
        return fail(context, text, 0);
    copy_from_plane(W.get(), result);
    return result;
}
