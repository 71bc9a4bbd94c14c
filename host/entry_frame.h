// The frame of every registered function: floating-point guards, the catch
// clauses, the tag, kind and conversion passes, arity dispatch, and the
// rewriting of error positions in forwarding functions.
#pragma once

#include <array>
#include <cstdarg>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "host/error_texts.h"
#include "host/fpu_guards.h"
#include "host/host_values.h"

// What a value-level entry accepts at one position.
enum class Kind : uint8_t {
    array,
    vector,
    scalar,
    string,
    function,
    scalar_or_array,      // a scalar becomes a 1 x 1 array
    scalar_or_array_raw,  // accepted like scalar_or_array, passed on unconverted
};

// The arguments once the frame has checked and converted them.
class Arguments {
public:
    explicit Arguments(Anyval* const* values) : values_(values) {}
    Anyval* value(int i) const { return values_[i]; }
    aMatrix* matrix(int i) const { return static_cast<aMatrix*>(values_[i]); }
    aComplex* scalar(int i) const { return static_cast<aComplex*>(values_[i]); }
    aString* string(int i) const { return static_cast<aString*>(values_[i]); }
    aLambda* function(int i) const { return static_cast<aLambda*>(values_[i]); }

private:
    Anyval* const* values_;
};

namespace frame_detail {
Anyval* answer_trap(KivCallContext* context, const FpuControlGuard& guard,
                    const SE_FPE_Exception& trap);
Anyval* check_arguments(KivCallContext* context, const Kind* kinds, Anyval** values, int count);
}  // namespace frame_detail

// Runs `body` inside the guards and catch clauses; answers its result.
template <typename Body>
Anyval* guarded_call(KivCallContext* context, Body&& body) {
    FpuControlGuard guard;
    try {
        Anyval* result;
        {
            FpuWaitGuard wait;
            result = body();
        }
        return result;
    } catch (const char* text) {
        guard.restore();
        return mkError(context, text, 0, 0);
    } catch (aError* error) {
        guard.restore();
        return error;
    } catch (SE_FPE_Exception& trap) {
        return frame_detail::answer_trap(context, guard, trap);
    }
}

// A value-level entry: checks the arguments in the frame's order, then calls
// `typed` with them.
template <size_t N, typename Typed>
Anyval* run_entry(KivCallContext* context, const std::array<Kind, N>& kinds,
                  std::array<Anyval*, N> values, Typed&& typed) {
    return guarded_call(context, [&]() -> Anyval* {
        if (Anyval* failure = frame_detail::check_arguments(context, kinds.data(), values.data(),
                                                            static_cast<int>(N)))
            return failure;
        return typed(Arguments(values.data()));
    });
}

// A checked argument on its way to a typed form. It converts to a pointer to
// its own type only, never to Anyval*, so that a call whose typed form is
// not declared fails to compile instead of reaching the value-level entry.
template <typename T>
struct TypedArgument {
    T* value;
    template <typename U>
        requires std::is_same_v<std::remove_const_t<U>, T>
    operator U*() const { return value; }
};

// The typed form of an argument of kind K.
template <Kind K>
auto typed_argument(const Arguments& v, int i) {
    if constexpr (K == Kind::scalar) return TypedArgument<aComplex>{v.scalar(i)};
    else if constexpr (K == Kind::string) return TypedArgument<aString>{v.string(i)};
    else if constexpr (K == Kind::function) return TypedArgument<aLambda>{v.function(i)};
    else if constexpr (K == Kind::scalar_or_array_raw) return TypedArgument<Anyval>{v.value(i)};
    else return TypedArgument<aMatrix>{v.matrix(i)};
}

// The value-level entry of values of kinds K...: checks them, then calls
// `typed` with each in its typed form.
template <Kind... K, typename Typed>
Anyval* run_typed_entry(KivCallContext* context, std::array<Anyval*, sizeof...(K)> values,
                        Typed&& typed) {
    return run_entry(context, std::array<Kind, sizeof...(K)>{K...}, values,
                     [&](const Arguments& v) {
                         return [&]<size_t... I>(std::index_sequence<I...>) {
                             return typed(typed_argument<K>(v, I)...);
                         }(std::make_index_sequence<sizeof...(K)>());
                     });
}

// The type of a value-level entry taking N values.
template <typename... Values>
using ValueEntryOf = Anyval*(KivCallContext*, Values...);
template <size_t N, typename = std::make_index_sequence<N>>
struct ValueEntryType;
template <size_t N, size_t... I>
struct ValueEntryType<N, std::index_sequence<I...>> {
    template <size_t>
    using AnyPtr = Anyval*;
    using type = ValueEntryOf<AnyPtr<I>...>;
};
template <size_t N>
using ValueEntry = typename ValueEntryType<N>::type;

// One accepted count of an arity dispatcher.
struct ArityEntry {
    int count;
    Anyval* (*call)(KivCallContext*, Anyval* const*);
};

template <size_t N, ValueEntry<N>* Entry>
Anyval* call_with_values(KivCallContext* context, Anyval* const* values) {
    return [&]<size_t... I>(std::index_sequence<I...>) {
        return Entry(context, values[I]...);
    }(std::make_index_sequence<N>());
}

// Passes the first `count` values of `rest` to the entry of that count, or
// answers "Wrong number of Arguments".
Anyval* dispatch_arity(KivCallContext* context, int count, va_list rest,
                       std::initializer_list<ArityEntry> entries);

// Rewrites the position of an error value that a forwarded call answered:
// each (from, to) pair maps a callee position to the caller's (0 for a value
// the caller supplied itself); other positions stay. Other results pass.
struct PositionMove {
    int from;
    int to;
};
Anyval* remap_error_position(Anyval* result, std::initializer_list<PositionMove> moves);

// The error value of a failure text at a position.
inline Anyval* fail(KivCallContext* context, const char* text, int position) {
    return mkError(context, text, position, 0);
}
inline Anyval* fail(KivCallContext* context, ErrorCode code, int position) {
    return mkError(context, error_message(code), position, 0);
}
