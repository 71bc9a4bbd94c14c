// Calls that stop part way (user interrupt, a step's failure) free their
// work memory: measured as the heap in use over repeated calls, with every
// host value of each call released.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <functional>
#include <vector>

#include "builtin_filters.h"
#include "host/function_rows.h"
#include "tests/support/host_expectations.h"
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

}  // namespace
