/*
 * Gathers packets out of a table, writes basis rows, or draws a basis as a picture. The entries
 * test argument types and values first and allocate their result after that. A caller's basis must
 * pass check_packet_basis before its fields are turned into packet numbers or cell positions. The
 * generators write known-good rows through BasisRows and need no such check. The loops over basis
 * rows poll for a user interrupt and then return an error value, not a partial result.
 */
#include "transforms/basis_tools.h"

#include "host/entry_frame.h"
#include "host/integer_checks.h"
#include "host/value_helpers.h"
#include "transforms/packet_basis.h"
#include "transforms/packet_geometry.h"
#include "transforms/packet_table.h"
#include "transforms/real_arguments.h"
#include "transforms/table_arguments.h"
#include "transforms/packet_trees.h"

namespace {

Anyval* interrupted(KivCallContext* ctx) { return fail(ctx, ERR_INTERRUPTED, 0); }

// A field of a validated basis row.
uint32_t basis_field(double* const* columns, int column, int row) {
    // The cast is defined only for values that fit 32 unsigned bits, so the basis must have been
    // validated first. A null column pointer reads as 0 in every row.
    return columns[column] ? static_cast<uint32_t>(columns[column][row]) : 0;
}

// Rows of a basis being written: (level, index) or (level, row, column).
class BasisRows {
public:
    explicit BasisRows(aMatrix* m) : m_(m) {}
    void set(int row, uint32_t level, uint32_t a, uint32_t b = 0) {
        // Storage runs column by column with stride ld, so field f of a row sits at f * ld + row.
        // With two columns b is dropped, which lets callers pass it regardless.
        m_->re[row] = level;
        m_->re[m_->ld + row] = a;
        if (m_->cols == 3)
            m_->re[2 * m_->ld + row] = b;
    }

private:
    aMatrix* m_;
};

// A basis result of `rows` rows of `cols` fields, every one of them to be
// written; null when the plane is too large or storage runs out.
aMatrix* new_basis(KivCallContext* ctx, uint64_t rows, int cols) {
    return new_real_matrix(ctx, rows, static_cast<uint64_t>(cols), false);
}

// A packet keeps the same positions in its level as in the result, so source and target share the
// index e and nothing is shifted.
Anyval* extract_1d(KivCallContext* ctx, const aMatrix* table, const aMatrix* basis,
                   double* const* columns, uint32_t depth) {
    const uint32_t n = packet_table_rows(table);
    aMatrix* result = new_real_matrix(ctx, static_cast<int>(n), 1, true);
    PacketTree1d tree;
    if (!result || !make_packet_tree_1d(n, depth, &tree))
        return fail(ctx, ERR_OUT_OF_MEMORY, 0);
    for (int r = 0; r < basis->rows; ++r) {
        if (user_interrupted(ctx))
            return interrupted(ctx);
        const uint32_t level = basis_field(columns, 0, r);
        // Heap order: 2^level - 1 nodes lie above the level, so packet 1 of level 2 is node 3 + 1
        // = 4.
        const uint32_t node = (uint32_t{1} << level) - 1 + basis_field(columns, 1, r);
        const aMatrix* source = packet_table_level(table, level);
        const uint32_t offset = tree.offsets[node];
        for (uint32_t e = offset; e < offset + tree.lengths[node]; ++e)
            result->re[e] = matrix_real(source, static_cast<int>(e), 0);
    }
    return result;
}

Anyval* extract_2d(KivCallContext* ctx, const aMatrix* table, const aMatrix* basis,
                   double* const* columns, uint32_t depth) {
    const uint32_t rows = packet_table_rows(table);
    const uint32_t cols = packet_table_cols(table);
    PacketTree2d tree;
    if (!make_packet_tree_2d(rows, cols, depth, &tree))
        return fail(ctx, ERR_OUT_OF_MEMORY, 0);
    aMatrix* result = new_real_matrix(ctx, static_cast<int>(rows), static_cast<int>(cols), true);
    if (!result)
        return fail(ctx, ERR_OUT_OF_MEMORY, 0);
    for (int r = 0; r < basis->rows; ++r) {
        if (user_interrupted(ctx))
            return interrupted(ctx);
        // quad_node_index takes the position first and the level last, while a basis row stores
        // the level first; hence fields 1, 2, 0.
        const uint32_t node = quad_node_index(basis_field(columns, 1, r),
                                              basis_field(columns, 2, r),
                                              basis_field(columns, 0, r));
        const aMatrix* source = packet_table_level(table, basis_field(columns, 0, r));
        const uint32_t r0 = tree.row_offsets[node];
        const uint32_t c0 = tree.col_offsets[node];
        for (uint32_t c = c0; c < c0 + tree.col_lengths[node]; ++c)
            for (uint32_t e = r0; e < r0 + tree.row_lengths[node]; ++e)
                result->re[c * result->ld + e] =
                    matrix_real(source, static_cast<int>(e), static_cast<int>(c));
    }
    return result;
}

// The picture's size and its two cell values.
constexpr int kSide = 128;
constexpr double kBackground = 255.0;
constexpr double kLine = 0.0;

// Each square draws its left column and bottom row; its top and right
// borders belong to its neighbours or to the picture's edge.
void draw_square(aMatrix* picture, uint32_t level, uint32_t i, uint32_t j) {
    // Level 1 gives s = 64, so square (0, 1) draws column 64 over rows 0 to 63 and row 63 over
    // columns 64 to 127. At level 7 s is 1 and both lines fall on one cell; a deeper level would
    // give s = 0 and draw nothing.
    const uint32_t s = kSide >> level;
    double* cells = picture->re;
    const uint32_t ld = static_cast<uint32_t>(picture->ld);
    for (uint32_t r = i * s; r < (i + 1) * s; ++r)
        cells[j * s * ld + r] = kLine;
    const uint32_t bottom = (i + 1) * s - 1;
    for (uint32_t c = j * s; c < (j + 1) * s; ++c)
        cells[c * ld + bottom] = kLine;
}

}  // namespace

