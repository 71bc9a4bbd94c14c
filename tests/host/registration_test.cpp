// The pack as the host finds it: by file name and exported names only.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

#include "harness/host_heap.h"
#include "harness/loader.h"

namespace {
// Checks the loaded pack's registration against a hand-written table of names and arities. One
// loader serves the whole suite, and each test first asserts that it loaded. The tests then
// compare the registration log, the raw words of the exported record table and the resolved entry
// symbols with the expected rows, and finally make one call through a record.
struct Row {
    const char* name;
    int arity;  // -1: Variable_to_Any
};

// The whole table in its order.
const Row kTable[] = {
    {"daublet", 1},       {"symmlet", 1},     {"coiflet", 1},       {"Bspline", 2},
    {"bl", 1},            {"dwt", -1},        {"idwt", -1},         {"dwts", 3},
    {"idwts", 3},         {"dwti", 3},        {"idwti", 3},         {"wpt", -1},
    {"iwpt", -1},         {"wpts", 3},        {"iwpts", 3},         {"wpti", 3},
    {"iwpti", 3},         {"wavelet", -1},    {"dlwavelet", -1},    {"waveterp", -1},
    {"swaveterp", 5},     {"wavelet2d", -1},  {"dlwavelet2d", -1},  {"waveterp2d", -1},
    {"swaveterp2d", 7},   {"get_subband", 3}, {"get_subband2d", 4}, {"put_subband", 4},
    {"put_subband2d", 5}, {"get_smooth", 2},  {"get_detail", 2},    {"put_smooth", 3},
    {"put_detail", 3},    {"get_smooth2d", 2}, {"get_detail2d", 3}, {"put_smooth2d", 3},
    {"put_detail2d", 4},  {"cpt", 2},         {"lct", 3},           {"icpt", 3},
    {"ilct", 4},          {"extract_basis", 2}, {"create_level", 2}, {"wavebs", 2},
    {"basis_display2d", 1}, {"best_basis", 2}, {"father", -1},      {"mother", -1},
    {"dlfather", -1},     {"dlmother", -1},   {"father2d", -1},     {"mother2d", -1},
    {"dlfather2d", -1},   {"dlmother2d", -1}, {"evaltbl", 2},       {"evalbs", 3},
    {"applytbl", 2},      {"applybs", 3},
};
// Taken from the table itself, so a row added above raises the expected count with it.
constexpr int kRows = static_cast<int>(std::size(kTable));

// The linker name of an entry: the arity dispatcher or the value-level entry.
std::string entry_symbol(const Row& row) {
    // Builds an Itanium C++ ABI mangled name, in which the function name is preceded by its
    // length: dwts with arity 3 gives _Z4dwtsP14KivCallContextP6AnyvalS2_S2_.
    std::string name = "_Z" + std::to_string(std::strlen(row.name)) + row.name +
                       "P14KivCallContext";
    // The suffix iz encodes an int followed by an ellipsis, so dwt gives
    // _Z3dwtP14KivCallContextiz.
    if (row.arity < 0) return name + "iz";
    name += "P6Anyval";
    // S2_ refers back to Anyval*, already spelled out once, so the loop starts at 1 and adds arity
    // - 1 repeats.
    for (int i = 1; i < row.arity; ++i) name += "S2_";
    return name;
}

class Registration : public ::testing::Test {
protected:
    // Runs once before the first test, so the tests must leave the shared loader usable for each
    // other.
    static void SetUpTestSuite() { pack = new PackLoader(PACK_LIBRARY_PATH); }
    static void TearDownTestSuite() {
        delete pack;
        pack = nullptr;
    }
    static PackLoader* pack;
};
PackLoader* Registration::pack = nullptr;
}  // namespace

TEST_F(Registration, LoadsAttachesAndRegistersWithOneIdentifier) {
    ASSERT_TRUE(pack->ok()) << pack->error();
    RegistrationLog& log = registration_log();
    EXPECT_EQ(log.module, pack->handle());
    auto unregister = reinterpret_cast<int (*)()>(pack->symbol("DllUnregisterServer"));
    ASSERT_NE(unregister, nullptr);
    // Must run before the comparison below, which needs the identifier logged by unregistering.
    EXPECT_EQ(unregister(), 0);
    ASSERT_NE(log.registered_pack, nullptr);
    EXPECT_EQ(log.registered_pack, log.unregistered_pack);
    // The identifier is immediately followed by the table's length.
    EXPECT_EQ(reinterpret_cast<const char*>(log.registered_pack) + 16,
              static_cast<const char*>(pack->symbol("numFuncs")));
}

TEST_F(Registration, EveryRowOfTheTableIsRegisteredInOrder) {
    ASSERT_TRUE(pack->ok()) << pack->error();
    ASSERT_EQ(*static_cast<const int32_t*>(pack->symbol("numFuncs")), kRows);
    // Fatal on a mismatch, because the loop indexes functions() up to kRows.
    ASSERT_EQ(static_cast<int>(pack->functions().size()), kRows);
    const uint32_t* words = static_cast<const uint32_t*>(pack->symbol("theKiv"));
    for (int i = 0; i < kRows; ++i) {
        const PackFunction& f = pack->functions()[i];
        SCOPED_TRACE(kTable[i].name);
        EXPECT_EQ(f.name, kTable[i].name) << "record " << i;
        EXPECT_EQ(f.arity, kTable[i].arity);
        EXPECT_EQ(f.entry, pack->symbol(entry_symbol(kTable[i]).c_str()));
        // A record is seven 32-bit words, so record 2 starts at word 14.
        const uint32_t* record = words + 7 * i;
        EXPECT_EQ(record[1], 0u);
        EXPECT_EQ(record[2], 0u);
        EXPECT_EQ(record[4], 0u);
        EXPECT_EQ(record[6], 0u);
        // The record names the exported counted string of its function.
        const sString* name = reinterpret_cast<const sString*>(record[3]);
        // Compares addresses, not text: the record must point at the exported string object
        // itself.
        EXPECT_EQ(name, pack->symbol(("string_" + f.name).c_str()));
        EXPECT_EQ(name->tag, TAG_STRING);
        // The stored size is one more than the character count, 4 for dwt.
        EXPECT_EQ(name->size, f.name.size() + 1);
    }
}

TEST_F(Registration, CallsThroughRecordsReachTheFrame) {
    ASSERT_TRUE(pack->ok()) << pack->error();
    ASSERT_FALSE(pack->functions().empty());
    const PackFunction& first = pack->functions().front();
    HostHeap heap;
    HostAllocator allocator{};
    allocator.heap = &heap;
    KivCallContext context{&allocator, nullptr};
    // A variable-arity entry gets two arguments, a fixed one exactly its arity.
    std::vector<Anyval*> values(first.arity < 0 ? 2 : first.arity, nullptr);
    Anyval illegal{TAG_ILLEGAL};
    // Every slot shares one value with an illegal tag, so the call must answer with an error value
    // rather than a result.
    for (Anyval*& v : values) v = &illegal;
    Anyval* result = pack->call(&context, first, values);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->tag, TAG_ERROR);
}
