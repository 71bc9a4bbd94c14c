#include "harness/worksheet/evaluation.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "harness/worksheet/lambda_values.h"
#include "host/value_helpers.h"

namespace {
// Leaves value null, which is the sign callers test for; the text alone does not mark a failure.
Evaluated problem(std::string why) {
    Evaluated failed;
    failed.problem = std::move(why);
    return failed;
}
Evaluated made(Anyval* value, std::vector<std::string> notes = {}) {
    Evaluated result;
    result.value = value;
    result.notes = std::move(notes);
    return result;
}

Evaluated evaluate_matrix(const Expression& e, const PackLoader& pack, TestHost& host) {
    size_t rows = e.rows.size();
    // The width comes from the first row. The parser has already refused rows of unequal length,
    // so indexing by it stays in range.
    size_t cols = rows ? e.rows[0].size() : 0;
    std::vector<std::vector<double>> re(rows, std::vector<double>(cols));
    std::vector<std::vector<double>> im(rows, std::vector<double>(cols));
    bool complex = false;
    for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c < cols; ++c) {
            // An element may be a call as well as a literal, as long as its value is a scalar.
            Evaluated element = evaluate(e.rows[r][c], pack, host);
            if (!element.value) return element;
            if (element.value->tag != TAG_SCALAR)
                return problem("matrix elements must be numbers");
            auto* s = static_cast<aComplex*>(element.value);
            // Stored as it is, such a number would be taken for an element's
            // address wherever the array's flags are not read first.
            if (reads_as_nested(s->re))
                return problem("matrix element (" + std::to_string(r + 1) + ", " +
                               std::to_string(c + 1) +
                               ") is a NaN whose high word is all ones, which reads as a "
                               "nested array, not a number");
            re[r][c] = s->re;
            im[r][c] = s->im;
            // One nonzero imaginary part makes the whole matrix complex; [1, 0i] stays real and
            // gets no imaginary plane.
            complex = complex || s->im != 0.0;
        }
    return made(complex ? host.complex_matrix(re, im) : host.matrix(re));
}

// A user function given to a call, with what went wrong inside it.
struct UserFunctionArgument {
    // Kept so that a note can quote the function's text after the call.
    std::shared_ptr<const Lambda> lambda;
    // Shared with the host function made from the lambda, and read once the pack has returned.
    std::shared_ptr<LambdaLog> log;
};

Evaluated evaluate_call(const Expression& e, const PackLoader& pack, TestHost& host) {
    const PackFunction* function = pack.find(e.text);
    if (!function) return problem("no function named " + e.text);
    std::vector<Anyval*> values;
    std::vector<std::string> notes;
    std::vector<UserFunctionArgument> user_functions;
    for (const Expression& argument : e.arguments) {
        if (argument.type == Expression::Type::lambda) {
            UserFunctionArgument f{argument.lambda, std::make_shared<LambdaLog>()};
            values.push_back(host_function_of(host, f.lambda, f.log));
            user_functions.push_back(f);
            continue;
        }
        Evaluated v = evaluate(argument, pack, host);
        if (!v.value) return v;
        values.push_back(v.value);
        notes.insert(notes.end(), v.notes.begin(), v.notes.end());
    }
    Anyval* result = pack.call(host.context(), *function, values);
    if (!result)
        return problem(function->arity < 0
                           ? e.text + ": the worksheet passes at most 12 arguments"
                           : e.text + " takes " + std::to_string(function->arity) +
                                 (function->arity == 1 ? " argument" : " arguments"));
    for (const UserFunctionArgument& f : user_functions)
        if (f.log->failures)
            notes.push_back(f.lambda->text() + ": " + f.log->first_failure + " (" +
                            std::to_string(f.log->failures) + " of its calls in " + e.text +
                            " answered an error value)");
    return made(result, notes);
}

// The shortest text that reads back exactly, in plain or exponent form,
// whichever is shorter.
std::string number(double x) {
    char buffer[32];
    // to_chars writes no terminating zero, hence the string built from the range. The shortest
    // form of a double has at most 24 characters, which fits.
    auto [end, failure] = std::to_chars(buffer, buffer + sizeof buffer, x);
    return failure == std::errc() ? std::string(buffer, end) : std::string("?");
}

std::string complex_text(double re, double im) {
    if (im == 0.0) return number(re);
    std::string imaginary = number(im) + "i";
    if (re == 0.0) return imaginary;
    // A negative imaginary part brings its own sign: 3 and -4 give 3-4i, while 3 and 4 need the
    // added plus for 3+4i.
    return number(re) + (im < 0 ? "" : "+") + imaginary;
}

// JSON has no NaN or infinities, and a string would read as a string result:
// a non-finite number is an object that names it in the spelling that
// parsers of numbers read back.
std::string json_number(double x) {
    if (std::isnan(x)) return "{\"number\": \"NaN\"}";
    if (std::isinf(x))
        return x > 0 ? "{\"number\": \"Infinity\"}" : "{\"number\": \"-Infinity\"}";
    return number(x);
}

