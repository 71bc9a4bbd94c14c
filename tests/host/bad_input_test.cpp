// Every registered function, called through its record as the host calls it,
// answers a value or an error value for arguments of every wrong tag, kind
// and value: it never crashes, traps out of its frame or answers nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "harness/loader.h"
#include "harness/test_host.h"

namespace {
// A pool of awkward arguments, made afresh for each call.
std::vector<Anyval*> awkward_values(TestHost& host) {
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    return {
        host.tagged(TAG_ILLEGAL),
        host.string("d4"),
        host.string(""),
        host.function([&](Anyval* a) { return a; }),
        host.function([&](Anyval*) { return host.scalar(nan); }),
        host.scalar(0),
        host.scalar(1),
        host.scalar(2),
        host.scalar(-1),
        host.scalar(2.5),
        host.scalar(nan),
        host.scalar(inf),
        host.scalar(1e300),
        host.scalar(4294967296.0),
        host.scalar(2147483647.0),
        host.scalar(-2147483648.0),
        host.scalar(268435453.0),
        host.scalar(1, 1),
        host.empty_matrix(0, 0),
        host.empty_matrix(4, 1),
        host.matrix({{nan}}),
        host.vector({1, 2, 3, 4, 5, 6, 7, 8}),
        host.vector({1, 2, 3}),
        host.matrix({{1, 2}, {3, 4}}),
        host.matrix({{0, 1, 0}, {1, 0, 0}, {1, 1, 0}}),
        host.matrix({{inf, 1}, {1, -inf}}),
        host.complex_matrix({{1, 2}}, {{0, 1}}),
        host.matrix({{0.5, 0.5}, {0.5, -0.5}}),
    };
}

bool is_host_value(const Anyval* v) {
    if (!v) return false;
    switch (v->tag) {
        case TAG_ERROR:
        case TAG_SCALAR:
        case TAG_STRING:
        case TAG_ARRAY: return true;
    }
    return false;
}
}  // namespace

TEST(BadInput, EveryFunctionAnswersAValue) {
    PackLoader pack(PACK_LIBRARY_PATH);
    ASSERT_TRUE(pack.ok()) << pack.error();
    std::mt19937 random(20261219);
    for (const PackFunction& f : pack.functions()) {
        SCOPED_TRACE(f.name);
        std::vector<int> counts;
        if (f.arity >= 0)
            counts = {f.arity};
        else
            counts = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        for (int count : counts) {
            for (int trial = 0; trial < 200; ++trial) {
                TestHost host;
                host.interrupt_from_poll = trial % 7 == 6 ? 1 + trial % 5 : 0;
                std::vector<Anyval*> pool = awkward_values(host);
                std::vector<Anyval*> values;
                for (int i = 0; i < count; ++i) values.push_back(pool[random() % pool.size()]);
                Anyval* result = pack.call(host.context(), f, values);
                ASSERT_TRUE(is_host_value(result)) << count << " arguments, trial " << trial;
            }
        }
    }
}
