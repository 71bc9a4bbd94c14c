/*
 * Folds and transforms a matrix level by level in one reused plane W. cpt2d_core reloads W from
 * the input for each level, takes the tile bounds from that level's packet tree, runs
 * cosine_packet_level2d in place and copies W into the table. Inside a level the passes are
 * ordered: column folding of every tile from W into P, row folding from P back into W, then the
 * DCT of each tile. The work planes are contiguous with M entries per column, while host matrices
 * keep their own leading dimension.
 */
#include "cosine/cosine_packets2d.h"

#include <algorithm>

#include "cosine/bell.h"
#include "cosine/cosine_arguments.h"
#include "cosine/cosine_table.h"
#include "cosine/dct4.h"
#include "cosine/folding.h"
#include "cosine/vector_utils.h"
#include "host/entry_frame.h"
#include "host/work_memory.h"
#include "transforms/packet_trees.h"
#include "transforms/packets.h"

namespace {

// The 4^l tiles of level l, from its quad tree.
void fill_level_rectangles(const PacketTree2d& tree, uint32_t level, Rectangles& out) {
    // The four arrays of out must hold 4^level entries. Tile (i, j) goes to e = i * side + j, so
    // at level 1 tile (1, 0) is entry 2. An offset of 4 with length 4 gives the inclusive range
    // 4..7, and an empty tile ends one before it starts.
    const uint32_t side = 1u << level;
    for (uint32_t i = 0; i < side; ++i)
        for (uint32_t j = 0; j < side; ++j) {
            const uint32_t e = i * side + j;
            const uint32_t node = quad_node_index(i, j, level);
            out.first_row[e] = static_cast<int>(tree.row_offsets[node]);
            out.last_row[e] = out.first_row[e] + static_cast<int>(tree.row_lengths[node]) - 1;
            out.first_col[e] = static_cast<int>(tree.col_offsets[node]);
            out.last_col[e] = out.first_col[e] + static_cast<int>(tree.col_lengths[node]) - 1;
        }
    out.count = static_cast<int>(side * side);
}

}  // namespace

int bell_half_length_2d(int M, int N, uint32_t level) {
    return bell_half_length(std::min(M, N), level);
}

// Column c starts at c * rows in the plane but at c * ld in the source: with 5 rows and ld 8,
// column 2 goes from 16 to 10. Zeros are written explicitly because dst may still hold an earlier
// level's output.
void copy_into_plane(const aMatrix* source, double* dst) {
    for (int c = 0; c < source->cols; ++c) {
        double* column = dst + static_cast<ptrdiff_t>(c) * source->rows;
        if (source->re)
            vec_copy(source->re + static_cast<ptrdiff_t>(c) * source->ld, column, source->rows);
        else
            vec_fill(column, source->rows, 0.0);
    }
}

void copy_from_plane(const double* src, aMatrix* target) {
    for (int c = 0; c < target->cols; ++c)
        vec_copy(src + static_cast<ptrdiff_t>(c) * target->rows,
                 target->re + static_cast<ptrdiff_t>(c) * target->ld, target->rows);
}

// Columns are contiguous and go to dct4 in place; rows have their entries ld apart, so each is
// gathered into scratch, transformed and scattered back. An error midway leaves the lines already
// done transformed, so the block is a mixture after a non-null answer.
const char* dct_block2d(KivCallContext* context, double* plane, int ld, int first_row, int rows,
                        int first_col, int cols, BlockDirection direction) {
    WorkBuffer<double> scratch = zeroed_work_buffer<double>(std::max(cols, 0));
    if (!scratch) return error_message(ERR_OUT_OF_MEMORY);
    double* corner = plane + static_cast<ptrdiff_t>(first_col) * ld + first_row;
    auto columns = [&]() -> const char* {
        for (int c = 0; c < cols; ++c)
            if (const char* text = dct4(context, corner + static_cast<ptrdiff_t>(c) * ld, rows))
                return text;
        return nullptr;
    };
    auto each_row = [&]() -> const char* {
        for (int i = 0; i < rows; ++i) {
            vec_copy_strided(corner + i, ld, scratch.get(), 1, cols);
            if (const char* text = dct4(context, scratch.get(), cols)) return text;
            vec_copy_strided(scratch.get(), 1, corner + i, ld, cols);
        }
        return nullptr;
    };
    const bool forward = direction == BlockDirection::forward;
    // Both orders give the same values but for rounding; the inverse runs the forward steps
    // backwards.
    if (const char* text = forward ? columns() : each_row()) return text;
    return forward ? each_row() : columns();
}

