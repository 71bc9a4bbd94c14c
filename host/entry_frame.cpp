/*
 * Checks and converts the arguments of the pack's functions before their typed code runs, and
 * picks the entry that fits a variadic call's count. Failures travel as error values whose
 * position is the 1-based argument at fault, or 0 when no single argument is to blame. Forwarding
 * functions can then translate that position into their own numbering.
 */
#include "host/entry_frame.h"

#include "host/value_helpers.h"

namespace {
bool is_function_tag(uint32_t tag) { return tag == TAG_FUNCTION || tag == TAG_FUNCTION_ALT; }

bool refused_in_context(uint32_t tag, Kind kind) {
    if (tag == TAG_ILLEGAL) return true;
    return kind != Kind::function && is_function_tag(tag);
}

// The message for a value that its kind does not accept, or null.
const char* kind_failure(const Anyval* value, Kind kind) {
    uint32_t tag = value->tag;
    switch (kind) {
        case Kind::array:
            return tag == TAG_ARRAY ? nullptr : "must be array";
        // A vector is a single column: a 5 x 1 array passes, a 1 x 5 array does not.
        case Kind::vector:
            return tag == TAG_ARRAY && static_cast<const aMatrix*>(value)->cols == 1
                       ? nullptr
                       : "must be vector";
        case Kind::scalar:
            return tag == TAG_SCALAR ? nullptr : "non-scalar value";
        case Kind::string:
            return tag == TAG_STRING ? nullptr : "must be string";
        case Kind::function:
            return is_function_tag(tag) ? nullptr : "must be function";
        case Kind::scalar_or_array:
        case Kind::scalar_or_array_raw:
            return tag == TAG_ARRAY || tag == TAG_SCALAR ? nullptr : "KivMustBeScalarOrArray";
    }
    return nullptr;
}
}  // namespace

namespace frame_detail {
Anyval* answer_trap(KivCallContext* context, const FpuControlGuard& guard,
                    const SE_FPE_Exception& trap) {
    guard.restore();
    return mkError(context, exception_text(trap.code), 0, 0);
}

// Each pass covers all arguments before the next begins, which fixes the error reported. If
// argument 1 has the wrong kind and argument 2 an illegal tag, the answer is "illegal context" at
// 2. Conversion comes last, so nothing is converted for a call that is refused.
Anyval* check_arguments(KivCallContext* context, const Kind* kinds, Anyval** values, int count) {
    for (int i = 0; i < count; ++i)
        if (refused_in_context(values[i]->tag, kinds[i]))
            return mkError(context, "illegal context", i + 1, 0);
    for (int i = 0; i < count; ++i)
        if (const char* text = kind_failure(values[i], kinds[i]))
            return mkError(context, text, i + 1, 0);
    for (int i = 0; i < count; ++i) {
        if (kinds[i] != Kind::scalar_or_array || values[i]->tag != TAG_SCALAR) continue;
        Anyval* converted = scalar_to_matrix(context, static_cast<aComplex*>(values[i]));
        if (converted->tag == TAG_ERROR) return converted;
        // This overwrites the caller's slot, so `typed` later sees the array in place of the
        // scalar.
        values[i] = converted;
    }
    return nullptr;
}
}  // namespace frame_detail

Anyval* dispatch_arity(KivCallContext* context, int count, va_list rest,
                       std::initializer_list<ArityEntry> entries) {
    return guarded_call(context, [&]() -> Anyval* {
        for (const ArityEntry& entry : entries) {
            if (entry.count != count) continue;
            Anyval* values[16];
            // Values are read only once the count has matched, since va_arg past the passed
            // arguments is undefined. The buffer limits an entry to 16 values.
            for (int i = 0; i < count; ++i) values[i] = va_arg(rest, Anyval*);
            return entry.call(context, values);
        }
        return mkError(context, "Wrong number of Arguments", 0, 0);
    });
}

Anyval* remap_error_position(Anyval* result, std::initializer_list<PositionMove> moves) {
    if (!result || result->tag != TAG_ERROR) return result;
    aError* error = static_cast<aError*>(result);
    for (const PositionMove& move : moves) {
        if (error->position == move.from) {
            error->position = move.to;
            // Stopping at the first match keeps moves from chaining: with {1, 2} and {2, 3},
            // position 1 becomes 2, not 3.
            break;
        }
    }
    return result;
}
