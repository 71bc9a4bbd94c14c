// The value-level entries of the registered functions, one per kind list of
// the rows: each checks its values in the frame's order and calls the typed
// form of the same name, which the subsystems' headers declare.
#include "cosine/local_cosine.h"
#include "evaluation/named_wavelets.h"
#include "evaluation/periodic_interpolation.h"
#include "evaluation/symmetric_interpolation.h"
#include "evaluation/wavelet_entries.h"
#include "filters/family_functions.h"
#include "host/function_rows.h"
#include "transforms/basis_tools.h"
#include "transforms/best_basis.h"
#include "transforms/packet_functions.h"
#include "transforms/packet_transforms.h"
#include "transforms/subband_access.h"
#include "transforms/wavelet_transforms.h"

// Each list extends the one before it: PACK_PARAMS_3 becomes Anyval* a1, Anyval* a2, Anyval* a3,
// and PACK_VALUES_3 becomes a1, a2, a3. Ten is the limit, as in PACK_COUNT.
#define PACK_PARAMS_1 Anyval* a1
#define PACK_PARAMS_2 PACK_PARAMS_1, Anyval* a2
#define PACK_PARAMS_3 PACK_PARAMS_2, Anyval* a3
#define PACK_PARAMS_4 PACK_PARAMS_3, Anyval* a4
#define PACK_PARAMS_5 PACK_PARAMS_4, Anyval* a5
#define PACK_PARAMS_6 PACK_PARAMS_5, Anyval* a6
#define PACK_PARAMS_7 PACK_PARAMS_6, Anyval* a7
#define PACK_PARAMS_8 PACK_PARAMS_7, Anyval* a8
#define PACK_PARAMS_9 PACK_PARAMS_8, Anyval* a9
#define PACK_PARAMS_10 PACK_PARAMS_9, Anyval* a10
#define PACK_VALUES_1 a1
#define PACK_VALUES_2 PACK_VALUES_1, a2
#define PACK_VALUES_3 PACK_VALUES_2, a3
#define PACK_VALUES_4 PACK_VALUES_3, a4
#define PACK_VALUES_5 PACK_VALUES_4, a5
#define PACK_VALUES_6 PACK_VALUES_5, a6
#define PACK_VALUES_7 PACK_VALUES_6, a7
#define PACK_VALUES_8 PACK_VALUES_7, a8
#define PACK_VALUES_9 PACK_VALUES_8, a9
#define PACK_VALUES_10 PACK_VALUES_9, a10
// Two steps are needed because ## does not expand its operands: the outer macro first turns
// PACK_ARITY(kinds) into a number, and the inner one pastes it.
#define PACK_CAT(a, b) PACK_CAT_(a, b)
#define PACK_CAT_(a, b) a##b
// Placed before a parenthesised kind list, it drops the parentheses, so the kinds become separate
// template arguments.
#define PACK_UNPAREN(...) __VA_ARGS__

// For kinds (array, scalar) this defines name(context, a1, a2). The call inside the lambda has the
// same name, and overload resolution on the checked values' types picks the typed form.
#define PACK_DEFINE_ENTRY(name, kinds)                                                  \
    Anyval* name(KivCallContext* context, PACK_CAT(PACK_PARAMS_, PACK_ARITY(kinds))) { \
        using enum Kind;                                                                \
        return run_typed_entry<PACK_UNPAREN kinds>(                                     \
            context, {PACK_CAT(PACK_VALUES_, PACK_ARITY(kinds))},                       \
            [context](auto... typed) { return name(context, typed...); });              \
    }
#define PACK_FIXED(name, kinds) PACK_DEFINE_ENTRY(name, kinds)
// A row with two kind lists gets two entries here; its ArityDispatcher is not defined by this
// expansion.
#define PACK_VARIADIC(name, ...) PACK_EACH(PACK_DEFINE_ENTRY, name, __VA_ARGS__)
#include "host/function_list.def"
