#include "harness/worksheet/expression.h"

#include <cctype>
#include <cstdlib>

namespace {
class Parser {
public:
    explicit Parser(const std::string& s) : s_(s) {}

    bool parse(Expression* out, ParseError* error) {
        bool ok = expression(out) && (skip(), pos_ == s_.size() || fail("unexpected text"));
        if (!ok) *error = ParseError{error_, error_pos_ + 1};
        return ok;
    }

private:
    // A reference, so the source has to outlive the parser; parse_expression makes and uses the
    // parser in one statement.
    const std::string& s_;
    size_t pos_ = 0;
    std::string error_;
    size_t error_pos_ = 0;

    bool fail(const char* why) {
        // The first failure wins, as it lies closest to the cause.
        if (error_.empty()) {
            error_ = why;
            error_pos_ = pos_;
        }
        return false;
    }
    void skip() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    // Moves past blanks even when the answer is false, so a caller that wants to go back must save
    // the position itself.
    bool peek(char c) {
        skip();
        return pos_ < s_.size() && s_[pos_] == c;
    }
    bool take(char c) {
        if (!peek(c)) return false;
        ++pos_;
        return true;
    }

    bool expression(Expression* out) {
        skip();
        if (pos_ >= s_.size()) return fail("expression expected");
        char c = s_[pos_];
        if (c == '"') return string(out);
        if (c == '[') return matrix(out);
        if (c == '(') {
            ++pos_;
            return expression(out) && (take(')') || fail("')' expected"));
        }
        // A sign belongs to a number here, so -2 is accepted but -f(2) fails with "number
        // expected".
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.')
            return number(out);
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_')
            return starts_lambda() ? lambda(out) : call(out);
        return fail("expression expected");
    }

    // A name followed by "->".
    bool starts_lambda() const {
        // Looks ahead on a copy of the position; x -> x+1 and f(1) both start with a name, and the
        // chosen rule must read it from its start.
        size_t p = pos_;
        while (p < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[p])) || s_[p] == '_'))
            ++p;
        while (p < s_.size() && std::isspace(static_cast<unsigned char>(s_[p]))) ++p;
        return s_.compare(p, 2, "->") == 0;
    }

    bool lambda(Expression* out) {
        std::string why;
        out->type = Expression::Type::lambda;
        // Lambda::parse moves pos_ to the end of the body, or to the place of the error, so the
        // column reported is one in the whole source.
        out->lambda = Lambda::parse(s_, &pos_, &why);
        if (!out->lambda) {
            error_ = why;
            error_pos_ = pos_;
            return false;
        }
        return true;
    }

    // A real number, an imaginary one (2i), or a complex one (3-4i).
    bool number(Expression* out) {
        double first;
        if (!real(&first)) return fail("number expected");
        out->type = Expression::Type::number;
        if (take('i')) {
            out->im = first;
            return true;
        }
        out->re = first;
        // What follows may not be an imaginary part: in 1+2 the second number is read but no i
        // comes, so the position returns to just after 1 and the result stays real. The second
        // sign must touch its digits, since strtod takes 3 -4i but not 3 - 4i.
        size_t mark = pos_;
        skip();
        if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) {
            double second;
            if (real(&second) && take('i')) {
                out->im = second;
                return true;
            }
        }
        pos_ = mark;
        return true;
    }

    bool real(double* value) {
        skip();
        const char* start = s_.c_str() + pos_;
        char* end = nullptr;
        *value = std::strtod(start, &end);
        if (end == start) return false;
        pos_ += end - start;
        return true;
    }

    bool string(Expression* out) {
        // The string ends at the next quote; there are no escapes, so it cannot contain one.
        size_t close = s_.find('"', pos_ + 1);
        if (close == std::string::npos) return fail("unterminated string");
        out->type = Expression::Type::string;
        out->text = s_.substr(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
        return true;
    }

    bool matrix(Expression* out) {
        ++pos_;
        out->type = Expression::Type::matrix;
        // [] leaves rows empty, which is a matrix of no rows and not one empty row.
        if (take(']')) return true;
        out->rows.emplace_back();
        while (true) {
            Expression element;
            if (!expression(&element)) return false;
            out->rows.back().push_back(element);
            if (take(',')) continue;
            if (take(';')) {
                out->rows.emplace_back();
                continue;
            }
            if (take(']')) break;
            return fail("',', ';' or ']' expected");
        }
        // Checked after the closing bracket, so for [1, 2; 3] the column reported lies behind the
        // matrix.
        for (const auto& row : out->rows)
            if (row.size() != out->rows[0].size()) return fail("rows of unequal length");
        return true;
    }

    bool call(Expression* out) {
        size_t start = pos_;
        while (pos_ < s_.size() &&
               (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_'))
            ++pos_;
        out->type = Expression::Type::call;
        // The name is not checked here; evaluate_call finds out whether the pack has it.
        out->text = s_.substr(start, pos_ - start);
        if (!take('(')) return fail("'(' expected after a function name");
        if (take(')')) return true;
        while (true) {
            Expression argument;
            if (!expression(&argument)) return false;
            out->arguments.push_back(argument);
            if (take(',')) continue;
            if (take(')')) return true;
            return fail("',' or ')' expected");
        }
    }
};
}  // namespace

bool parse_expression(const std::string& source, Expression* out, ParseError* error) {
    return Parser(source).parse(out, error);
}
