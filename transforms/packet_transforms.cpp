#include "transforms/packet_transforms.h"

#include "host/entry_frame.h"
#include "host/function_rows.h"
#include "transforms/filter_steps.h"
#include "transforms/packet_geometry.h"
#include "transforms/packet_transform_driver.h"
#include "transforms/transform_driver.h"

namespace {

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

bool is_symmetric(const Wavelet* filter) { return filter->is_symmetric() != 0; }
bool has_interval_filters(const Wavelet* filter) { return filter->has_interval_filters() != 0; }

constexpr PacketTreatment kPeriodic{analysis_step_periodic,
                                    synthesis_step_periodic,
                                    periodic_depth,
                                    nullptr,
                                    ERR_NONE,
                                    CapabilityOrder::none,
                                    true,
                                    false,
                                    true};
constexpr PacketTreatment kSymmetric{analysis_step_symmetric,
                                     synthesis_step_symmetric,
                                     symmetric_depth,
                                     is_symmetric,
                                     ERR_NOT_SYMMETRIC,
                                     CapabilityOrder::first,
                                     false,
                                     true,
                                     false};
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
    if (Anyval* failure = select_transform_filter(ctx, F, O, S, &filter))
        return failure;
    return forward_packet_transform(ctx, t, data, selector);
}

Anyval* inverse(KivCallContext* ctx, const PacketTreatment& t, const aMatrix* coefficients,
                const aMatrix* basis, const aMatrix* F, const aMatrix* O = nullptr,
                const aMatrix* S = nullptr) {
    Wavelet* filter = nullptr;
    if (Anyval* failure = select_transform_filter(ctx, F, O, S, &filter))
        return failure;
    return inverse_packet_transform(ctx, t, coefficients, basis);
}

// Argument 2 of the forward transforms is a level or a basis, passed on as
// it came.
constexpr std::array<Kind, 3> kForward3{Kind::array, Kind::scalar_or_array_raw, Kind::array};
constexpr std::array<Kind, 4> kForward4{Kind::array, Kind::scalar_or_array_raw, Kind::array,
                                        Kind::scalar_or_array};
constexpr std::array<Kind, 5> kForward5{Kind::array, Kind::scalar_or_array_raw, Kind::array,
                                        Kind::scalar_or_array, Kind::scalar_or_array};
constexpr std::array<Kind, 3> kInverse3{Kind::array, Kind::array, Kind::array};
constexpr std::array<Kind, 4> kInverse4{Kind::array, Kind::array, Kind::array,
                                        Kind::scalar_or_array};
constexpr std::array<Kind, 5> kInverse5{Kind::array, Kind::array, Kind::array,
                                        Kind::scalar_or_array, Kind::scalar_or_array};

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

// Value-level entries: each hands the checked arguments to its typed form.
#define PACKET_ENTRY_3(name, kinds, second)                                       \
    Anyval* name(KivCallContext* ctx, Anyval* a1, Anyval* a2, Anyval* F) {        \
        return run_entry(ctx, kinds##3, {a1, a2, F}, [&](const Arguments& v) {    \
            return name(ctx, v.matrix(0), v.second(1), v.matrix(2));              \
        });                                                                       \
    }
#define PACKET_ENTRIES_4_5(name, kinds, second)                                              \
    Anyval* name(KivCallContext* ctx, Anyval* a1, Anyval* a2, Anyval* F, Anyval* O) {        \
        return run_entry(ctx, kinds##4, {a1, a2, F, O}, [&](const Arguments& v) {            \
            return name(ctx, v.matrix(0), v.second(1), v.matrix(2), v.matrix(3));            \
        });                                                                                  \
    }                                                                                        \
    Anyval* name(KivCallContext* ctx, Anyval* a1, Anyval* a2, Anyval* F, Anyval* O,          \
                 Anyval* S) {                                                                \
        return run_entry(ctx, kinds##5, {a1, a2, F, O, S}, [&](const Arguments& v) {         \
            return name(ctx, v.matrix(0), v.second(1), v.matrix(2), v.matrix(3), v.matrix(4)); \
        });                                                                                  \
    }

PACKET_ENTRY_3(wpt, kForward, value)
PACKET_ENTRIES_4_5(wpt, kForward, value)
PACKET_ENTRY_3(iwpt, kInverse, matrix)
PACKET_ENTRIES_4_5(iwpt, kInverse, matrix)
PACKET_ENTRY_3(wpts, kForward, value)
PACKET_ENTRY_3(iwpts, kInverse, matrix)
PACKET_ENTRY_3(wpti, kForward, value)
PACKET_ENTRY_3(iwpti, kInverse, matrix)