const char* cosine_packet_level2d(KivCallContext* context, double* W, int M, int N,
                                  const double* r, const double* q, int b,
                                  const Rectangles& rectangles) {
    // P is a second full plane because a fold needs its neighbours' values from before the current
    // pass; folding in place would feed already folded edges to the next tile.
    WorkBuffer<double> P = zeroed_work_buffer<double>(plane_count(M, N));
    WorkBuffer<double> row = zeroed_work_buffer<double>(N);
    WorkBuffer<double> folded = zeroed_work_buffer<double>(N);
    WorkBuffer<double> left = zeroed_work_buffer<double>(b);
    WorkBuffer<double> right = zeroed_work_buffer<double>(b);
    if (!P || !row || !folded || !left || !right) return error_message(ERR_OUT_OF_MEMORY);
    auto at = [M](double* plane, int i, int j) {
        return plane + static_cast<ptrdiff_t>(j) * M + i;
    };

    // Columns, from the unfolded input in W into P.
    for (int e = 0; e < rectangles.count; ++e) {
        const int R0 = rectangles.first_row[e], R1 = rectangles.last_row[e];
        for (int c = rectangles.first_col[e]; c <= rectangles.last_col[e]; ++c) {
            // A tile at the top or bottom edge wraps around within its column. With M = 8, b = 2
            // and a tile on rows 4..7, above is rows 2..3 and below is rows 0..1.
            const double* above = R0 == 0 ? fold2d_top_source(W, M, c, b) : at(W, R0 - b, c);
            const double* below = R1 == M - 1 ? fold2d_bottom_source(W, M, c) : at(W, R1 + 1, c);
            fold(at(W, R0, c), above, below, R1 - R0 + 1, r, q, b, at(P.get(), R0, c));
        }
    }
    // Rows, from the column-folded P back into W.
    for (int e = 0; e < rectangles.count; ++e) {
        const int C0 = rectangles.first_col[e], C1 = rectangles.last_col[e];
        const int width = C1 - C0 + 1;
        for (int i = rectangles.first_row[e]; i <= rectangles.last_row[e]; ++i) {
            vec_copy_strided(at(P.get(), i, C0), M, row.get(), 1, width);
            // Both side buffers are gathered in ascending columns, so left[b - 1] is the sample
            // beside the tile, as fold expects.
            if (C0 == 0)
                fold2d_left_source(P.get(), M, N, i, b, left.get());
            else
                vec_copy_strided(at(P.get(), i, C0 - b), M, left.get(), 1, b);
            if (C1 == N - 1)
                fold2d_right_source(P.get(), M, i, b, right.get());
            else
                vec_copy_strided(at(P.get(), i, C1 + 1), M, right.get(), 1, b);
            fold(row.get(), left.get(), right.get(), width, r, q, b, folded.get());
            vec_copy_strided(folded.get(), 1, at(W, i, C0), M, width);
        }
    }
    for (int e = 0; e < rectangles.count; ++e) {
        const int R0 = rectangles.first_row[e], C0 = rectangles.first_col[e];
        if (const char* text = dct_block2d(context, W, M, R0, rectangles.last_row[e] - R0 + 1, C0,
                                           rectangles.last_col[e] - C0 + 1,
                                           BlockDirection::forward))
            return text;
    }
    return nullptr;
}

Anyval* cpt2d_core(KivCallContext* context, aMatrix* x, aComplex* level,
                   double_to_double_func* bell_function) {
    if (Anyval* failure = check_real_data_and_level(context, x, level)) return failure;
    if (const char* text = check_forward_level(level->re)) return fail(context, text, 2);
    const uint32_t levels = static_cast<uint32_t>(level->re);
    const int M = x->rows, N = x->cols;
    if (!divisible_by_pow2_wide(static_cast<uint32_t>(M), static_cast<uint32_t>(N), levels))
        return fail(context, ERR_INVALID_LEVEL, 2);

    aMatrix* only_level;
    Anyval* table = new_cosine_table(context, levels, static_cast<uint32_t>(M),
                                     static_cast<uint32_t>(N), &only_level);
    if (table->tag == TAG_ERROR) return table;

    Bell bell;
    const int b = bell_half_length_2d(M, N, levels);
    if (const char* text = make_bell_pair(bell, b, bell_function)) return fail(context, text, 0);
    WorkBuffer<double> W = zeroed_work_buffer<double>(plane_count(M, N));
    if (!W) return fail(context, ERR_OUT_OF_MEMORY, 0);
    // The table's sizes admit at most 4^L <= M N / 4 rectangles a level.
    const size_t most = size_t{1} << (2 * levels);
    // Four arrays of 4^L ints share one buffer, sized for the deepest level and refilled at each.
    // An 8 x 8 matrix at L = 2 has 16 tiles and needs 64 ints. The product is taken in 64 bits, so
    // it cannot wrap where size_t has 32.
    WorkBuffer<int> bounds = zeroed_work_buffer<int>(4 * uint64_t{most});
    if (!bounds) return fail(context, ERR_OUT_OF_MEMORY, 0);
    Rectangles rectangles{bounds.get(), bounds.get() + most, bounds.get() + 2 * most,
                          bounds.get() + 3 * most, 0};

    for (uint32_t l = 0; l <= levels; ++l) {
        if (user_interrupted(context)) return fail(context, ERR_INTERRUPTED, 0);
        // The previous level left its coefficients in W, so the input is loaded again.
        copy_into_plane(x, W.get());
        PacketTree2d tree;
        if (!make_packet_tree_2d(static_cast<uint32_t>(M), static_cast<uint32_t>(N), l, &tree))
            return fail(context, ERR_OUT_OF_MEMORY, 0);
        fill_level_rectangles(tree, l, rectangles);
        if (const char* text = cosine_packet_level2d(context, W.get(), M, N, bell.r.get(),
                                                     bell.q.get(), b, rectangles))
            return fail(context, text, 0);
        copy_from_plane(W.get(), only_level ? only_level
                                            : packet_table_level(static_cast<aMatrix*>(table), l));
    }
    return table;
}
