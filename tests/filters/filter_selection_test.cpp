/*
 * Drives the selection functions, which take a matrix of taps with optional rows of offsets and
 * negation flags, and checks which filter object they return and what they leave in CurrentFilter.
 * A request that matches the current filter returns at once without installing; otherwise a
 * built-in or earlier user filter is reused, or a new user object is made and installed.
 * CurrentFilter and the user lists are global, so tests install some other filter first where a
 * leftover match would hide the path under test. Refused requests must leave that shared state as
 * it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "filters/current_filter.h"
#include "filters/filter_registries.h"
#include "harness/test_host.h"
#include "host/error_texts.h"
#include "tests/support/worksheet_runner.h"

namespace {

class Selection : public ::testing::Test {
protected:
    // The taps are copied into a host matrix, so a lookup has to match them by value and cannot
    // recognise the built-in array by address.
    aMatrix* column(const Wavelet* w) {
        const double* h = w->primal_lowpass();
        return host.vector(std::vector<double>(h, h + w->primal_lowpass_length()));
    }
    aMatrix* row(std::vector<double> values) { return host.matrix({values}); }
    // Offsets and flags travel as one-row matrices with one entry for each column of F.
    Wavelet* select(aMatrix* F, std::vector<double> offsets, std::vector<double> flags) {
        return select_filter(F, row(offsets), row(flags));
    }
    // Marks a field that every installation overwrites and nothing else
    // touches, to tell an installation from a shortcut.
    static void mark_installation() {
        // The address serves as a sentinel and is not meant to be followed, so a marked
        // CurrentFilter must not be used for boundary work until the next installation.
        CurrentFilter::right_boundary_cascades = reinterpret_cast<double**>(&marker);
    }
    static bool installed_since_mark() {
        return CurrentFilter::right_boundary_cascades != reinterpret_cast<double**>(&marker);
    }

    static inline double marker = 0;
    TestHost host;
};

// Whether `select` ends with the invalid-operation fault, the one a NaN met
// by a comparison raises.
bool raises_invalid_operation(const std::function<void()>& select) {
    // A trap with another code answers false, and so does a call that returns normally. Exceptions
    // of other types pass through to the test framework.
    try {
        select();
    } catch (const SE_FPE_Exception& trap) {
        return trap.code == SE_FLT_INVALID_OPERATION;
    }
    return false;
}

TEST_F(Selection, DefaultsComeFromTheRegistry) {
    Daublet* d4 = daublet_by_length(4);
    // With a Symmlet current the taps cannot match the current filter, so the answer has to come
    // from the registry.
    install_filter(symmlet_by_length(8));
    EXPECT_EQ(select_filter_default(host.context(), column(d4)), d4);
    EXPECT_EQ(CurrentFilter::wavelet, d4);
    EXPECT_EQ(CurrentFilter::primal_lowpass_start, -1);
    EXPECT_EQ(CurrentFilter::dual_highpass_start, -1);
    EXPECT_EQ(CurrentFilter::left_lowpass_boundary_filters, d4->left_lowpass_boundary_filters());
}

TEST_F(Selection, ExplicitOffsetMakesAUserObjectOnceAndReusesIt) {
    Daublet* d4 = daublet_by_length(4);
    // The built-in of length 4 starts at -1, so asking for offset 0 rules it out and a user object
    // is made.
    Wavelet* user = select_filter_offsets(column(d4), row({0}));
    ASSERT_NE(user, nullptr);
    EXPECT_NE(user, d4);
    EXPECT_EQ(user, user_orthonormal_list);
    EXPECT_EQ(CurrentFilter::primal_lowpass_start, 0);
    EXPECT_EQ(CurrentFilter::primal_highpass_start, 2 - 0 - 4);
    EXPECT_EQ(CurrentFilter::left_lowpass_boundary_filters, nullptr);
    // Installing d4 moves the user object out of the current slot, so the next request must find
    // it in the list. The unchanged list head then shows that no second object was made.
    install_filter(d4);
    EXPECT_EQ(select_filter_offsets(column(d4), row({0})), user);
    EXPECT_EQ(user_orthonormal_list, user);
}

TEST_F(Selection, SymmletTapsFindTheDaubletUnlessTheSymmletIsCurrent) {
    Symmlet* s4 = symmlet_by_length(4);
    // The length-4 Symmlet and Daublet have matching taps, so what is current decides between
    // them. A Coiflet matches neither, which leaves the choice to the lookup order, and there the
    // Daublet wins.
    install_filter(coiflet_by_length(6));
    EXPECT_EQ(select_filter_default(host.context(), column(s4)), daublet_by_length(4));
    install_filter(s4);
    // The mark proves that the second answer comes from the current filter without a new
    // installation.
    mark_installation();
    EXPECT_EQ(select_filter_default(host.context(), column(s4)), s4);
    EXPECT_FALSE(installed_since_mark());
}

TEST_F(Selection, ShortcutNeedsEqualOffsetAndFlag) {
    Daublet* d4 = daublet_by_length(4);
    install_filter(d4);
    mark_installation();
    EXPECT_EQ(select(column(d4), {-1}, {0}), d4);
    EXPECT_FALSE(installed_since_mark());
    // Only the flag differs from the current filter. Built-in orthonormal filters are not negated,
    // so this request needs a user object with the high-pass signs flipped.
    Wavelet* negated = select(column(d4), {-1}, {1});
    ASSERT_NE(negated, nullptr);
    EXPECT_NE(negated, d4);
    EXPECT_TRUE(installed_since_mark());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(CurrentFilter::primal_highpass[i], -d4->primal_highpass()[i]);
    EXPECT_EQ(CurrentFilter::dual_highpass_negated, 1);
}

TEST_F(Selection, UserFiltersUpToAHundredTaps) {
    std::vector<double> taps(100, 0.01);
    // No built-in has 100 taps, so this becomes a user filter, whose default offset is 0.
    Wavelet* w = select_filter_default(host.context(), host.vector(taps));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(CurrentFilter::primal_lowpass_length, 100);
    EXPECT_EQ(CurrentFilter::primal_lowpass_start, 0);
    taps.push_back(0.0);  // a one-column filter counts its trailing zeros
    EXPECT_EQ(select_filter_default(host.context(), host.vector(taps)), nullptr);
    // The refused request for 101 taps must leave the accepted filter current.
    EXPECT_EQ(CurrentFilter::wavelet, w);
}

// Offsets must be whole numbers that fit an int, flags must be 0 or 1, and both rows must match
// the number of columns in F. The mark and the current Coiflet are checked once at the end, so a
// single installation by one of these requests would show.
TEST_F(Selection, RefusedRequestsChangeNothing) {
    Daublet* d4 = daublet_by_length(4);
    aMatrix* F = column(d4);
    install_filter(coiflet_by_length(12));
    mark_installation();
    EXPECT_EQ(select(F, {2.5}, {0}), nullptr);
    EXPECT_EQ(select(F, {-1}, {0.5}), nullptr);
    EXPECT_EQ(select(F, {-1}, {2}), nullptr);
    EXPECT_EQ(select(F, {-1, 0}, {0, 0}), nullptr);  // two offsets for one column
    EXPECT_EQ(select_filter(F, host.matrix({{-1}, {-1}}), row({0})), nullptr);
    // This is 2 to the power 32, which would become the valid offset 0 if it were cut to 32 bits.
    EXPECT_EQ(select(F, {4294967296.0}, {0}), nullptr);
    EXPECT_EQ(select(host.matrix({{1, 1, 1}, {1, 1, 1}}), {0, 0, 0}, {0, 0, 0}), nullptr);
    EXPECT_EQ(select(host.empty_matrix(0, 1), {0}, {0}), nullptr);
    EXPECT_EQ(select(host.matrix({{0, 1}, {0, 1}}), {0, 0}, {0, 0}), nullptr);  // no primal tap
    EXPECT_EQ(select_filter_default(host.context(), host.empty_matrix(2, 3)), nullptr);
    EXPECT_EQ(CurrentFilter::wavelet, coiflet_by_length(12));
    EXPECT_FALSE(installed_since_mark());
}

TEST_F(Selection, UserOffsetIsNotRemembered) {
    aMatrix* F = host.vector({0.6, 0.7, 0.1, -0.2, 0.05});
    Wavelet* with_five = select(F, {5}, {0});
    ASSERT_NE(with_five, nullptr);
    // The filter with offset 5 is still current and has the same taps, yet a request without an
    // offset means the default 0 and must not inherit the 5.
    Wavelet* without = select_filter_default(host.context(), F);
    ASSERT_NE(without, nullptr);
    EXPECT_NE(without, with_five);
    EXPECT_EQ(without->primal_lowpass_start(), 0);
    EXPECT_EQ(select(F, {5}, {0}), with_five);
}

TEST_F(Selection, TwoColumnFiltersTrimEachColumn) {
    // The trailing zeros are cut per column, leaving primal taps {0.5, 1.5} and the single dual
    // tap {2.0}.
    aMatrix* F = host.matrix({{0.5, 2.0}, {1.5, 0}, {0, 0}, {0, 0}});
    Wavelet* w = select(F, {0, 1}, {0, 1});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->kind(), WAVELET_BIORTHOGONAL);
    EXPECT_EQ(CurrentFilter::primal_lowpass_length, 2);
    EXPECT_EQ(CurrentFilter::dual_lowpass_length, 1);
    EXPECT_EQ(CurrentFilter::dual_lowpass_start, 1);
    // The primal high-pass mirrors the dual side: start 1 and length 1 give 2 - 1 - 1 = 0.
    EXPECT_EQ(CurrentFilter::primal_highpass_start, 2 - 1 - 1);
    EXPECT_EQ(CurrentFilter::dual_highpass_negated, 1);
    EXPECT_EQ(CurrentFilter::left_lowpass_boundary_filters, nullptr);
    mark_installation();
    EXPECT_EQ(select(F, {0, 1}, {0, 1}), w);
    EXPECT_FALSE(installed_since_mark());
    // The second column's offset and flag are checked as strictly as the first's, even when the
    // first column's values are valid.
    EXPECT_EQ(select(F, {0, 1.5}, {0, 1}), nullptr);
    EXPECT_EQ(select(F, {0, 1}, {0, -1}), nullptr);
}

TEST_F(Selection, BSplineTapsFindTheBuiltInPair) {
    const BSpline* b = bspline_by_order(3, 3);
    // The dual filter has 4 taps against 8, so rows 4 to 7 of its column stay zero and are
    // trimmed.
    std::vector<std::vector<double>> rows(8, std::vector<double>(2, 0.0));
    for (int i = 0; i < 8; ++i) rows[i][0] = b->primal_lowpass()[i];
    for (int i = 0; i < 4; ++i) rows[i][1] = b->dual_lowpass()[i];
    install_filter(daublet_by_length(2));
    EXPECT_EQ(select_filter_default(host.context(), host.matrix(rows)), b);
    EXPECT_EQ(CurrentFilter::primal_lowpass_start, -3);
    EXPECT_EQ(CurrentFilter::dual_lowpass_start, -1);
    EXPECT_EQ(CurrentFilter::dual_cascade, b->dual_cascade());
}

TEST_F(Selection, CascadeLookupsReadTheInstalledTable) {
    select(host.vector({1 / std::sqrt(2.0), 1 / std::sqrt(2.0)}), {0}, {0});
    // The value is 1/√2 to the fifth power, and a two-tap filter gives a table of 32 equal
    // entries. Positions on either side of the table read as 0.
    for (int t = 0; t < 32; ++t) EXPECT_NEAR(primal_cascade_value(t), 0.1767766952966369, 1e-16);
    EXPECT_EQ(primal_cascade_value(-1), 0.0);
    EXPECT_EQ(primal_cascade_value(32), 0.0);

    Daublet* d4 = daublet_by_length(4);
    install_filter(d4);
    // A position t reads entry t - 31 * start. With start -1, position -31 reads entry 0 and
    // position 62 reads entry 93, the last of the 94 for four taps.
    EXPECT_EQ(primal_cascade_value(-31), d4->primal_cascade()[0]);
    // An orthonormal filter has one table for both sides, so the dual lookup is compared with the
    // primal cascade.
    EXPECT_EQ(dual_cascade_value(62), d4->primal_cascade()[93]);
    EXPECT_EQ(primal_cascade_value(-32), 0.0);
    EXPECT_EQ(dual_cascade_value(63), 0.0);
}

TEST_F(Selection, BiorthogonalLookupsUseEachSidesTable) {
    BSpline* b = bspline_by_order(1, 3);  // primal from -2, dual from 0
    install_filter(b);
    // The primal side starts at -2, so its table begins at position -62. The dual side starts at 0
    // with two taps and covers 0 to 31.
    EXPECT_EQ(primal_cascade_value(-62), b->primal_cascade()[0]);
    EXPECT_EQ(primal_cascade_value(-63), 0.0);
    EXPECT_EQ(dual_cascade_value(0), b->dual_cascade()[0]);
    EXPECT_EQ(dual_cascade_value(31), b->dual_cascade()[31]);
    EXPECT_EQ(dual_cascade_value(32), 0.0);
    EXPECT_EQ(dual_cascade_value(-1), 0.0);
}

TEST_F(Selection, NonFiniteTapsAreRefusedBeforeAnythingIsLookedUp) {
    const double bad_taps[] = {std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
    // Where the bad tap goes: the one column, or either column of two.
    const std::vector<std::vector<double>> one_column = {{0.6}, {0.7}, {0.2}};
    // The final 0.0 in the second column is padding, and the loop replaces it too, so a bad value
    // must be noticed even where a zero would have been trimmed.
    const std::vector<std::vector<double>> two_columns = {{0.5, 0.5}, {1.0, 1.0}, {0.5, 0.0}};
    struct Shape {
        const std::vector<std::vector<double>>* rows;
        size_t column;
    };
    const Shape shapes[] = {{&one_column, 0}, {&two_columns, 0}, {&two_columns, 1}};

    Coiflet* current = coiflet_by_length(12);
    install_filter(current);
    // New user objects go to the head of their list, so an unchanged head pointer shows that none
    // was added.
    const UserDefinedOrthonormal* orthonormal_users = user_orthonormal_list;
    const UserDefinedBiorthogonal* biorthogonal_users = user_biorthogonal_list;
    mark_installation();
    for (double bad : bad_taps)
        for (const Shape& shape : shapes)
            for (size_t r = 0; r < 3; ++r) {
                std::vector<std::vector<double>> rows = *shape.rows;
                rows[r][shape.column] = bad;
                aMatrix* F = host.matrix(rows);
                // Zero offsets and flags are valid, which leaves the bad tap as the reason for
                // refusal.
                const std::vector<double> zeros(rows[0].size(), 0.0);
                const std::string what = std::to_string(bad) + " in row " + std::to_string(r) +
                                         " of column " + std::to_string(shape.column) + " of " +
                                         std::to_string(rows[0].size());
                EXPECT_TRUE(raises_invalid_operation(
                    [&] { select_filter_default(host.context(), F); }))
                    << what;
                EXPECT_TRUE(raises_invalid_operation([&] { select_filter_offsets(F, row(zeros)); }))
                    << what;
                EXPECT_TRUE(raises_invalid_operation([&] { select(F, zeros, zeros); })) << what;
            }
    EXPECT_EQ(CurrentFilter::wavelet, current);
    EXPECT_FALSE(installed_since_mark());
    EXPECT_EQ(user_orthonormal_list, orthonormal_users);
    EXPECT_EQ(user_biorthogonal_list, biorthogonal_users);
}

// Through the registered functions in one worksheet run, as a user meets it:
// each refused filter answers a floating point error, and every later call
// answers as it does in a run of its own.
TEST(SelectionInOneProcess, RefusedFiltersLeaveNoTrace) {
    const std::vector<std::string> refused = {
        "dwt([1; 2; 3; 4], 1, [1; +nan], 0)",
        "dwt([1; 2; 3; 4], 1, [1; +inf])",
        "idwt([1; 2; 3; 4], 1, [+nan; 1; 1; 1], 0)",
        "wpt([1; 2; 3; 4], 1, [1, 1; 1, +nan; 1, 1])",
        "wavelet(0.3, 0, 0, 1, [1, 1; -inf, 1; 1, 1], [0, 0])",
        "waveterp(0.5, [1; 2], 0, 0, [1, 1; 1, -inf])",
        "swaveterp(0.5, [1; 2], 0, 0, [1; +nan])",
    };
    const std::vector<std::string> later = {
        "dwt([1; 2; 3; 4], 1, [1; 0.5], 0)",
        "dwts([1; 2; 3; 4; 5], 1, [1; 1])",
        "wavelet(0.3, 0, 0, 1, [1, 1; 1, 1; 1, 1], [0, 0])",
        "waveterp(0.5, [1; 2], 0, 0, [1, 1; 1, 0.5])",
    };
    // Each later call first runs in a worksheet of its own, and its answer becomes the reference
    // for the combined run.
    std::vector<std::string> alone;
    for (const std::string& call : later) {
        const std::vector<std::string> own = run_worksheet({call});
        ASSERT_EQ(own.size(), 1u) << call;
        alone.push_back(own[0]);
    }
    // The low-pass gives 1 + 0.5 * 2 = 2 and 3 + 0.5 * 4 = 5. The high-pass taps are {0.5, -1},
    // giving 0.5 - 2 = -1.5 and 1.5 - 4 = -2.5.
    EXPECT_EQ(alone[0], "[2; 5; -1.5; -2.5]");
    EXPECT_EQ(alone[1], "error: not a symmetric wavelet (position 3)");

    std::vector<std::string> run;
    for (const std::string& r : refused) {
        run.push_back(r);
        run.insert(run.end(), later.begin(), later.end());
    }
    const std::vector<std::string> lines = run_worksheet(run);
    ASSERT_EQ(lines.size(), run.size());
    for (size_t i = 0; i < run.size(); ++i) {
        const size_t k = i % (later.size() + 1);
        EXPECT_EQ(lines[i], k == 0 ? "error: floating point error (position 0)" : alone[k - 1])
            << run[i];
    }
}

}  // namespace