// The order of the checks decides which error is reported when several apply: table type, basis
// type and width, basis contents, table copy, and last the depth.
Anyval* extract_basis(KivCallContext* ctx, const aMatrix* table, const aMatrix* basis) {
    if (!is_real_table_vector(table))
        return fail(ctx, "must be real vector", 1);
    if (!is_real_array(basis))
        return fail(ctx, "must be real array", 2);
    if (basis->cols != 2 && basis->cols != 3)
        return fail(ctx, ERR_INVALID_PACKET_BASIS, 2);
    ColumnPointers columns = column_pointers(basis);
    if (!columns)
        return fail(ctx, ERR_OUT_OF_MEMORY, 0);
    if (const char* text = check_packet_basis(ctx, columns.get(), basis->rows, basis->cols))
        return fail(ctx, text, 2);
    aMatrix* copy = nullptr;
    if (Anyval* failure = copy_table_argument(ctx, table, 1, &copy))
        return failure;
    // The deepest packet sets how far the trees are built. It must exist in the table, and this is
    // settled before any level is looked up.
    const uint32_t depth = max_basis_level(columns.get(), basis->rows);
    if (depth > static_cast<uint32_t>(packet_table_levels(copy)))
        return fail(ctx, ERR_INVALID_LEVEL_IN_BASIS, 2);
    // The basis decides the dimension, whatever the table's shape.
    return basis->cols == 2 ? extract_1d(ctx, copy, basis, columns.get(), depth)
                            : extract_2d(ctx, copy, basis, columns.get(), depth);
}

Anyval* create_level(KivCallContext* ctx, const aComplex* level, const aComplex* dimension) {
    if (!is_real_scalar(level))
        return fail(ctx, "must be real", 1);
    if (!is_real_scalar(dimension))
        return fail(ctx, "must be real", 2);
    // The dimension is settled before the level's value is examined, so a bad dimension wins over
    // a bad level.
    if (signalling_equal(dimension->re, 2.0))
        return create_level2d(ctx, level);
    if (signalling_differ(dimension->re, 1.0))
        return fail(ctx, ERR_INVALID_DIMENSION, 2);
    if (const char* text = check_unsigned_integer(level->re))
        return fail(ctx, text, 1);
    // A fixed limit, refused before any allocation.
    if (level->re > 20.0)
        return fail(ctx, ERR_OUT_OF_MEMORY, 0);
    const uint32_t l = static_cast<uint32_t>(level->re);
    const uint32_t count = uint32_t{1} << l;
    aMatrix* result = new_basis(ctx, count, 2);
    if (!result)
        return fail(ctx, ERR_OUT_OF_MEMORY, 0);
    BasisRows rows(result);
    for (uint32_t k = 0; k < count; ++k) {
        if (user_interrupted(ctx))
            return interrupted(ctx);
        rows.set(static_cast<int>(k), l, k);
    }
    return result;
}

