// Expressions that the worksheet answers itself, because they do not parse or
// cannot be handed to the pack: each takes its result's line, in a form that
// no result of the pack has, so that a batch lines up with its input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/worksheet_runner.h"

namespace {

// One row is checked in both output modes. The err text is shared by the two, because --json
// changes only what goes to standard output.
struct Refused {
    std::string expression;
    const char* text;  // the line in text mode
    const char* json;  // the line with --json
    const char* err;   // what standard error tells
};

// Columns count from 1 and may lie one past the end: "daublet(2" has 9 characters, so the missing
// bracket is reported at column 10. An unterminated string is reported at its opening quote, and
// unequal rows just past the closing bracket (column 9 of "[1, 2; 3]", so 10). The dwt row passes
// 13 arguments, one over the limit of 12. The empty expression is refused here because it is given
// as a word; as a line of a batch it would be skipped.
const Refused refused[] = {
    {"daublet(2", "error (parse): ',' or ')' expected at column 10",
     R"({"parse_error": "',' or ')' expected", "column": 10})",
     "worksheet: ',' or ')' expected at column 10"},
    {"", "error (parse): expression expected at column 1",
     R"({"parse_error": "expression expected", "column": 1})",
     "worksheet: expression expected at column 1"},
    {"\"d4", "error (parse): unterminated string at column 1",
     R"({"parse_error": "unterminated string", "column": 1})",
     "worksheet: unterminated string at column 1"},
    {"[1, 2; 3]", "error (parse): rows of unequal length at column 10",
     R"({"parse_error": "rows of unequal length", "column": 10})",
     "worksheet: rows of unequal length at column 10"},
    {"best_basis([1; 2], x -> y)", "error (parse): unknown name 'y' at column 25",
     R"({"parse_error": "unknown name 'y'", "column": 25})",
     "worksheet: unknown name 'y' at column 25"},
    {"foo(1)", "error (worksheet): no function named foo",
     R"({"worksheet_error": "no function named foo"})", "worksheet: no function named foo"},
    {"daublet(2, 3)", "error (worksheet): daublet takes 1 argument",
     R"({"worksheet_error": "daublet takes 1 argument"})",
     "worksheet: daublet takes 1 argument"},
    {"dwt([1; 2], 1, daublet(2), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)",
     "error (worksheet): dwt: the worksheet passes at most 12 arguments",
     R"({"worksheet_error": "dwt: the worksheet passes at most 12 arguments"})",
     "worksheet: dwt: the worksheet passes at most 12 arguments"},
    {"[1, daublet(2)]", "error (worksheet): matrix elements must be numbers",
     R"({"worksheet_error": "matrix elements must be numbers"})",
     "worksheet: matrix elements must be numbers"},
};

TEST(WorksheetRefusal, EachRefusedExpressionPrintsOneLineAndExitsOne) {
    for (const Refused& r : refused) {
        // The checks below do not stop the loop, so the trace tells which row a failure belongs
        // to.
        SCOPED_TRACE(r.expression);
        const WorksheetRun text = run_worksheet_words({r.expression});
        EXPECT_EQ(text.status, 1);
        // Comparing the whole vector also fails on an extra or a missing line, not just on a wrong
        // text.
        EXPECT_EQ(text.out, std::vector<std::string>{r.text});
        EXPECT_EQ(text.err, std::vector<std::string>{r.err});

        const WorksheetRun json = run_worksheet_words({"--json", r.expression});
        EXPECT_EQ(json.status, 1);
        EXPECT_EQ(json.out, std::vector<std::string>{r.json});
        EXPECT_EQ(json.err, std::vector<std::string>{r.err});
    }
}

// Read from standard input, every expression gives its line in order, the
// refused ones too; blank lines are not expressions.
TEST(WorksheetRefusal, ABatchLinesUpWithItsExpressions) {
    // Seven lines go in and five answers come out: "" and "  " take no line of their own.
    const std::vector<std::string> input = {
        "daublet(2)", "daublet(2", "", "  ", "foo(1)", "dwt([1; 2; 3], 1, daublet(2))", "[1]"};
    // Two entries for three failing expressions: the dwt call is refused by the pack, and its
    // error appears on standard output alone.
    const std::vector<std::string> err = {"worksheet: ',' or ')' expected at column 10",
                                          "worksheet: no function named foo"};

    const WorksheetRun text = run_worksheet_lines(input);
    // The status is 1 even though the last expression, "[1]", succeeds: a later success does not
    // clear an earlier failure.
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out, (std::vector<std::string>{
                            "[0.7071067811865475; 0.7071067811865475]",
                            "error (parse): ',' or ')' expected at column 10",
                            "error (worksheet): no function named foo",
                            "error: invalid level (position 2)",
                            "[1]",
                        }));
    EXPECT_EQ(text.err, err);

    const WorksheetRun json = run_worksheet_lines(input, {"--json"});
    EXPECT_EQ(json.status, 1);
    // The key tells who refused: "parse_error" and "worksheet_error" come from the worksheet,
    // plain "error" with a "position" from the pack. A new kind of refusal needs a key that the
    // pack's errors do not use.
    EXPECT_EQ(json.out, (std::vector<std::string>{
                            "[[0.7071067811865475], [0.7071067811865475]]",
                            R"({"parse_error": "',' or ')' expected", "column": 10})",
                            R"({"worksheet_error": "no function named foo"})",
                            R"({"error": "invalid level", "position": 2})",
                            "[[1]]",
                        }));
    EXPECT_EQ(json.err, err);
}

}  // namespace
