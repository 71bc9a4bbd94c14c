// Expansion helpers for the rows of host/function_list.def.
#pragma once

#include "host/entry_frame.h"

#define PACK_EACH_1(m, name, a) m(name, a)
#define PACK_EACH_2(m, name, a, b) m(name, a) m(name, b)
#define PACK_EACH_3(m, name, a, b, c) m(name, a) m(name, b) m(name, c)
#define PACK_EACH_PICK(_1, _2, _3, chosen, ...) chosen
#define PACK_EACH(m, name, ...) \
    PACK_EACH_PICK(__VA_ARGS__, PACK_EACH_3, PACK_EACH_2, PACK_EACH_1, none)(m, name, __VA_ARGS__)

// The entry through which the host calls a Variable_to_Any function.
using ArityDispatcher = Anyval*(KivCallContext*, int, ...);

#define PACK_DECLARE_ENTRY(name, n) PACK_EXPORT ValueEntry<n> name;

// Declarations of every registered function's value-level entries and
// dispatchers, from the rows.
#define PACK_FIXED(name, n) PACK_DECLARE_ENTRY(name, n)
#define PACK_VARIADIC(name, ...) \
    PACK_EACH(PACK_DECLARE_ENTRY, name, __VA_ARGS__) PACK_EXPORT ArityDispatcher name;
#include "host/function_list.def"
#undef PACK_FIXED
#undef PACK_VARIADIC
