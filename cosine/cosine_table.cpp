/*
 * Allocates the storage of a cosine packet table and settles, from what the host returns, whether
 * the levels sit in a container or one bare array takes its place.
 */
#include "cosine/cosine_table.h"

#include <climits>

#include "host/entry_frame.h"
#include "host/value_helpers.h"
#include "transforms/packet_table.h"

Anyval* new_cosine_table(KivCallContext* context, uint32_t levels, uint32_t rows, uint32_t cols,
                         aMatrix** only_level) {
    *only_level = nullptr;
    // From INT_MAX on, the count of L + 1 levels would not fit an int, so the request is refused
    // as out of memory.
    Anyval* container = levels < INT_MAX ? packet_table_container(context, levels) : nullptr;
    if (!container) return fail(context, ERR_OUT_OF_MEMORY, 0);
    if (container->tag != TAG_ARRAY) {
        *only_level = new_real_matrix(context, static_cast<int>(rows), static_cast<int>(cols));
        return *only_level ? *only_level : fail(context, ERR_OUT_OF_MEMORY, 0);
    }
    aMatrix* table = static_cast<aMatrix*>(container);
    if (const char* text = packet_table_init(context, table, rows, cols))
        return fail(context, text, 0);
    return table;
}
