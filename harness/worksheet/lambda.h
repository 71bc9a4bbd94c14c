// The worksheet's user functions: `x -> body` with one parameter, over
// complex scalars and complex arrays.
//
//   body      := compare
//   compare   := sum (('<' | '>' | '<=' | '>=' | '==' | '!=') sum)*
//   sum       := product (('+' | '-') product)*
//   product   := unary (('*' | '/') unary)*
//   unary     := ('-' | '+') unary | power
//   power     := primary ('^' unary)?
//   primary   := number | number 'i' | name | name '(' body (',' body)* ')'
//              | '(' body ')'
//
// Every operator works element by element; a scalar meets every element of
// an array, two arrays must have one size. Comparisons, min, max and sign
// take real values and answer 1 or 0. Real values use real arithmetic
// (sqrt(-1) is not i), complex ones complex arithmetic.
#pragma once

#include <complex>
#include <memory>
#include <string>
#include <vector>

// A complex scalar, or a rows x cols complex array stored column by column.
struct LambdaValue {
    bool scalar = true;
    int rows = 1;
    int cols = 1;
    std::vector<std::complex<double>> elements{0.0};

    static LambdaValue number(std::complex<double> z) { return LambdaValue{true, 1, 1, {z}}; }
    static LambdaValue array(int rows, int cols) {
        return LambdaValue{false, rows, cols,
                           std::vector<std::complex<double>>(static_cast<size_t>(rows) * cols)};
    }
    bool real() const;
};

class Lambda {
public:
    // Parses `name -> body` from source[*pos]; the body ends where its
    // grammar does (at ',', ')', ']', ';' or the end). On success *pos is the
    // end of the body; on failure the answer is null and *error and *pos say
    // what and where.
    static std::shared_ptr<const Lambda> parse(const std::string& source, size_t* pos,
                                               std::string* error);

    // The function's value at `argument`; false with the reason when the
    // body cannot be evaluated (sizes that differ, a complex comparison).
    // Floating-point faults are left to the floating-point environment.
    bool apply(const LambdaValue& argument, LambdaValue* result, std::string* error) const;

    const std::string& text() const { return text_; }

    struct Node;
    ~Lambda();

private:
    Lambda();
    std::string text_;
    std::unique_ptr<Node> body_;
};
