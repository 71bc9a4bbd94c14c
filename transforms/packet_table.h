// Packet tables: a column of L + 1 nested host arrays of the data's size,
// element l holding every packet of level l laid out as the packet geometry
// lays out a level (side by side along the column for a vector, packet
// (l, i, j) as the block at its offsets for a matrix).
//
// The caller makes the container, an (L + 1) x 1 real host array with a
// zeroed plane; these operations fill and read it. Failures are texts from
// the error table ("invalid packet table", "out of memory") or "must be
// array"; the caller attaches them to an argument position.
#pragma once

#include <cstdint>

#include "host/host_values.h"

// A new zeroed container of levels + 1 elements, as the host answers it: the
// table builder is the one caller that takes a scalar for a 1 x 1 request.
// Null when storage runs out.
Anyval* packet_table_container(KivCallContext* context, uint32_t levels);

// Fills every level with a new zeroed rows x cols array. "invalid packet
// table" when the size does not admit the container's level count, "out of
// memory" when a level's plane is too large or cannot be had.
const char* packet_table_init(KivCallContext* context, aMatrix* table, uint32_t rows,
                              uint32_t cols);

// Checks the user's table and fills every level of the container with a
// fresh copy of the real parts of the user's level; the user's arrays are
// neither changed nor referenced.
const char* packet_table_copy_validated(KivCallContext* context, aMatrix* table,
                                        const aMatrix* user);

// The level-l array, or null when element l is not a nested array.
aMatrix* packet_table_level(const aMatrix* table, uint32_t level);
// Size of level 0; 0 when level 0 is not an array.
uint32_t packet_table_rows(const aMatrix* table);
uint32_t packet_table_cols(const aMatrix* table);
// The container's row count minus 1.
int32_t packet_table_levels(const aMatrix* table);
