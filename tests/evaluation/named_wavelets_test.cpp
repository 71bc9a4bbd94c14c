// father, mother and their dual and two-dimensional forms: wavelet strings,
// short and long forms, directions and the renumbering at every layer.
#include "evaluation/named_wavelets.h"

#include <gtest/gtest.h>

#include "evaluation/wavelet_entries.h"
#include "filters/current_filter.h"
#include "filters/wavelet_strings.h"
#include "host/function_rows.h"
#include "tests/evaluation/evaluation_fixture.h"

namespace {

// Checks the functions that name a filter by a string against the evaluators that take the taps
// themselves. A value test passes the same point, level and shift to both and demands the
// identical double. An error test pins the message and the argument number as the caller counts
// it, which differs between the short form and the long form. Naming a filter also makes it
// current in the static CurrentFilter, which outlives the call; two checks install another filter
// first to show that this happens even when the call is then refused.
class NamedWavelets : public EvaluationTest {
protected:
    // Returns the base type, so that scalars and strings reach the named forms as the same pointer
    // type after the argument count.
    Anyval* v(double re, double im = 0.0) { return s(re, im); }
    Anyval* str(const char* text) { return host.string(text); }
    aMatrix* taps_of(const char* name) {
        return family(parse_filter_string(ctx(), host.string(name)));
    }
};

TEST_F(NamedWavelets, OneVariableFormsEvaluateTheNamedFilter) {
    EXPECT_NEAR(value_of(father(ctx(), 2, v(0.5), str("haar"))), 1.0, 1e-12);
    EXPECT_NEAR(value_of(mother(ctx(), 2, v(0.75), str("haar"))), -1.0, 1e-12);
    // Level 1 halves both the argument and the height: 0.5 / 2 = 0.25 lies in the half where the
    // Haar wavelet is 1, so the value is 0.5 * 1.
    EXPECT_NEAR(value_of(mother(ctx(), 4, v(0.5), v(1), v(0), str("haar"))), 0.5, 1e-12);
    // The points must lie where the primal and the dual wavelet of bs24 differ, because of the
    // inequality that ends the loop: outside both supports the two sides would be 0 and the test
    // would fail.
    for (double x : {-0.6, 0.3, 1.2, 2.9}) {
        aMatrix* F = taps_of("d6");
        // The evaluator takes a packet index after the shift: 1 selects what mother computes and 0
        // what father computes. The short forms stand for level 0 and shift 0.
        EXPECT_EQ(value_of(mother(ctx(), 4, v(x), v(1), v(-1), str("d6"))),
                  value_of(wavelet(ctx(), s(x), s(1), s(-1), s(1), F)));
        EXPECT_EQ(value_of(father(ctx(), 2, v(x), str("d6"))),
                  value_of(wavelet(ctx(), s(x), s(0), s(0), s(0), F)));
        aMatrix* B = taps_of("bs24");
        EXPECT_EQ(value_of(dlfather(ctx(), 2, v(x), str("bs24"))),
                  value_of(dlwavelet(ctx(), s(x), s(0), s(0), s(0), B)));
        EXPECT_EQ(value_of(dlmother(ctx(), 4, v(x), v(0), v(2), str("bs24"))),
                  value_of(dlwavelet(ctx(), s(x), s(0), s(2), s(1), B)));
        EXPECT_NE(value_of(dlmother(ctx(), 2, v(x), str("bs24"))),
                  value_of(mother(ctx(), 2, v(x), str("bs24"))));
    }
}

TEST_F(NamedWavelets, OneVariableRenumbering) {
    // Realness of the user's scalars, then the string, then the evaluator.
    EXPECT_ERROR(father(ctx(), 2, v(1, 2), str("haar")), "must be real", 1);
    // The level is complex and the string is unknown as well; position 2 shows which of the two is
    // tested first.
    EXPECT_ERROR(father(ctx(), 4, v(1), v(1, 2), v(0), str("xyz")), "must be real", 2);
    EXPECT_ERROR(mother(ctx(), 4, v(1), v(0), v(0, 1), str("haar")), "must be real", 3);
    // The same bad string is argument 2 in the short form and argument 4 in the long one, so the
    // reported position has to follow the argument count.
    EXPECT_ERROR(father(ctx(), 2, v(1), str("xyz")), "invalid filter wavelet string", 2);
    EXPECT_ERROR(father(ctx(), 4, v(1), v(0), v(0), str("xyz")), "invalid filter wavelet string",
                 4);
    EXPECT_ERROR(dlmother(ctx(), 2, v(1), str("d3")), "must be even integer", 2);
    EXPECT_ERROR(dlfather(ctx(), 2, v(1), str("bs12")), "filter unimplemented", 0);
    EXPECT_ERROR(father(ctx(), 4, v(1), v(0), v(2.5), str("haar")), "must be integer", 3);
    // 3e9 is a whole number but exceeds 2147483647, the largest 32-bit signed integer, so the
    // range is what refuses it.
    EXPECT_ERROR(mother(ctx(), 4, v(1), v(3e9), v(0), str("haar")), "invalid level", 2);

    // The level test fails after the named filter became current.
    daub(4);
    EXPECT_ERROR(father(ctx(), 4, v(0.5), v(1.5), v(0), str("haar")), "must be integer", 2);
    // Length 2 belongs to haar; a 4 here would mean that the daub(4) installed above was still
    // current.
    EXPECT_EQ(CurrentFilter::primal_lowpass_length, 2);

    EXPECT_ERROR(father(ctx(), 3, v(1), v(0), str("haar")), "Wrong number of Arguments", 0);
    EXPECT_ERROR(mother(ctx(), 1, v(1)), "Wrong number of Arguments", 0);
    // From here on the kind of an argument is wrong, not its value, and the position is the
    // caller's own count.
    EXPECT_ERROR(father(ctx(), 2, str("haar"), str("haar")), "non-scalar value", 1);
    EXPECT_ERROR(father(ctx(), 2, v(1), v(1)), "must be string", 2);
    EXPECT_ERROR(dlfather(ctx(), 4, v(1), v(0), str("haar"), str("haar")), "non-scalar value", 3);
    EXPECT_ERROR(dlfather(ctx(), 4, v(1), v(0), v(0), host.tagged(TAG_FUNCTION)),
                 "illegal context", 4);
}

TEST_F(NamedWavelets, TwoVariableFormsAreProducts) {
    // The Haar wavelet is 1 at 0.3 and -1 at 0.6, while the scaling function is 1 at both. So D
    // gives 1 * -1 = -1, H gives 1 * 1 = 1 and V gives 1 * -1 = -1.
    const double x = 0.3, y = 0.6;
    auto haar_father = [&](double p) { return value_of(father(ctx(), 2, v(p), str("haar"))); };
    auto haar_mother = [&](double p) { return value_of(mother(ctx(), 2, v(p), str("haar"))); };
    EXPECT_EQ(value_of(mother2d(ctx(), 4, v(x), v(y), str("haar"), str("D"))),
              haar_mother(x) * haar_mother(y));
    EXPECT_EQ(value_of(mother2d(ctx(), 4, v(x), v(y), str("haar"), str("H"))),
              haar_mother(x) * haar_father(y));
    EXPECT_EQ(value_of(mother2d(ctx(), 4, v(x), v(y), str("haar"), str("V"))),
              haar_father(x) * haar_mother(y));
    EXPECT_EQ(value_of(father2d(ctx(), 3, v(x), v(y), str("haar"))), 1.0);

    aMatrix* F = taps_of("s8");
    // The long form takes the point, one level for both variables, two shifts, the filter and the
    // direction. D becomes the packet index pair 1, 1 of the evaluator, and the father forms below
    // become 0, 0.
    EXPECT_EQ(value_of(dlmother2d(ctx(), 7, v(x), v(y), v(1), v(-1), v(2), str("s8"), str("D"))),
              value_of(dlwavelet2d(ctx(), s(x), s(y), s(1), s(-1), s(2), s(1), s(1), F)));
    EXPECT_EQ(value_of(dlfather2d(ctx(), 6, v(x), v(y), v(-1), v(0), v(1), str("s8"))),
              value_of(dlwavelet2d(ctx(), s(x), s(y), s(-1), s(0), s(1), s(0), s(0), F)));
    EXPECT_EQ(value_of(father2d(ctx(), 6, v(x), v(y), v(0), v(1), v(0), str("s8"))),
              value_of(wavelet2d(ctx(), s(x), s(y), s(0), s(1), s(0), s(0), s(0), F)));
}

TEST_F(NamedWavelets, TwoVariableRenumbering) {
    struct Case {
        Anyval* result;
        const char* message;
        // Argument number counted from 1, or 0 when the refusal belongs to no single argument.
        int position;
    };
    // All calls run while the array is initialised, before the loop looks at the first result, so
    // each error must carry its own text and position. The filter string is argument 3 of a short
    // form and 6 of a long one, with the direction right after it. A direction is exactly one
    // capital letter, and when both strings are bad the filter is reported.
    const Case cases[] = {
        {mother2d(ctx(), 4, v(0), v(0, 1), str("haar"), str("D")), "must be real", 2},
        {mother2d(ctx(), 4, v(0), v(0), str("haar"), str("d")), "invalid 2d wavelet string", 4},
        {mother2d(ctx(), 4, v(0), v(0), str("haar"), str("DD")), "invalid 2d wavelet string", 4},
        {mother2d(ctx(), 4, v(0), v(0), str("haar"), str("")), "invalid 2d wavelet string", 4},
        {dlmother2d(ctx(), 7, v(0), v(0), v(0), v(0), v(0), str("haar"), str("h")),
         "invalid 2d wavelet string", 7},
        {mother2d(ctx(), 4, v(0), v(0), str("h4"), str("x")), "invalid filter wavelet string", 3},
        {mother2d(ctx(), 7, v(0), v(0), v(0), v(0), v(0), str("h4"), str("H")),
         "invalid filter wavelet string", 6},
        {father2d(ctx(), 3, v(0), v(0), str("bs10")), "must be positive integer", 3},
        {dlfather2d(ctx(), 6, v(0), v(0), v(0), v(0), v(0), str("c8")), "filter unimplemented",
         6},
        {father2d(ctx(), 6, v(0), v(0), v(0.5), v(0), v(0), str("haar")), "must be integer", 3},
        {father2d(ctx(), 6, v(0), v(0), v(0, 1), v(0), v(0), str("haar")), "must be real", 3},
        {mother2d(ctx(), 7, v(0), v(0), v(0), v(0.5), v(0), str("haar"), str("H")),
         "must be integer", 4},
        {dlmother2d(ctx(), 7, v(0), v(0), v(0), v(0), v(3e9), str("haar"), str("V")),
         "invalid level", 5},
        {mother2d(ctx(), 5, v(0), v(0), str("haar"), str("H"), v(0)),
         "Wrong number of Arguments", 0},
        {father2d(ctx(), 4, v(0), v(0), v(0), str("haar")), "Wrong number of Arguments", 0},
        {father2d(ctx(), 3, v(0), str("a"), str("haar")), "non-scalar value", 2},
        {mother2d(ctx(), 4, v(0), v(0), str("haar"), v(0)), "must be string", 4},
    };
    for (const Case& c : cases) EXPECT_ERROR(c.result, c.message, c.position);
    // The filter is current before the direction is refused.
    daub(4);
    EXPECT_ERROR(mother2d(ctx(), 4, v(0), v(0), str("d8"), str("Q")), "invalid 2d wavelet string",
                 4);
    // 8 taps instead of 4 show that d8 was installed although the call ended in an error.
    EXPECT_EQ(CurrentFilter::primal_lowpass_length, 8);
}

}  // namespace
