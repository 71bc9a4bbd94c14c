/*
 * Binds three ways of treating the signal's ends to one shared pair of packet drivers. Each entry
 * point picks a constant treatment table and passes its arguments to a local helper, which first
 * makes the filter current and then runs the forward or inverse driver. The drivers get no filter
 * argument, so that order must hold. A failed selection is returned as the call's result and the
 * driver is not entered.
 */
#include "transforms/packet_transforms.h"

#include "transforms/filter_steps.h"
#include "transforms/packet_geometry.h"
#include "transforms/packet_transform_driver.h"
#include "transforms/transform_driver.h"

namespace {

// Each level halves the packets, so the depth is bounded by the powers of two in the sizes: 12
// entries split into packets of 6 and then 3, and a third level would need 1.5.
bool periodic_depth(uint32_t rows, uint32_t cols, uint32_t depth, const Wavelet*) {
    return divisible_by_pow2(rows, cols, depth);
}
bool symmetric_depth(uint32_t rows, uint32_t cols, uint32_t depth, const Wavelet*) {
    return level_ok(rows, cols, depth);
}
// Only orthonormal filters have interval filters, so both sides share the
// length.
bool interval_depth(uint32_t rows, uint32_t cols, uint32_t depth, const Wavelet* filter) {
    return interval_level_ok(rows, cols, depth,
                             static_cast<uint32_t>(filter->dual_lowpass_length()));
}

// A plain function, since the table's function pointer cannot hold a member function.
bool is_symmetric(const Wavelet* filter) { return filter->is_symmetric() != 0; }
bool has_interval_filters(const Wavelet* filter) { return filter->has_interval_filters() != 0; }

// The entries are positional. The two steps share a type, as do the three closing flags (strict
// vector basis, spans from tree, block analysis), so a swap among them would still compile. The
// null capability test goes with CapabilityOrder::none.
constexpr PacketTreatment kPeriodic{analysis_step_periodic,
                                    synthesis_step_periodic,
                                    periodic_depth,
                                    nullptr,
                                    ERR_NONE,
                                    CapabilityOrder::none,
                                    true,
                                    false,
                                    true};
// Lengths need not be even here: 5 entries have no equal halves, so packets are placed by the
// packet tree and not at multiples of n / 2^l.
constexpr PacketTreatment kSymmetric{analysis_step_symmetric,
                                     synthesis_step_symmetric,
                                     symmetric_depth,
                                     is_symmetric,
                                     ERR_NOT_SYMMETRIC,
                                     CapabilityOrder::first,
                                     false,
                                     true,
                                     false};
// Packets have equal lengths as in the periodic case, but a matrix block does not use the periodic
// block step.
constexpr PacketTreatment kInterval{analysis_step_interval,
                                    synthesis_step_interval,
                                    interval_depth,
                                    has_interval_filters,
                                    ERR_INTERVAL_UNIMPLEMENTED,
                                    CapabilityOrder::after_columns,
                                    false,
                                    false,
                                    false};

Anyval* forward(KivCallContext* ctx, const PacketTreatment& t, const aMatrix* data,
                Anyval* selector, const aMatrix* F, const aMatrix* O = nullptr,
                const aMatrix* S = nullptr) {
    Wavelet* filter = nullptr;
    // Selection sees only F, O and S, so a fault in them is reported before one in the data or the
    // selector.
    if (Anyval* failure = select_transform_filter(ctx, F, O, S, &filter))
        return failure;
    return forward_packet_transform(ctx, t, data, selector);
}

Anyval* inverse(KivCallContext* ctx, const PacketTreatment& t, const aMatrix* coefficients,
                const aMatrix* basis, const aMatrix* F, const aMatrix* O = nullptr,
                const aMatrix* S = nullptr) {
    Wavelet* filter = nullptr;
    // The filter is selected anew from this call's arguments, so a round trip needs the same F, O
    // and S as the forward call.
    if (Anyval* failure = select_transform_filter(ctx, F, O, S, &filter))
        return failure;
    return inverse_packet_transform(ctx, t, coefficients, basis);
}

}  // namespace

Anyval* wpt(KivCallContext* ctx, const aMatrix* data, Anyval* selector, const aMatrix* F) {
    return forward(ctx, kPeriodic, data, selector, F);
}
Anyval* wpt(KivCallContext* ctx, const aMatrix* data, Anyval* selector, const aMatrix* F,
            const aMatrix* O) {
    return forward(ctx, kPeriodic, data, selector, F, O);
}
Anyval* wpt(KivCallContext* ctx, const aMatrix* data, Anyval* selector, const aMatrix* F,
            const aMatrix* O, const aMatrix* S) {
    return forward(ctx, kPeriodic, data, selector, F, O, S);
}
Anyval* wpts(KivCallContext* ctx, const aMatrix* data, Anyval* selector, const aMatrix* F) {
    return forward(ctx, kSymmetric, data, selector, F);
}
Anyval* wpti(KivCallContext* ctx, const aMatrix* data, Anyval* selector, const aMatrix* F) {
    return forward(ctx, kInterval, data, selector, F);
}

Anyval* iwpt(KivCallContext* ctx, const aMatrix* coefficients, const aMatrix* basis,
             const aMatrix* F) {
    return inverse(ctx, kPeriodic, coefficients, basis, F);
}
Anyval* iwpt(KivCallContext* ctx, const aMatrix* coefficients, const aMatrix* basis,
             const aMatrix* F, const aMatrix* O) {
    return inverse(ctx, kPeriodic, coefficients, basis, F, O);
}
Anyval* iwpt(KivCallContext* ctx, const aMatrix* coefficients, const aMatrix* basis,
             const aMatrix* F, const aMatrix* O, const aMatrix* S) {
    return inverse(ctx, kPeriodic, coefficients, basis, F, O, S);
}
Anyval* iwpts(KivCallContext* ctx, const aMatrix* coefficients, const aMatrix* basis,
              const aMatrix* F) {
    return inverse(ctx, kSymmetric, coefficients, basis, F);
}
Anyval* iwpti(KivCallContext* ctx, const aMatrix* coefficients, const aMatrix* basis,
              const aMatrix* F) {
    return inverse(ctx, kInterval, coefficients, basis, F);
}
