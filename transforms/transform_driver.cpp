/*
 * Transforms a fresh copy of the caller's array in place, level by level, and answers that copy or
 * an error value. run_transform is the entry: it checks the arguments, asks the plan whether the
 * level fits, copies the data and hands the copy to one of three routines, for vectors, matrix
 * blocks or matrix lines. Each of these passes its work for one level to each_level, which sets
 * the order and stops at the first error. The steps take no filter argument, so
 * select_transform_filter has to install one before run_transform is called.
 */
#include "transforms/transform_driver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "filters/current_filter.h"
#include "host/entry_frame.h"
#include "host/integer_checks.h"
#include "host/value_helpers.h"
#include "host/work_memory.h"
#include "transforms/filter_steps.h"
#include "transforms/packet_geometry.h"
#include "transforms/row_groups.h"

namespace {

// A new real array holding the data (a missing real plane reads as zeros).
aMatrix* copy_data(KivCallContext* context, const aMatrix* data) {
    aMatrix* copy = new_real_matrix(context, data->rows, data->cols, data->re == nullptr);
    if (!copy || !data->re)
        return copy;
    // Copied column by column because the two arrays may have different leading dimensions; one
    // memcpy over the whole plane would misplace columns.
    for (int c = 0; c < data->cols; ++c)
        std::memcpy(copy->re + c * copy->ld, data->re + c * data->ld,
                    static_cast<size_t>(data->rows) * sizeof(double));
    return copy;
}

// The size that forward level j + 1 transforms (j = 0 is the whole size).
int level_size(int size, uint32_t j) {
    return static_cast<int>(subband_length(static_cast<uint32_t>(size), 0, j));
}

// Visits the levels in the plan's order: forward from the top, inverse from
// the deepest. `level(j)` answers null to go on, else the error value.
template <typename Level>
Anyval* each_level(const TransformPlan& plan, uint32_t levels, Level level) {
    for (uint32_t i = 0; i < levels; ++i) {
        // With levels = 3 the forward order is j = 0, 1, 2 and the inverse order 2, 1, 0. Since i
        // stays below levels, the unsigned subtraction cannot wrap.
        const uint32_t j = plan.inverse ? levels - 1 - i : i;
        if (Anyval* failure = level(j))
            return failure;
    }
    return nullptr;
}

Anyval* interrupted(KivCallContext* context) { return fail(context, ERR_INTERRUPTED, 0); }

Anyval* transform_vector(KivCallContext* context, const TransformPlan& plan, aMatrix* result,
                         uint32_t levels) {
    // An array without columns has no samples, whatever its row count.
    const int n = result->cols == 1 ? result->rows : 0;
    // The step gets the start of the plane and the length for level j, so entries past that length
    // keep what they held before this level.
    Anyval* failure = each_level(plan, levels, [&](uint32_t j) -> Anyval* {
        if (user_interrupted(context))
            return interrupted(context);
        if (const char* text = plan.step(result->re, level_size(n, j), 0))
            return step_failure(context, text);
        return nullptr;
    });
    return failure ? failure : result;
}

// plan.step and plan.row_step play no part here: one call handles the rows and columns of a block
// together. The column pointers are built once, as only the block's size changes between levels.
Anyval* transform_matrix_blocks(KivCallContext* context, const TransformPlan& plan,
                                aMatrix* result, uint32_t levels) {
    const ColumnPointers columns = column_pointers(result);
    if (!columns)
        return fail(context, ERR_OUT_OF_MEMORY, 0);
    Anyval* failure = each_level(plan, levels, [&](uint32_t j) -> Anyval* {
        const char* text = analysis_step_periodic2d(columns.get(), level_size(result->rows, j),
                                                    level_size(result->cols, j), 0, 0, 0, 0);
        return text ? step_failure(context, text) : nullptr;
    });
    return failure ? failure : result;
}

Anyval* transform_matrix_lines(KivCallContext* context, const TransformPlan& plan,
                               aMatrix* result, uint32_t levels) {
    // A step out of place writes each row into a second group buffer, which
    // saves the step its own buffer and copy.
    const size_t row_length = static_cast<size_t>(result->cols > 0 ? result->cols : 1);
    // Sized for full-width rows, the widest that a level uses, so one allocation serves them all.
    const WorkBuffer<double> gathered = work_buffer<double>(uint64_t{kRowGroup} * row_length);
    if (!gathered)
        return fail(context, ERR_OUT_OF_MEMORY, 0);
    WorkBuffer<double> stepped;
    if (plan.row_step) {
        stepped = work_buffer<double>(uint64_t{kRowGroup} * row_length);
        if (!stepped)
            return fail(context, ERR_OUT_OF_MEMORY, 0);
    }
    double* const rows = gathered.get();
    // Without row_step both names mean the same buffer, so the scatter below can read rows_out in
    // either case.
    double* const rows_out = plan.row_step ? stepped.get() : rows;
    double* const plane = result->re;
    const int ld = result->ld;
    Anyval* failure = each_level(plan, levels, [&](uint32_t j) -> Anyval* {
        if (plan.poll_each_matrix_level && user_interrupted(context))
            return interrupted(context);
        const int r = level_size(result->rows, j);
        const int c = level_size(result->cols, j);
        // A column is contiguous in the plane, so it can be stepped where it lies. Rows are not,
        // hence the gathering below.
        for (int q = 0; q < c; ++q) {
            if (user_interrupted(context))
                return interrupted(context);
            if (const char* text = plan.step(plane + q * ld, r, 0))
                return step_failure(context, text);
        }
        // The last group may be short: r = kRowGroup + 3 gives one full group, then one of 3 rows.
        for (int i0 = 0; i0 < r; i0 += kRowGroup) {
            const int group = std::min(kRowGroup, r - i0);
            auto column = [plane, ld, i0](int q) { return plane + q * ld + i0; };
            gather_rows(column, c, group, rows, row_length, 0);
            for (int k = 0; k < group; ++k) {
                if (user_interrupted(context))
                    return interrupted(context);
                // Rows in the buffer stay row_length apart at every level, even where only the
                // first c entries are in use.
                double* row = rows + k * row_length;
                const char* text = plan.row_step
                                       ? plan.row_step(row, rows_out + k * row_length, c, 0)
                                       : plan.step(row, c, 0);
                if (text)
                    return step_failure(context, text);
            }
            // Reached only once the whole group has been stepped, so an error or interrupt leaves
            // these rows of the result unwritten. Column order is unchanged, hence the identity
            // mapping.
            scatter_rows(rows_out, row_length, group, c, column, [](int q) { return q; });
        }
        return nullptr;
    });
    return failure ? failure : result;
}

}  // namespace

