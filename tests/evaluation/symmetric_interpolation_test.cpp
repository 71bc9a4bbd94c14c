// swaveterp and swaveterp2d.
#include "evaluation/symmetric_interpolation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "evaluation/wavelet_entries.h"
#include "filters/current_filter.h"
#include "host/function_rows.h"
#include "tests/evaluation/evaluation_fixture.h"

namespace {

// Checks swaveterp and swaveterp2d, which first build one period of the symmetrically extended
// data and then sum translates that read it periodically. The tests follow that path: values read
// from the extension, the order of the argument checks, an extension too large to store, and
// faults raised while it is being built or after it exists. The filter must be symmetric, and a
// call makes its filter current even when it then refuses it.
class SymmetricInterpolation : public EvaluationTest {};

TEST_F(SymmetricInterpolation, HaarReadsOnePeriodOfTheExtension) {
    aMatrix* F = haar();
    aMatrix* c = host.vector({1, 2, 3});
    // 1, 2, 3, 2, 1 repeated.
    const double expected[][2] = {{0.5, 1}, {2.5, 3}, {3.5, 2}, {4.5, 1}, {-0.5, 1},
                                  {5.5, 1}, {-1.5, 2}, {8.2, 2}};
    // The period for three samples is 5, and the value is the entry at floor(x) mod 5. For
    // example, -1.5 gives -2, which wraps to 3 and reads 2; 8.2 gives 8, which also wraps to 3;
    // 5.5 wraps to 0 and reads 1.
    for (const auto& e : expected)
        EXPECT_NEAR(value_of(swaveterp(ctx(), s(e[0]), c, s(0), s(0), F)), e[1], 1e-12) << e[0];
    aMatrix* C = host.matrix({{1, 2, 3}, {4, 5, 6}});
    // Rows 1, 2, 2, 1 and columns 1, 2, 3, 2, 1 repeated.
    EXPECT_NEAR(value_of(swaveterp2d(ctx(), s(2.5), s(3.5), C, s(0), s(0), s(0), F)), 5, 1e-12);
    // Two rows extend with period 4 and three columns with period 5. Row position 3 mirrors back
    // to the first row and column position 1 is the second column, giving 2. In the line above,
    // row position 2 repeats the second row and column position 3 mirrors to the second column,
    // giving 5.
    EXPECT_NEAR(value_of(swaveterp2d(ctx(), s(3.5), s(1.5), C, s(0), s(0), s(0), F)), 2, 1e-12);
    EXPECT_NEAR(value_of(swaveterp2d(ctx(), s(-0.5), s(-0.5), C, s(0), s(0), s(0), F)), 1, 1e-12);
}

// One sample extends to a constant, and the translates of a dual scaling
// function sum to one: the interpolation is that constant.
TEST_F(SymmetricInterpolation, OneSampleWithAnOddFilterIsConstant) {
    aMatrix* F = bspline(2, 2);
    // An assertion that ends the test, because the values below would say nothing about odd
    // lengths if the filter had an even one.
    ASSERT_EQ(CurrentFilter::dual_lowpass_length % 2, 1);
    for (double x : {0.3, 0.5, -2.7, 6.1}) {
        EXPECT_NEAR(value_of(swaveterp(ctx(), s(x), host.vector({5}), s(0), s(0), F)), 5, 1e-12)
            << x;
        // The matrix has one row but two equal columns, because a single column is refused with
        // "must be matrix". The extension is still constant in both directions.
        EXPECT_NEAR(value_of(swaveterp2d(ctx(), s(x), s(0.3), host.matrix({{5, 5}}), s(0), s(0),
                                         s(0), F)),
                    5, 1e-12)
            << x;
    }
}

TEST_F(SymmetricInterpolation, VectorChecksInOrder) {
    aMatrix* H = haar();
    aMatrix* D4 = daub(4);
    aMatrix* c7 = host.vector({1, 2, 3, 4, 5, 6, 7});
    aMatrix* complex_c = host.complex_matrix({{1}, {2}}, {{0}, {1}});
    aMatrix* complex_F = host.complex_matrix({{0.7}, {0.7}}, {{0.0}, {0.1}});
    aComplex* z = s(0, 1);
    // The Daubechies filter in the early rows would itself be refused, so those rows show that the
    // filter's own validity and all the tests for real arguments come before the symmetry test.
    // Symmetry in turn comes before the level's range. A packet that is negative, too large for 32
    // bits or fractional is reported even though level 3 is too deep for 7 samples; only then is
    // the level compared with the size, blaming argument 3.
    ExpectErrors({
        {"complex filter first", swaveterp(ctx(), z, complex_c, z, z, complex_F),
         "must be real array", 5},
        {"three-column filter", swaveterp(ctx(), z, complex_c, z, z, host.matrix({{1, 2, 3}})),
         "filter unimplemented", 5},
        {"complex x", swaveterp(ctx(), z, complex_c, z, z, D4), "must be real", 1},
        {"complex coefficients", swaveterp(ctx(), s(0), complex_c, z, z, D4), "must be real vector",
         2},
        {"complex level", swaveterp(ctx(), s(0), c7, z, z, D4), "must be real", 3},
        {"complex packet", swaveterp(ctx(), s(0), c7, s(0), z, D4), "must be real", 4},
        {"not symmetric, after the kinds", swaveterp(ctx(), s(0), c7, s(-1), s(-1), D4),
         "not a symmetric wavelet", 5},
        {"the level's range before its integrality", swaveterp(ctx(), s(0), c7, s(-1.5), s(-1), H),
         "invalid level", 3},
        {"a fractional level before the packet", swaveterp(ctx(), s(0), c7, s(1.5), s(-1), H),
         "must be integer", 3},
        {"negative packet", swaveterp(ctx(), s(0), c7, s(3), s(-1), H), "invalid packet index", 4},
        {"packet 2^32", swaveterp(ctx(), s(0), c7, s(3), s(4294967296.0), H),
         "invalid packet index", 4},
        {"fractional packet", swaveterp(ctx(), s(0), c7, s(3), s(2.5), H), "must be integer", 4},
        {"7 coefficients to level 3", swaveterp(ctx(), s(0), c7, s(3), s(0), H), "invalid level",
         3},
        {"packet 4 of level 2", swaveterp(ctx(), s(0), c7, s(2), s(4), H), "invalid level", 4},
    });
    // No divisibility is asked for, unlike in the periodic form: 7 is not a multiple of 4. Packet
    // 3 is the highest that level 2 has.
    value_of(swaveterp(ctx(), s(0.5), c7, s(2), s(3), H));  // 7 samples admit level 2
    // A refused filter stays current.
    EXPECT_ERROR(swaveterp(ctx(), s(0), c7, s(0), s(0), D4), "not a symmetric wavelet", 5);
    // The call before the refused one used the Haar filter, so a length of 4 can only come from
    // the refused filter.
    EXPECT_EQ(CurrentFilter::primal_lowpass_length, 4);
}

TEST_F(SymmetricInterpolation, MatrixChecksInOrder) {
    aMatrix* H = haar();
    aMatrix* D4 = daub(4);
    aMatrix* C = host.matrix(std::vector<std::vector<double>>(5, std::vector<double>(6, 1.0)));
    aMatrix* column = host.vector({1, 2, 3, 4});
    aComplex* z = s(0, 1);
    // A negative packet reads "invalid level" here, where the vector form says "invalid packet
    // index". The packets' integrality is tested before the level is compared with the size, and
    // their upper limit after it: packets of 9 at level 3 still blame the level. The column's 4
    // rows rule out level 3 before its shape is considered; at level 2 the shape is what fails.
    ExpectErrors({
        {"complex filter first",
         swaveterp2d(ctx(), z, z, C, z, z, z, host.complex_matrix({{1}}, {{1}})),
         "must be real array", 7},
        {"complex y", swaveterp2d(ctx(), s(0), z, C, z, z, z, D4), "must be real", 2},
        {"complex coefficients",
         swaveterp2d(ctx(), s(0), s(0), host.complex_matrix({{1}}, {{1}}), z, z, z, D4),
         "must be real array", 3},
        {"complex packet in y", swaveterp2d(ctx(), s(0), s(0), C, s(0), s(0), z, D4),
         "must be real", 6},
        {"not symmetric, after the kinds",
         swaveterp2d(ctx(), s(0), s(0), C, s(-1), s(-1), s(-1), D4), "not a symmetric wavelet", 7},
        {"a fractional level before the packets",
         swaveterp2d(ctx(), s(0), s(0), C, s(1.5), s(-1), s(-1), H), "must be integer", 4},
        {"negative packet in x", swaveterp2d(ctx(), s(0), s(0), C, s(1), s(-1), s(-1), H),
         "invalid level", 5},
        {"fractional packet in x", swaveterp2d(ctx(), s(0), s(0), C, s(1), s(2.5), s(-1), H),
         "must be integer", 5},
        {"fractional packet in y", swaveterp2d(ctx(), s(0), s(0), C, s(1), s(0), s(2.5), H),
         "must be integer", 6},
        {"5 x 6 to level 3", swaveterp2d(ctx(), s(0), s(0), C, s(3), s(9), s(9), H),
         "invalid level", 4},
        {"a column to level 3", swaveterp2d(ctx(), s(0), s(0), column, s(3), s(0), s(0), H),
         "invalid level", 4},
        {"a column to level 2", swaveterp2d(ctx(), s(0), s(0), column, s(2), s(0), s(0), H),
         "must be matrix", 3},
        {"packet 4 in x of level 2", swaveterp2d(ctx(), s(0), s(0), C, s(2), s(4), s(0), H),
         "invalid packet index", 5},
        {"packet 4 in y of level 2", swaveterp2d(ctx(), s(0), s(0), C, s(2), s(3), s(4), H),
         "invalid packet index", 6},
    });
    value_of(swaveterp2d(ctx(), s(0.5), s(0.5), C, s(2), s(3), s(3), H));  // 5 x 6: level 2
}

// An extension larger than the address space is refused before anything is
// evaluated: "out of memory", blaming no argument. Arrays without planes
// read as zeros and cost nothing; with the Haar filter at level 0 an even
// size m extends with the period 2m, so both extensions below would take
// 2^29 doubles.
TEST_F(SymmetricInterpolation, ExtensionsBeyondStorageAreOutOfMemory) {
    aMatrix* H = haar();
    Anyval* zero = s(0);
    // 2^29 doubles take 2^32 bytes, one more than a 32-bit size can express, and such a product
    // would wrap to 0. The matrix reaches the same count as 2^15 by 2^14, although each side alone
    // is modest.
    ExpectErrors({
        {"vector", swaveterp(ctx(), zero, host.empty_matrix(1 << 28, 1), zero, zero, H),
         "out of memory", 0},
        {"matrix",
         swaveterp2d(ctx(), zero, zero, host.empty_matrix(1 << 14, 1 << 13), zero, zero, zero, H),
         "out of memory", 0},
    });
}

TEST_F(SymmetricInterpolation, KindsAndFaultsReleaseTheExtension) {
    Anyval* F = haar();
    Anyval* c = host.vector({1, 2, 3});
    Anyval* zero = s(0);
    ExpectErrors({
        {"a row of coefficients", swaveterp(ctx(), zero, host.matrix({{1, 2}}), zero, zero, F),
         "must be vector", 2},
        {"a scalar filter", swaveterp(ctx(), zero, c, zero, zero, zero), "must be array", 5},
        {"a string packet", swaveterp2d(ctx(), zero, zero, c, zero, zero, host.string("0"), F),
         "non-scalar value", 6},
    });
    EXPECT_NEAR(value_of(swaveterp(ctx(), s(3.5), c, zero, zero, F)), 2, 1e-12);
    // After the extension is built: a translate out of range, an interrupt.
    EXPECT_ERROR(swaveterp(ctx(), s(1e10), c, zero, zero, F), "floating point error", 0);
    // The setting holds from the first poll onwards and is not cleared, so both calls below are
    // interrupted. The vector call uses packet 0, which shows that its sum polls by itself; the
    // matrix call has packet 1 in x.
    host.interrupt_from_poll = 1;
    EXPECT_ERROR(swaveterp(ctx(), s(0.5), c, zero, zero, F), "interrupted", 0);
    EXPECT_ERROR(swaveterp2d(ctx(), s(0.5), s(0.5), host.matrix({{1, 2}, {3, 4}}), s(1), s(1),
                             zero, F),
                 "interrupted", 0);
}

// A signalling NaN among the coefficients traps while the extension is
// being built, a far point in the sum that reads it. Either way the
// extension goes with the call.
TEST_F(SymmetricInterpolation, TrapsReleaseTheExtension) {
    Anyval* F = haar();
    // Writes the bit pattern straight into the array's storage. Passing the value around as a
    // double could quiet the NaN or trap inside the test, before the call under test begins. The
    // matrix is returned so that the helper can be nested in an argument list.
    auto signalling = [](aMatrix* m, int entry) {
        const uint64_t bits = 0x7FF0000000000001u;
        std::memcpy(m->re + entry, &bits, sizeof bits);
        return m;
    };
    Anyval* zero = s(0);
    // In the matrix row the NaN is the last entry, while the point (0.5, 0.5) reads the first one.
    // The trap therefore comes from building the extension, not from the sum.
    ExpectErrors({
        {"extending a signalling NaN",
         swaveterp(ctx(), s(0.5), signalling(host.vector({1, 2, 3}), 0), zero, zero, F),
         "floating point error", 0},
        {"extending a matrix's signalling NaN",
         swaveterp2d(ctx(), s(0.5), s(0.5), signalling(host.matrix({{1, 2}, {3, 4}}), 3), zero,
                     zero, zero, F),
         "floating point error", 0},
        {"a matrix's far point, past the extension",
         swaveterp2d(ctx(), s(1e10), s(0.5), host.matrix({{1, 2}, {3, 4}}), zero, zero, zero, F),
         "floating point error", 0},
    });
}

}  // namespace
