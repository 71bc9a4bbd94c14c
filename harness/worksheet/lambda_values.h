// The worksheet's user functions on the stand-in host: lambda values to and
// from host values, and host function values that evaluate a lambda.
#pragma once

#include <memory>
#include <string>

#include "harness/test_host.h"
#include "harness/worksheet/lambda.h"

// What went wrong inside a user function, for the worksheet to tell.
struct LambdaLog {
    int failures = 0;
    std::string first_failure;
};

// A scalar or an array as a lambda value; false with the reason for other
// values (strings, functions, errors, nested elements).
bool lambda_value_of(const Anyval* value, LambdaValue* out, std::string* why);

// A new host value: a scalar, or an array with an imaginary plane only
// when some element is complex.
Anyval* host_value_of(TestHost& host, const LambdaValue& value);

// A host function value that evaluates the lambda. When the argument or
// the body fails it answers the error value "user function failed" and
// notes the reason in `log`.
aLambda* host_function_of(TestHost& host, std::shared_ptr<const Lambda> lambda,
                          std::shared_ptr<LambdaLog> log);
