/*
 * Defines the storage behind the process-wide filter record and fills it from a wavelet object.
 * install_filter copies the wavelet's pointers, lengths, offsets and flags field by field; for an
 * orthonormal wavelet the dual fields repeat the primal ones, so code that reads the record need
 * not ask which kind is installed. The two cascade lookups take table, start and length of their
 * own side from the record, so their answers follow the latest installation.
 */
#include "filters/current_filter.h"

#define CURRENT_FILTER_DEFINE(type, name) type CurrentFilter::name{};
CURRENT_FILTER_FIELDS(CURRENT_FILTER_DEFINE)
#undef CURRENT_FILTER_DEFINE

CurrentFilter current_filter;

// w is dereferenced at once and must not be null. The record keeps array pointers, not copies of
// the taps, so the wavelet's arrays have to live as long as it stays current.
void install_filter(Wavelet* w) {
    const bool orthonormal = w->kind() == WAVELET_ORTHONORMAL;
    CurrentFilter::wavelet = w;
    CurrentFilter::primal_lowpass = w->primal_lowpass();
    // For an orthonormal wavelet both low-pass fields point at the same array, so a write through
    // one would show through the other.
    CurrentFilter::dual_lowpass = orthonormal ? w->primal_lowpass() : w->dual_lowpass();
    CurrentFilter::primal_highpass = w->primal_highpass();
    CurrentFilter::dual_highpass = orthonormal ? w->primal_highpass() : w->dual_highpass();
    CurrentFilter::primal_lowpass_length = w->primal_lowpass_length();
    CurrentFilter::dual_lowpass_length =
        orthonormal ? w->primal_lowpass_length() : w->dual_lowpass_length();
    CurrentFilter::primal_lowpass_start = w->primal_lowpass_start();
    CurrentFilter::dual_lowpass_start =
        orthonormal ? w->primal_lowpass_start() : w->dual_lowpass_start();
    CurrentFilter::primal_highpass_start = w->primal_highpass_start();
    CurrentFilter::dual_highpass_start =
        orthonormal ? w->primal_highpass_start() : w->dual_highpass_start();
    CurrentFilter::primal_cascade = w->primal_cascade();
    CurrentFilter::dual_cascade = orthonormal ? w->primal_cascade() : w->dual_cascade();
    // Only orthonormal filters carry interval boundary filters.
    CurrentFilter::left_lowpass_boundary_filters =
        orthonormal ? w->left_lowpass_boundary_filters() : nullptr;
    CurrentFilter::left_highpass_boundary_filters =
        orthonormal ? w->left_highpass_boundary_filters() : nullptr;
    CurrentFilter::right_lowpass_boundary_filters =
        orthonormal ? w->right_lowpass_boundary_filters() : nullptr;
    CurrentFilter::right_highpass_boundary_filters =
        orthonormal ? w->right_highpass_boundary_filters() : nullptr;
    CurrentFilter::left_boundary_cascades = orthonormal ? w->left_boundary_cascades() : nullptr;
    CurrentFilter::right_boundary_cascades =
        orthonormal ? w->right_boundary_cascades() : nullptr;
    CurrentFilter::primal_highpass_negated = w->primal_highpass_negated();
    CurrentFilter::dual_highpass_negated =
        orthonormal ? w->primal_highpass_negated() : w->dual_highpass_negated();
}

namespace {
double cascade_value(const double* table, int32_t start, int32_t length, int32_t t) {
    // 64-bit grid bounds: 31 * start cannot overflow for any offset.
    const int64_t first = 31 * int64_t{start};
    const int64_t last = 31 * (int64_t{start} + length - 1);
    // Both bounds are inclusive. Before any installation start and length are 0, which puts last
    // below first, so each t answers 0.0 and the null table is not read.
    if (t < first || t > last) return 0.0;
    // Entry 0 of the table belongs to grid index first, which is negative for a filter with a
    // negative start.
    return table[t - first];
}
}  // namespace

double primal_cascade_value(int32_t t) {
    return cascade_value(CurrentFilter::primal_cascade, CurrentFilter::primal_lowpass_start,
                         CurrentFilter::primal_lowpass_length, t);
}

double dual_cascade_value(int32_t t) {
    return cascade_value(CurrentFilter::dual_cascade, CurrentFilter::dual_lowpass_start,
                         CurrentFilter::dual_lowpass_length, t);
}
