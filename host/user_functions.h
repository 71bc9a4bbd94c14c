// Calling user functions back through the host.
#pragma once

#include "host/host_values.h"

// A real function of one real variable, as numeric code sees it.
class double_to_double_func {
public:
    virtual double eval(const double* x) = 0;
    virtual bool failed() = 0;

protected:
    ~double_to_double_func() = default;
};

// A user function value called through the host evaluator. The value is kept
// in a host root cell for the wrapper's life. Once the user interrupts, every
// evaluation answers 0.0 without calling the host; the numeric code stops at
// its next interrupt poll.
class double_to_double_lambda : public double_to_double_func {
public:
    double_to_double_lambda(KivCallContext* context, aLambda* function);
    ~double_to_double_lambda();
    double_to_double_lambda(const double_to_double_lambda&) = delete;
    double_to_double_lambda& operator=(const double_to_double_lambda&) = delete;

    double eval(const double* x) override;
    bool failed() override;

private:
    KivCallContext* context_;
    RootCellInterface* root_cells_;
    RootCell* cell_;
    Anyval* result_;
    bool interrupted_;
    aComplex argument_;
    // When the host refuses root cells the value is held here instead.
    aLambda* function_;
};

// Calls a user function with `argument` as its one-element argument list.
// Answers false when the user interrupted; else the result is in *result.
bool call_user_function(KivCallContext* context, aLambda* function, Anyval* argument,
                        Anyval** result);
