/*
 * Shrinks the dual scaling function's support once per filter on the packet's path, highest path
 * bit first.
 */
#include "evaluation/packet_support.h"

#include "filters/current_filter.h"
#include "transforms/packet_geometry.h"

SupportInterval packet_support_interval(uint32_t k) {
    const double s0 = CurrentFilter::dual_lowpass_start;
    const double n0 = CurrentFilter::dual_lowpass_length;
    const double s1 = CurrentFilter::dual_highpass_start;
    const double n1 = CurrentFilter::primal_lowpass_length;
    const uint32_t path = k ^ (k >> 1);
    const int bits = k ? static_cast<int>(floor_log2(k)) + 1 : 0;
    SupportInterval support{s0, s0 + n0 - 1};
    // Each step averages an end with the filter's: with s0 = s1 = 0, n0 = n1 = 4, k = 1, [0, 3]
    // stays [0, 3].
    for (int i = bits - 1; i >= 0; --i) {
        const bool high = (path >> i) & 1u;
        support.a = (support.a + (high ? s1 : s0)) / 2;
        support.b = (support.b + (high ? s1 + n1 - 1 : s0 + n0 - 1)) / 2;
    }
    return support;
}
