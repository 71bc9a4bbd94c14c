// Numbers whose bits carry the nested-element mark (a NaN with the high word
// all ones): the worksheet never follows one as an address.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "harness/test_host.h"
#include "harness/worksheet/evaluation.h"
#include "tests/support/worksheet_runner.h"

namespace {

// Sign, exponent and the top of the payload all ones: high word 0xFFFFFFFF,
// low word 0x12345678.
const char marked_nan[] = "-nan(0xfffff12345678)";

void store_words(double* element, uint32_t low, uint32_t high) {
    const uint32_t words[2] = {low, high};
    std::memcpy(element, words, sizeof words);
}

TEST(WorksheetNestedMark, LiteralsWhoseNumbersReadAsNestedAreRefused) {
    const std::string m = marked_nan;
    struct Case {
        std::string expression;
        const char* element;
    };
    const Case cases[] = {
        {"[1; " + m + "]", "(2, 1)"},
        {"[1, 2; 3, (" + m + ")]", "(2, 2)"},
        {"[" + m + "+1i]", "(1, 1)"},
    };
    for (const char* json : {"", "--json"}) {
        for (const Case& c : cases) {
            std::vector<std::string> words = {c.expression};
            if (*json) words.insert(words.begin(), json);
            const WorksheetRun run = run_worksheet_words(words);
            const std::string why = std::string("matrix element ") + c.element +
                                    " is a NaN whose high word is all ones, which reads as a "
                                    "nested array, not a number";
            EXPECT_EQ(run.status, 1) << c.expression << " " << json;
            EXPECT_EQ(run.out, std::vector<std::string>{
                                   *json ? "{\"worksheet_error\": \"" + why + "\"}"
                                         : "error (worksheet): " + why})
                << c.expression << " " << json;
            EXPECT_EQ(run.err, std::vector<std::string>{"worksheet: " + why})
                << c.expression << " " << json;
        }
    }

    // Other NaNs stay numbers (the positive one has high word 0x7FFFFFFF),
    // and so does the marked one outside an array.
    EXPECT_EQ(run_worksheet({"[1; -nan]", m, "[+nan(0xfffff12345678)]"}),
              (std::vector<std::string>{"[1; -nan]", "-nan", "[nan]"}));
    EXPECT_EQ(run_worksheet({"[1; -nan]", m}, "--json"),
              (std::vector<std::string>{"[[1], [{\"number\": \"NaN\"}]]",
                                        "{\"number\": \"NaN\"}"}));
}

// An answer not marked as holding nested elements is printed as numbers,
// even where an element's low word is a value's address; one that is marked
// has its nested elements printed.
TEST(WorksheetNestedMark, PrintersFollowElementsOnlyInArraysMarkedNested) {
    TestHost host;
    aMatrix* inner = host.matrix({{5}, {6}});
    const uint32_t address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(inner));

    aMatrix* plain = host.matrix({{1}, {2}});
    store_words(&plain->re[1], address, 0xFFFFFFFFu);
    EXPECT_EQ(format_text(plain), "[1; -nan]");
    EXPECT_EQ(format_json(plain), "[[1], [{\"number\": \"NaN\"}]]");

    aMatrix* table = host.matrix({{0}, {3}});
    store_words(&table->re[0], address, 0xFFFFFFFFu);
    table->flags |= 2;
    EXPECT_EQ(format_text(table), "[[5; 6]; 3]");
    EXPECT_EQ(format_json(table), "[[[[5], [6]]], [3]]");
}

}  // namespace
