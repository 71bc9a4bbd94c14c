/*
 * Binds the public transforms to the shared driver. Each pair of a transform and its inverse has
 * two constant plans, which name the one-level step, the fit test and the matrix form. A public
 * function picks its plan and calls transform, which installs the filter and then runs the plan.
 * The fit tests are called back by the driver once data and level have passed their own checks,
 * and they decide which argument an unsuitable call is blamed on.
 */
#include "transforms/wavelet_transforms.h"

#include "host/entry_frame.h"
#include "transforms/filter_steps.h"
#include "transforms/packet_geometry.h"
#include "transforms/transform_driver.h"

namespace {

// Periodic steps halve the length at each level, so it must divide evenly: 12 samples allow 2
// levels (12 = 3 * 4) but not 3. The filter plays no part.
Anyval* periodic_fit(KivCallContext* context, uint32_t rows, uint32_t cols, uint32_t levels,
                     const Wavelet*) {
    return divisible_by_pow2(rows, cols, levels) ? nullptr : fail(context, ERR_INVALID_LEVEL, 2);
}

// The level first, then the filter's symmetry.
Anyval* symmetric_fit(KivCallContext* context, uint32_t rows, uint32_t cols, uint32_t levels,
                      const Wavelet* filter) {
    if (!level_ok(rows, cols, levels))
        return fail(context, ERR_INVALID_LEVEL, 2);
    // The symmetric synthesis rebuilds the coefficients beyond the ends by reflection, which
    // matches the analysis only when the filter itself is symmetric.
    if (!filter->is_symmetric())
        return fail(context, ERR_NOT_SYMMETRIC, 3);
    return nullptr;
}

// The capability first, then the level against the filter's length.
Anyval* interval_fit(KivCallContext* context, uint32_t rows, uint32_t cols, uint32_t levels,
                     const Wavelet* filter, int32_t filter_length) {
    if (!filter->has_interval_filters())
        return fail(context, ERR_INTERVAL_UNIMPLEMENTED, 3);
    if (!interval_level_ok(rows, cols, levels, static_cast<uint32_t>(filter_length)))
        return fail(context, ERR_INVALID_LEVEL, 2);
    return nullptr;
}
// FitCheck has no parameter for a filter length, so this function and the next supply it to
// interval_fit.
Anyval* interval_analysis_fit(KivCallContext* context, uint32_t rows, uint32_t cols,
                              uint32_t levels, const Wavelet* filter) {
    return interval_fit(context, rows, cols, levels, filter, filter->primal_lowpass_length());
}
// The dual low-pass length is tested here, the primal one for the analysis. Where they differ,
// dwti and idwti may accept different depths.
Anyval* interval_synthesis_fit(KivCallContext* context, uint32_t rows, uint32_t cols,
                               uint32_t levels, const Wavelet* filter) {
    return interval_fit(context, rows, cols, levels, filter, filter->dual_lowpass_length());
}

// With block_step the named step serves vectors only; matrices go through the driver's
// two-dimensional step.
constexpr TransformPlan kDwt{false, analysis_step_periodic, periodic_fit, MatrixForm::block_step,
                             false};
// Columns are stepped in place, gathered rows by the out-of-place form. The two must compute the
// same result, or rows and columns would be treated differently.
constexpr TransformPlan kIdwt{true, synthesis_step_periodic, periodic_fit,
                              MatrixForm::columns_then_rows, false, synthesis_step_periodic_into};
constexpr TransformPlan kDwts{false, analysis_step_symmetric, symmetric_fit,
                              MatrixForm::columns_then_rows, false};
// The extra poll makes 1 + c + r polls for a matrix level of r rows and c columns, against c + r
// in kDwts.
constexpr TransformPlan kIdwts{true, synthesis_step_symmetric, symmetric_fit,
                               MatrixForm::columns_then_rows, true};
constexpr TransformPlan kDwti{false, analysis_step_interval, interval_analysis_fit,
                              MatrixForm::columns_then_rows, false, analysis_step_interval_into};
constexpr TransformPlan kIdwti{true, synthesis_step_interval, interval_synthesis_fit,
                               MatrixForm::columns_then_rows, false,
                               synthesis_step_interval_into};

// Selection comes first because the steps work with the installed filter and the fit tests read
// the returned one. An unusable F is therefore reported at position 3 even when the data at
// position 1 are wrong too.
Anyval* transform(KivCallContext* ctx, const TransformPlan& plan, const aMatrix* data,
                  const aComplex* level, const aMatrix* F, const aMatrix* O = nullptr,
                  const aMatrix* S = nullptr) {
    Wavelet* filter = nullptr;
    if (Anyval* failure = select_transform_filter(ctx, F, O, S, &filter))
        return failure;
    return run_transform(ctx, plan, data, level, filter);
}

}  // namespace

Anyval* dwt(KivCallContext* ctx, const aMatrix* data, const aComplex* level, const aMatrix* F) {
    return transform(ctx, kDwt, data, level, F);
}
Anyval* dwt(KivCallContext* ctx, const aMatrix* data, const aComplex* level, const aMatrix* F,
            const aMatrix* O) {
    return transform(ctx, kDwt, data, level, F, O);
}
Anyval* dwt(KivCallContext* ctx, const aMatrix* data, const aComplex* level, const aMatrix* F,
            const aMatrix* O, const aMatrix* S) {
    return transform(ctx, kDwt, data, level, F, O, S);
}
// To undo a dwt, the call needs the same level and the same filter arguments.
Anyval* idwt(KivCallContext* ctx, const aMatrix* data, const aComplex* level, const aMatrix* F) {
    return transform(ctx, kIdwt, data, level, F);
}
Anyval* idwt(KivCallContext* ctx, const aMatrix* data, const aComplex* level, const aMatrix* F,
             const aMatrix* O) {
    return transform(ctx, kIdwt, data, level, F, O);
}
Anyval* idwt(KivCallContext* ctx, const aMatrix* data, const aComplex* level, const aMatrix* F,
             const aMatrix* O, const aMatrix* S) {
    return transform(ctx, kIdwt, data, level, F, O, S);
}
// Without O and S, the filter is chosen by select_filter_default from F alone; this holds for the
// three functions below as well.
Anyval* dwts(KivCallContext* ctx, const aMatrix* data, const aComplex* level, const aMatrix* F) {
    return transform(ctx, kDwts, data, level, F);
}
Anyval* idwts(KivCallContext* ctx, const aMatrix* data, const aComplex* level, const aMatrix* F) {
    return transform(ctx, kIdwts, data, level, F);
}
Anyval* dwti(KivCallContext* ctx, const aMatrix* data, const aComplex* level, const aMatrix* F) {
    return transform(ctx, kDwti, data, level, F);
}
Anyval* idwti(KivCallContext* ctx, const aMatrix* data, const aComplex* level, const aMatrix* F) {
    return transform(ctx, kIdwti, data, level, F);
}
