/*
 * Runs a user function over packets of wavelet coefficients, either those named by the rows of a
 * packet basis or those of every level of a packet table. Arguments are checked first, the result
 * is allocated next, and a walker then visits the packets. For each one the visitor copies the
 * block into a fresh matrix and calls the function. Evaluation collects the answers in one row per
 * packet, after the packet's address; application writes each answer into its packet's place in a
 * new array or table. Throughout, a null Anyval* means success and anything else is an error value
 * that ends the walk and becomes the answer.
 */
#include "transforms/packet_functions.h"

#include "host/entry_frame.h"
#include "host/integer_checks.h"
#include "host/user_functions.h"
#include "host/value_helpers.h"
#include "transforms/packet_basis.h"
#include "transforms/packet_geometry.h"
#include "transforms/packet_table.h"
#include "transforms/table_arguments.h"
#include "transforms/packet_trees.h"

namespace {

// Two texts, because evaluation also takes a scalar answer while application needs an array to
// write back.
const char* const kEvaluationAnswer = "wavelet function must return real scalar or real array";
const char* const kApplicationAnswer = "wavelet function must return real array";
const char* const kSizeMismatch = "wavelet function input and output array size mismatch";

// Rows [row, row + rows) and columns [col, col + cols) of a data array or a
// table level.
struct Block {
    uint32_t row, rows, col, cols;
};

// A packet's address and its place.
struct Packet {
    // For vectors i is the packet index and j stays 0; for matrices they are the row and column
    // index.
    uint32_t level, i, j;
    Block block;
};

// A plane to write into, with its column stride.
struct Plane {
    // Storage is by columns: element (r, c) is values[c * ld + r], so with ld = 5 element (2, 3)
    // is values[17].
    double* values;
    int ld;
};

Plane plane_of(aMatrix* m) { return {m->re, m->ld}; }

// A vector is a single column, so the column range is fixed at 0 with length 1.
Block vector_block(uint32_t n, uint32_t k, uint32_t level) {
    return {subband_offset(n, k, level), subband_length(n, k, level), 0, 1};
}

Block matrix_block(uint32_t rows, uint32_t cols, uint32_t i, uint32_t j, uint32_t level) {
    return {subband_offset(rows, i, level), subband_length(rows, i, level),
            subband_offset(cols, j, level), subband_length(cols, j, level)};
}

// Hands a copy of the block of `source` to f; answers an error value, or
// null with f's answer in *answer. `source` is not read for an empty block.
Anyval* call_on_packet(KivCallContext* context, aLambda* f, const aMatrix* source,
                       const Block& b, Anyval** answer) {
    aMatrix* packet = new_real_matrix(context, static_cast<int>(b.rows), static_cast<int>(b.cols));
    if (!packet) return fail(context, ERR_OUT_OF_MEMORY, 0);
    const Plane into = plane_of(packet);
    for (uint32_t c = 0; c < b.cols; ++c)
        for (uint32_t r = 0; r < b.rows; ++r)
            into.values[c * into.ld + r] =
                matrix_real(source, static_cast<int>(b.row + r), static_cast<int>(b.col + c));
    // Only a call that did not complete is handled here. The kind of answer is left to store_value
    // and put_answer, which accept different things.
    if (!call_user_function(context, f, packet, answer))
        return fail(context, ERR_INTERRUPTED, 0);
    return nullptr;
}

// Stores an evaluation answer as element (row, col) of the result: a real
// scalar as its number, a real array as a nested element.
Anyval* store_value(KivCallContext* context, aMatrix* result, int row, int col,
                    Anyval* answer, int position) {
    // The tag is tested before the cast, as only a scalar may be read as aComplex.
    if (answer->tag == TAG_SCALAR) {
        const aComplex* scalar = static_cast<const aComplex*>(answer);
        // The value column can hold numbers and nested arrays alike, so a number that would read
        // back as a nested element is refused along with one that has an imaginary part.
        if (signalling_differ(scalar->im, 0.0) || reads_as_nested(scalar->re))
            return fail(context, kEvaluationAnswer, position);
        matrix_set_real(result, row, col, scalar->re);
        return nullptr;
    }
    if (!is_real_array(answer)) return fail(context, kEvaluationAnswer, position);
    matrix_set_nested(result, row, col, answer);
    return nullptr;
}

// Writes an application answer into the packet's place.
Anyval* put_answer(KivCallContext* context, Anyval* answer, const Block& b, Plane into,
                   int position) {
    if (!is_real_array(answer)) return fail(context, kApplicationAnswer, position);
    const aMatrix* values = static_cast<const aMatrix*>(answer);
    // The shape must match exactly, not just the element count: a 1 x 3 answer for a 3 x 1 packet
    // is refused. This also keeps the writes below inside the packet's block.
    if (values->rows != static_cast<int>(b.rows) || values->cols != static_cast<int>(b.cols))
        return fail(context, kSizeMismatch, position);
    for (uint32_t c = 0; c < b.cols; ++c)
        for (uint32_t r = 0; r < b.rows; ++r)
            into.values[(b.col + c) * into.ld + b.row + r] =
                matrix_real(values, static_cast<int>(r), static_cast<int>(c));
    return nullptr;
}

// Coefficients and a packet basis that fits them.
struct BasisArguments {
    const aMatrix* coefficients;
    const aMatrix* basis;
    bool two_dimensional;
};

// Fills *out only when every check has passed. The walk over the basis relies on this, as it
// converts fields and computes blocks without testing them again.
Anyval* check_basis_arguments(KivCallContext* context, const aMatrix* coefficients,
                              const aMatrix* basis, BasisArguments* out) {
    if (!is_real_array(coefficients)) return fail(context, "must be real array", 1);
    if (!is_real_array(basis)) return fail(context, "must be real array", 2);
    // Only a single column counts as a vector; a 1 x n array is treated as a matrix and needs a
    // three-column basis.
    const bool two_dimensional = coefficients->cols != 1;
    // The column count must agree with the data before the cover test, because check_packet_basis
    // chooses one or two dimensions from the basis columns alone.
    if (!two_dimensional && basis->cols != 2) return fail(context, ERR_MUST_BE_1D_BASIS, 2);
    if (two_dimensional && basis->cols != 3) return fail(context, ERR_MUST_BE_2D_BASIS, 2);
    ColumnPointers columns = column_pointers(basis);
    if (!columns) return fail(context, ERR_OUT_OF_MEMORY, 0);
    // A basis without rows is refused here too, since it covers nothing.
    if (const char* text = check_packet_basis(context, columns.get(), basis->rows, basis->cols))
        return fail(context, text, 2);
    // max_basis_level does not validate, so it comes after the entry checks. The depth is then
    // compared with the data size, which the cover test knows nothing about.
    const uint32_t levels = max_basis_level(columns.get(), basis->rows);
    const uint32_t cols = two_dimensional ? static_cast<uint32_t>(coefficients->cols) : 1;
    if (!level_ok(static_cast<uint32_t>(coefficients->rows), cols, levels))
        return fail(context, ERR_INVALID_LEVEL_IN_BASIS, 2);
    *out = {coefficients, basis, two_dimensional};
    return nullptr;
}

// Calls visit(packet, row) for every basis row in order; stops at the first
// error value visit answers.
template <typename Visit>
Anyval* for_each_basis_packet(const BasisArguments& a, Visit&& visit) {
    const uint32_t rows = static_cast<uint32_t>(a.coefficients->rows);
    const uint32_t cols = static_cast<uint32_t>(a.coefficients->cols);
    for (int r = 0; r < a.basis->rows; ++r) {
        Packet p{};
        // The plain casts lose nothing, as the fields were checked to be integral and in range.
        p.level = static_cast<uint32_t>(matrix_real(a.basis, r, 0));
        p.i = static_cast<uint32_t>(matrix_real(a.basis, r, 1));
        if (a.two_dimensional) {
            p.j = static_cast<uint32_t>(matrix_real(a.basis, r, 2));
            p.block = matrix_block(rows, cols, p.i, p.j, p.level);
        } else {
            p.block = vector_block(rows, p.i, p.level);
        }
        if (Anyval* failure = visit(p, r)) return failure;
    }
    return nullptr;
}

// A validated copy of the user's table and the tree of its matrix packets.
struct TableArguments {
    // Sizes and coefficients are both taken from this copy, so they agree with each other during
    // the walk.
    aMatrix* copy = nullptr;
    uint32_t rows = 0, cols = 0, levels = 0;
    bool two_dimensional = false;
    // Filled by make_table_tree for two-dimensional tables only; vector blocks are computed
    // directly.
    PacketTree2d tree;

