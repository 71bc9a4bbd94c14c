// The host's value records and interface calls, as the pack sees them.
//
// Every record is a sequence of 32-bit little-endian words fixed by the host;
// the static_asserts below pin sizes and offsets so that a change of compiler
// or flags cannot silently move a field.
#pragma once

#include <cstddef>
#include <cstdint>

#if !defined(__i386__)
#error "the host's records are 32-bit: build with -m32"
#endif

#define PACK_EXPORT __attribute__((visibility("default")))
#define HOST_CALL __attribute__((stdcall))

struct KivCallContext;
struct IxoAllocator;
struct HostEvaluator;
struct RootCellInterface;

enum : uint32_t {
    TAG_ERROR = 0,
    TAG_SCALAR = 2,
    TAG_STRING = 3,
    TAG_FUNCTION = 4,
    TAG_FUNCTION_ALT = 8,
    TAG_ARRAY = 5,
    TAG_ILLEGAL = 16,
};

// Flag values of aMatrix::flags.
enum : uint32_t {
    MATRIX_HOLDS_NESTED = 2,
    MATRIX_IS_NESTED = 4,
};

// High word of a nested element: the low word holds the inner value's address.
constexpr uint32_t NESTED_MARK = 0xFFFFFFFFu;

struct Anyval {
    uint32_t tag;
};

struct aError : Anyval {
    uint32_t host_word;
    int32_t position;
};

struct aComplex : Anyval {
    uint32_t unused;
    double re;
    double im;
};

struct aString : Anyval {
    const char* text;
};

struct sString : Anyval {
    const char* text;
    uint32_t size;
};

struct aLambda : Anyval {};

struct aMatrix : Anyval {
    int32_t ld;
    uint32_t bytes;
    uint32_t host_word;
    double* re;
    double* im;
    int32_t rows;
    int32_t cols;
    int32_t refcount;
    uint32_t flags;

    // Host library: a new array owning the planes (never null). A 1 x 1
    // request may be answered by a scalar.
    PACK_EXPORT static Anyval* mk(IxoAllocator* allocator, int rows, int cols,
                                  double* re, double* im, uint32_t bytes);
};
using aVector = aMatrix;

struct Cons {
    // Host library: a one-element argument list when tail is null.
    PACK_EXPORT static Cons* mk(IxoAllocator* allocator, Anyval* value, Cons* tail);
};

struct KivCallContext {
    IxoAllocator* allocator;
    HostEvaluator* evaluator;
};

struct Guid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

// The host's signature descriptor; its layout is the host's business.
struct sFunctionInfo;

// The floating-point trap object that the host throws; word 1 is the
// structured-exception code.
struct PACK_EXPORT SE_FPE_Exception {
    uint32_t host_word;
    uint32_t code;
};

// The records extend Anyval, so offsetof is conditionally supported; GCC
// supports it for single inheritance, which is all these use.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(Anyval) == 4);
static_assert(offsetof(aError, position) == 8);
static_assert(sizeof(aComplex) == 24);
static_assert(offsetof(aComplex, re) == 8 && offsetof(aComplex, im) == 16);
static_assert(offsetof(aString, text) == 4);
static_assert(sizeof(sString) == 12 && offsetof(sString, size) == 8);
static_assert(sizeof(aMatrix) == 40);
static_assert(offsetof(aMatrix, ld) == 4 && offsetof(aMatrix, bytes) == 8);
static_assert(offsetof(aMatrix, re) == 16 && offsetof(aMatrix, im) == 20);
static_assert(offsetof(aMatrix, rows) == 24 && offsetof(aMatrix, cols) == 28);
static_assert(offsetof(aMatrix, refcount) == 32 && offsetof(aMatrix, flags) == 36);
static_assert(sizeof(KivCallContext) == 8);
static_assert(sizeof(Guid) == 16);
static_assert(sizeof(SE_FPE_Exception) == 8 && offsetof(SE_FPE_Exception, code) == 4);
#pragma GCC diagnostic pop

