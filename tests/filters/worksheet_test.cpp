// The family functions as a user meets them: through the worksheet program,
// which loads the built library the way the host does.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/worksheet_runner.h"

namespace {

// Counting semicolons gives the number of rows in a printed matrix, which is one more than the
// count.
int count_of(const std::string& text, char c) {
    int n = 0;
    for (char x : text) n += x == c;
    return n;
}

TEST(Worksheet, FamilyFunctionsPrintTheirTapsAndTheirErrors) {
    const std::vector<std::string> lines = run_worksheet({
        "daublet(4)", "symmlet(8)", "coiflet(6)", "Bspline(3, 1)", "bl(1)",
        "daublet(3)", "Bspline(1.5, -1)", "Bspline(2, 3)", "bl(7)", "coiflet(8)",
    });
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0],
              "[0.4829629131445341; 0.8365163037378077; 0.2241438680420134; "
              "-0.1294095225512603]");
    // rfind with position 0 looks for a match at the very start, so a result of 0 means the line
    // begins with this text. Leading digits are enough here, and the 7 separators below confirm 8
    // taps.
    EXPECT_EQ(lines[1].rfind("[0.0322231006040", 0), 0u) << lines[1];
    EXPECT_EQ(count_of(lines[1], ';'), 7);
    EXPECT_EQ(lines[2].rfind("[-0.07273261951285", 0), 0u) << lines[2];
    EXPECT_EQ(count_of(lines[2], ';'), 5);
    // A B-spline prints as two columns, primal taps first and dual taps second.
    EXPECT_EQ(lines[3],
              "[-0.3535533905932738, 0.1767766952966369; 1.0606601717798214, 0.5303300858899107; "
              "1.0606601717798214, 0.5303300858899107; -0.3535533905932738, 0.1767766952966369]");
    EXPECT_EQ(count_of(lines[4], ';'), 38);
    EXPECT_NE(lines[4].find("; 0.81764640"), std::string::npos) << lines[4];
    EXPECT_EQ(lines[5], "error: must be even integer (position 1)");
    // The fractional first order is not what gets reported: the error points at the negative
    // second one.
    EXPECT_EQ(lines[6], "error: must be positive integer (position 2)");
    // Each order is acceptable alone but the pair has no filter, so no single argument is blamed
    // and the position is 0.
    EXPECT_EQ(lines[7], "error: filter unimplemented (position 0)");
    EXPECT_EQ(lines[8], "error: filter unimplemented (position 1)");
    EXPECT_EQ(lines[9], "error: filter unimplemented (position 1)");
}

TEST(Worksheet, JsonReadsBackExactly) {
    const std::vector<std::string> lines = run_worksheet(
        {"dwt([1; 2; 3; 4], 1, daublet(2))", "wpt([1; 2], 1, daublet(2))", "3-4i", "\"d4\"",
         "daublet(3)"},
        "--json");
    ASSERT_EQ(lines.size(), 5u);
    // The averages are (1 + 2)/√2 and (3 + 4)/√2, and both differences are -1/√2. The smooth half
    // comes first, then the detail half.
    EXPECT_EQ(lines[0], "[[2.1213203435596424], [4.949747468305832], [-0.7071067811865475], "
                        "[-0.7071067811865475]]");
    // A packet table: a column of nested arrays.
    EXPECT_EQ(lines[1], "[[[[1], [2]]], [[[2.1213203435596424], [-0.7071067811865475]]]]");
    EXPECT_EQ(lines[2], "{\"re\": 3, \"im\": -4}");
    EXPECT_EQ(lines[3], "\"d4\"");
    EXPECT_EQ(lines[4], "{\"error\": \"must be even integer\", \"position\": 1}");
    // Equality without a tolerance shows that the printed digits are enough to recover the same
    // double.
    EXPECT_EQ(std::stod("2.1213203435596424"), 3 / std::sqrt(2.0));
}

// JSON has no NaN or infinities: they are tagged objects, never strings, in
// every place a number goes.
TEST(Worksheet, JsonNonFiniteNumbersAreTaggedNotStrings) {
    // 1e309 exceeds the largest double, about 1.8e308, and so becomes infinity. The quoted words
    // are ordinary strings and must stay distinguishable from the numbers.
    const std::vector<std::string> lines = run_worksheet(
        {"1e309", "-1e309", "+nan", "\"Infinity\"", "\"NaN\"", "1e309-2i", "3+nani",
         "[1, +nan; -1e309, 2i]"},
        "--json");
    const std::vector<std::string> expected = {
        "{\"number\": \"Infinity\"}",
        "{\"number\": \"-Infinity\"}",
        "{\"number\": \"NaN\"}",
        "\"Infinity\"",
        "\"NaN\"",
        "{\"re\": {\"number\": \"Infinity\"}, \"im\": -2}",
        "{\"re\": 3, \"im\": {\"number\": \"NaN\"}}",
        "[[1, {\"number\": \"NaN\"}], [{\"number\": \"-Infinity\"}, {\"re\": 0, \"im\": 2}]]",
    };
    // Comparing whole vectors also checks the number of lines, so no separate size test is needed.
    EXPECT_EQ(lines, expected);
}

}  // namespace
