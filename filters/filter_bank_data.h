// The published coefficient tables of the built-in filter bank, as stored.
#pragma once

#include <cstdint>

#include "filters/wavelet_classes.h"

// Daubechies extremal-phase filters, ready to use (sum sqrt2).
extern double daubechies_4[4], daubechies_6[6], daubechies_8[8], daubechies_10[10],
    daubechies_12[12], daubechies_14[14], daubechies_16[16], daubechies_18[18],
    daubechies_20[20];
// The 4- and 6-tap least-asymmetric filters, equal to the Daubechies ones.
extern double least_asymmetric_4[4], least_asymmetric_6[6];

// Published in the normalisation summing to 2: divide by sqrt2.
extern const double least_asymmetric_published_8[8], least_asymmetric_published_10[10],
    least_asymmetric_published_12[12], least_asymmetric_published_14[14],
    least_asymmetric_published_16[16], least_asymmetric_published_18[18],
    least_asymmetric_published_20[20];

// Published in the normalisation summing to 1: multiply by sqrt2.
extern const double coiflet_published_6[6], coiflet_published_12[12],
    coiflet_published_18[18], coiflet_published_24[24], coiflet_published_30[30];

// Interval boundary filters of the n-tap member, null for members without.
const BoundarySets* symmlet_boundary_sets(int32_t n);
const BoundarySets* daublet_boundary_sets(int32_t n);

// A B-spline pair (order m, dual order k): taps are numerator / divisor
// times sqrt2; the dual filter has m + 1 taps, the primal m + 2k - 1.
struct BSplineRationals {
    int32_t order;
    int32_t dual_order;
    int32_t primal_length;
    int32_t primal_numerators[20];
    int32_t primal_divisor;
    int32_t dual_numerators[4];
    int32_t dual_divisor;
};

inline constexpr BSplineRationals bspline_rationals[12] = {
    {1, 1, 2, {1, 1}, 2, {1, 1}, 2},
    {1, 3, 6, {-1, 1, 8, 8, 1, -1}, 16, {1, 1}, 2},
    {1, 5, 10, {3, -3, -22, 22, 128, 128, 22, -22, -3, 3}, 256, {1, 1}, 2},
    {2, 2, 5, {-1, 2, 6, 2, -1}, 8, {1, 2, 1}, 4},
    {2, 4, 9, {3, -6, -16, 38, 90, 38, -16, -6, 3}, 128, {1, 2, 1}, 4},
    {2, 6, 13, {-5, 10, 34, -78, -123, 324, 700, 324, -123, -78, 34, 10, -5}, 1024, {1, 2, 1}, 4},
    {2, 8, 17,
     {35, -70, -300, 670, 1228, -3126, -3796, 10718, 22050, 10718, -3796, -3126, 1228, 670,
      -300, -70, 35},
     32768, {1, 2, 1}, 4},
    {3, 1, 4, {-1, 3, 3, -1}, 4, {1, 3, 3, 1}, 8},
    {3, 3, 8, {3, -9, -7, 45, 45, -7, -9, 3}, 64, {1, 3, 3, 1}, 8},
    {3, 5, 12, {-5, 15, 19, -97, -26, 350, 350, -26, -97, 19, 15, -5}, 512, {1, 3, 3, 1}, 8},
    {3, 7, 16,
     {35, -105, -195, 865, 363, -3489, -307, 11025, 11025, -307, -3489, 363, 865, -195, -105,
      35},
     16384, {1, 3, 3, 1}, 8},
    {3, 9, 20,
     {-63, 189, 469, -1911, -1308, 9188, 1140, -29676, 190, 87318, 87318, 190, -29676, 1140,
      9188, -1308, -1911, 469, 189, -63},
     131072, {1, 3, 3, 1}, 8},
};
