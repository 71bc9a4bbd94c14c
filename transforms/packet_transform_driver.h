// The drivers shared by the wavelet packet transforms wpt, wpts, wpti and
// their inverses iwpt, iwpts, iwpti.
//
// The forward driver answers, by its second argument, the packet table of
// every level down to a level (a scalar) or the coefficients in a packet
// basis (an array, each chosen packet at its own place). It splits packets
// level by level from the top in place, a packet with the parity of its
// index as order flag, a matrix block first along its columns and then
// along its rows. The inverse driver merges sibling packets back into their
// parents from the basis's deepest level up.
//
// The treatments of the signal's ends differ in what a PacketTreatment
// names: the steps, the test that a depth fits the data, what the filter
// must be able to do and where that is tested, and how packets are placed.
#pragma once

#include <cstdint>

#include "filters/wavelet.h"
#include "host/error_texts.h"
#include "host/host_values.h"
#include "transforms/transform_driver.h"

enum class CapabilityOrder {
    none,           // every filter serves
    after_columns,  // tested before the level's fit, and after a basis's column count
    first,          // tested after the level's fit, and before anything but a basis's realness
};

struct PacketTreatment {
    LevelStep analysis;
    LevelStep synthesis;
    // The depth fits data of rows x cols (cols = 1 for a vector).
    bool (*depth_fits)(uint32_t rows, uint32_t cols, uint32_t depth, const Wavelet* filter);
    // What the filter must be able to do, and the fault when it cannot.
    bool (*capable)(const Wavelet* filter);
    ErrorCode incapable;
    CapabilityOrder capability_order;
    // A vector's basis must have two columns, and its depth is tested on the
    // raw level column before the entries are validated.
    bool strict_vector_basis;
    // Packets of any length, placed by the packet tree of the data; else
    // every packet of level l of a size n has n / 2^l entries.
    bool spans_from_tree;
    // Matrix blocks are split by the periodic block step (whose matrix level
    // form is not polled level by level).
    bool block_analysis;
};

// After the filter was made current: the selector at position 2 chooses
// the form (a scalar the level form, an array the basis form).
Anyval* forward_packet_transform(KivCallContext* context, const PacketTreatment& treatment,
                                 const aMatrix* data, const Anyval* selector);

// After the filter was made current: rebuilds the data from coefficients
// (position 1) laid out as the basis form's result for the basis at
// position 2.
Anyval* inverse_packet_transform(KivCallContext* context, const PacketTreatment& treatment,
                                 const aMatrix* coefficients, const aMatrix* basis);
