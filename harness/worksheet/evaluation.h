// Evaluating worksheet expressions through the loaded pack, and printing
// the results.
#pragma once

#include <string>
#include <vector>

#include "harness/loader.h"
#include "harness/test_host.h"
#include "harness/worksheet/expression.h"

// A value, or an explanation of why the worksheet could not make one, and
// what went wrong inside user functions on the way.
struct Evaluated {
    Anyval* value = nullptr;
    std::string problem;
    std::vector<std::string> notes;
};

Evaluated evaluate(const Expression& e, const PackLoader& pack, TestHost& host);

// Plain text and JSON forms of a host value.
std::string format_text(const Anyval* value);
std::string format_json(const Anyval* value);
