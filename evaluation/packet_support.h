// The support of the dual packet functions of the current filter, which
// bounds the translates that an interpolation sums.
#pragma once

#include <cstdint>

// The closed interval [a, b] outside which the dual packet function of
// frequency index k is zero, from the first-tap indices and lengths of the
// two dual filters. Both ends are multiples of 2^-d (d the bit length of k),
// exact in doubles.
struct SupportInterval {
    double a;
    double b;
};
SupportInterval packet_support_interval(uint32_t k);
