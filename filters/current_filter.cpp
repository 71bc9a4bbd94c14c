/*
 * Holds the process-wide filter record, fills it from a Wavelet and looks up scaling-function
 * samples through it. An installation first gathers a complete FilterFields by the rule for the
 * wavelet's kind, then copies it over the statics, which both lookups read on every call. Arrays
 * are copied as pointers only, so the wavelet's arrays must stay alive while it is current.
 */
#include "filters/current_filter.h"

#define CURRENT_FILTER_DEFINE(type, name) type CurrentFilter::name{};
CURRENT_FILTER_FIELDS(CURRENT_FILTER_DEFINE)
#undef CURRENT_FILTER_DEFINE

void install_fields(const FilterFields& fields) {
// Unnamed fields are copied too, as zero or null, so a biorthogonal filter installed after an
// orthonormal one leaves none of its boundary pointers behind.
#define CURRENT_FILTER_WRITE(type, name) CurrentFilter::name = fields.name;
    CURRENT_FILTER_FIELDS(CURRENT_FILTER_WRITE)
#undef CURRENT_FILTER_WRITE
}

namespace {
// One filter serves both sides.
FilterFields orthonormal_fields(Wavelet* w) {
    // Designated initialisers must follow declaration order, so a reordering of
    // CURRENT_FILTER_FIELDS has to be repeated here and in biorthogonal_fields.
    return {
        .wavelet = w,
        .primal_lowpass = w->primal_lowpass(),
        .dual_lowpass = w->primal_lowpass(),
        .primal_highpass = w->primal_highpass(),
        .dual_highpass = w->primal_highpass(),
        .primal_lowpass_start = w->primal_lowpass_start(),
        .dual_lowpass_start = w->primal_lowpass_start(),
        .primal_highpass_start = w->primal_highpass_start(),
        .dual_highpass_start = w->primal_highpass_start(),
        .primal_lowpass_length = w->primal_lowpass_length(),
        .dual_lowpass_length = w->primal_lowpass_length(),
        .primal_cascade = w->primal_cascade(),
        .dual_cascade = w->primal_cascade(),
        .left_lowpass_boundary_filters = w->left_lowpass_boundary_filters(),
        .left_highpass_boundary_filters = w->left_highpass_boundary_filters(),
        .right_lowpass_boundary_filters = w->right_lowpass_boundary_filters(),
        .right_highpass_boundary_filters = w->right_highpass_boundary_filters(),
        .left_boundary_cascades = w->left_boundary_cascades(),
        .right_boundary_cascades = w->right_boundary_cascades(),
        .primal_highpass_negated = w->primal_highpass_negated(),
        .dual_highpass_negated = w->primal_highpass_negated(),
    };
}

// Only orthonormal filters carry interval boundary filters: the six
// boundary fields stay null.
FilterFields biorthogonal_fields(Wavelet* w) {
    return {
        .wavelet = w,
        .primal_lowpass = w->primal_lowpass(),
        .dual_lowpass = w->dual_lowpass(),
        .primal_highpass = w->primal_highpass(),
        .dual_highpass = w->dual_highpass(),
        .primal_lowpass_start = w->primal_lowpass_start(),
        .dual_lowpass_start = w->dual_lowpass_start(),
        .primal_highpass_start = w->primal_highpass_start(),
        .dual_highpass_start = w->dual_highpass_start(),
        .primal_lowpass_length = w->primal_lowpass_length(),
        .dual_lowpass_length = w->dual_lowpass_length(),
        .primal_cascade = w->primal_cascade(),
        .dual_cascade = w->dual_cascade(),
        .primal_highpass_negated = w->primal_highpass_negated(),
        .dual_highpass_negated = w->dual_highpass_negated(),
    };
}
}  // namespace

void install_filter(Wavelet* w) {
    install_fields(w->kind() == WAVELET_ORTHONORMAL ? orthonormal_fields(w)
                                                    : biorthogonal_fields(w));
}

namespace {
// The table holds 31 * (length - 1) + 1 samples, the first at grid index 31 * start. With start -1
// and length 4 it covers t = -31 to 62, which are entries 0 to 93. Before any installation start
// and length are 0, so the bounds are 0 and -31, every t falls outside, and the null table is not
// read.
double cascade_value(const double* table, int32_t start, int32_t length, int32_t t) {
    // 64-bit grid bounds: 31 * start cannot overflow for any offset.
    const int64_t first = 31 * int64_t{start};
    const int64_t last = 31 * (int64_t{start} + length - 1);
    if (t < first || t > last) return 0.0;
    return table[t - first];
}
}  // namespace

double primal_cascade_value(int32_t t) {
    return cascade_value(CurrentFilter::primal_cascade, CurrentFilter::primal_lowpass_start,
                         CurrentFilter::primal_lowpass_length, t);
}

// With an orthonormal filter current this equals primal_cascade_value(t), as both sides then share
// table, start and length.
double dual_cascade_value(int32_t t) {
    return cascade_value(CurrentFilter::dual_cascade, CurrentFilter::dual_lowpass_start,
                         CurrentFilter::dual_lowpass_length, t);
}
