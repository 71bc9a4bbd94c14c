/*
 * Parses user functions such as x -> x^2 + 1 into a tree of nodes and evaluates that tree on
 * scalars or arrays. Lambda::parse runs the Parser, whose methods stand for one level of
 * precedence each, from comparisons down to single operands; names and argument counts are settled
 * there, so evaluation need not check them. Lambda::apply walks the tree, with whole arrays
 * passing through each node. What depends on the values, such as unequal sizes or comparing
 * complex numbers, is thrown as a Refusal and becomes an error text in apply.
 */
#include "harness/worksheet/lambda.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

using Z = std::complex<double>;

// Why a body could not be evaluated.
struct Refusal {
    std::string why;
};
// Thrown from deep inside element loops, where there is no way to return a failure; Lambda::apply
// catches it. Being noreturn, it may also end functions that must return a value.
[[noreturn]] void refuse(std::string why) { throw Refusal{std::move(why)}; }

std::string size_text(const LambdaValue& v) {
    return std::to_string(v.rows) + " x " + std::to_string(v.cols);
}

// f applied to every element: the real form on real elements, the complex
// form on the others.
template <typename Real, typename Complex>
LambdaValue each(LambdaValue v, Real real, Complex complex) {
    // The choice is made per element, and real input stays real: sqrt of -4 is NaN, not 2i, while
    // sqrt of a value with an imaginary part is complex. v is a copy, so shape and scalar flag
    // carry over to the result.
    for (Z& z : v.elements) z = z.imag() == 0.0 ? Z(real(z.real())) : Z(complex(z));
    return v;
}

// op applied to the elements of a and b in pairs; a scalar pairs with every
// element.
template <typename Op>
LambdaValue each_pair(const LambdaValue& a, const LambdaValue& b, Op op) {
    // The scalar flag decides, not the size: a 1 x 1 array that is not marked scalar is refused
    // against a 2 x 2 one.
    if (!a.scalar && !b.scalar && (a.rows != b.rows || a.cols != b.cols))
        refuse("sizes differ: " + size_text(a) + " and " + size_text(b));
    // Starts from the operand that sets the shape: scalar + array copies the array, and two
    // scalars give a scalar. The elements are then overwritten in place, with index 0 used
    // throughout for a scalar side.
    LambdaValue out = a.scalar ? b : a;
    for (size_t e = 0; e < out.elements.size(); ++e)
        out.elements[e] = op(a.elements[a.scalar ? 0 : e], b.elements[b.scalar ? 0 : e]);
    return out;
}

// Real arithmetic on real pairs, complex arithmetic otherwise.
template <typename Real, typename Complex>
LambdaValue arithmetic(const LambdaValue& a, const LambdaValue& b, Real real, Complex complex) {
    return each_pair(a, b, [&](Z z, Z w) {
        // Real pairs avoid the complex formulas, which can turn an infinity into NaN: 1/0 stays
        // infinite. It also means (-8)^(1/3) is NaN and not a complex root.
        return z.imag() == 0.0 && w.imag() == 0.0 ? Z(real(z.real(), w.real())) : complex(z, w);
    });
}

// An operation defined on real pairs only.
template <typename Real>
LambdaValue real_pairs(const char* name, const LambdaValue& a, const LambdaValue& b, Real real) {
    return each_pair(a, b, [&](Z z, Z w) {
        // The check is made pair by pair, so one complex element refuses the whole operation, and
        // empty arrays pass.
        if (z.imag() != 0.0 || w.imag() != 0.0) refuse(std::string(name) + " of complex values");
        return Z(real(z.real(), w.real()));
    });
}

enum class Op { add, subtract, multiply, divide, power, less, greater, at_most, at_least, equal,
                differ };