std::string json_scalar(double re, double im) {
    // A zero imaginary part is dropped, so a real value prints as a bare number and not as an
    // object.
    if (im == 0.0) return json_number(re);
    return "{\"re\": " + json_number(re) + ", \"im\": " + json_number(im) + "}";
}

std::string json_string(const char* text) {
    std::string out = "\"";
    for (const char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

template <typename Element, typename Scalar>
std::string format_array(const aMatrix* m, Element element, Scalar scalar, const char* open,
                         const char* row_sep, const char* col_sep, const char* close,
                         bool rows_bracketed) {
    // Only an array marked as holding nested elements has any: elsewhere an
    // element with the nested mark is a NaN like any other.
    const bool holds_nested = m->flags & MATRIX_HOLDS_NESTED;
    // The same walk serves both printers: a 2 x 2 array reads [1, 2; 3, 4] as text, with rows
    // parted by the separator, and [[1, 2], [3, 4]] as JSON, with rows in brackets of their own.
    // Without rows both give [].
    std::string out = open;
    for (int r = 0; r < m->rows; ++r) {
        if (r) out += row_sep;
        if (rows_bracketed) out += "[";
        for (int c = 0; c < m->cols; ++c) {
            if (c) out += col_sep;
            int index = c * m->ld + r;
            // The flag is tested before the element's bits, because a NaN could otherwise be
            // followed as an address. A nested value goes back to the printer that was passed in,
            // so nesting may go to further depths.
            if (holds_nested && is_nested_element(m->re, index))
                out += element(nested_value(m->re, index));
            else
                out += scalar(matrix_real(m, r, c), matrix_imag(m, r, c));
        }
        if (rows_bracketed) out += "]";
    }
    return out + close;
}
}  // namespace

Evaluated evaluate(const Expression& e, const PackLoader& pack, TestHost& host) {
    switch (e.type) {
        case Expression::Type::number: return made(host.scalar(e.re, e.im));
        case Expression::Type::string: return made(host.string(e.text.c_str()));
        case Expression::Type::matrix: return evaluate_matrix(e, pack, host);
        case Expression::Type::call: return evaluate_call(e, pack, host);
        case Expression::Type::lambda:
            // Lambdas among a call's arguments do not come this way; this serves one standing
            // alone or as a matrix element, where evaluate_matrix then refuses it.
            return made(host_function_of(host, e.lambda, std::make_shared<LambdaLog>()));
    }
    return problem("unknown expression");
}

// The value must not be null: its tag is read at once, so a caller checks Evaluated::value first.
std::string format_text(const Anyval* value) {
    switch (value->tag) {
        case TAG_ERROR:
            return std::string("error: ") + error_text(value) + " (position " +
                   std::to_string(error_position(value)) + ")";
        case TAG_SCALAR: {
            auto* s = static_cast<const aComplex*>(value);
            return complex_text(s->re, s->im);
        }
        // Strings are quoted and escaped in plain text too, which keeps the string "1" apart from
        // the number 1.
        case TAG_STRING: return json_string(static_cast<const aString*>(value)->text);
        case TAG_ARRAY:
            return format_array(static_cast<const aMatrix*>(value), format_text, complex_text,
                                "[", "; ", ", ", "]", false);
        default: return "<function>";
    }
}

std::string format_json(const Anyval* value) {
    switch (value->tag) {
        case TAG_ERROR:
            return "{\"error\": " + json_string(error_text(value)) +
                   ", \"position\": " + std::to_string(error_position(value)) + "}";
        case TAG_SCALAR: {
            auto* s = static_cast<const aComplex*>(value);
            return json_scalar(s->re, s->im);
        }
        case TAG_STRING: return json_string(static_cast<const aString*>(value)->text);
        case TAG_ARRAY:
            return format_array(static_cast<const aMatrix*>(value), format_json, json_scalar, "[",
                                ", ", ", ", "]", true);
        // Quoted, because the bare marker would not be valid JSON. A tag without a case above ends
        // here as well.
        default: return "\"<function>\"";
    }
}

std::string Refusal::text() const {
    return kind == Kind::parse ? ParseError{message, column}.text() : message;
}

// "error (" where a pack's error value has "error: ".
std::string format_refusal_text(const Refusal& refusal) {
    const char* kind = refusal.kind == Refusal::Kind::parse ? "parse" : "worksheet";
    return std::string("error (") + kind + "): " + refusal.text();
}

// Keys that no host value's object has (an error value's are "error" and
// "position").
std::string format_refusal_json(const Refusal& refusal) {
    if (refusal.kind == Refusal::Kind::parse)
        return "{\"parse_error\": " + json_string(refusal.message.c_str()) +
               ", \"column\": " + std::to_string(refusal.column) + "}";
    return "{\"worksheet_error\": " + json_string(refusal.message.c_str()) + "}";
}
