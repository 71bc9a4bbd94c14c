// What the function reference must agree on with the pack: an entry for
// every registered function and for nothing else, call forms of exactly the
// counts each function accepts, and examples that print what is written
// beside them. Each check answers its failures, one readable line each.
#pragma once

#include <string>
#include <vector>

#include "harness/loader.h"
#include "tests/docs/reference_text.h"

struct Registered {
    std::string name;
    std::vector<int> arities;  // the argument counts it accepts, ascending
};

// The pack's records in table order. A variadic record's counts are those
// of 0 to 12 real scalars that it does not refuse with "Wrong number of
// Arguments".
std::vector<Registered> registered_functions(const PackLoader& pack);

// Format slips: those of reading, then per entry its call block, the shape
// of its call lines and an example that calls the entry's function.
std::vector<std::string> format_problems(const Reference& ref);
std::vector<std::string> missing_entries(const Reference& ref, const std::vector<Registered>& pack);
std::vector<std::string> unregistered_entries(const Reference& ref, const std::vector<Registered>& pack);
std::vector<std::string> arity_problems(const Reference& ref, const std::vector<Registered>& pack);

// Runs every worksheet block through the built worksheet, its expressions in
// order on standard input of one run.
std::vector<std::string> example_problems(const Reference& ref);