LambdaValue apply_operator(Op op, const LambdaValue& a, const LambdaValue& b) {
    switch (op) {
        case Op::add:
            return arithmetic(a, b, [](double x, double y) { return x + y; },
                              [](Z z, Z w) { return z + w; });
        case Op::subtract:
            return arithmetic(a, b, [](double x, double y) { return x - y; },
                              [](Z z, Z w) { return z - w; });
        case Op::multiply:
            return arithmetic(a, b, [](double x, double y) { return x * y; },
                              [](Z z, Z w) { return z * w; });
        case Op::divide:
            return arithmetic(a, b, [](double x, double y) { return x / y; },
                              [](Z z, Z w) { return z / w; });
        case Op::power:
            return arithmetic(a, b, [](double x, double y) { return std::pow(x, y); },
                              [](Z z, Z w) { return std::pow(z, w); });
        // The comparisons' true and false become the numbers 1 and 0, so they can be used as
        // factors: (x > 0) * x keeps the positive elements and zeroes the negative ones. With a
        // NaN on either side they give 0, except !=, which gives 1.
        case Op::less: return real_pairs("<", a, b, [](double x, double y) { return x < y; });
        case Op::greater: return real_pairs(">", a, b, [](double x, double y) { return x > y; });
        case Op::at_most: return real_pairs("<=", a, b, [](double x, double y) { return x <= y; });
        case Op::at_least: return real_pairs(">=", a, b, [](double x, double y) { return x >= y; });
        case Op::equal: return real_pairs("==", a, b, [](double x, double y) { return x == y; });
        case Op::differ: return real_pairs("!=", a, b, [](double x, double y) { return x != y; });
    }
    refuse("unknown operator");
}

using Arguments = std::vector<LambdaValue>;

LambdaValue sign_of(const Arguments& v) {
    // Pairing with the number 0 borrows the refusal of complex values from real_pairs. The second
    // operand is not used, and NaN gives 0, as both tests fail for it.
    return real_pairs("sign", v[0], LambdaValue::number(0.0),
                      [](double x, double) { return x > 0.0 ? 1.0 : x < 0.0 ? -1.0 : 0.0; });
}

LambdaValue sum_of(const Arguments& v) {
    // Adds over rows and columns alike and answers one number; an array without elements gives 0.
    Z total = 0.0;
    for (Z z : v[0].elements) total += z;
    return LambdaValue::number(total);
}

struct Builtin {
    const char* name;
    // The parser compares this with the arguments given, and the functions in the table index v[0]
    // and v[1] relying on that.
    size_t arity;
    LambdaValue (*apply)(const Arguments&);
};

const Builtin kBuiltins[] = {
    {"abs", 1,
     [](const Arguments& v) {
         // The complex form gives the modulus, so 3+4i becomes 5 with no imaginary part, and later
         // comparisons accept it.
         return each(v[0], [](double x) { return std::fabs(x); },
                     [](Z z) { return Z(std::abs(z)); });
     }},
    {"sqrt", 1,
     [](const Arguments& v) {
         return each(v[0], [](double x) { return std::sqrt(x); }, [](Z z) { return std::sqrt(z); });
     }},
    {"log", 1,
     [](const Arguments& v) {
         return each(v[0], [](double x) { return std::log(x); }, [](Z z) { return std::log(z); });
     }},
    {"exp", 1,
     [](const Arguments& v) {
         return each(v[0], [](double x) { return std::exp(x); }, [](Z z) { return std::exp(z); });
     }},
    {"sin", 1,
     [](const Arguments& v) {
         return each(v[0], [](double x) { return std::sin(x); }, [](Z z) { return std::sin(z); });
     }},
    {"cos", 1,
     [](const Arguments& v) {
         return each(v[0], [](double x) { return std::cos(x); }, [](Z z) { return std::cos(z); });
     }},
    {"sign", 1, sign_of},
    {"min", 2,
     [](const Arguments& v) {
         // When the comparison fails, the first argument is returned, which matters for NaN:
         // min(NaN, 1) is NaN, but min(1, NaN) is 1. max behaves the same way.
         return real_pairs("min", v[0], v[1], [](double x, double y) { return y < x ? y : x; });
     }},
    {"max", 2,
     [](const Arguments& v) {
         return real_pairs("max", v[0], v[1], [](double x, double y) { return y > x ? y : x; });
     }},
    {"sum", 1, sum_of},
};

