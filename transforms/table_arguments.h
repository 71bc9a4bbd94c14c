// Packet tables given by the user, as the searches and the functions on
// packets take them: checked and copied before anything reads them.
#pragma once

#include "host/host_values.h"
#include "host/value_helpers.h"

// The first check of a table argument: a real vector whose elements may be
// nested (is_real_table, one column).
inline bool is_real_table_vector(const aMatrix* table) {
    return is_real_table(table) && table->cols == 1;
}

// Makes a new container of the user's row count and fills it with a
// validated copy of the user's levels (real parts only). Answers null and
// the copy, or an error value: "out of memory" at 0 when the container
// cannot be had, the copy's text ("invalid packet table", "must be array",
// "out of memory") at `position`. A table is an array that the host marks
// as holding nested elements: a plain copy of one, whose elements only look
// nested, is "invalid packet table" before any element is read.
Anyval* copy_table_argument(KivCallContext* context, const aMatrix* user, int position,
                            aMatrix** copy);