Anyval* create_level2d(KivCallContext* ctx, const aComplex* level) {
    if (!is_real_scalar(level))
        return fail(ctx, "must be real", 1);
    if (const char* text = check_unsigned_integer(level->re))
        return fail(ctx, text, 1);
    // Rows grow as 4^level, so 10 allows 1048576 of them, as many as level 20 gives in one
    // dimension.
    if (level->re > 10.0)
        return fail(ctx, ERR_OUT_OF_MEMORY, 0);
    const uint32_t l = static_cast<uint32_t>(level->re);
    const uint32_t width = uint32_t{1} << l;
    aMatrix* result = new_basis(ctx, uint64_t{width} * width, 3);
    if (!result)
        return fail(ctx, ERR_OUT_OF_MEMORY, 0);
    BasisRows rows(result);
    for (uint32_t i = 0; i < width; ++i) {
        for (uint32_t j = 0; j < width; ++j) {
            if (user_interrupted(ctx))
                return interrupted(ctx);
            rows.set(static_cast<int>(i * width + j), l, i, j);
        }
    }
    return result;
}

Anyval* wavebs(KivCallContext* ctx, const aComplex* depth, const aComplex* dimension) {
    if (!is_real_scalar(depth))
        return fail(ctx, "must be real", 1);
    if (!is_real_scalar(dimension))
        return fail(ctx, "must be real", 2);
    const bool one_dimensional = signalling_equal(dimension->re, 1.0);
    if (!one_dimensional && signalling_differ(dimension->re, 2.0))
        return fail(ctx, ERR_INVALID_DIMENSION, 2);
    if (const char* text = check_unsigned_integer(depth->re))
        return fail(ctx, text, 1);
    const uint32_t J = static_cast<uint32_t>(depth->re);
    // One smooth packet, plus one detail per level or three in two dimensions. The 64-bit sums
    // keep a large depth from wrapping to a small row count.
    aMatrix* result = one_dimensional ? new_basis(ctx, uint64_t{J} + 1, 2)
                                      : new_basis(ctx, 3 * uint64_t{J} + 1, 3);
    if (!result)
        return fail(ctx, ERR_OUT_OF_MEMORY, 0);
    BasisRows rows(result);
    // Depth 0 ends with this row: the loop does not run, and the basis is the undivided packet of
    // level 0.
    rows.set(0, J, 0, 0);
    int row = 1;
    // Depth 2 in one dimension gives (2, 0), (2, 1), (1, 1). In two dimensions each level adds its
    // packets other than (l, 0, 0), which is split further by the deeper levels or, at level J, is
    // the smooth packet already written.
    for (uint32_t l = J; l >= 1; --l) {
        if (user_interrupted(ctx))
            return interrupted(ctx);
        if (one_dimensional) {
            rows.set(row++, l, 1);
        } else {
            rows.set(row++, l, 0, 1);
            rows.set(row++, l, 1, 0);
            rows.set(row++, l, 1, 1);
        }
    }
    return result;
}

Anyval* basis_display2d(KivCallContext* ctx, const aMatrix* basis) {
    if (!is_real_array(basis))
        return fail(ctx, "must be real array", 1);
    if (basis->cols != 3)
        return fail(ctx, ERR_MUST_BE_2D_BASIS, 1);
    ColumnPointers columns = column_pointers(basis);
    if (!columns)
        return fail(ctx, ERR_OUT_OF_MEMORY, 0);
    // Before the basis is validated: a deep basis is refused whatever else
    // is wrong with it.
    if (max_basis_level(columns.get(), basis->rows) >= 8)
        return fail(ctx, "too many levels to be displayed", 1);
    // Must precede the drawing, since draw_square computes cell positions from i and j without a
    // bounds test.
    if (const char* text = check_packet_basis(ctx, columns.get(), basis->rows, basis->cols))
        return fail(ctx, text, 1);

    aMatrix* picture = new_real_matrix(ctx, kSide, kSide, true);
    if (!picture)
        return fail(ctx, ERR_OUT_OF_MEMORY, 0);
    double* cells = picture->re;
    const int ld = picture->ld;
    // Row 0 and column 0 are left out of the background. The next two loops draw the right and top
    // edges, which no square draws for itself; the left and bottom edges come from the squares
    // that touch them.
    for (int c = 1; c < kSide; ++c)
        for (int r = 1; r < kSide; ++r)
            cells[c * ld + r] = kBackground;
    for (int r = 0; r < kSide; ++r)
        cells[(kSide - 1) * ld + r] = kLine;
    for (int c = 0; c < kSide; ++c)
        cells[c * ld] = kLine;
    for (int r = 0; r < basis->rows; ++r) {
        if (user_interrupted(ctx))
            return interrupted(ctx);
        draw_square(picture, basis_field(columns.get(), 0, r), basis_field(columns.get(), 1, r),
                    basis_field(columns.get(), 2, r));
    }
    return picture;
}
