// Filters for the step tests, installed straight into the current filter
// from taps held by the test, so the steps are tested apart from selection.
#pragma once

#include <cmath>
#include <optional>
#include <vector>

#include "filters/current_filter.h"
#include "tests/support/filter_taps.h"

// The whole current filter, every field of it, to be put back.
class SavedFilter {
public:
    void restore() const {
#define SAVED_FILTER_RESTORE(type, name) CurrentFilter::name = name##_;
        CURRENT_FILTER_FIELDS(SAVED_FILTER_RESTORE)
#undef SAVED_FILTER_RESTORE
    }

private:
#define SAVED_FILTER_FIELD(type, name) type name##_ = CurrentFilter::name;
    CURRENT_FILTER_FIELDS(SAVED_FILTER_FIELD)
#undef SAVED_FILTER_FIELD
};

// A filter pair held for the length of a test and installed on request; the
// filter that was current before it comes back when it goes, so that no
// later test finds the current filter pointing into taps that are gone.
class InstalledTaps {
public:
    InstalledTaps(Taps primal_low, Taps dual_low)
        : primal_low_(std::move(primal_low)),
          dual_low_(std::move(dual_low)),
          primal_high_(highpass_of(dual_low_)),
          dual_high_(highpass_of(primal_low_)) {}
    explicit InstalledTaps(const Taps& orthonormal) : InstalledTaps(orthonormal, orthonormal) {}

    ~InstalledTaps() {
        if (saved_) saved_->restore();
    }
    InstalledTaps(const InstalledTaps&) = delete;
    InstalledTaps& operator=(const InstalledTaps&) = delete;

    void install() {
        if (!saved_) saved_.emplace();
        // No object, no cascade tables, no boundary filters, no negation.
        install_fields({
            .primal_lowpass = primal_low_.taps.data(),
            .dual_lowpass = dual_low_.taps.data(),
            .primal_highpass = primal_high_.taps.data(),
            .dual_highpass = dual_high_.taps.data(),
            .primal_lowpass_start = primal_low_.start,
            .dual_lowpass_start = dual_low_.start,
            .primal_highpass_start = primal_high_.start,
            .dual_highpass_start = dual_high_.start,
            .primal_lowpass_length = static_cast<int32_t>(primal_low_.taps.size()),
            .dual_lowpass_length = static_cast<int32_t>(dual_low_.taps.size()),
        });
    }

    const Taps& primal_low() const { return primal_low_; }
    const Taps& primal_high() const { return primal_high_; }

private:
    Taps primal_low_;
    Taps dual_low_;
    Taps primal_high_;
    Taps dual_high_;
    std::optional<SavedFilter> saved_;
};

inline const double kRoot2 = std::sqrt(2.0);

inline Taps haar_taps() { return {{1 / kRoot2, 1 / kRoot2}, 0}; }
// The 4-tap Daubechies filter at its usual first index -1.
inline Taps daubechies4_taps() {
    return {{0.4829629131445341, 0.8365163037378079, 0.2241438680420134, -0.1294095225512604}, -1};
}
// The 5/3 B-spline pair, both centred on index 0.
inline Taps bspline5_taps() {
    return {{-kRoot2 / 8, kRoot2 / 4, 3 * kRoot2 / 4, kRoot2 / 4, -kRoot2 / 8}, -2};
}
inline Taps bspline3_taps() { return {{kRoot2 / 4, kRoot2 / 2, kRoot2 / 4}, -1}; }