    uint64_t packet_count() const {
        const uint32_t bits = two_dimensional ? 2 : 1;
        // Sums the geometric series over levels 0 to levels: for levels = 2 this is (2^3 - 1) / 1
        // = 7 packets in one dimension and (4^3 - 1) / 3 = 21 in two. The evaluation result has
        // exactly this many rows, so the count must match for_each_table_packet.
        return ((uint64_t{1} << (bits * (levels + 1))) - 1) / ((1u << bits) - 1);
    }
};

Anyval* check_table_argument(KivCallContext* context, const aVector* table, TableArguments* out) {
    if (!is_real_table_vector(table))
        return fail(context, "must be real vector", 1);
    if (Anyval* failure = copy_table_argument(context, table, 1, &out->copy)) return failure;
    out->rows = packet_table_rows(out->copy);
    out->cols = packet_table_cols(out->copy);
    out->levels = static_cast<uint32_t>(packet_table_levels(out->copy));
    out->two_dimensional = out->cols > 1;
    return nullptr;
}

// Must succeed before for_each_table_packet runs on a two-dimensional table, which reads its
// blocks from the tree. For a one-dimensional table it does nothing.
Anyval* make_table_tree(KivCallContext* context, TableArguments& t) {
    if (t.two_dimensional && !make_packet_tree_2d(t.rows, t.cols, t.levels, &t.tree))
        return fail(context, ERR_OUT_OF_MEMORY, 0);
    return nullptr;
}

// Calls visit(packet) for every packet of every level of the table, level
// by level from 0, within a level by k, or by i and then j.
template <typename Visit>
Anyval* for_each_table_packet(const TableArguments& t, Visit&& visit) {
    // The last level is included, so levels = 2 visits three levels.
    for (uint32_t l = 0; l <= t.levels; ++l) {
        const uint32_t side = 1u << l;
        for (uint32_t i = 0; i < side; ++i) {
            if (!t.two_dimensional) {
                if (Anyval* failure = visit(Packet{l, i, 0, vector_block(t.rows, i, l)}))
                    return failure;
                continue;
            }
            for (uint32_t j = 0; j < side; ++j) {
                // Node numbers interleave the bits of i and j, so they do not follow the order of
                // this loop and are computed for each packet.
                const uint32_t node = quad_node_index(i, j, l);
                const Block b{t.tree.row_offsets[node], t.tree.row_lengths[node],
                              t.tree.col_offsets[node], t.tree.col_lengths[node]};
                if (Anyval* failure = visit(Packet{l, i, j, b})) return failure;
            }
        }
    }
    return nullptr;
}

// A level without a matrix gives a null plane. put_answer can take it when the block is empty,
// since its loops then write nothing.
Plane level_plane(const aMatrix* table, uint32_t level) {
    aMatrix* m = packet_table_level(table, level);
    return m ? plane_of(m) : Plane{nullptr, 0};
}

}  // namespace

