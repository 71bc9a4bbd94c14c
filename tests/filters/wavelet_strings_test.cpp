/*
 * Feeds short wavelet names to parse_filter_string and checks two outcomes: the array or error
 * value it answers, and the wavelet left in CurrentFilter::wavelet. That current filter lives
 * outside the fixture. The name table and the error test therefore install a known filter first,
 * so a leftover value cannot pass for a fresh result.
 */
#include <gtest/gtest.h>

#include <vector>

#include "filters/current_filter.h"
#include "filters/filter_registries.h"
#include "filters/wavelet_strings.h"
#include "harness/test_host.h"
#include "tests/support/host_expectations.h"

namespace {

class WaveletStrings : public ::testing::Test {
protected:
    Anyval* parse(const char* text) { return parse_filter_string(host.context(), host.string(text)); }
    TestHost host;
};

TEST_F(WaveletStrings, NamesCallTheirFamily) {
    struct Case {
        const char* text;
        const Wavelet* expected;
        int rows, cols;
    };
    // In the bs names the two digits are read separately: Bspline39 means orders 3 and 9, not 39.
    // These rows also answer two columns where the others answer one.
    const Case cases[] = {
        {"d4", daublet_by_length(4), 4, 1},       {"daub4", daublet_by_length(4), 4, 1},
        {"daublet20", daublet_by_length(20), 20, 1}, {"d08", daublet_by_length(8), 8, 1},
        {"haar", daublet_by_length(2), 2, 1},     {"s8", symmlet_by_length(8), 8, 1},
        {"symm10", symmlet_by_length(10), 10, 1}, {"symmlet4", symmlet_by_length(4), 4, 1},
        {"c6", coiflet_by_length(6), 6, 1},       {"coif12", coiflet_by_length(12), 12, 1},
        {"coiflet30", coiflet_by_length(30), 30, 1},
        {"bs22", bspline_by_order(2, 2), 5, 2},   {"Bspline39", bspline_by_order(3, 9), 20, 2},
    };
    for (const Case& c : cases) {
        // No row expects this filter, so a match below proves that this very parse changed the
        // current one. Without it "daub4" would pass on what "d4" left behind.
        install_filter(coiflet_by_length(24));
        Anyval* result = parse(c.text);
        EXPECT_TRUE(IsArray(result, c.rows, c.cols)) << c.text;
        EXPECT_EQ(CurrentFilter::wavelet, c.expected) << c.text;
    }
}

TEST_F(WaveletStrings, HaarAnswersLikeD2) {
    EXPECT_EQ(matrix_rows(parse("haar")), matrix_rows(parse("d2")));
}

TEST_F(WaveletStrings, BattleLemarieOrders) {
    ASSERT_TRUE(IsArray(parse("bl0"), 40, 1));
    EXPECT_EQ(CurrentFilter::wavelet, battle_lemarie_by_order(0));
    ASSERT_TRUE(IsArray(parse("bl3"), 39, 1));
    EXPECT_EQ(CurrentFilter::wavelet, battle_lemarie_by_order(3));
}

TEST_F(WaveletStrings, ErrorsBlameTheString) {
    // A refused string must leave the current filter alone. This one is the marker that the last
    // line looks for.
    install_filter(symmlet_by_length(12));
    const auto parsed = [&](const char* text, const char* message, int position) {
        return AnsweredError{text, parse(text), message, position};
    };
    // Shape is checked before value: "bs2" and "bs122" fail as strings because bs takes exactly
    // two digits, while "d2147483646" is well formed, even and within 32 bits, so it gets as far
    // as "filter unimplemented". All the strings are parsed before ExpectErrors runs.
    ExpectErrors({
        parsed("D4", "invalid filter wavelet string", 1),
        parsed("d 4", "invalid filter wavelet string", 1),
        parsed("4d", "invalid filter wavelet string", 1),
        parsed("d4x", "invalid filter wavelet string", 1),
        parsed("daublet", "invalid filter wavelet string", 1),
        parsed("", "invalid filter wavelet string", 1),
        parsed("4", "invalid filter wavelet string", 1),
        parsed("haar2", "invalid filter wavelet string", 1),
        parsed("bs122", "invalid filter wavelet string", 1),
        parsed("bs2", "invalid filter wavelet string", 1),
        parsed("bs", "invalid filter wavelet string", 1),
        parsed("d-4", "invalid filter wavelet string", 1),
        parsed("d\xe9", "invalid filter wavelet string", 1),
        parsed("d2147483648", "invalid filter wavelet string", 1),  // beyond 32 bits
        parsed("x4", "invalid filter wavelet string", 1),
        parsed("bs10", "must be positive integer", 1),  // Bspline's position 2, rewritten
        parsed("bs41", "filter unimplemented", 1),
        parsed("bs12", "filter unimplemented", 0),
        parsed("d3", "must be even integer", 1),
        parsed("d0", "must be positive integer", 1),
        parsed("d2147483646", "filter unimplemented", 1),
        parsed("s2", "filter unimplemented", 1),
        parsed("c8", "filter unimplemented", 1),
        parsed("bl7", "filter unimplemented", 1),
    });
    EXPECT_EQ(CurrentFilter::wavelet, symmlet_by_length(12));
}

}  // namespace
