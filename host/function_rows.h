// Expansion helpers for the rows of host/function_list.def.
#pragma once

#include "host/entry_frame.h"

// m(name, kinds) for each kind list of a row.
#define PACK_EACH_1(m, name, a) m(name, a)
#define PACK_EACH_2(m, name, a, b) m(name, a) m(name, b)
#define PACK_EACH_3(m, name, a, b, c) m(name, a) m(name, b) m(name, c)
#define PACK_EACH_PICK(_1, _2, _3, chosen, ...) chosen
#define PACK_EACH(m, name, ...) \
    PACK_EACH_PICK(__VA_ARGS__, PACK_EACH_3, PACK_EACH_2, PACK_EACH_1, none)(m, name, __VA_ARGS__)

// The number of values of a kind list: PACK_ARITY((array, scalar)) is 2.
#define PACK_COUNT_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, n, ...) n
#define PACK_COUNT(...) PACK_COUNT_PICK(__VA_ARGS__, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, none)
#define PACK_ARITY(kinds) PACK_COUNT kinds

// The entry through which the host calls a Variable_to_Any function.
using ArityDispatcher = Anyval*(KivCallContext*, int, ...);

#define PACK_DECLARE_ENTRY(name, kinds) PACK_EXPORT ValueEntry<PACK_ARITY(kinds)> name;

// Declarations of every registered function's value-level entries and
// dispatchers, from the rows.
#define PACK_FIXED(name, kinds) PACK_DECLARE_ENTRY(name, kinds)
#define PACK_VARIADIC(name, ...) \
    PACK_EACH(PACK_DECLARE_ENTRY, name, __VA_ARGS__) PACK_EXPORT ArityDispatcher name;
#include "host/function_list.def"
#undef PACK_FIXED
#undef PACK_VARIADIC
