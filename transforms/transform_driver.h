// The driver shared by the wavelet transforms dwt, idwt, dwts, idwts, dwti
// and idwti: filter selection, the checks of data and level in their fixed
// order, a copy of the data transformed level by level (a vector along its
// leading part, a matrix in its top-left block, every column then every
// row), the interrupt polls and the mapping of a step's failure text.
//
// The transforms differ only in what a plan names: the one-level step, the
// test that the level fits the data and the filter's capability, and the
// matrix form.
#pragma once

#include <cstdint>

#include "filters/wavelet.h"
#include "host/host_values.h"

// A one-level step over a contiguous part: data, length, order flag.
using LevelStep = const char* (*)(double* x, int n, int order);
// The same step out of place: from x into y.
using LevelStepInto = const char* (*)(const double* x, double* y, int n, int order);

// The checks after the level's integrality: null when the level fits the
// data (rows x cols; cols = 1 for a vector) and the filter can serve, else
// the error value to answer.
using FitCheck = Anyval* (*)(KivCallContext* context, uint32_t rows, uint32_t cols,
                             uint32_t levels, const Wavelet* filter);

enum class MatrixForm {
    // The periodic block step on the top-left block, no interrupt polls.
    block_step,
    // The step on every column, then every row (gathered into a row
    // buffer), with a poll before each column and each row.
    columns_then_rows,
};

struct TransformPlan {
    bool inverse;  // levels from the deepest up, the sizes replayed backwards
    LevelStep step;
    FitCheck fit;
    MatrixForm matrix_form;
    bool poll_each_matrix_level;  // one more poll at the start of every matrix level
    // The step out of place, for the gathered rows of columns_then_rows;
    // null: the rows go through the step in place.
    LevelStepInto row_step = nullptr;
};

// Filter arguments of a transform: F at position 3, offsets O at 4 and
// flags S at 5 (null when not given). Tests realness in order, then selects
// and installs the filter. Null on success (*filter set), else the error.
Anyval* select_transform_filter(KivCallContext* context, const aMatrix* F, const aMatrix* O,
                                const aMatrix* S, Wavelet** filter);

// The data are real (position 1), the level is real, in [0, 4294967295]
// (tested first) and integral (position 2). Null on success (*levels set),
// else the error.
Anyval* check_data_and_level(KivCallContext* context, const aMatrix* data,
                             const aComplex* level, uint32_t* levels);

// After selection: checks the data (position 1) and the level (position 2)
// and runs the plan. Answers the new result array or an error value.
Anyval* run_transform(KivCallContext* context, const TransformPlan& plan, const aMatrix* data,
                      const aComplex* level, const Wavelet* filter);

// The error value of a step's failure text: "invalid level" at the level
// (position 2), "out of memory" at none, anything else "unknown error".
Anyval* step_failure(KivCallContext* context, const char* text);
