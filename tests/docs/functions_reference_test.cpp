// docs/functions.md against the pack as built: one entry per registered
// function and none for others, call forms of the counts each accepts, and
// every example printing, through the worksheet, what is written beside it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "host/function_count.h"
#include "tests/docs/reference_checks.h"

namespace {
// The reference and the list of registered functions are made once for the suite and only read by
// the tests.
class FunctionsReference : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::ifstream in(REFERENCE_PATH);
        // The state is taken right after opening. A file that cannot be opened yields an empty
        // text, which SetUp then reports as unreadable.
        read = static_cast<bool>(in);
        reference = new Reference(read_reference(std::string(std::istreambuf_iterator<char>(in), {})));
        PackLoader loader(PACK_LIBRARY_PATH);
        loaded = loader.ok();
        // The records hold their own strings and counts, so they stay usable after the local
        // loader is gone.
        pack = new std::vector<Registered>(registered_functions(loader));
    }
    static void TearDownTestSuite() {
        delete reference;
        delete pack;
    }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a missing file or library
        // is told as such and not as a long list of missing entries.
        ASSERT_TRUE(read) << "cannot read " << REFERENCE_PATH;
        ASSERT_TRUE(loaded) << "cannot load " << PACK_LIBRARY_PATH;
        ASSERT_EQ(pack->size(), static_cast<size_t>(kFunctionCount));
    }
    static void report(const std::vector<std::string>& problems) {
        // ADD_FAILURE does not stop the test, so one run shows every problem.
        for (const std::string& p : problems) ADD_FAILURE() << p;
    }
    static inline bool read = false;
    static inline bool loaded = false;
    static inline Reference* reference = nullptr;
    static inline std::vector<Registered>* pack = nullptr;
};

TEST_F(FunctionsReference, FollowsTheFormat) { report(format_problems(*reference)); }

TEST_F(FunctionsReference, EveryRegisteredFunctionHasOneEntry) { report(missing_entries(*reference, *pack)); }

TEST_F(FunctionsReference, EveryEntryNamesARegisteredFunction) { report(unregistered_entries(*reference, *pack)); }

TEST_F(FunctionsReference, CallFormsGiveTheCountsEachFunctionAccepts) { report(arity_problems(*reference, *pack)); }

TEST_F(FunctionsReference, ExamplesPrintWhatIsWrittenBesideThem) {
    // Without any block the example check would have nothing to compare and would pass.
    EXPECT_FALSE(reference->blocks.empty()) << "no worksheet block";
    report(example_problems(*reference));
}
}  // namespace
