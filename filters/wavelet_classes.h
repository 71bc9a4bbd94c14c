// The filter classes: orthonormal filters (one filter serves both sides) and
// biorthogonal pairs, with the built-in families and the user-defined and
// Battle-Lemarie filters made at run time. Objects are never freed while the
// module is loaded.
#pragma once

#include <cstdint>

#include "filters/wavelet.h"
#include "host/host_values.h"

// Fills g (len taps) with the high-pass filter of the low-pass h: h reversed,
// with alternate taps negated starting at (len/2) mod 2.
void make_highpass(double* g, const double* h, int32_t len);

// Doubles of the cascade table of a low-pass filter of n taps.
constexpr int32_t cascade_size(int32_t n) { return 31 * (n - 1) + 1; }

class OrthonormalWavelet : public Wavelet {
public:
    double* primal_lowpass() const override { return lowpass_taps; }
    double* dual_lowpass() const override { return lowpass_taps; }
    double* primal_highpass() const override { return highpass_taps; }
    double* dual_highpass() const override { return highpass_taps; }
    int32_t primal_lowpass_length() const override { return length; }
    int32_t dual_lowpass_length() const override { return length; }
    int32_t primal_highpass_length() const override { return length; }
    int32_t dual_highpass_length() const override { return length; }
    double* primal_cascade() const override { return cascade_table; }
    double* dual_cascade() const override { return cascade_table; }
    int32_t kind() const override { return WAVELET_ORTHONORMAL; }

protected:
    // The caller owns the three arrays; highpass and cascade get filled.
    OrthonormalWavelet(double* lowpass, double* highpass, int32_t n, double* cascade);
    // Copies column 0 of F (n = its row count, trailing zeros included) into
    // lowpass, then as above.
    OrthonormalWavelet(const aMatrix* F, double* lowpass, double* highpass, double* cascade);

    void negate_highpass();

private:
    void build_from_lowpass();

protected:

    double* lowpass_taps;
    double* highpass_taps;
    double* cascade_table;
    int32_t length;
};

// The four boundary filter sets of one interval member: M = n/2 filters per
// set, filter k of M + 2k + 1 taps.
struct BoundarySets {
    double** left_lowpass;
    double** left_highpass;
    double** right_lowpass;
    double** right_highpass;
};

// The fields and answers that Daublet and Symmlet share: extremal-phase
// offsets, and the interval boundary filters with their cascade tables.
class IntervalOrthonormalWavelet : public OrthonormalWavelet {
public:
    int32_t primal_lowpass_start() const override { return 1 - (length + 1) / 2; }
    int32_t dual_lowpass_start() const override { return 1 - (length + 1) / 2; }
    int32_t primal_highpass_start() const override { return 1 - (length + 1) / 2; }
    int32_t dual_highpass_start() const override { return 1 - (length + 1) / 2; }
    int32_t primal_highpass_negated() const override { return 0; }
    int32_t dual_highpass_negated() const override { return 0; }
    double** left_lowpass_boundary_filters() const override { return left_lowpass_set; }
    double** left_highpass_boundary_filters() const override { return left_highpass_set; }
    double** right_lowpass_boundary_filters() const override { return right_lowpass_set; }
    double** right_highpass_boundary_filters() const override { return right_highpass_set; }
    double** left_boundary_cascades() const override { return left_cascade_tables; }
    double** right_boundary_cascades() const override { return right_cascade_tables; }

protected:
    IntervalOrthonormalWavelet(double* lowpass, double* highpass, int32_t n, double* cascade);
    // Also builds the n/2 boundary cascade tables of each edge.
    IntervalOrthonormalWavelet(double* lowpass, double* highpass, int32_t n, double* cascade,
                               const BoundarySets& sets);
    ~IntervalOrthonormalWavelet();

    double** left_lowpass_set = nullptr;
    double** left_highpass_set = nullptr;
    double** right_lowpass_set = nullptr;
    double** right_highpass_set = nullptr;
    double** left_cascade_tables = nullptr;
    double** right_cascade_tables = nullptr;
};

