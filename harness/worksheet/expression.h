// Worksheet expressions: nested calls of registered functions over literals
// and user functions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "harness/worksheet/lambda.h"

struct Expression {
    enum class Type { number, string, matrix, call, lambda } type;
    double re = 0.0;
    double im = 0.0;
    std::string text;                               // string contents or function name
    std::vector<std::vector<Expression>> rows;      // matrix literal
    std::vector<Expression> arguments;              // call
    std::shared_ptr<const Lambda> lambda;           // user function x -> ...
};

// Why an expression does not parse, and the 1-based column where it stops.
struct ParseError {
    std::string message;
    size_t column = 0;
    std::string text() const { return message + " at column " + std::to_string(column); }
};

// Parses one expression; on failure answers false and says why in *error.
bool parse_expression(const std::string& source, Expression* out, ParseError* error);
