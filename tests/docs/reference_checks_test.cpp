// The checks of the reference on small texts: a sound one passes, and each
// kind of slip (a changed digit, a missing entry, an extra entry, a wrong
// count of arguments) is told with the entry, the expression and the
// difference.
#include <gtest/gtest.h>

#include <functional>

#include "tests/docs/reference_checks.h"

namespace {
const char kSound[] = R"(# Function reference
## Filters
### `daublet`
```call
daublet(n)
```
```worksheet
> daublet(2)
[0.7071067811865475; 0.7071067811865475]
```
### `dwt`
```call
dwt(data, level, filter)
dwt(data, level, filter, offsets)
dwt(data, level, filter, offsets, flags)
```
```worksheet
> dwt([1; 2; 3; 4], 1, daublet(2))
[2.1213203435596424; 4.949747468305832; -0.7071067811865475; -0.7071067811865475]
> dwt([1; 2; 3], 1, daublet(2))
error: invalid level (position 2)
```
)";

// A fixed list in place of the loaded pack, matching the two entries above, so the checks of
// entries and counts do not depend on what the pack registers.
const std::vector<Registered> kPack = {{"daublet", {1}}, {"dwt", {3, 4, 5}}};

std::string edited(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

using Check = std::function<std::vector<std::string>(const Reference&)>;
// The wrappers give all checks one signature, with kPack filled in where a check needs the
// functions, so a table can hold any of them.
const Check kFormat = [](const Reference& r) { return format_problems(r); };
const Check kMissing = [](const Reference& r) { return missing_entries(r, kPack); };
const Check kUnregistered = [](const Reference& r) { return unregistered_entries(r, kPack); };
const Check kArity = [](const Reference& r) { return arity_problems(r, kPack); };
const Check kExamples = [](const Reference& r) { return example_problems(r); };

TEST(ReferenceChecks, ASoundReferencePassesEveryCheck) {
    const Reference ref = read_reference(kSound);
    // The counts are checked first because a reader that found no entries or blocks would let
    // several checks pass on nothing.
    ASSERT_EQ(ref.entries.size(), 2u);
    EXPECT_EQ(ref.blocks.size(), 2u);
    for (const Check& check : {kFormat, kMissing, kUnregistered, kArity, kExamples})
        EXPECT_EQ(check(ref), std::vector<std::string>{});
}

TEST(ReferenceChecks, EachSlipIsTold) {
    // Each case makes one edit and runs one check, and the whole list of messages must match,
    // wording and order included. The changed digit is the last decimal of a result, which shows
    // that results are compared as text with no tolerance. Renaming the dwt heading to daublet
    // gives two messages, in the order of kPack: daublet twice, then dwt missing.
    struct Case {
        const char* slip;
        const char* from;
        const char* to;
        Check check;
        std::vector<std::string> told;
    } cases[] = {
        {"a changed digit", "-0.7071067811865475]", "-0.7071067811865476]", kExamples,
         {"`dwt`, line 18: dwt([1; 2; 3; 4], 1, daublet(2))\n"
          "  expected: [2.1213203435596424; 4.949747468305832; -0.7071067811865475; -0.7071067811865476]\n"
          "  printed:  [2.1213203435596424; 4.949747468305832; -0.7071067811865475; -0.7071067811865475]"}},
        {"an expression that does not parse", "> daublet(2)", "> daublet(2", kExamples,
         {"`daublet`, line 8: daublet(2\n"
          "  expected: [0.7071067811865475; 0.7071067811865475]\n"
          "  printed:  error (parse): ',' or ')' expected at column 10\n"
          "  notes:    worksheet: ',' or ')' expected at column 10"}},
        {"a missing entry", "### `dwt`", "### Transforms", kMissing, {"`dwt` is registered but has no entry"}},
        {"an entry twice", "### `dwt`", "### `daublet`", kMissing,
         {"`daublet` has 2 entries (lines 3, 11)", "`dwt` is registered but has no entry"}},
        {"an extra entry", "### `dwt`", "### `dwt2`", kUnregistered,
         {"entry `dwt2` (line 11) names a function that is not registered"}},
        {"a wrong count of arguments", "dwt(data, level, filter, offsets)\n", "dwt(data, level)\n", kArity,
         {"`dwt` (line 11): a call form of 2 arguments, but dwt takes 3, 4 or 5",
          "`dwt` (line 11): dwt takes 4 arguments, but no call form has 4"}},
        {"a count given twice", "dwt(data, level, filter, offsets)\n", "dwt(data, level, f)\n", kArity,
         {"`dwt` (line 11): 2 call forms of 3 arguments",
          "`dwt` (line 11): dwt takes 4 arguments, but no call form has 4"}},
        {"a call line of another shape", "daublet(n)", "daublet n", kFormat,
         {"`daublet` (line 3): call line 5 is not NAME(arg, arg, ...): daublet n"}},
        {"an example that does not call its entry", "> daublet(2)", "> symmlet(4)", kFormat,
         {"`daublet` (line 3) has no worksheet example that calls daublet"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slip);
        // The edit works on a copy of the sound text, so the cases do not build on each other.
        EXPECT_EQ(c.check(read_reference(edited(kSound, c.from, c.to))), c.told);
    }
}

TEST(ReferenceChecks, VariadicCountsAreThoseThePackAccepts) {
    PackLoader loader(PACK_LIBRARY_PATH);
    ASSERT_TRUE(loader.ok()) << loader.error();
    const std::vector<Registered> pack = registered_functions(loader);
    // An unknown name gives an empty list, which then fails the comparison with the expected
    // counts.
    auto counts = [&](const std::string& name) {
        for (const Registered& r : pack)
            if (r.name == name) return r.arities;
        return std::vector<int>{};
    };
    EXPECT_EQ(counts("daublet"), std::vector<int>({1}));
    EXPECT_EQ(counts("dwt"), std::vector<int>({3, 4, 5}));
    EXPECT_EQ(counts("waveterp2d"), std::vector<int>({7, 8, 9}));
    // Accepted counts may have gaps: father takes 2 or 4 but not 3, and mother2d 4 or 7. This is
    // why each count is probed on its own instead of keeping a lowest and a highest one.
    EXPECT_EQ(counts("father"), std::vector<int>({2, 4}));
    EXPECT_EQ(counts("mother2d"), std::vector<int>({4, 7}));
}
}  // namespace
