// The number of rows of host/function_list.def.
#pragma once

constexpr int kFunctionCount = 0
#define PACK_FIXED(name, kinds) +1
#define PACK_VARIADIC(name, ...) +1
#include "host/function_list.def"
#undef PACK_FIXED
#undef PACK_VARIADIC
    ;
