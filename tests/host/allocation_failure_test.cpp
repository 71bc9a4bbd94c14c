// Storage refused to the pack: functions of every part of it, called through
// their records, answer "out of memory" whichever of their allocations fails,
// leave no block of the pack's behind, and answer as before once storage is
// there again. The pack's allocations are told from the host's by their
// caller's module; only the pack's are refused. Calls that trap inside the
// computation are among them: a trap is one more way out of a call.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <vector>

#include "harness/loader.h"
#include "harness/test_host.h"
#include "tests/host/pack_allocations.h"
#include "tests/support/valid_calls.h"

namespace {

// What a call answers, as text: an error's message and position, or the
// shape of an array.
struct Summary {
    char text[96];
    bool operator==(const Summary& other) const { return std::strcmp(text, other.text) == 0; }
};

Summary summary(const Anyval* v) {
    Summary s{};
    if (!v)
        std::snprintf(s.text, sizeof s.text, "nothing");
    else if (v->tag == TAG_ERROR)
        std::snprintf(s.text, sizeof s.text, "%s at %d", error_text(v), error_position(v));
    else if (v->tag == TAG_ARRAY)
        std::snprintf(s.text, sizeof s.text, "array %d x %d", static_cast<const aMatrix*>(v)->rows,
                      static_cast<const aMatrix*>(v)->cols);
    else
        std::snprintf(s.text, sizeof s.text, "tag %u", v->tag);
    return s;
}

std::ostream& operator<<(std::ostream& out, const Summary& s) { return out << s.text; }

bool begins_with(const char* text, const char* prefix) {
    return prefix && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

std::vector<PackCall> calls(const PackLoader& pack) {
    std::vector<PackCall> all = valid_calls(pack);
    for (PackCall& c : trapping_calls()) all.push_back(std::move(c));
    return all;
}

}  // namespace

TEST(AllocationFailure, EveryAllocationOfThePackMayFail) {
    if (!pack_allocations::available())
        GTEST_SKIP() << "AddressSanitizer replaces malloc; the switch needs the C library's";
    PackLoader pack(PACK_LIBRARY_PATH);
    ASSERT_TRUE(pack.ok()) << pack.error();
    pack_allocations::watch(pack);

    for (const PackCall& call : calls(pack)) {
        SCOPED_TRACE(call.name);
        const PackFunction* f = pack.find(call.name);
        ASSERT_NE(f, nullptr);
        TestHost host;
        bool refused = false;
        auto run = [&](long granted) {
            std::vector<Anyval*> values = call.arguments(host);
            pack_allocations::refuse_after(granted);
            const Summary answer = summary(pack.call(host.context(), *f, values));
            refused = pack_allocations::refused();
            pack_allocations::refuse_after(-1);
            host.heap().release_all();
            return answer;
        };
        const Summary expected = call.first_answer ? Summary{} : run(-1);
        if (call.answer)
            ASSERT_STREQ(expected.text, call.answer);
        else
            ASSERT_EQ(std::strstr(expected.text, " at "), nullptr) << "the call itself fails: " << expected;
        // Until the object is made, a refusal answers the call's own way and
        // keeps nothing; once made it stays, and later refusals are plain.
        bool made = !call.first_answer;
        const char* refusal = call.refusal;
        for (long granted = 0;; ++granted) {
            SCOPED_TRACE(granted);
            const long held = pack_allocations::held();
            const Summary answer = run(granted);
            const bool own_refusal = refused && begins_with(answer.text, call.refusal);
            if (!made && pack_allocations::held() != held && !own_refusal) {
                made = true;
                refusal = "out of memory at ";
            } else {
                EXPECT_EQ(pack_allocations::held(), held) << "blocks left behind";
            }
            if (!refused) {
                EXPECT_STREQ(answer.text, call.first_answer ? call.first_answer : expected.text);
                break;
            }
            // Storage of the call's own answers "out of memory" at 0; a failing
            // table copy or basis check gives its text at its argument.
            EXPECT_TRUE(begins_with(answer.text, refusal) ||
                        begins_with(answer.text, call.check_refusal))
                << answer;
            ASSERT_LT(granted, 1000);
        }
        EXPECT_TRUE(made) << "no object was kept";
        // With storage, the call answers as before and keeps nothing new.
        const long held = pack_allocations::held();
        EXPECT_STREQ(run(-1).text, call.first_answer ? call.first_answer : expected.text);
        EXPECT_EQ(pack_allocations::held(), held);
    }
    pack_allocations::stop();
}