Anyval* evalbs(KivCallContext* context, const aMatrix* coefficients, const aMatrix* basis,
               aLambda* f) {
    BasisArguments a;
    if (Anyval* failure = check_basis_arguments(context, coefficients, basis, &a)) return failure;
    // The address fills columns 0 to value_column - 1, so this is both the number of address
    // columns and the index of the answer's column.
    const int value_column = a.two_dimensional ? 3 : 2;
    aMatrix* result = new_real_matrix(context, static_cast<uint64_t>(basis->rows),
                                      static_cast<uint64_t>(value_column + 1));
    if (!result) return fail(context, ERR_OUT_OF_MEMORY, 0);
    // The addresses are copied up front, in the basis's own row order; the walk then only fills
    // the last column.
    for (int c = 0; c < value_column; ++c)
        for (int r = 0; r < basis->rows; ++r) matrix_set_real(result, r, c, matrix_real(basis, r, c));
    Anyval* failure = for_each_basis_packet(a, [&](const Packet& p, int row) -> Anyval* {
        Anyval* answer = nullptr;
        if (Anyval* failed = call_on_packet(context, f, coefficients, p.block, &answer))
            return failed;
        return store_value(context, result, row, value_column, answer, 3);
    });
    return failure ? failure : result;
}

Anyval* applybs(KivCallContext* context, const aMatrix* coefficients, const aMatrix* basis,
                aLambda* f) {
    BasisArguments a;
    if (Anyval* failure = check_basis_arguments(context, coefficients, basis, &a)) return failure;
    aMatrix* result = new_real_matrix(context, coefficients->rows, coefficients->cols);
    if (!result) return fail(context, ERR_OUT_OF_MEMORY, 0);
    const Plane into = plane_of(result);
    // Packets are read from the coefficients and written to the separate result, so one packet's
    // answer is never the input of another call. Position 3 ties a bad answer to the function
    // argument.
    Anyval* failure = for_each_basis_packet(a, [&](const Packet& p, int) -> Anyval* {
        Anyval* answer = nullptr;
        if (Anyval* failed = call_on_packet(context, f, coefficients, p.block, &answer))
            return failed;
        return put_answer(context, answer, p.block, into, 3);
    });
    return failure ? failure : result;
}