// Daubechies extremal-phase filters, 2 to 20 taps.
class Daublet : public IntervalOrthonormalWavelet {
public:
    Daublet(double* lowpass, double* highpass, int32_t n, double* cascade);
    Daublet(double* lowpass, double* highpass, int32_t n, double* cascade,
            const BoundarySets& sets);
    int32_t is_symmetric() const override { return length == 2; }
    int32_t has_interval_filters() const override { return length >= 4 && length <= 6; }
};

// Least-asymmetric filters, 4 to 20 taps.
class Symmlet : public IntervalOrthonormalWavelet {
public:
    Symmlet(double* lowpass, double* highpass, int32_t n, double* cascade);
    Symmlet(double* lowpass, double* highpass, int32_t n, double* cascade,
            const BoundarySets& sets);
    int32_t is_symmetric() const override { return 0; }
    int32_t has_interval_filters() const override { return length <= 16; }
};

// Coiflets of 6, 12, 18, 24 and 30 taps.
class Coiflet : public OrthonormalWavelet {
public:
    Coiflet(double* lowpass, double* highpass, int32_t n, double* cascade);
    int32_t primal_lowpass_start() const override { return -length / 3; }
    int32_t dual_lowpass_start() const override { return -length / 3; }
    int32_t primal_highpass_start() const override { return 2 - 2 * length / 3; }
    int32_t dual_highpass_start() const override { return 2 - 2 * length / 3; }
    int32_t primal_highpass_negated() const override { return 0; }
    int32_t dual_highpass_negated() const override { return 0; }
    int32_t is_symmetric() const override { return 0; }
    int32_t has_interval_filters() const override { return 0; }
};

// Battle-Lemarie filters made by bl, one per order.
class BattleLemarie : public OrthonormalWavelet {
public:
    // Owns the three arrays (they live until the process ends).
    BattleLemarie(double* lowpass, double* highpass, int32_t n, double* cascade,
                  int32_t filter_order);
    int32_t primal_lowpass_start() const override { return 1 - (length + 1) / 2; }
    int32_t dual_lowpass_start() const override { return 1 - (length + 1) / 2; }
    int32_t primal_highpass_start() const override { return 1 - length / 2; }
    int32_t dual_highpass_start() const override { return 1 - length / 2; }
    int32_t primal_highpass_negated() const override { return 0; }
    int32_t dual_highpass_negated() const override { return 0; }
    int32_t is_symmetric() const override { return 1; }
    int32_t has_interval_filters() const override { return 0; }

    BattleLemarie* next;
    int32_t order;
};

// A user's one-column filter matrix with its offset and negation flag.
class UserDefinedOrthonormal : public OrthonormalWavelet {
public:
    // A new object on its own arrays, or null (nothing kept) when storage
    // runs out. F has at least one row.
    static UserDefinedOrthonormal* create(const aMatrix* F, int32_t start, int32_t negated);

    int32_t primal_lowpass_start() const override { return start; }
    int32_t dual_lowpass_start() const override { return start; }
    // The taps' count first: with it subtracted, the start cannot overflow.
    int32_t primal_highpass_start() const override { return 2 - length - start; }
    int32_t dual_highpass_start() const override { return 2 - length - start; }
    int32_t primal_highpass_negated() const override { return negated; }
    int32_t dual_highpass_negated() const override { return negated; }
    int32_t is_symmetric() const override { return 0; }
    int32_t has_interval_filters() const override { return 0; }

    UserDefinedOrthonormal* next;
    int32_t start;
    int32_t negated;

private:
    UserDefinedOrthonormal(const aMatrix* F, double* lowpass, double* highpass,
                           double* cascade, int32_t first_tap, int32_t negate);
};

