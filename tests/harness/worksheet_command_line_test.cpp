// The worksheet's command line: its usage, mistaken options, arguments that
// only look like options, and its exit status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/worksheet_runner.h"

namespace {

const char usage_line[] = "usage: worksheet [--json] [--library PATH] [--pgm FILE] [EXPRESSION ...]";

TEST(WorksheetCommandLine, HelpPrintsTheUsageAndExitsWithoutLoadingThePack) {
    const WorksheetRun help = run_worksheet_words({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.err.empty());
    ASSERT_FALSE(help.out.empty());
    EXPECT_EQ(help.out[0], usage_line);
    std::string text;
    for (const std::string& line : help.out) text += line + "\n";
    for (const char* named : {"--json", "--library PATH", "--pgm FILE", "-h, --help",
                              "standard input", "README.md", "docs/functions.md",
                              "out.pgm, out-2.pgm, out-3.pgm", "blank input lines are skipped",
                              "error (parse): WHY at column N",
                              "{\"parse_error\": \"WHY\", \"column\": N}",
                              "error (worksheet): WHY", "{\"worksheet_error\": \"WHY\"}",
                              "Exit status: 0", "; 1 when", "2, before any expression"})
        EXPECT_NE(text.find(named), std::string::npos) << named;

    // -h is the same, whatever else is on the line, and needs no pack.
    const WorksheetRun short_help =
        run_worksheet_words({"--library", "/nonexistent/libwavelets.so", "daublet(4)", "-h"});
    EXPECT_EQ(short_help.status, 0);
    EXPECT_EQ(short_help.out, help.out);
    EXPECT_TRUE(short_help.err.empty());
}

TEST(WorksheetCommandLine, MistakenOptionsSaySoWithTheUsageAndExitTwo) {
    const std::vector<std::string> usage = run_worksheet_words({"--help"}).out;
    struct Case {
        std::vector<std::string> words;
        const char* why;
    };
    const Case cases[] = {
        {{"--jsn"}, "worksheet: unknown option --jsn"},
        {{"daublet(4)", "--json", "--h"}, "worksheet: unknown option --h"},
        {{"daublet(4)", "--library"}, "worksheet: --library needs a value"},
        {{"--pgm"}, "worksheet: --pgm needs a value"},
    };
    for (const Case& c : cases) {
        const WorksheetRun run = run_worksheet_words(c.words);
        EXPECT_EQ(run.status, 2) << c.why;
        EXPECT_TRUE(run.out.empty()) << c.why;  // nothing is evaluated
        ASSERT_FALSE(run.err.empty()) << c.why;
        EXPECT_EQ(run.err[0], c.why);
        EXPECT_EQ(std::vector<std::string>(run.err.begin() + 1, run.err.end()), usage) << c.why;
    }
}

TEST(WorksheetCommandLine, ArgumentsThatReadAsExpressionsStayExpressions) {
    const WorksheetRun numbers = run_worksheet_words({"-1.5", "--json", "-2i", "-.5e1"});
    EXPECT_EQ(numbers.status, 0);
    EXPECT_EQ(numbers.out, (std::vector<std::string>{"-1.5", "{\"re\": 0, \"im\": -2}", "-5"}));
    EXPECT_TRUE(numbers.err.empty());

    // A single dash and a letter is an expression, and answers as one.
    const WorksheetRun name = run_worksheet_words({"-x", "2"});
    EXPECT_EQ(name.status, 1);
    EXPECT_EQ(name.out,
              (std::vector<std::string>{"error (parse): number expected at column 1", "2"}));
    EXPECT_EQ(name.err, std::vector<std::string>{"worksheet: number expected at column 1"});
}

// 0 when every expression printed a result, 1 when one was refused or a
// picture could not be written (the others are still evaluated), 2 when
// nothing could be evaluated.
TEST(WorksheetCommandLine, TheExitStatusSaysWhetherEveryExpressionGaveAResult) {
    struct Case {
        std::vector<std::string> words;
        int status;
        std::vector<std::string> out;
        std::vector<std::string> err;
    };
    const Case cases[] = {
        // An error value of the pack is a result, and so is a value made with
        // a user function that failed; its note goes to standard error.
        {{"dwt([1; 2; 3], 1, daublet(2))", "2"}, 0, {"error: invalid level (position 2)", "2"}, {}},
        {{"evalbs([1; 2; 3; 4], [0, 0], v -> v*1i < 0)"},
         0,
         {"error: wavelet function must return real scalar or real array (position 3)"},
         {"worksheet: v -> v*1i < 0: < of complex values (1 of its calls in evalbs answered an "
          "error value)"}},
        {{"--json", "daublet(2", "daublet(2)"},
         1,
         {R"({"parse_error": "',' or ')' expected", "column": 10})",
          "[[0.7071067811865475], [0.7071067811865475]]"},
         {"worksheet: ',' or ')' expected at column 10"}},
        {{"--pgm", "/nonexistent/dir/out.pgm", "[1]", "[2]"},
         1,
         {"[1]", "[2]"},
         {"worksheet: cannot write /nonexistent/dir/out.pgm",
          "worksheet: cannot write /nonexistent/dir/out-2.pgm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[0]);
        const WorksheetRun run = run_worksheet_words(c.words);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }

    // A pack that cannot be loaded: nothing is evaluated, whatever follows.
    const WorksheetRun unloaded =
        run_worksheet_words({"--library", "/nonexistent/libwavelets.so", "daublet(2)"});
    EXPECT_EQ(unloaded.status, 2);
    EXPECT_TRUE(unloaded.out.empty());
    ASSERT_EQ(unloaded.err.size(), 1u);
    EXPECT_EQ(unloaded.err[0].rfind("worksheet: cannot load /nonexistent/libwavelets.so: ", 0), 0u)
        << unloaded.err[0];
}

// The whole file, or "missing" when there is none.
std::string contents_of(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return "missing";
    return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(WorksheetCommandLine, EveryArrayResultGetsItsOwnPicture) {
    char dir_template[] = "/tmp/worksheet-pgm-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const std::string dir = std::string(dir_template) + "/";

    // Numbers, strings and errors write no picture and take no number.
    const std::vector<std::string> lines = run_worksheet(
        {"[1, 2; 3, 4]", "2", "[300; -5.4]", "\"d4\"", "daublet(3)", "[7.5]"},
        "--pgm " + dir + "out.pgm");
    EXPECT_EQ(lines.size(), 6u);
    EXPECT_EQ(contents_of(dir + "out.pgm"), std::string("P5\n2 2\n255\n\x01\x02\x03\x04"));
    EXPECT_EQ(contents_of(dir + "out-2.pgm"), std::string("P5\n1 2\n255\n\xff\x00", 13));
    EXPECT_EQ(contents_of(dir + "out-3.pgm"), std::string("P5\n1 1\n255\n\x08"));
    EXPECT_EQ(contents_of(dir + "out-4.pgm"), "missing");

    // The number goes before the extension: the last dot of the file name on,
    // unless that dot begins the name.
    struct Case {
        const char* file;
        const char* second;
    };
    const Case cases[] = {
        {"picture", "picture-2"},
        {"a.b.pgm", "a.b-2.pgm"},
        {".pgm", ".pgm-2"},
    };
    for (const Case& c : cases) {
        run_worksheet({"[1]", "[2]"}, "--pgm " + dir + c.file);
        EXPECT_EQ(contents_of(dir + c.file), "P5\n1 1\n255\n\x01") << c.file;
        EXPECT_EQ(contents_of(dir + c.second), "P5\n1 1\n255\n\x02") << c.file;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