// The pointer leads into a constant table that lasts as long as the program, so nodes can keep it
// without owning anything.
const Builtin* find_builtin(const std::string& name) {
    for (const Builtin& b : kBuiltins)
        if (name == b.name) return &b;
    return nullptr;
}

}  // namespace

// One type for all kinds, of which kind says what fields count: value for a constant, op and two
// operands for a binary, function and its arguments for a call, one operand for a negation. A
// fresh node is the constant 0.
struct Lambda::Node {
    enum class Kind { constant, parameter, negate, binary, call } kind = Kind::constant;
    Z value = 0.0;
    Op op = Op::add;
    const Builtin* function = nullptr;
    std::vector<Node> operands;

    // Works from the leaves up and changes nothing in the tree, so one Lambda can be applied again
    // and again. All operands are evaluated before the operation; there is no shortcut, as when a
    // factor is 0.
    LambdaValue evaluate(const LambdaValue& x) const {
        switch (kind) {
            case Kind::constant: return LambdaValue::number(value);
            case Kind::parameter: return x;
            case Kind::negate:
                return each(operands[0].evaluate(x), [](double a) { return -a; },
                            [](Z z) { return -z; });
            case Kind::binary: return apply_operator(op, operands[0].evaluate(x),
                                                     operands[1].evaluate(x));
            case Kind::call: {
                Arguments values;
                for (const Node& operand : operands) values.push_back(operand.evaluate(x));
                return function->apply(values);
            }
        }
        refuse("unknown expression");
    }
};

namespace {

using Node = Lambda::Node;

// Takes the operands by value, so the parser can move *out in as the left side and then assign the
// result back to *out without losing the tree built so far.
Node binary(Op op, Node left, Node right) {
    Node n;
    n.kind = Node::Kind::binary;
    n.op = op;
    n.operands.push_back(std::move(left));
    n.operands.push_back(std::move(right));
    return n;
}

// Recursive descent over the grammar in lambda.h; the first failure is kept.
class Parser {
public:
    // May start in the middle of a longer source. Positions stay relative to that whole source,
    // which must outlive the parser.
    Parser(const std::string& s, size_t pos) : s_(s), pos_(pos) {}

    bool lambda(std::string* parameter, Node* body) {
        skip();
        *parameter = identifier();
        if (parameter->empty()) return fail("parameter name expected");
        // Must be set before the body is parsed, because name compares words with it to tell the
        // parameter from an unknown name.
        parameter_ = *parameter;
        if (!take("->")) return fail("'->' expected");
        return compare(body);
    }

    // After success this is the end of the body, after failure the place of the first error.
    size_t position() const { return failed_ ? error_pos_ : pos_; }
    const std::string& error() const { return error_; }

private:
    const std::string& s_;
    size_t pos_;
    std::string parameter_;
    bool failed_ = false;
    std::string error_;
    size_t error_pos_ = 0;

    // The place is passed in when it is not the current one: an unknown name is reported at its
    // first letter, although the parser has already read past it.
    bool fail(const std::string& why, size_t at) {
        if (!failed_) {
            failed_ = true;
            error_ = why;
            error_pos_ = at;
        }
        return false;
    }
    bool fail(const std::string& why) { return fail(why, pos_); }

