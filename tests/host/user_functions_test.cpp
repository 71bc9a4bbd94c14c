/*
 * Runs host lambdas through the wrapper that makes them plain functions of a double, and through
 * the direct call helper. The host double counts calls, root cells and released interfaces, which
 * shows what the wrapper takes and gives back. Failure is reported apart from the number, so a
 * caller has to ask failed() after eval().
 */
#include "host/user_functions.h"

#include <gtest/gtest.h>

#include "tests/support/host_expectations.h"

TEST(DoubleToDoubleLambda, AnswersTheRealPartOfScalars) {
    TestHost host;
    // Answers 2x + 3i: eval() still returns the real part, 2 for x = 1, and the nonzero imaginary
    // part shows up in failed().
    aLambda* f = host.function([&](Anyval* x) -> Anyval* {
        return host.scalar(static_cast<aComplex*>(x)->re * 2, 3);
    });
    {
        double_to_double_lambda wrapper(host.context(), f);
        EXPECT_FALSE(wrapper.failed());  // no result yet
        double x = 1.0;
        EXPECT_EQ(wrapper.eval(&x), 2.0);
        EXPECT_TRUE(wrapper.failed());  // the imaginary part is not zero
        EXPECT_EQ(host.cells_taken, 1);
    }
    // Counted after the inner block because the wrapper's destructor gives the cell back.
    EXPECT_EQ(host.cells_freed, 1);
    EXPECT_EQ(host.interfaces_released, 1);
}

TEST(DoubleToDoubleLambda, NonScalarResultsCountAsZero) {
    TestHost host;
    double_to_double_lambda wrapper(host.context(),
                                    host.function([&](Anyval*) { return host.string("no"); }));
    double x = 1.0;
    EXPECT_EQ(wrapper.eval(&x), 0.0);
    EXPECT_TRUE(wrapper.failed());
}

TEST(DoubleToDoubleLambda, AnInterruptLatches) {
    TestHost host;
    // The first call answers 5 and the second is interrupted and yields 0; from then on eval()
    // returns 0 without asking the host.
    host.interrupt_from_call = 2;
    double_to_double_lambda wrapper(host.context(),
                                    host.function([&](Anyval*) { return host.scalar(5); }));
    double x = 1.0;
    EXPECT_EQ(wrapper.eval(&x), 5.0);
    EXPECT_EQ(wrapper.eval(&x), 0.0);
    EXPECT_EQ(wrapper.eval(&x), 0.0);
    EXPECT_EQ(host.function_calls, 2);  // the third evaluation did not call the host
    EXPECT_TRUE(wrapper.failed());
}

TEST(DoubleToDoubleLambda, WorksWithoutRootCells) {
    TestHost host;
    host.refuse_root_cells = true;
    {
        double_to_double_lambda wrapper(host.context(),
                                        host.function([&](Anyval*) { return host.scalar(7); }));
        double x = 0.0;
        EXPECT_EQ(wrapper.eval(&x), 7.0);
    }
    // With no cell obtained, evaluation still works and the destructor has nothing to release.
    EXPECT_EQ(host.cells_taken, 0);
    EXPECT_EQ(host.interfaces_released, 0);
}

TEST(CallUserFunction, PassesOneArgumentAndReportsInterrupts) {
    TestHost host;
    Anyval* seen = nullptr;
    aLambda* f = host.function([&](Anyval* a) {
        seen = a;
        return host.scalar(1);
    });
    Anyval* argument = host.vector({1, 2});
    Anyval* result = nullptr;
    EXPECT_TRUE(call_user_function(host.context(), f, argument, &result));
    EXPECT_EQ(seen, argument);
    EXPECT_EQ(result->tag, TAG_SCALAR);
    host.interrupt_from_call = 1;
    EXPECT_FALSE(call_user_function(host.context(), f, argument, &result));
}