Anyval* evaltbl(KivCallContext* context, const aVector* table, aLambda* f) {
    TableArguments t;
    if (Anyval* failure = check_table_argument(context, table, &t)) return failure;
    const int value_column = t.two_dimensional ? 3 : 2;
    aMatrix* result =
        new_real_matrix(context, t.packet_count(), static_cast<uint64_t>(value_column + 1));
    if (!result) return fail(context, ERR_OUT_OF_MEMORY, 0);
    if (Anyval* failure = make_table_tree(context, t)) return failure;
    // Counts packets in visiting order. It moves on only in the store_value call, after the
    // address columns of the same row are written. A one-dimensional table with levels = 1 gives
    // the addresses (0, 0), (1, 0), (1, 1).
    int row = 0;
    Anyval* failure = for_each_table_packet(t, [&](const Packet& p) -> Anyval* {
        matrix_set_real(result, row, 0, p.level);
        matrix_set_real(result, row, 1, p.i);
        if (t.two_dimensional) matrix_set_real(result, row, 2, p.j);
        Anyval* answer = nullptr;
        const aMatrix* level = packet_table_level(t.copy, p.level);
        if (Anyval* failed = call_on_packet(context, f, level, p.block, &answer)) return failed;
        return store_value(context, result, row++, value_column, answer, 2);
    });
    return failure ? failure : result;
}

Anyval* applytbl(KivCallContext* context, const aVector* table, aLambda* f) {
    TableArguments t;
    if (Anyval* failure = check_table_argument(context, table, &t)) return failure;
    aMatrix* result = new_real_matrix(context, static_cast<int>(t.levels) + 1, 1);
    if (!result) return fail(context, ERR_OUT_OF_MEMORY, 0);
    // The level matrices of the result must be set up before the walk, because level_plane looks
    // them up for each packet.
    if (const char* text = packet_table_init(context, result, t.rows, t.cols))
        return fail(context, text, 0);
    if (Anyval* failure = make_table_tree(context, t)) return failure;
    Anyval* failure = for_each_table_packet(t, [&](const Packet& p) -> Anyval* {
        Anyval* answer = nullptr;
        const aMatrix* level = packet_table_level(t.copy, p.level);
        if (Anyval* failed = call_on_packet(context, f, level, p.block, &answer)) return failed;
        // The answer goes to the level it was read from. Levels are handled independently: a
        // changed packet does not alter its parent or children.
        return put_answer(context, answer, p.block, level_plane(result, p.level), 2);
    });
    return failure ? failure : result;
}
