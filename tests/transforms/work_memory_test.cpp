// Calls that stop part way (user interrupt, a step's failure, a trap) free
// their work memory: measured as the heap in use over repeated calls, with
// every host value of each call released. (The sanitized build's leak check
// shows the same; this shows it where that check is off.)
#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <functional>
#include <vector>

#include "builtin_filters.h"
#include "host/function_rows.h"
#include "tests/support/host_expectations.h"
#include "transforms/best_basis.h"
#include "transforms/packet_functions.h"
#include "transforms/packet_transforms.h"
#include "transforms/wavelet_transforms.h"

namespace {

size_t heap_in_use() { return mallinfo2().uordblks; }

class WorkMemoryTest : public ::testing::Test {
protected:
    aMatrix* data(int rows, int cols) {
        std::vector<std::vector<double>> m(static_cast<size_t>(rows),
                                           std::vector<double>(static_cast<size_t>(cols)));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                m[r][c] = std::sin(r + 2.0 * c);
        return inputs.matrix(m);
    }

    // The call's answer is the error, and repeating it leaves the heap as
    // it was. The first rounds select the filter and fill the allocator's
    // caches of freed blocks (which count as in use); after them a leak
    // shows as growth.
    void expect_no_work_memory_left(const std::function<Anyval*(KivCallContext*)>& call,
                                    int interrupt_at, const char* text, int position) {
        calls.interrupt_from_poll = interrupt_at;
        size_t before = 0;
        for (int round = 0; round < 16; ++round) {
            if (round == 12)
                before = heap_in_use();
            calls.polls = 0;
            EXPECT_ERROR(call(calls.context()), text, position);
            calls.heap().release_all();
        }
        EXPECT_EQ(heap_in_use(), before) << text << " at poll " << interrupt_at;
        calls.interrupt_from_poll = 0;
    }

    TestHost inputs;
    TestHost calls;
};

TEST_F(WorkMemoryTest, InterruptedAndFailedTransforms) {
    aMatrix* d4 = filter_matrix(inputs, daublet_registry[2]);
    aMatrix* pair = filter_matrix(inputs, bspline_registry[5]);
    aMatrix* vector = data(64, 1);
    aMatrix* matrix = data(16, 16);
    aMatrix* wide = data(32, 8);
    Anyval* two = inputs.scalar(2);
    Anyval* three = inputs.scalar(3);
    expect_no_work_memory_left([&](KivCallContext* c) { return dwt(c, 3, vector, three, d4); }, 2,
                               "interrupted", 0);
    expect_no_work_memory_left([&](KivCallContext* c) { return idwt(c, 3, matrix, two, d4); }, 11,
                               "interrupted", 0);
    expect_no_work_memory_left([&](KivCallContext* c) { return dwts(c, matrix, two, pair); }, 20,
                               "interrupted", 0);
    expect_no_work_memory_left([&](KivCallContext* c) { return idwts(c, matrix, two, pair); }, 1,
                               "interrupted", 0);
    expect_no_work_memory_left([&](KivCallContext* c) { return idwti(c, vector, three, d4); }, 3,
                               "interrupted", 0);
    // 8 columns at level 2 leave rows of 4 < 2 x 4 taps: the step refuses
    // the second level.
    expect_no_work_memory_left([&](KivCallContext* c) { return dwti(c, wide, two, d4); }, 0,
                               "invalid level", 2);
}

// Packet transforms that trap in a step or are interrupted, and functions
// on packets and searches whose user function traps, each with its trees,
// row buffer and column pointers live when the call ends.
TEST_F(WorkMemoryTest, TrappedAndInterruptedPacketCalls) {
    Anyval* d4 = filter_matrix(inputs, daublet_registry[2]);
    Anyval* pair = filter_matrix(inputs, bspline_registry[5]);
    aMatrix* trapping = data(16, 16);
    for (int r = 12; r < 16; ++r)
        trapping->re[15 * trapping->ld + r] = INFINITY;
    Anyval* matrix = data(16, 16);
    Anyval* basis = inputs.matrix({{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {2, 2, 2}, {2, 2, 3},
                                   {2, 3, 2}, {2, 3, 3}});
    Anyval* two = inputs.scalar(2);
    Anyval* table = wpts(inputs.context(), matrix, two, pair);
    ASSERT_EQ(table->tag, TAG_ARRAY);
    int calls_seen = 0;
    Anyval* trap_at_fifth = inputs.function([&](Anyval* x) -> Anyval* {
        volatile double zero = 0.0;
        return ++calls_seen % 5 == 0 ? inputs.scalar(0.0 / zero) : x;
    });
    Anyval* cost_trap = inputs.function([&](Anyval* x) -> Anyval* {
        volatile double huge = 1e308;
        return ++calls_seen % 100 == 0 ? inputs.scalar(huge * huge) : x;
    });
    auto trap = [&](std::function<Anyval*(KivCallContext*)> call, const char* text) {
        expect_no_work_memory_left(call, 0, text, 0);
    };
    trap([&](KivCallContext* c) { return wpts(c, trapping, basis, pair); },
         "floating point error");
    trap([&](KivCallContext* c) { return iwpts(c, trapping, basis, pair); },
         "floating point error");
    trap([&](KivCallContext* c) { return wpti(c, trapping, two, d4); }, "floating point error");
    trap([&](KivCallContext* c) { return iwpt(c, trapping, basis, d4); }, "floating point error");
    trap([&](KivCallContext* c) { return evaltbl(c, table, trap_at_fifth); },
         "floating point error");
    trap([&](KivCallContext* c) { return applybs(c, matrix, basis, trap_at_fifth); },
         "floating point error");
    trap([&](KivCallContext* c) { return best_basis(c, table, cost_trap); }, "overflow");
    expect_no_work_memory_left([&](KivCallContext* c) { return iwpts(c, matrix, basis, pair); },
                               2, "interrupted", 0);
    expect_no_work_memory_left([&](KivCallContext* c) { return wpts(c, matrix, basis, pair); },
                               3, "interrupted", 0);
}

}  // namespace
