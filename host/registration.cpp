#include "host/registration.h"

#include "host/function_count.h"
#include "host/function_rows.h"

// The name strings: the size word is 0 in the image and set at load, one
// initialiser per string in table order.
#define PACK_STRING(name)                                                     \
    extern PACK_EXPORT sString string_##name;                                 \
    sString string_##name = {{TAG_STRING}, #name, 0};                         \
    static void init_string_##name() { string_##name.size = sizeof(#name); }  \
    static const bool string_##name##_ready = (init_string_##name(), true);
#define PACK_FIXED(name, kinds) PACK_STRING(name)
#define PACK_VARIADIC(name, ...) PACK_STRING(name)
#include "host/function_list.def"
#undef PACK_FIXED
#undef PACK_VARIADIC

FunctionRecord theKiv[kFunctionCount];

namespace {
const sFunctionInfo* descriptor_for(int count) {
    switch (count) {
        case 1: return Any_to_Any;
        case 2: return Any_Any_to_Any;
        case 3: return Any_Any_Any_to_Any;
        case 4: return Any_Any_Any_Any_to_Any;
        case 5: return Any_Any_Any_Any_Any_to_Any;
        case 7: return Any_Any_Any_Any_Any_Any_Any_to_Any;
    }
    return nullptr;
}

void set_record(int& row, const sFunctionInfo* signature, const sString* name, void* entry) {
    theKiv[row++] = FunctionRecord{signature, 0, 0, {0, 0, 0}, name, 0, entry, 0};
}

void init_function_table() {
    int row = 0;
#define PACK_RECORD(name, n)                                                 \
    static_assert(n != 6 && n >= 1 && n <= 7, "no descriptor for " #name); \
    set_record(row, descriptor_for(n), &string_##name,                     \
               reinterpret_cast<void*>(static_cast<ValueEntry<n>*>(&name)));
#define PACK_FIXED(name, kinds) PACK_RECORD(name, PACK_ARITY(kinds))
#define PACK_VARIADIC(name, ...)                      \
    set_record(row, Variable_to_Any, &string_##name, \
               reinterpret_cast<void*>(static_cast<ArityDispatcher*>(&name)));
#include "host/function_list.def"
#undef PACK_RECORD
#undef PACK_FIXED
#undef PACK_VARIADIC
}

const bool function_table_ready = (init_function_table(), true);

void* g_module_handle = nullptr;
}  // namespace

void* module_handle() { return g_module_handle; }

int DllMain(void* module, uint32_t reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) g_module_handle = module;
    return 1;
}

int DllRegisterServer() { return RegisterKivFunctionPack(module_handle(), function_pack_id()); }

int DllUnregisterServer() { return UnregisterKivFunctionPack(function_pack_id()); }
