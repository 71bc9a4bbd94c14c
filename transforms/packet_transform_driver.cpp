#include "transforms/packet_transform_driver.h"

#include <cstring>

#include "filters/current_filter.h"
#include "host/entry_frame.h"
#include "host/value_helpers.h"
#include "transforms/filter_steps.h"
#include "transforms/packet_basis.h"
#include "transforms/packet_geometry.h"
#include "transforms/packet_table.h"
#include "transforms/packet_trees.h"

namespace {

// The rows and columns of a packet inside its level's array.
struct Block {
    int row0;
    int rows;
    int col0;
    int cols;
};

// Where the packets of the data lie, and how the basis tree numbers them.
class PacketLayout {
public:
    explicit PacketLayout(const aMatrix* data)
        : matrix_(data->cols > 1),
          // An array without columns has no samples, whatever its row count.
          rows_(data->cols > 0 ? static_cast<uint32_t>(data->rows) : 0),
          cols_(matrix_ ? static_cast<uint32_t>(data->cols) : 1) {}

    bool matrix() const { return matrix_; }
    uint32_t cols() const { return cols_; }
    bool has_samples() const { return rows_ > 0; }

    // Reads the spans from the packet tree of the data down to `depth`
    // instead of halving; false when the tree cannot be had.
    bool use_packet_tree(uint32_t depth) {
        from_tree_ = matrix_ ? make_packet_tree_2d(rows_, cols_, depth, &quad_)
                             : make_packet_tree_1d(rows_, depth, &line_);
        return from_tree_;
    }

    // Packet (level, i) of a vector (j = 0), (level, i, j) of a matrix.
    Block block(uint32_t level, uint32_t i, uint32_t j) const {
        if (from_tree_ && matrix_) {
            const uint32_t p = quad_node_index(i, j, level);
            return {as_int(quad_.row_offsets[p]), as_int(quad_.row_lengths[p]),
                    as_int(quad_.col_offsets[p]), as_int(quad_.col_lengths[p])};
        }
        if (from_tree_) {
            const uint32_t e = (uint32_t{1} << level) - 1 + i;
            return {as_int(line_.offsets[e]), as_int(line_.lengths[e]), 0, 1};
        }
        const uint32_t r = rows_ >> level;
        const uint32_t c = matrix_ ? cols_ >> level : 1;
        return {as_int(i * r), as_int(r), as_int(j * c), as_int(c)};
    }

    // The basis-tree node of a packet and the node of its first child.
    uint32_t node(uint32_t level, uint32_t i, uint32_t j) const {
        return matrix_ ? quad_node_index(i, j, level) : (uint32_t{1} << level) - 1 + i;
    }
    uint32_t first_child(uint32_t node) const { return matrix_ ? 4 * node + 1 : 2 * node + 1; }

    // Visits the packets of a level, column index outer; stops at the
    // first error value that `visit` answers.
    template <typename Visit>
    Anyval* each_packet(uint32_t level, Visit visit) const {
        const uint32_t width = uint32_t{1} << level;
        for (uint32_t j = 0; j < (matrix_ ? width : 1); ++j)
            for (uint32_t i = 0; i < width; ++i)
                if (Anyval* failure = visit(i, j))
                    return failure;
        return nullptr;
    }

private:
    static int as_int(uint32_t v) { return static_cast<int>(v); }

    bool matrix_;
    uint32_t rows_;
    uint32_t cols_;
    bool from_tree_ = false;
    PacketTree1d line_;  // the spans of a vector's packets
    PacketTree2d quad_;  // those of a matrix's
};

// The work memory of one call, released on every exit.
struct PacketWork {
    PacketWork(const PacketTreatment& t, const aMatrix* data) : treatment(t), layout(data) {}

