#include "transforms/table_arguments.h"

#include "host/entry_frame.h"
#include "host/value_helpers.h"
#include "transforms/packet_table.h"

Anyval* copy_table_argument(KivCallContext* context, const aMatrix* user, int position,
                            aMatrix** copy) {
    // A table without rows has no level 0 to read; the elements of an array
    // that the host does not mark as holding nested values may point
    // anywhere, freed storage included.
    if (user->rows < 1 || !(user->flags & MATRIX_HOLDS_NESTED))
        return fail(context, ERR_INVALID_PACKET_TABLE, position);
    aMatrix* container = new_real_matrix(context, user->rows, 1);
    if (!container) return fail(context, ERR_OUT_OF_MEMORY, 0);
    if (const char* text = packet_table_copy_validated(context, container, user))
        return fail(context, text, position);
    *copy = container;
    return nullptr;
}
