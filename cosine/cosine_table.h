// The container of a cosine packet table, shared by the vector and matrix
// forms of cpt and lct.
#pragma once

#include <cstdint>

#include "host/host_values.h"

// A new container for a table of L levels, filled with zeroed rows x cols
// levels, or an error value. A host that answers the 1 x 1 container of a
// one-level table with a scalar cannot nest the level in it: then *only_level
// receives a new zeroed rows x cols array that takes the table's place.
Anyval* new_cosine_table(KivCallContext* context, uint32_t levels, uint32_t rows, uint32_t cols,
                         aMatrix** only_level);
