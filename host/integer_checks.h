// Checks of integer-valued arguments, which arrive as doubles.
#pragma once

// Null for an integral value in [0, 4294967295]; else "must be integer" (not
// integral, tested first) or "invalid level". A NaN raises the
// invalid-operation fault.
const char* check_unsigned_integer(double x);

// The same over [-2147483648, 2147483647].
const char* check_signed_integer(double x);

// Equality that ends the call with the invalid-operation fault on a NaN, as
// every comparison of the pack must; GCC's == and != do not signal, and an
// emulated processor traps nothing.
bool signalling_equal(double a, double b);
inline bool signalling_differ(double a, double b) { return !signalling_equal(a, b); }