    void skip() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    bool at_name_char(size_t p) const {
        return p < s_.size() &&
               (std::isalnum(static_cast<unsigned char>(s_[p])) || s_[p] == '_');
    }
    bool take(const char* token) {
        skip();
        const size_t n = std::char_traits<char>::length(token);
        // Matches a prefix without looking at what follows, so "<" also matches the start of "<=".
        // Blanks are skipped even on a miss.
        if (s_.compare(pos_, n, token) != 0) return false;
        pos_ += n;
        return true;
    }
    // Answers an empty string, with just blanks skipped, when no letter or underscore comes next;
    // digits may follow but not lead.
    std::string identifier() {
        skip();
        const size_t start = pos_;
        if (pos_ < s_.size() && (std::isalpha(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_'))
            while (at_name_char(pos_)) ++pos_;
        return s_.substr(start, pos_ - start);
    }

    bool compare(Node* out) {
        if (!sum(out)) return false;
        // Tried in this order, so the two-character tokens must come before "<" and ">"; otherwise
        // x <= 1 would be read as x < followed by a stray "=".
        static const std::pair<const char*, Op> kComparisons[] = {
            {"<=", Op::at_most}, {">=", Op::at_least}, {"==", Op::equal},
            {"!=", Op::differ},  {"<", Op::less},      {">", Op::greater}};
        for (bool more = true; more;) {
            more = false;
            for (const auto& [token, op] : kComparisons)
                if (take(token)) {
                    Node right;
                    if (!sum(&right)) return false;
                    *out = binary(op, std::move(*out), std::move(right));
                    more = true;
                    break;
                }
        }
        return true;
    }

    bool sum(Node* out) {
        if (!product(out)) return false;
        // Each round wraps the tree so far as the left operand, so 5-2-1 is (5-2)-1 = 2 and not 4.
        // product does the same for * and /.
        while (true) {
            skip();
            // '-' of a following '->' is not a subtraction.
            Op op;
            if (take("+"))
                op = Op::add;
            else if (s_.compare(pos_, 2, "->") != 0 && take("-"))
                op = Op::subtract;
            else
                return true;
            Node right;
            if (!product(&right)) return false;
            *out = binary(op, std::move(*out), std::move(right));
        }
    }

    bool product(Node* out) {
        if (!unary(out)) return false;
        while (true) {
            Op op;
            if (take("*"))
                op = Op::multiply;
            else if (take("/"))
                op = Op::divide;
            else
                return true;
            Node right;
            if (!unary(&right)) return false;
            *out = binary(op, std::move(*out), std::move(right));
        }
    }

    bool unary(Node* out) {
        if (take("+")) return unary(out);
        // The sign takes a whole power as its operand, so -2^2 is -(2^2) = -4. A plus sign leaves
        // no node behind.
        if (!take("-")) return power(out);
        Node operand;
        if (!unary(&operand)) return false;
        out->kind = Node::Kind::negate;
        out->operands.push_back(std::move(operand));
        return true;
    }

    bool power(Node* out) {
        if (!primary(out)) return false;
        if (!take("^")) return true;
        Node exponent;
        // Reading the exponent through unary allows 2^-1, and as unary leads back to power, the
        // operator groups to the right: 2^3^2 is 2^9 = 512, not 64.
        if (!unary(&exponent)) return false;
        *out = binary(Op::power, std::move(*out), std::move(exponent));
        return true;
    }

    bool primary(Node* out) {
        skip();
        if (pos_ >= s_.size()) return fail("operand expected");
        const char c = s_[pos_];
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return number(out);
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') return name(out);
        // Parentheses start again at the lowest precedence, so a comparison can stand inside a
        // product.
        if (take("(")) return compare(out) && (take(")") || fail("')' expected"));
        return fail("operand expected");
    }

    // A real number, or an imaginary one with the suffix i (2.5i).
    bool number(Node* out) {
        const char* start = s_.c_str() + pos_;
        char* end = nullptr;
        const double value = std::strtod(start, &end);
        if (end == start) return fail("number expected");
        pos_ += static_cast<size_t>(end - start);
        out->kind = Node::Kind::constant;
        out->value = value;
        // The i counts as a suffix just when the word ends there: 2.5i is imaginary, while 2in
        // stops at the next check.
        if (pos_ < s_.size() && s_[pos_] == 'i' && !at_name_char(pos_ + 1)) {
            ++pos_;
            out->value = Z(0.0, value);
        }
        // There is no implied multiplication: 2x is an error and must be written 2*x.
        if (at_name_char(pos_)) return fail("operator expected");
        return true;
    }

    bool name(Node* out) {
        const size_t start = pos_;
        const std::string word = identifier();
        skip();
        // A following parenthesis decides first, so even with a parameter called sin, sin(2) is
        // still the built-in function.
        if (pos_ < s_.size() && s_[pos_] == '(') return call(word, start, out);
        // Tested before pi, so a parameter of that name hides the constant.
        if (word == parameter_) {
            out->kind = Node::Kind::parameter;
            return true;
        }
        if (word == "pi") {
            out->kind = Node::Kind::constant;
            out->value = 3.14159265358979323846;
            return true;
        }
        return fail("unknown name '" + word + "'", start);
    }

    bool call(const std::string& word, size_t start, Node* out) {
        const Builtin* function = find_builtin(word);
        if (!function) return fail("unknown function '" + word + "'", start);
        take("(");
        out->kind = Node::Kind::call;
        out->function = function;
        // At least one argument is read before the closing parenthesis is looked for, so empty
        // parentheses fail with "operand expected".
        do {
            Node argument;
            if (!compare(&argument)) return false;
            out->operands.push_back(std::move(argument));
        } while (take(","));
        if (!take(")")) return fail("',' or ')' expected");
        // Counted once the list is complete, and reported at the function's name: min(x) gives
        // "min takes 2 arguments".
        if (out->operands.size() != function->arity)
            return fail(word + " takes " + std::to_string(function->arity) +
                            (function->arity == 1 ? " argument" : " arguments"),
                        start);
        return true;
    }
};

}  // namespace

bool LambdaValue::real() const {
    // True for an array without elements. A negative zero counts as zero, a NaN imaginary part
    // does not.
    for (const Z& z : elements)
        if (z.imag() != 0.0) return false;
    return true;
}

// Both are defined here, below Node, so that the tree's type is complete where its owner is made
// and destroyed.
Lambda::Lambda() = default;
Lambda::~Lambda() = default;

// On success *pos moves past the body and *error is left alone; on failure the result is null,
// *error says why and *pos is where. This lets the worksheet parser go on from, or report, the
// same position.
std::shared_ptr<const Lambda> Lambda::parse(const std::string& source, size_t* pos,
                                            std::string* error) {
    Parser parser(source, *pos);
    std::string parameter;
    auto body = std::make_unique<Node>();
    const size_t start = source.find_first_not_of(" \t", *pos);
    const bool ok = parser.lambda(&parameter, body.get());
    if (!ok) {
        *error = parser.error();
        *pos = parser.position();
        return nullptr;
    }
    std::shared_ptr<Lambda> lambda(new Lambda());
    // The parser has skipped blanks in search of a further operator, so in f(x -> x+1 , 2) the
    // text first includes the blank before the comma; the loop below trims it.
    lambda->text_ = source.substr(start, parser.position() - start);
    while (!lambda->text_.empty() && std::isspace(static_cast<unsigned char>(lambda->text_.back())))
        lambda->text_.pop_back();
    lambda->body_ = std::move(body);
    *pos = parser.position();
    return lambda;
}

// A refusal is thrown before the assignment, so *result keeps its old value when the answer is
// false. Exceptions of other types pass through.
bool Lambda::apply(const LambdaValue& argument, LambdaValue* result, std::string* error) const {
    try {
        *result = body_->evaluate(argument);
        return true;
    } catch (const Refusal& refusal) {
        *error = refusal.why;
        return false;
    }
}
