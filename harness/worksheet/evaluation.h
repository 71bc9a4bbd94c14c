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

// The worksheet's own answer for an expression that does not parse, or that
// it cannot hand to the pack (no function of that name, a literal it cannot
// store): printed where the result would be, in a form no host value takes.
struct Refusal {
    enum class Kind { parse, worksheet } kind;
    std::string message;
    size_t column = 0;  // parse errors: where the expression stops, 1-based

    static Refusal parse(const ParseError& e) { return {Kind::parse, e.message, e.column}; }
    static Refusal worksheet(std::string why) { return {Kind::worksheet, std::move(why)}; }
    // As standard error tells it.
    std::string text() const;
};
std::string format_refusal_text(const Refusal& refusal);
std::string format_refusal_json(const Refusal& refusal);
