// What the host sees of the pack: the function table, the name strings and
// the registration entry points.
#pragma once

#include "host/host_values.h"

struct FunctionRecord {
    const sFunctionInfo* signature;
    uint32_t reserved1;
    uint8_t reserved2;
    uint8_t padding[3];
    const sString* name;
    uint32_t reserved3;
    void* entry;
    uint32_t reserved4;
};
static_assert(sizeof(FunctionRecord) == 28);
static_assert(offsetof(FunctionRecord, name) == 12 && offsetof(FunctionRecord, entry) == 20);

extern PACK_EXPORT FunctionRecord theKiv[];
extern PACK_EXPORT const int32_t numFuncs;
extern const Guid pack_guid;

// The host looks these up by their plain names.
extern "C" {
PACK_EXPORT int DllRegisterServer();
PACK_EXPORT int DllUnregisterServer();
PACK_EXPORT int DllMain(void* module, uint32_t reason, void* reserved);
}

void* module_handle();
const Guid* function_pack_id();

constexpr uint32_t DLL_PROCESS_ATTACH = 1;
