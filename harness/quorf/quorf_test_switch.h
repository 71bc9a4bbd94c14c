// Lets tests make the FFT stand-in fail on purpose.
#pragma once

#include "host/host_values.h"

enum class QuorfFailure {
    none,
    error_value,  // answer an error value
    two_columns,  // answer an array of two columns
};

// The next `good_calls` transforms work; every later one fails as `failure`
// until the switch is set again. quorf_fail_after(0, QuorfFailure::none)
// restores normal work.
PACK_EXPORT void quorf_fail_after(int good_calls, QuorfFailure failure);

// Transforms asked for (ICFFT and CFFT, failed ones included) since the
// last quorf_fail_after.
PACK_EXPORT int quorf_calls();
