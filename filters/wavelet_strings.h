// Wavelet strings such as "d4", "symmlet8", "bl3", "bs22" and "haar": the
// family function that the string names is called, which makes its filter
// current and answers its taps as a filter matrix.
#pragma once

#include "host/host_values.h"

// The family function's result, or an error value; every error that blames
// an argument blames position 1 (the string).
Anyval* parse_filter_string(KivCallContext* ctx, const aString* s);
