// The step tests' own filters leave the current filter as they found it.
#include "tests/transforms/installed_taps.h"

#include <gtest/gtest.h>

TEST(InstalledTaps, PutThePreviousFilterBackWhenTheyGo) {
    // Declared first and restored last, so that the current filter does not keep pointing at the
    // local arrays below.
    const SavedFilter before;
    double taps[2] = {0.5, 0.5};
    CurrentFilter::primal_lowpass = taps;
    CurrentFilter::primal_lowpass_length = 2;
    // A field that install() does not write, while it does clear the boundary filters; both must
    // have their old values at the end.
    CurrentFilter::primal_highpass_negated = 1;
    double* boundary[1] = {taps};
    CurrentFilter::left_lowpass_boundary_filters = boundary;
    {
        InstalledTaps outer(daubechies4_taps());
        outer.install();
        {
            InstalledTaps inner(haar_taps());
            inner.install();
            // The second install must not save again, or the destructor would restore the inner
            // filter's own taps.
            inner.install();
            EXPECT_EQ(CurrentFilter::primal_lowpass_length, 2);
            EXPECT_NE(CurrentFilter::primal_lowpass, taps);
        }
        EXPECT_EQ(CurrentFilter::primal_lowpass_length, 4);
    }
    EXPECT_EQ(CurrentFilter::primal_lowpass, taps);
    EXPECT_EQ(CurrentFilter::primal_lowpass_length, 2);
    EXPECT_EQ(CurrentFilter::primal_highpass_negated, 1);
    EXPECT_EQ(CurrentFilter::left_lowpass_boundary_filters, boundary);
    before.restore();
}
