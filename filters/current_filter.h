// The current filter: the one process-wide record from which the transform
// steps, the point evaluators and the cascade lookups read the filter in use,
// and the selection that fills it from a filter matrix.
#pragma once

#include <cstdint>

#include "filters/wavelet.h"
#include "host/host_values.h"

// The 21 fields, listed once so that their declarations, their definitions,
// the record an installation writes and any copy of the whole record (a test
// saving the filter it found) cannot miss one. All are zero or null at load.
#define CURRENT_FILTER_FIELDS(X)                                      \
    X(Wavelet*, wavelet)                                              \
    X(double*, primal_lowpass)                                        \
    X(double*, dual_lowpass)                                          \
    X(double*, primal_highpass) /* dual_lowpass_length taps */        \
    X(double*, dual_highpass)   /* primal_lowpass_length taps */      \
    X(int32_t, primal_lowpass_start)                                  \
    X(int32_t, dual_lowpass_start)                                    \
    X(int32_t, primal_highpass_start)                                 \
    X(int32_t, dual_highpass_start)                                   \
    X(int32_t, primal_lowpass_length)                                 \
    X(int32_t, dual_lowpass_length)                                   \
    X(double*, primal_cascade)                                        \
    X(double*, dual_cascade)                                          \
    X(double**, left_lowpass_boundary_filters)                        \
    X(double**, left_highpass_boundary_filters)                       \
    X(double**, right_lowpass_boundary_filters)                       \
    X(double**, right_highpass_boundary_filters)                      \
    X(double**, left_boundary_cascades)                               \
    X(double**, right_boundary_cascades)                              \
    X(int32_t, primal_highpass_negated)                               \
    X(int32_t, dual_highpass_negated)

struct CurrentFilter {
#define CURRENT_FILTER_DECLARE(type, name) static type name;
    CURRENT_FILTER_FIELDS(CURRENT_FILTER_DECLARE)
#undef CURRENT_FILTER_DECLARE
};

// One value for each field: what an installation writes. A field that an
// installation leaves unnamed is written as zero or null.
struct FilterFields {
#define CURRENT_FILTER_MEMBER(type, name) type name{};
    CURRENT_FILTER_FIELDS(CURRENT_FILTER_MEMBER)
#undef CURRENT_FILTER_MEMBER
};

// Writes every field of the current filter from `fields`: the one way in
// which a filter becomes current.
void install_fields(const FilterFields& fields);

// Makes w current: the orthonormal rule for kind 1 (one filter serves both
// sides), the biorthogonal rule for kind 2.
void install_filter(Wavelet* w);

// Finds or creates the object of filter matrix F (one column: orthonormal
// taps; two columns: primal and dual low-pass) with first-tap offsets O and
// high-pass negation flags S (1 x columns-of-F each) and installs it. Null,
// with nothing changed, when the request is not a filter the library can make.
// A one- or two-column F with a tap that is not finite raises the
// invalid-operation fault before anything is looked up, in every selection.
Wavelet* select_filter(const aMatrix* F, const aMatrix* O, const aMatrix* S);

// select_filter with the offsets given and flags of zero.
Wavelet* select_filter_offsets(const aMatrix* F, const aMatrix* O);

// select_filter with the offsets and flags of the built-in filter that F
// equals, or zeros when it equals none.
Wavelet* select_filter_default(KivCallContext* ctx, const aMatrix* F);

// The offsets and flags that select_filter_default uses, as 1 x c rows
// (c = F's column count, 1 or 2) over the record's own values; the rows point
// into the record, so it is not copied. False for any other column count.
struct FilterParams {
    double offsets[2] = {0.0, 0.0};
    double flags[2] = {0.0, 0.0};
    aMatrix offset_row{};
    aMatrix flag_row{};

    FilterParams() = default;
    FilterParams(const FilterParams&) = delete;
    FilterParams& operator=(const FilterParams&) = delete;
};
bool default_filter_params(const aMatrix* F, FilterParams* out);

// Scaling-function samples of the current filter by grid index t (point
// t/32); 0.0 outside the table.
double primal_cascade_value(int32_t t);
double dual_cascade_value(int32_t t);