    const PacketTreatment& treatment;
    PacketLayout layout;
    WorkBuffer<uint8_t> tree;
    WorkBuffer<double> row;  // one row of a matrix block
};

Anyval* interrupted(KivCallContext* context) { return fail(context, ERR_INTERRUPTED, 0); }
Anyval* out_of_memory(KivCallContext* context) { return fail(context, ERR_OUT_OF_MEMORY, 0); }

// A step's "invalid level" blames the level, or in a basis form the basis.
Anyval* packet_step_failure(KivCallContext* context, const char* text, bool basis_form) {
    if (basis_form && is_error(text, ERR_INVALID_LEVEL))
        return fail(context, ERR_INVALID_LEVEL_IN_BASIS, 2);
    return step_failure(context, text);
}

// The real parts of `from` into `to` of the same size (a missing plane
// reads as zeros).
void copy_plane(aMatrix* to, const aMatrix* from) {
    const size_t bytes = static_cast<size_t>(from->rows) * sizeof(double);
    for (int c = 0; c < from->cols; ++c) {
        double* column = to->re + c * to->ld;
        if (from->re)
            std::memcpy(column, from->re + c * from->ld, bytes);
        else
            std::memset(column, 0, bytes);
    }
}

// A new real array holding the source's real parts; the host's scalar when
// it answers a 1 x 1 request with one. Null when storage runs out.
Anyval* copy_of(KivCallContext* context, const aMatrix* source) {
    aMatrix* copy = new_real_matrix(context, source->rows, source->cols, false);
    if (copy && copy->tag != TAG_ARRAY)
        static_cast<aComplex*>(static_cast<Anyval*>(copy))->re = matrix_real(source, 0, 0);
    else if (copy)
        copy_plane(copy, source);
    return copy;
}

// The step on every column of the block, then, for a matrix, on every row
// gathered into the row buffer.
const char* block_lines(const PacketWork& work, aMatrix* target, const Block& b, LevelStep step,
                        int column_flag, int row_flag) {
    double* const plane = target->re;
    const int ld = target->ld;
    for (int q = 0; q < b.cols; ++q)
        if (const char* text = step(plane + (b.col0 + q) * ld + b.row0, b.rows, column_flag))
            return text;
    if (!work.layout.matrix())
        return nullptr;
    double* const row = work.row.get();
    for (int r = 0; r < b.rows; ++r) {
        double* const first = plane + b.col0 * ld + b.row0 + r;
        for (int q = 0; q < b.cols; ++q)
            row[q] = first[q * ld];
        if (const char* text = step(row, b.cols, row_flag))
            return text;
        for (int q = 0; q < b.cols; ++q)
            first[q * ld] = row[q];
    }
    return nullptr;
}

// Splits, level by level from the top, the packets that `chosen` names, in
// the array that `target` answers for the level.
template <typename Target, typename Chosen>
Anyval* split_levels(KivCallContext* context, const PacketWork& work, uint32_t depth,
                     bool poll_levels, bool basis_form, Target target, Chosen chosen) {
    const PacketTreatment& t = work.treatment;
    const bool block_step = work.layout.matrix() && t.block_analysis;
    for (uint32_t l = 0; l < depth; ++l) {
        if (poll_levels && user_interrupted(context))
            return interrupted(context);
        aMatrix* a = target(l);
        ColumnPointers columns = block_step ? column_pointers(a) : ColumnPointers();
        if (block_step && !columns)
            return out_of_memory(context);
        Anyval* failure = work.layout.each_packet(l, [&](uint32_t i, uint32_t j) -> Anyval* {
            if (!chosen(l, i, j))
                return nullptr;
            const Block b = work.layout.block(l, i, j);
            const int column_flag = static_cast<int>(i & 1);
            const int row_flag = static_cast<int>(j & 1);
            const char* text =
                block_step ? analysis_step_periodic2d(columns.get(), b.rows, b.cols, b.row0,
                                                      b.col0, column_flag, row_flag)
                           : block_lines(work, a, b, t.analysis, column_flag, row_flag);
            return text ? packet_step_failure(context, text, basis_form) : nullptr;
        });
        if (failure)
            return failure;
    }
    return nullptr;
}

// Merges, from the deepest parents up, every parent whose first child is
// present, and marks it present.
Anyval* merge_levels(KivCallContext* context, PacketWork& work, aMatrix* result,
                     uint32_t depth) {
    for (uint32_t q = depth; q-- > 0;) {
        if (user_interrupted(context))
            return interrupted(context);
        Anyval* failure = work.layout.each_packet(q, [&](uint32_t i, uint32_t j) -> Anyval* {
            const uint32_t p = work.layout.node(q, i, j);
            if (work.tree[work.layout.first_child(p)] == BASIS_FREE)
                return nullptr;
            const Block b = work.layout.block(q, i, j);
            if (const char* text = block_lines(work, result, b, work.treatment.synthesis,
                                               static_cast<int>(i & 1), static_cast<int>(j & 1)))
                return packet_step_failure(context, text, true);
            work.tree[p] = BASIS_CHOSEN;
            return nullptr;
        });
        if (failure)
            return failure;
    }
    return nullptr;
}

// The packet tree of the data (when the treatment places packets by it)
// and the row buffer of a matrix (when it is needed).
Anyval* prepare(KivCallContext* context, PacketWork& work, uint32_t depth, bool row_buffer) {
    if (work.treatment.spans_from_tree && !work.layout.use_packet_tree(depth))
        return out_of_memory(context);
    if (row_buffer) {
        work.row = work_buffer<double>(work.layout.cols());
        if (!work.row)
            return out_of_memory(context);
    }
    return nullptr;
}

// The data's size as the depth tests take it: a vector's column count is 1.
uint32_t rows_of(const aMatrix* data) { return static_cast<uint32_t>(data->rows); }
uint32_t cols_of(const aMatrix* data) {
    return data->cols > 1 ? static_cast<uint32_t>(data->cols) : 1;
}

Anyval* level_form(KivCallContext* context, const PacketTreatment& t, const aMatrix* data,
                   const aComplex* level) {
    uint32_t levels = 0;
    if (Anyval* failure = check_data_and_level(context, data, level, &levels))
        return failure;
    const Wavelet* filter = CurrentFilter::wavelet;
    if (t.capability_order == CapabilityOrder::after_columns && !t.capable(filter))
        return fail(context, t.incapable, 3);
    if (!t.depth_fits(rows_of(data), cols_of(data), levels, filter))
        return fail(context, ERR_INVALID_LEVEL, 2);
    if (t.capability_order == CapabilityOrder::first && !t.capable(filter))
        return fail(context, t.incapable, 3);

    if (levels >= 0x7FFFFFFFu)
        return out_of_memory(context);
    Anyval* container = packet_table_container(context, levels);
    if (!container)
        return out_of_memory(context);
    // A host that answers the 1 x 1 container with a scalar cannot hold a
    // nested level: the only level, the data, is the answer (the scalar
    // itself for a single sample).
    if (container->tag != TAG_ARRAY) {
        if (rows_of(data) * cols_of(data) == 1) {
            static_cast<aComplex*>(container)->re = matrix_real(data, 0, 0);
            return container;
        }
        Anyval* only_level = copy_of(context, data);
        return only_level ? only_level : out_of_memory(context);
    }
    aMatrix* table = static_cast<aMatrix*>(container);
    if (const char* text = packet_table_init(context, table, rows_of(data),
                                             static_cast<uint32_t>(data->cols)))
        return fail(context, text, 0);
    PacketWork work(t, data);
    const bool matrix = work.layout.matrix();
    if (Anyval* failure = prepare(context, work, levels, matrix && !t.block_analysis))
        return failure;
    if (user_interrupted(context))
        return interrupted(context);
    if (aMatrix* level0 = packet_table_level(table, 0))
        copy_plane(level0, data);
    else  // a 1 x 1 level that the host made a plain number
        matrix_set_real(table, 0, 0, matrix_real(data, 0, 0));

    Anyval* failure = split_levels(
        context, work, levels, !(matrix && t.block_analysis), false,
        [table](uint32_t l) {
            aMatrix* next = packet_table_level(table, l + 1);
            copy_plane(next, packet_table_level(table, l));
            return next;
        },
        [](uint32_t, uint32_t, uint32_t) { return true; });
    return failure ? failure : table;
}

// The checks of the basis forms in their order; null with *depth set.
Anyval* check_basis_form(KivCallContext* context, const PacketTreatment& t, const aMatrix* data,
                         const aMatrix* basis, uint32_t* depth) {
    if (!is_real_array(data))
        return fail(context, "must be real array", 1);
    if (!is_real_array(basis))
        return fail(context, "must be real array", 2);
    const Wavelet* filter = CurrentFilter::wavelet;
    if (t.capability_order == CapabilityOrder::first && !t.capable(filter))
        return fail(context, t.incapable, 3);
    const bool matrix = data->cols > 1;
    if (matrix && basis->cols != 3)
        return fail(context, ERR_MUST_BE_2D_BASIS, 2);
    const bool strict = !matrix && t.strict_vector_basis;
    if (strict && basis->cols != 2)
        return fail(context, ERR_MUST_BE_1D_BASIS, 2);
    if (t.capability_order == CapabilityOrder::after_columns && !t.capable(filter))
        return fail(context, t.incapable, 3);

    ColumnPointers columns = column_pointers(basis);
    if (!columns)
        return out_of_memory(context);
    auto depth_fits = [&] {
        *depth = max_basis_level(columns.get(), basis->rows);
        return t.depth_fits(rows_of(data), cols_of(data), *depth, filter);
    };
    auto entries = [&] { return validate_basis_entries(columns.get(), basis->rows, basis->cols); };
    if (strict && !depth_fits())
        return fail(context, ERR_INVALID_LEVEL_IN_BASIS, 2);
    if (const char* text = entries())
        return fail(context, text, 2);
    if (!strict && !depth_fits())
        return fail(context, ERR_INVALID_LEVEL_IN_BASIS, 2);
    return nullptr;
}

Anyval* basis_form(KivCallContext* context, const PacketTreatment& t, const aMatrix* data,
                   const aMatrix* basis, bool inverse) {
    uint32_t depth = 0;
    if (Anyval* failure = check_basis_form(context, t, data, basis, &depth))
        return failure;
    Anyval* result = copy_of(context, data);
    if (!result)
        return out_of_memory(context);
    PacketWork work(t, data);
    const bool matrix = work.layout.matrix();
    // A tree steers the steps over data with samples, which hold at least
    // one sample per leaf; without samples only the cover is tested.
    const bool steered = work.layout.has_samples();
    const char* text = nullptr;
    if (steered) {
        text = matrix ? basis_tree_2d(&work.tree, basis) : basis_tree_1d(&work.tree, basis);
    } else {
        ColumnPointers columns = column_pointers(basis);
        text = columns ? check_basis_cover(columns.get(), basis->rows, matrix)
                       : error_message(ERR_OUT_OF_MEMORY);
    }
    if (text)
        return fail(context, text, is_error(text, ERR_OUT_OF_MEMORY) ? 0 : 2);
    if (steered && !inverse)
        (matrix ? mark_split_nodes_2d : mark_split_nodes_1d)(work.tree.get(), depth);
    if (Anyval* failure =
            prepare(context, work, depth, matrix && (inverse || !t.block_analysis)))
        return failure;
    if (user_interrupted(context))
        return interrupted(context);
    if (depth == 0)
        return result;
    if (!steered) {
        // Every part is empty: the step refuses the first one to be split or
        // merged, after its level's poll.
        if (user_interrupted(context))
            return interrupted(context);
        return fail(context, ERR_INVALID_LEVEL_IN_BASIS, 2);
    }

    aMatrix* a = static_cast<aMatrix*>(result);
    Anyval* failure =
        inverse ? merge_levels(context, work, a, depth)
                : split_levels(
                      context, work, depth, true, true, [a](uint32_t) { return a; },
                      [&work](uint32_t l, uint32_t i, uint32_t j) {
                          return work.tree[work.layout.node(l, i, j)] == BASIS_SPLIT;
                      });
    return failure ? failure : result;
}

}  // namespace

Anyval* forward_packet_transform(KivCallContext* context, const PacketTreatment& treatment,
                                 const aMatrix* data, const Anyval* selector) {
    switch (selector->tag) {
        case TAG_FUNCTION:
        case TAG_FUNCTION_ALT:
        case TAG_ILLEGAL:
            return fail(context, "illegal context", 2);
        case TAG_SCALAR:
            return level_form(context, treatment, data, static_cast<const aComplex*>(selector));
        case TAG_ARRAY:
            return basis_form(context, treatment, data, static_cast<const aMatrix*>(selector),
                              false);
        default:
            return fail(context, "KivMustBeScalarOrArray", 2);
    }
}

Anyval* inverse_packet_transform(KivCallContext* context, const PacketTreatment& treatment,
                                 const aMatrix* coefficients, const aMatrix* basis) {
    return basis_form(context, treatment, coefficients, basis, true);
}