// Host interface library.
extern "C++" {
PACK_EXPORT aError* mkError(KivCallContext* context, const char* message, int position,
                            int reserved);
PACK_EXPORT int RegisterKivFunctionPack(void* module, const Guid* pack);
PACK_EXPORT int UnregisterKivFunctionPack(const Guid* pack);
extern PACK_EXPORT const sFunctionInfo* Any_to_Any;
extern PACK_EXPORT const sFunctionInfo* Any_Any_to_Any;
extern PACK_EXPORT const sFunctionInfo* Any_Any_Any_to_Any;
extern PACK_EXPORT const sFunctionInfo* Any_Any_Any_Any_to_Any;
extern PACK_EXPORT const sFunctionInfo* Any_Any_Any_Any_Any_to_Any;
extern PACK_EXPORT const sFunctionInfo* Any_Any_Any_Any_Any_Any_Any_to_Any;
extern PACK_EXPORT const sFunctionInfo* Variable_to_Any;
}

// The host's fixed identifier of the root-cell interface.
inline constexpr Guid root_cell_iid = {
    0x2F6B8D41u, 0x7C3Au, 0x4E15u, {0x9B, 0x62, 0xD0, 0x1A, 0x5C, 0x88, 0x34, 0xE7}};

// Slot numbers of the host objects' operation tables.
enum : int {
    ALLOCATOR_QUERY_INTERFACE = 0,
    ALLOCATOR_NEW_SCALAR = 8,
    EVALUATOR_CALL_FUNCTION = 3,
    EVALUATOR_POLL_INTERRUPT = 10,
    EVALUATOR_CALL_FUNCTION1 = 12,
    ROOT_CELL_RELEASE = 2,
    ROOT_CELL_NEW_CELL = 10,
    ROOT_CELL_FREE_CELL = 11,
};

// A host object: its first word points to its table of operations.
struct HostObject {
    void* const* operations;
};
struct IxoAllocator : HostObject {};
struct HostEvaluator : HostObject {};
struct RootCellInterface : HostObject {};

// A cell of the root-cell interface: a word that holds a value.
struct RootCell {
    Anyval* value;
};

namespace host_detail {
template <typename R, typename Object, typename... Args>
inline R call_slot(Object* object, int slot, Args... args) {
    using Operation = R(HOST_CALL*)(Object*, Args...);
    return reinterpret_cast<Operation>(object->operations[slot])(object, args...);
}
}  // namespace host_detail

inline int allocator_query_interface(IxoAllocator* a, const Guid* iid, void** out) {
    return host_detail::call_slot<int>(a, ALLOCATOR_QUERY_INTERFACE, iid, out);
}
inline int allocator_new_scalar(IxoAllocator* a, aComplex** out) {
    return host_detail::call_slot<int>(a, ALLOCATOR_NEW_SCALAR, out);
}
inline int evaluator_call_function(HostEvaluator* e, Anyval* function, Cons* arguments,
                                   Anyval** result) {
    return host_detail::call_slot<int>(e, EVALUATOR_CALL_FUNCTION, function, arguments, result);
}
inline int evaluator_poll_interrupt(HostEvaluator* e) {
    return host_detail::call_slot<int>(e, EVALUATOR_POLL_INTERRUPT, 1);
}
inline int evaluator_call_function1(HostEvaluator* e, Anyval* function, Anyval* argument,
                                    Anyval** result) {
    return host_detail::call_slot<int>(e, EVALUATOR_CALL_FUNCTION1, function, argument, result);
}
inline int root_cell_release(RootCellInterface* r) {
    return host_detail::call_slot<int>(r, ROOT_CELL_RELEASE);
}
inline int root_cell_new(RootCellInterface* r, RootCell** out) {
    return host_detail::call_slot<int>(r, ROOT_CELL_NEW_CELL, out);
}
inline int root_cell_free(RootCellInterface* r, RootCell* cell) {
    return host_detail::call_slot<int>(r, ROOT_CELL_FREE_CELL, cell);
}

// True when the user asked to stop the current call.
inline bool user_interrupted(KivCallContext* context) {
    return evaluator_poll_interrupt(context->evaluator) == 1;
}

// A new host scalar, or null when the host has no storage.
aComplex* new_host_scalar(KivCallContext* context, double re, double im = 0.0);
