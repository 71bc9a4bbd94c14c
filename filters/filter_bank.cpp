// The built-in filter bank: the tables computed at load and the static filter
// objects, constructed in a fixed order before the host can call anything.
// Each object enters its family's registry as it is constructed; the
// Daublet and Symmlet objects free their boundary cascade tables at unload.
#include <cstddef>

#include "filters/filter_bank_data.h"
#include "filters/filter_registries.h"

// Defined here, beside the objects that fill them, so that any lookup links
// the bank.
Daublet* daublet_registry[11] = {};
// The empty initialisers are constant initialisation, so the slots are null before any object's
// constructor runs. Eleven slots make index 10 the last, for 20 taps.
Symmlet* symmlet_registry[11] = {};
Coiflet* coiflet_registry[16] = {};
// Primal length can serve as the index because the twelve pairs below have twelve different primal
// lengths, the longest being 20.
BSpline* bspline_registry[21] = {};

namespace {
constexpr double sqrt2 = 1.4142135623730951;

// 1. The tables computed from published values.
double haar[2];
// These arrays are not const because Member takes its taps as double*.
double least_asymmetric_8[8], least_asymmetric_10[10], least_asymmetric_12[12],
    least_asymmetric_14[14], least_asymmetric_16[16], least_asymmetric_18[18],
    least_asymmetric_20[20];
double coiflet_6[6], coiflet_12[12], coiflet_18[18], coiflet_24[24], coiflet_30[30];

// Array references make N part of both types, so pairing an 8-tap output with a 10-tap source does
// not compile. Taps summing to 2 end up summing to sqrt2.
template <size_t N>
void divide_by_sqrt2(double (&out)[N], const double (&published)[N]) {
    for (size_t i = 0; i < N; ++i) out[i] = published[i] / sqrt2;
}

// Taps summing to 1 end up at the same sum, sqrt2, as those scaled by the division above.
template <size_t N>
void times_sqrt2(double (&out)[N], const double (&published)[N]) {
    for (size_t i = 0; i < N; ++i) out[i] = sqrt2 * published[i];
}

// Returns a value only so that the call can initialise a variable and thereby run at load.
bool compute_tables() {
    haar[0] = haar[1] = 1.0 / sqrt2;
    divide_by_sqrt2(least_asymmetric_8, least_asymmetric_published_8);
    divide_by_sqrt2(least_asymmetric_10, least_asymmetric_published_10);
    divide_by_sqrt2(least_asymmetric_12, least_asymmetric_published_12);
    divide_by_sqrt2(least_asymmetric_14, least_asymmetric_published_14);
    divide_by_sqrt2(least_asymmetric_16, least_asymmetric_published_16);
    divide_by_sqrt2(least_asymmetric_18, least_asymmetric_published_18);
    divide_by_sqrt2(least_asymmetric_20, least_asymmetric_published_20);
    times_sqrt2(coiflet_6, coiflet_published_6);
    times_sqrt2(coiflet_12, coiflet_published_12);
    times_sqrt2(coiflet_18, coiflet_published_18);
    times_sqrt2(coiflet_24, coiflet_published_24);
    times_sqrt2(coiflet_30, coiflet_published_30);
    return true;
}
// Dynamic initialisation within one source file follows the order of definition, so the tables are
// full before the objects below are constructed. Placed after them, this line would hand them taps
// that are still zero.
[[maybe_unused]] const bool tables_computed = compute_tables();

// An orthonormal member: its object with the static high-pass and cascade
// arrays it fills.
template <typename Family, int32_t N>
struct Member {
    // The arrays come before object because members are constructed in order of declaration and
    // the object's constructor receives pointers to them.
    double highpass[N];
    double cascade[cascade_size(N)];
    Family object;