// There is no outcome for success here, so callers test the text for null first.
Anyval* step_failure(KivCallContext* context, const char* text) {
    if (is_error(text, ERR_INVALID_LEVEL))
        return fail(context, ERR_INVALID_LEVEL, 2);
    if (is_error(text, ERR_OUT_OF_MEMORY))
        return fail(context, ERR_OUT_OF_MEMORY, 0);
    return fail(context, ERR_UNKNOWN, 0);
}

Anyval* select_transform_filter(KivCallContext* context, const aMatrix* F, const aMatrix* O,
                                const aMatrix* S, Wavelet** filter) {
    if (!is_real_array(F))
        return fail(context, "must be real array", 3);
    if (O && !is_real_array(O))
        return fail(context, "must be real array", 4);
    if (S && !is_real_array(S))
        return fail(context, "must be real array", 5);
    // S is tested first, and its branch passes O on without a null test; the dwt and idwt forms
    // that take S also take O.
    Wavelet* selected = S   ? select_filter(F, O, S)
                        : O ? select_filter_offsets(F, O)
                            : select_filter_default(context, F);
    if (!selected)
        return fail(context, ERR_FILTER_UNIMPLEMENTED, 3);
    *filter = selected;
    return nullptr;
}

Anyval* check_data_and_level(KivCallContext* context, const aMatrix* data,
                             const aComplex* level, uint32_t* levels) {
    if (!is_real_array(data))
        return fail(context, "must be real array", 1);
    if (signalling_differ(level->im, 0.0))
        return fail(context, "must be real", 2);
    // The range before integrality; a NaN traps in the comparison.
    if (level->re < 0.0 || level->re > 4294967295.0)
        return fail(context, ERR_INVALID_LEVEL, 2);
    // 2.5 fails here, while -0.5 has already failed the range test and is reported as an invalid
    // level. The range test also keeps the cast below within uint32_t.
    if (signalling_differ(std::floor(level->re), level->re))
        return fail(context, ERR_MUST_BE_INTEGER, 2);
    *levels = static_cast<uint32_t>(level->re);
    return nullptr;
}

Anyval* run_transform(KivCallContext* context, const TransformPlan& plan, const aMatrix* data,
                      const aComplex* level, const Wavelet* filter) {
    uint32_t levels = 0;
    if (Anyval* failure = check_data_and_level(context, data, level, &levels))
        return failure;
    // Done before the copy, so a level that does not fit costs no result array.
    if (Anyval* failure = plan.fit(context, static_cast<uint32_t>(data->rows),
                                   static_cast<uint32_t>(data->cols), levels, filter))
        return failure;

    aMatrix* result = copy_data(context, data);
    if (!result)
        return fail(context, ERR_OUT_OF_MEMORY, 0);
    // Level 0 answers the plain copy, but only after all the checks have passed.
    if (levels == 0)
        return result;
    // Arrays without columns go this way too. A 1 x 8 array does not: it counts as a matrix with
    // one row.
    if (data->cols <= 1)
        return transform_vector(context, plan, result, levels);
    if (plan.matrix_form == MatrixForm::block_step)
        return transform_matrix_blocks(context, plan, result, levels);
    return transform_matrix_lines(context, plan, result, levels);
}
