// Packet tables given by the user, as the searches and the functions on
// packets take them: checked and copied before anything reads them.
#pragma once

#include "host/host_values.h"

// Makes a new container of the user's row count and fills it with a
// validated copy of the user's levels (real parts only). Answers null and
// the copy, or an error value: "out of memory" at 0 when the container
// cannot be had, the copy's text ("invalid packet table", "must be array",
// "out of memory") at `position`.
Anyval* copy_table_argument(KivCallContext* context, const aMatrix* user, int position,
                            aMatrix** copy);