class BiorthogonalWavelet : public Wavelet {
public:
    double* primal_lowpass() const override { return primal_lowpass_taps; }
    double* dual_lowpass() const override { return dual_lowpass_taps; }
    double* primal_highpass() const override { return primal_highpass_taps; }
    double* dual_highpass() const override { return dual_highpass_taps; }
    int32_t primal_lowpass_length() const override { return primal_length; }
    int32_t dual_lowpass_length() const override { return dual_length; }
    int32_t primal_highpass_length() const override { return dual_length; }
    int32_t dual_highpass_length() const override { return primal_length; }
    double* primal_cascade() const override { return primal_cascade_table; }
    double* dual_cascade() const override { return dual_cascade_table; }
    int32_t kind() const override { return WAVELET_BIORTHOGONAL; }

protected:
    // The caller owns the arrays; high-pass and cascade arrays get filled.
    BiorthogonalWavelet(double* primal_lowpass, double* dual_lowpass, double* primal_highpass,
                        double* dual_highpass, int32_t primal_n, int32_t dual_n,
                        double* primal_cascade, double* dual_cascade);
    // Copies the first first_column_length(F) entries of column 0 and the
    // first second_column_length(F) entries of column 1, then as above.
    BiorthogonalWavelet(const aMatrix* F, double* primal_lowpass, double* dual_lowpass,
                        double* primal_highpass, double* dual_highpass, double* primal_cascade,
                        double* dual_cascade);

    void negate_primal_highpass();
    void negate_dual_highpass();

private:
    void build_from_lowpass();

protected:

    double* primal_lowpass_taps;
    double* primal_highpass_taps;  // dual_length taps
    double* dual_lowpass_taps;
    double* dual_highpass_taps;    // primal_length taps
    double* primal_cascade_table;
    double* dual_cascade_table;
    int32_t primal_length;
    int32_t dual_length;
};

// The built-in biorthogonal B-spline pairs.
class BSpline : public BiorthogonalWavelet {
public:
    BSpline(double* primal_lowpass, double* dual_lowpass, double* primal_highpass,
            double* dual_highpass, int32_t primal_n, int32_t dual_n,
            double* primal_cascade, double* dual_cascade);
    int32_t primal_lowpass_start() const override { return 1 - (primal_length + 1) / 2; }
    int32_t dual_lowpass_start() const override { return 1 - (dual_length + 1) / 2; }
    int32_t primal_highpass_start() const override { return 1 - dual_length / 2; }
    int32_t dual_highpass_start() const override { return 1 - primal_length / 2; }
    int32_t primal_highpass_negated() const override { return 0; }
    int32_t dual_highpass_negated() const override { return 0; }
    int32_t is_symmetric() const override { return 1; }
    int32_t has_interval_filters() const override { return 0; }

    int32_t order;       // dual_length - 1
    int32_t dual_order;  // (primal_length - dual_length + 2) / 2
};

// A user's two-column filter matrix with two offsets and two flags.
class UserDefinedBiorthogonal : public BiorthogonalWavelet {
public:
    // A new object on its own arrays, or null (nothing kept) when storage
    // runs out. Both trimmed columns have at least one tap.
    static UserDefinedBiorthogonal* create(const aMatrix* F, int32_t primal_start,
                                           int32_t dual_start, int32_t primal_negated,
                                           int32_t dual_negated);

    int32_t primal_lowpass_start() const override { return primal_start; }
    int32_t dual_lowpass_start() const override { return dual_start; }
    int32_t primal_highpass_start() const override { return 2 - dual_length - dual_start; }
    int32_t dual_highpass_start() const override { return 2 - primal_length - primal_start; }
    int32_t primal_highpass_negated() const override { return primal_negated; }
    int32_t dual_highpass_negated() const override { return dual_negated; }
    int32_t is_symmetric() const override { return 0; }
    int32_t has_interval_filters() const override { return 0; }

    UserDefinedBiorthogonal* next;
    int32_t primal_start;
    int32_t dual_start;
    int32_t primal_negated;
    int32_t dual_negated;

private:
    UserDefinedBiorthogonal(const aMatrix* F, double* arrays[6], int32_t primal_first_tap,
                            int32_t dual_first_tap, int32_t negate_primal, int32_t negate_dual);
};
