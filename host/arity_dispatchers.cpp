// The arity dispatchers of the functions with optional arguments, one per
// PACK_VARIADIC row.
#include "host/function_rows.h"

// The template parameter's type, an entry taking exactly that many values, selects the matching
// overload of `name`; the variadic dispatcher of the same name does not fit it.
#define PACK_ARITY_ENTRY(name, kinds) \
    ArityEntry{PACK_ARITY(kinds), &call_with_values<PACK_ARITY(kinds), &name>},
// Fixed rows expand to nothing, so including the list defines dispatchers for the variadic rows
// alone.
#define PACK_FIXED(name, kinds)
#define PACK_VARIADIC(name, ...)                                                  \
    Anyval* name(KivCallContext* context, int count, ...) {                       \
        va_list rest;                                                             \
        va_start(rest, count);                                                    \
        Anyval* result = dispatch_arity(context, count, rest,                     \
                                        {PACK_EACH(PACK_ARITY_ENTRY, name, __VA_ARGS__)}); \
        va_end(rest);                                                             \
        return result;                                                            \
    }
#include "host/function_list.def"
