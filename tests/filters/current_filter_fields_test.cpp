// Every installation writes every field of the current filter: none keeps a
// value from the filter that was current before.
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

#include "filters/current_filter.h"
#include "filters/filter_registries.h"

namespace {

char marker;

// A value that no installation writes.
template <typename T>
T stale() {
    if constexpr (std::is_pointer_v<T>) return reinterpret_cast<T>(&marker);
    else return T{0x5a5a5a5a};
}

void make_every_field_stale() {
#define STALE_FIELD(type, name) CurrentFilter::name = stale<type>();
    CURRENT_FILTER_FIELDS(STALE_FIELD)
#undef STALE_FIELD
}

void expect_no_stale_field() {
#define EXPECT_FIELD_WRITTEN(type, name) \
    EXPECT_NE(CurrentFilter::name, stale<type>()) << #name " was left stale";
    CURRENT_FILTER_FIELDS(EXPECT_FIELD_WRITTEN)
#undef EXPECT_FIELD_WRITTEN
}

TEST(CurrentFilterFields, EveryInstallationWritesEveryField) {
    FilterFields before;
#define SAVE_FIELD(type, name) before.name = CurrentFilter::name;
    CURRENT_FILTER_FIELDS(SAVE_FIELD)
#undef SAVE_FIELD
    // Orthonormal with boundary filters and without, and biorthogonal.
    Wavelet* filters[] = {daublet_by_length(4), coiflet_by_length(6), bspline_by_order(2, 2)};
    for (Wavelet* w : filters) {
        ASSERT_NE(w, nullptr);
        make_every_field_stale();
        install_filter(w);
        SCOPED_TRACE(w->primal_lowpass_length());
        expect_no_stale_field();
        EXPECT_EQ(CurrentFilter::wavelet, w);
    }
    install_fields(before);
}

}  // namespace
