// The pack's identifier, immediately followed by the table length, in
// read-only data. This file is compiled without top-level reordering so that
// the two stay in that order.
#include "host/function_count.h"
#include "host/registration.h"

#define PACK_IDENTITY_SECTION __attribute__((section(".rodata.pack_identity"), aligned(4)))

PACK_IDENTITY_SECTION extern const Guid pack_guid = {
    0x5A3C71E2u, 0x94B0u, 0x4D6Fu, {0xA8, 0x1E, 0x27, 0xC9, 0x03, 0x5B, 0xE6, 0x4D}};
PACK_IDENTITY_SECTION extern const int32_t numFuncs = kFunctionCount;

const Guid* function_pack_id() { return &pack_guid; }
