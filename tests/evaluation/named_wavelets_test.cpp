// father, mother and their dual and two-dimensional forms: wavelet strings,
// short and long forms, directions and the renumbering at every layer.
#include "evaluation/named_wavelets.h"

#include <gtest/gtest.h>

#include <cmath>

#include "filters/current_filter.h"
#include "host/function_rows.h"
#include "tests/evaluation/evaluation_fixture.h"

namespace {

// Checks the named wavelet forms, which take a filter as a string such as "haar", through three
// kinds of oracle: closed-form Haar functions, the filter forms wavelet and dlwavelet on explicit
// taps, and products of one-variable forms. The number passed after the context is the count of
// user arguments and selects between the short form (points and strings) and the long form (level
// and shifts too). Each call makes its named filter current in the static CurrentFilter, even when
// the call is later refused. The renumbering tests therefore check both the error position and the
// filter left behind.
class NamedWavelets : public EvaluationTest {
protected:
    // Widens the scalar to Anyval*, so that scalars and strings have one static type in the calls
    // below.
    Anyval* v(double re, double im = 0.0) { return s(re, im); }
    Anyval* str(const char* text) { return host.string(text); }
};

// The Haar scaling function and wavelet, written out; a form at level j and
// shift k answers 2^-j W(2^-j x - k).
double haar_father(double t) { return 0 <= t && t < 1 ? 1.0 : 0.0; }
// Gives 1 on [0, 0.5), -1 on [0.5, 1) and 0 elsewhere. The half-open ends come from haar_father,
// so t = 0.5 already belongs to the negative half.
double haar_mother(double t) { return haar_father(2 * t) - haar_father(2 * t - 1); }

// Ties a named form to its two oracles: the closed Haar function, and the evaluator of the same
// side called with this packet index.
struct OneVariableForm {
    const char* name;
    ArityDispatcher* form;
    double (*haar)(double);
    double packet;  // 0 scaling function, 1 wavelet
    ArityDispatcher* filter_form;  // the evaluator of its side
};
// The dual rows reuse the same Haar functions because the Haar filter is its own dual. This table
// alone cannot tell a primal form from a dual one; the B-spline comparison further down does that.
const OneVariableForm ONE_VARIABLE_FORMS[] = {
    {"father", father, haar_father, 0, wavelet},
    {"mother", mother, haar_mother, 1, wavelet},
    {"dlfather", dlfather, haar_father, 0, dlwavelet},
    {"dlmother", dlmother, haar_mother, 1, dlwavelet},
};

// Needs no filter set up beforehand, since the string in each call names it.
TEST_F(NamedWavelets, OneVariableFormsAnswerTheHaarFunctions) {
    struct Point {
        double x, j, k;
    };
    // The points fall inside and outside the support at levels of both signs. For {5.1, 1, 2} the
    // inner argument is 5.1 / 2 - 2 = 0.55, so father gives 0.5 and mother -0.5. For {-1.9, -1,
    // -4} it is -3.8 + 4 = 0.2, and both give 2.
    const Point points[] = {{0.3, 0, 0},  {0.8, 0, 0},  {-0.2, 0, 0}, {1.1, 0, 0},
                            {2.6, 1, 0},  {1.2, 1, 0},  {0.3, 0, 1},  {1.3, 0, 1},
                            {5.1, 1, 2},  {5.9, 1, 2},  {-1.9, -1, -4}, {0.7, 2, -1}};
    for (const OneVariableForm& f : ONE_VARIABLE_FORMS) {
        for (const Point& p : points) {
            SCOPED_TRACE(::testing::Message() << f.name << "(" << p.x << ", " << p.j << ", "
                                              << p.k << ", \"haar\")");
            // Level j enters twice with the same sign: once to scale x and once as the factor 2^-j
            // in front.
            const double want = std::ldexp(f.haar(std::ldexp(p.x, -int(p.j)) - p.k), -int(p.j));
            EXPECT_NEAR(value_of(f.form(ctx(), 4, v(p.x), v(p.j), v(p.k), str("haar"))), want,
                        1e-15);
            // The short form has no level or shift arguments, so it can be compared only where
            // both are 0.
            if (p.j == 0 && p.k == 0) {
                EXPECT_NEAR(value_of(f.form(ctx(), 2, v(p.x), str("haar"))), want, 1e-15);
            }
        }
    }
}

TEST_F(NamedWavelets, OneVariableFormsAreTheFilterFormsOfTheNamedFamily) {
    // A named form is defined as the filter form on the family's taps with
    // packet index 0 (father) or 1 (mother), so that form is the oracle here.
    struct Named {
        const char* string;
        aMatrix* taps;
    };
    // Building this table makes the three families current in turn and leaves the B-spline
    // current. The first named calls, on "d6", thus have to switch the filter themselves to agree
    // with the oracle.
    const Named filters[] = {{"d6", daub(6)}, {"s8", symm(8)}, {"bs24", bspline(2, 4)}};
    for (const Named& named : filters) {
        for (const OneVariableForm& f : ONE_VARIABLE_FORMS) {
            for (double x : {-0.6, 0.3, 1.2, 2.9}) {
                SCOPED_TRACE(::testing::Message() << f.name << " " << named.string << " at " << x);
                // Equality is exact because both sides should run the same arithmetic on the same
                // taps. A tolerance would hide a named form that takes another route.
                EXPECT_EQ(value_of(f.form(ctx(), 2, v(x), str(named.string))),
                          value_of(f.filter_form(ctx(), 5, s(x), s(0), s(0), s(f.packet),
                                                 named.taps)));
                // Level 1 and shift -1 are both nonzero and differ, so exchanged arguments would
                // show. At x = -0.6 the inner argument is -0.3 + 1 = 0.7.
                EXPECT_EQ(value_of(f.form(ctx(), 4, v(x), v(1), v(-1), str(named.string))),
                          value_of(f.filter_form(ctx(), 5, s(x), s(1), s(-1), s(f.packet),
                                                 named.taps)));
            }
        }
    }
    // The two sides of a B-spline pair differ, so a form on the wrong side shows.
    EXPECT_NE(value_of(dlmother(ctx(), 2, v(0.3), str("bs24"))),
              value_of(mother(ctx(), 2, v(0.3), str("bs24"))));
}

// Each row gives a label, the call's result, the expected message and the position in the user's
// own argument list, with 0 for an error tied to no argument. The string is argument 2 in the
// short form and 4 in the long one, so the same fault moves with the form. Some rows carry two
// faults to fix the order: a complex j beside the unknown "xyz" must report j. A bad order such as
// "d3" is reported at the string, while a B-spline absent from the bank reports 0.
TEST_F(NamedWavelets, OneVariableRenumbering) {
    // Realness of the user's scalars, then the string, then the evaluator.
    ExpectErrors({
        {"complex x", father(ctx(), 2, v(1, 2), str("haar")), "must be real", 1},
        {"complex j", father(ctx(), 4, v(1), v(1, 2), v(0), str("xyz")), "must be real", 2},
        {"complex k", mother(ctx(), 4, v(1), v(0), v(0, 1), str("haar")), "must be real", 3},
        {"unknown string, short", father(ctx(), 2, v(1), str("xyz")),
         "invalid filter wavelet string", 2},
        {"unknown string, long", father(ctx(), 4, v(1), v(0), v(0), str("xyz")),
         "invalid filter wavelet string", 4},
        {"odd Daublet", dlmother(ctx(), 2, v(1), str("d3")), "must be even integer", 2},
        {"Bspline out of the bank", dlfather(ctx(), 2, v(1), str("bs12")),
         "filter unimplemented", 0},
        {"fractional k", father(ctx(), 4, v(1), v(0), v(2.5), str("haar")), "must be integer",
         3},
        {"j out of range", mother(ctx(), 4, v(1), v(3e9), v(0), str("haar")), "invalid level",
         2},
        {"three arguments", father(ctx(), 3, v(1), v(0), str("haar")),
         "Wrong number of Arguments", 0},
        {"one argument", mother(ctx(), 1, v(1)), "Wrong number of Arguments", 0},
        {"string for x", father(ctx(), 2, str("haar"), str("haar")), "non-scalar value", 1},
        {"scalar for the string", father(ctx(), 2, v(1), v(1)), "must be string", 2},
        {"string for k", dlfather(ctx(), 4, v(1), v(0), str("haar"), str("haar")),
         "non-scalar value", 3},
        {"function for the string",
         dlfather(ctx(), 4, v(1), v(0), v(0), host.tagged(TAG_FUNCTION)), "illegal context", 4},
    });

    // The level test fails after the named filter became current.
    daub(4);
    EXPECT_ERROR(father(ctx(), 4, v(0.5), v(1.5), v(0), str("haar")), "must be integer", 2);
    // daub(4) left a length of 4, so 2 shows that the refused call had already installed the Haar
    // filter and did not put the former one back.
    EXPECT_EQ(CurrentFilter::primal_lowpass_length, 2);
}

// The one-variable forms, tested above, serve as the oracle here.
TEST_F(NamedWavelets, TwoVariableFormsAreProductsOfTheOneVariableForms) {
    // H: wavelet in x, scaling function in y; V the converse; D wavelets in
    // both; each factor at the common level and its own shift.
    struct Case {
        const char* direction;
        ArityDispatcher *two_variable, *in_x, *in_y;
    };
    // An empty direction marks the father rows, whose functions take no direction argument at all;
    // it is never passed on.
    const Case cases[] = {
        {"H", mother2d, mother, father},       {"V", mother2d, father, mother},
        {"D", mother2d, mother, mother},       {"", father2d, father, father},
        {"H", dlmother2d, dlmother, dlfather}, {"V", dlmother2d, dlfather, dlmother},
        {"D", dlmother2d, dlmother, dlmother}, {"", dlfather2d, dlfather, dlfather},
    };
    struct Point {
        double x, y, j, kx, ky;
    };
    // The level 1 points use different shifts in x and y, so exchanging kx and ky would show. For
    // {2.9, -0.7, 1, 1, -1} the inner arguments are 0.45 and 0.65, and for Haar H gives 0.5 * 0.5
    // = 0.25 while V gives 0.5 * -0.5 = -0.25.
    const Point points[] = {{0.3, 0.6, 0, 0, 0}, {0.8, 0.2, 0, 0, 0}, {2.9, -0.7, 1, 1, -1},
                            {-1.3, 4.6, 1, -1, 2}};
    for (const char* name : {"haar", "s8", "bs24"}) {
        for (const Case& c : cases) {
            const bool directed = *c.direction != '\0';
            for (const Point& p : points) {
                SCOPED_TRACE(::testing::Message() << name << " " << c.direction << " at (" << p.x
                                                  << ", " << p.y << ") level " << p.j);
                // Both factors carry 2^-j, so the two-variable form is scaled by 2^-2j overall.
                const double want =
                    value_of(c.in_x(ctx(), 4, v(p.x), v(p.j), v(p.kx), str(name))) *
                    value_of(c.in_y(ctx(), 4, v(p.y), v(p.j), v(p.ky), str(name)));
                EXPECT_EQ(value_of(directed ? c.two_variable(ctx(), 7, v(p.x), v(p.y), v(p.j),
                                                             v(p.kx), v(p.ky), str(name),
                                                             str(c.direction))
                                            : c.two_variable(ctx(), 6, v(p.x), v(p.y), v(p.j),
                                                             v(p.kx), v(p.ky), str(name))),
                          want);
                // Only the first two points reach the short forms, which take 4 arguments with a
                // direction and 3 without.
                if (p.j == 0 && p.kx == 0 && p.ky == 0) {
                    EXPECT_EQ(value_of(directed ? c.two_variable(ctx(), 4, v(p.x), v(p.y),
                                                                 str(name), str(c.direction))
                                                : c.two_variable(ctx(), 3, v(p.x), v(p.y),
                                                                 str(name))),
                              want);
                }
            }
        }
    }
}

// The long form's order is x, y, j, kx, ky, string, direction, so the string stands at 3 or 6 and
// the direction at 4 or 7. The row with both "h4" and "x" wrong reports the string, which fixes
// that check before the direction's. The direction must be exactly one capital H, V or D. Unlike
// the absent B-spline above, a coiflet absent from the bank is reported at the string's position.
TEST_F(NamedWavelets, TwoVariableRenumbering) {
    ExpectErrors({
        {"complex y", mother2d(ctx(), 4, v(0), v(0, 1), str("haar"), str("D")), "must be real",
         2},
        {"lower-case direction", mother2d(ctx(), 4, v(0), v(0), str("haar"), str("d")),
         "invalid 2d wavelet string", 4},
        {"two letters", mother2d(ctx(), 4, v(0), v(0), str("haar"), str("DD")),
         "invalid 2d wavelet string", 4},
        {"empty direction", mother2d(ctx(), 4, v(0), v(0), str("haar"), str("")),
         "invalid 2d wavelet string", 4},
        {"lower-case direction, long",
         dlmother2d(ctx(), 7, v(0), v(0), v(0), v(0), v(0), str("haar"), str("h")),
         "invalid 2d wavelet string", 7},
        {"unknown string, short", mother2d(ctx(), 4, v(0), v(0), str("h4"), str("x")),
         "invalid filter wavelet string", 3},
        {"unknown string, long",
         mother2d(ctx(), 7, v(0), v(0), v(0), v(0), v(0), str("h4"), str("H")),
         "invalid filter wavelet string", 6},
        {"Bspline order 0", father2d(ctx(), 3, v(0), v(0), str("bs10")),
         "must be positive integer", 3},
        {"coiflet out of the bank",
         dlfather2d(ctx(), 6, v(0), v(0), v(0), v(0), v(0), str("c8")), "filter unimplemented",
         6},
        {"fractional j", father2d(ctx(), 6, v(0), v(0), v(0.5), v(0), v(0), str("haar")),
         "must be integer", 3},
        {"complex j", father2d(ctx(), 6, v(0), v(0), v(0, 1), v(0), v(0), str("haar")),
         "must be real", 3},
        {"fractional kx",
         mother2d(ctx(), 7, v(0), v(0), v(0), v(0.5), v(0), str("haar"), str("H")),
         "must be integer", 4},
        {"ky out of range",
         dlmother2d(ctx(), 7, v(0), v(0), v(0), v(0), v(3e9), str("haar"), str("V")),
         "invalid level", 5},
        {"five arguments", mother2d(ctx(), 5, v(0), v(0), str("haar"), str("H"), v(0)),
         "Wrong number of Arguments", 0},
        {"four arguments", father2d(ctx(), 4, v(0), v(0), v(0), str("haar")),
         "Wrong number of Arguments", 0},
        {"string for y", father2d(ctx(), 3, v(0), str("a"), str("haar")), "non-scalar value", 2},
        {"scalar for the direction", mother2d(ctx(), 4, v(0), v(0), str("haar"), v(0)),
         "must be string", 4},
    });
    // The filter is current before the direction is refused.
    daub(4);
    EXPECT_ERROR(mother2d(ctx(), 4, v(0), v(0), str("d8"), str("Q")), "invalid 2d wavelet string",
                 4);
    // The length is 8 from "d8", not 4 from daub(4), although the call was refused.
    EXPECT_EQ(CurrentFilter::primal_lowpass_length, 8);
}

}  // namespace