    explicit Member(double* taps) : object(taps, highpass, N, cascade) {}
    // Dereferences sets, so it fits only lengths for which the boundary lookup returns a non-null
    // pointer; other lengths use the constructor above.
    Member(double* taps, const BoundarySets* sets) : object(taps, highpass, N, cascade, *sets) {}
};

// 2. Daublet objects.
Member<Daublet, 2> daublet_2{haar};
Member<Daublet, 4> daublet_4{daubechies_4, daublet_boundary_sets(4)};
Member<Daublet, 6> daublet_6{daubechies_6, daublet_boundary_sets(6)};
// From 8 taps on the Daublets are built without boundary sets, whereas the Symmlets have them up
// to 16 taps.
Member<Daublet, 8> daublet_8{daubechies_8};
Member<Daublet, 10> daublet_10{daubechies_10};
Member<Daublet, 12> daublet_12{daubechies_12};
Member<Daublet, 14> daublet_14{daubechies_14};
Member<Daublet, 16> daublet_16{daubechies_16};
Member<Daublet, 18> daublet_18{daubechies_18};
Member<Daublet, 20> daublet_20{daubechies_20};

// 3. Symmlet objects.
Member<Symmlet, 4> symmlet_4{least_asymmetric_4, symmlet_boundary_sets(4)};
Member<Symmlet, 6> symmlet_6{least_asymmetric_6, symmlet_boundary_sets(6)};
Member<Symmlet, 8> symmlet_8{least_asymmetric_8, symmlet_boundary_sets(8)};
Member<Symmlet, 10> symmlet_10{least_asymmetric_10, symmlet_boundary_sets(10)};
Member<Symmlet, 12> symmlet_12{least_asymmetric_12, symmlet_boundary_sets(12)};
Member<Symmlet, 14> symmlet_14{least_asymmetric_14, symmlet_boundary_sets(14)};
Member<Symmlet, 16> symmlet_16{least_asymmetric_16, symmlet_boundary_sets(16)};
Member<Symmlet, 18> symmlet_18{least_asymmetric_18};
Member<Symmlet, 20> symmlet_20{least_asymmetric_20};

// 4. Coiflet objects.
Member<Coiflet, 6> coiflet_6_object{coiflet_6};
// The _object suffix is needed because coiflet_12 already names the tap array in this namespace.
Member<Coiflet, 12> coiflet_12_object{coiflet_12};
Member<Coiflet, 18> coiflet_18_object{coiflet_18};
Member<Coiflet, 24> coiflet_24_object{coiflet_24};
Member<Coiflet, 30> coiflet_30_object{coiflet_30};

// 5. B-spline pairs: the primal table, the dual table (P entries, zeros after
// the first D), then the object.
template <int32_t P, int32_t D>
struct BSplineTables {
    double primal[P];
    double dual[P];
    // Each high-pass has the length of the other side's low-pass, hence D entries here and P in
    // the next array.
    double primal_highpass[D];
    double dual_highpass[P];
    double primal_cascade[cascade_size(P)];
    double dual_cascade[cascade_size(D)];

    // The cast to double prevents integer division: in the pair of orders 2 and 2 the middle
    // primal tap is 6 / 8 = 0.75 times sqrt2, where integers would give 0. The i < D test also
    // keeps the index within the four dual numerators, since P goes up to 20.
    explicit BSplineTables(const BSplineRationals& pair) {
        for (int32_t i = 0; i < P; ++i)
            primal[i] = sqrt2 * (double(pair.primal_numerators[i]) / pair.primal_divisor);
        for (int32_t i = 0; i < P; ++i)
            dual[i] = i < D ? sqrt2 * (double(pair.dual_numerators[i]) / pair.dual_divisor) : 0.0;
    }
};

template <int32_t P, int32_t D>
struct BSplineMember : BSplineTables<P, D> {
    // The tables sit in a base class because bases are constructed before members, so the taps are
    // computed by the time this object receives them. The base depends on the template parameters,
    // which is why its members are reached through this->.
    BSpline object;

    explicit BSplineMember(const BSplineRationals& pair)
        : BSplineTables<P, D>(pair),
          object(this->primal, this->dual, this->primal_highpass, this->dual_highpass, P, D,
                 this->primal_cascade, this->dual_cascade) {}
};

// Turns a mismatch between a table row and the lengths written out below into a compile error. Row
// 4 has orders 2 and 4 and primal length 9, so it must be declared with P = 9 and D = 2 + 1 = 3.
template <int Index, int32_t P, int32_t D>
constexpr bool pair_shape() {
    const BSplineRationals& pair = bspline_rationals[Index];
    return pair.primal_length == P && pair.order + 1 == D;
}
static_assert(pair_shape<0, 2, 2>() && pair_shape<1, 6, 2>() && pair_shape<2, 10, 2>());
static_assert(pair_shape<3, 5, 3>() && pair_shape<4, 9, 3>() && pair_shape<5, 13, 3>());
static_assert(pair_shape<6, 17, 3>() && pair_shape<7, 4, 4>() && pair_shape<8, 8, 4>());
static_assert(pair_shape<9, 12, 4>() && pair_shape<10, 16, 4>() && pair_shape<11, 20, 4>());

// The constructor does not compare its row with P and D; the assertions above do so by index. A
// changed index or shape here needs the matching assertion changed too.
BSplineMember<2, 2> bspline_1_1{bspline_rationals[0]};
BSplineMember<6, 2> bspline_1_3{bspline_rationals[1]};
BSplineMember<10, 2> bspline_1_5{bspline_rationals[2]};
BSplineMember<5, 3> bspline_2_2{bspline_rationals[3]};
BSplineMember<9, 3> bspline_2_4{bspline_rationals[4]};
BSplineMember<13, 3> bspline_2_6{bspline_rationals[5]};
BSplineMember<17, 3> bspline_2_8{bspline_rationals[6]};
BSplineMember<4, 4> bspline_3_1{bspline_rationals[7]};
BSplineMember<8, 4> bspline_3_3{bspline_rationals[8]};
BSplineMember<12, 4> bspline_3_5{bspline_rationals[9]};
BSplineMember<16, 4> bspline_3_7{bspline_rationals[10]};
BSplineMember<20, 4> bspline_3_9{bspline_rationals[11]};
}  // namespace
