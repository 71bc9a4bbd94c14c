// Bells, folding and unfolding, and the periodic neighbours.
#include <cmath>

#include "cosine/bell.h"
#include "cosine/folding.h"
#include "tests/cosine/cosine_fixture.h"
#include "tests/cosine/cosine_reference.h"

namespace {

// A bell function that records where it is asked.
class RecordingBell : public double_to_double_func {
public:
    // Stores the point before answering, so points keeps the order of the calls. The answer is the
    // reference formula, which lets a user bell be compared value by value with the built-in one.
    double eval(const double* x) override {
        points.push_back(*x);
        return reference::builtin_bell(*x);
    }
    bool failed() override { return false; }
    std::vector<double> points;
};

// For half-length 1 the one point is 0.5 + 0.5/2 = 0.75, where sin(pi/4 * (1 - cos(0.75 pi))) is
// 0.97366, and q is sqrt(1 - r * r). Half-length 2 samples at 0.625 and 0.875.
TEST(Bell, BuiltInSamplesForHalfLengthsOneAndTwo) {
    Bell one;
    ASSERT_EQ(make_bell_pair(one, 1, nullptr), nullptr);
    EXPECT_NEAR(one.r[0], 0.97365777, 1e-8);
    EXPECT_NEAR(one.q[0], 0.22801432, 1e-8);

    Bell two;
    ASSERT_EQ(make_bell_pair(two, 2, nullptr), nullptr);
    EXPECT_NEAR(two.r[0], 0.88474985, 1e-8);
    EXPECT_NEAR(two.r[1], 0.99821341, 1e-8);
    EXPECT_NEAR(two.q[0], 0.46606618, 1e-8);
    EXPECT_NEAR(two.q[1], 0.05974926, 1e-8);
}

TEST(Bell, UserBellIsAskedOnceAPointInAscendingOrderInsideTheUpperHalf) {
    RecordingBell function;
    Bell user, builtin;
    ASSERT_EQ(make_bell_pair(user, 5, &function), nullptr);
    ASSERT_EQ(make_bell_pair(builtin, 5, nullptr), nullptr);
    // Fatal, because the loop below indexes points[0] to points[4]. For half-length 5 they are
    // 0.55, 0.65, 0.75, 0.85 and 0.95.
    ASSERT_EQ(function.points.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(function.points[k], 0.5 + (k + 0.5) / 10, 1e-15);
        EXPECT_GT(function.points[k], k == 0 ? 0.5 : function.points[k - 1]);
        EXPECT_LT(function.points[k], 1.0);
        EXPECT_NEAR(user.r[k], builtin.r[k], 1e-15);
    }
}

// Null stands for a failed allocation, so an empty bell must still own a block, as work_buffer
// provides for a count of 0.
TEST(Bell, HalfLengthZeroMakesAnEmptyBell) {
    Bell none;
    EXPECT_EQ(make_bell_pair(none, 0, nullptr), nullptr);
    EXPECT_NE(none.r, nullptr);
}

// Folds (or unfolds into a zeroed output) the listed blocks of a periodic
// signal.
struct Partition {
    // First sample of each block. All blocks share one length, so {0, 4} with length 4 splits
    // eight samples into halves.
    std::vector<int> starts;
    int length;
};

// Writes to a separate vector, because a block also reads w.b samples on either side of it, and
// those must still hold unfolded data when the neighbour has been done.
std::vector<double> fold_blocks(const std::vector<double>& x, const Partition& p, const Bell& w) {
    const int n = static_cast<int>(x.size());
    std::vector<double> out(n);
    for (int s : p.starts)
        fold(x.data() + s, periodic_before(x.data(), n, s, w.b),
             periodic_after(x.data(), n, s + p.length), p.length, w.r.get(), w.q.get(), w.b,
             out.data() + s);
    return out;
}

std::vector<double> unfold_blocks(const std::vector<double>& y, const Partition& p,
                                  const Bell& w) {
    const int n = static_cast<int>(y.size());
    // Must start at zero: a block also contributes to the w.b samples beyond each of its ends, so
    // a sample near a boundary is the sum of what two blocks leave there.
    std::vector<double> out(n, 0.0);
    for (int s : p.starts)
        unfold(y.data() + s, p.length, out.data() + s, periodic_before(out.data(), n, s, w.b),
               periodic_after(out.data(), n, s + p.length), w.r.get(), w.q.get(), w.b);
    return out;
}

class Folding : public ::testing::Test {
protected:
    // Half-length 2 is the longest bell that blocks of 4 samples admit, since the two folded edges
    // of a block may not overlap.
    void SetUp() override { ASSERT_EQ(make_bell_pair(bell, 2, nullptr), nullptr); }
    Bell bell;
};

TEST_F(Folding, UnfoldingEveryBlockUndoesFoldingAndOneBlockAloneDoesNot) {
    const std::vector<double> x = test_signal(8);
    const Partition halves{{0, 4}, 4};
    std::vector<double> folded = fold_blocks(x, halves, bell);
    for (int s : halves.starts) {
        std::vector<double> expected = reference::fold_periodic(x, s, 4, reference::bell(2));
        for (int t = 0; t < 4; ++t) EXPECT_NEAR(folded[s + t], expected[t], 1e-15);
    }
    EXPECT_NEAR_ROWS(column_rows(unfold_blocks(folded, halves, bell)),
                     column_rows(x), 1e-14);

    // Without the second block, the samples near the boundaries lack half of their sum and 4 to 7
    // are not restored.
    std::vector<double> partial = unfold_blocks(folded, Partition{{0}, 4}, bell);
    EXPECT_FALSE(IsNear(column_rows(partial), column_rows(x), 1e-3));
}

// The one block is its own neighbour on both sides. With b = 2 the first output is x[0] * r[0] +
// x[3] * q[0] = 1.5 * 0.88475 + 4 * 0.46607, about 3.191.
TEST_F(Folding, ABlockOfExactlyTwiceTheHalfLengthHasNoUntouchedSample) {
    const std::vector<double> x = {1.5, -2, 0.25, 4};
    const Partition whole{{0}, 4};
    std::vector<double> folded = fold_blocks(x, whole, bell);
    for (int t = 0; t < 4; ++t) EXPECT_NE(folded[t], x[t]) << t;
    EXPECT_NEAR_ROWS(column_rows(unfold_blocks(folded, whole, bell)),
                     column_rows(x), 1e-14);
}

// With equal samples the left edge gives c * (r + q) and the right edge c * (r - q): for t = 0
// about 3.377 and 1.047. A swapped sign between the edges would show here.
TEST_F(Folding, AConstantSignalFoldsToTheBellsSumAndDifference) {
    const double c = 2.5;
    std::vector<double> folded = fold_blocks(std::vector<double>(8, c), Partition{{0, 4}, 4}, bell);
    for (int s : {0, 4})
        for (int t = 0; t < 2; ++t) {
            EXPECT_NEAR(folded[s + t], c * (bell.r[t] + bell.q[t]), 1e-15);
            EXPECT_NEAR(folded[s + 3 - t], c * (bell.r[t] - bell.q[t]), 1e-15);
        }
}

TEST(PeriodicNeighbours, PlaneEdgesWrapAround) {
    // A 3 x 4 plane whose entry j*3 + i holds 10 i + j.
    std::vector<double> plane(12);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 3; ++i) plane[j * 3 + i] = 10 * i + j;
    // Columns are contiguous, so the neighbours above and below are plain pointers: the last two
    // rows of column 2, then its first row.
    EXPECT_EQ(fold2d_top_source(plane.data(), 3, 2, 2), &plane[2 * 3 + 1]);
    EXPECT_EQ(fold2d_bottom_source(plane.data(), 3, 2), &plane[2 * 3]);
    // A row's neighbours lie a whole column apart in memory, so they are gathered into a buffer:
    // columns 2 and 3 of row 1, then columns 0 and 1 of row 2.
    double buf[2];
    fold2d_left_source(plane.data(), 3, 4, 1, 2, buf);
    EXPECT_EQ(buf[0], 12);
    EXPECT_EQ(buf[1], 13);
    fold2d_right_source(plane.data(), 3, 2, 2, buf);
    EXPECT_EQ(buf[0], 20);
    EXPECT_EQ(buf[1], 21);
}

}  // namespace
