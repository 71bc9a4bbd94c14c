/*
 * Runs evalbs, applybs, evaltbl and applytbl with callbacks built by the fixture, and compares
 * what the callbacks were handed and what the calls answered with blocks cut from labelled tables.
 * A label names its level, row and column, so a packet taken from or put in the wrong place shows
 * as a wrong number. Later tests collect refusals with the argument position each must name, then
 * end calls early by interruption, by a floating-point trap and by a host that gives no 1 x 1
 * arrays. One test carries a noisy signal through table, best basis, thresholding and inverse
 * transform.
 */
#include "transforms/packet_functions.h"

#include <cstdio>
#include <string>

#include "host/function_rows.h"
#include "tests/transforms/packet_calls_fixture.h"
#include "tests/transforms/packet_layout.h"
#include "transforms/best_basis.h"
#include "transforms/packet_transforms.h"
#include "transforms/packet_table.h"

namespace {

// Converts an aMatrix or aLambda pointer to the base pointer in the argument passing itself; an
// Anyval pointer goes through unchanged.
Anyval* any(Anyval* v) { return v; }

// Adds the callbacks to the packet fixture. The recording callback appends to packets for the
// whole test, so a test that makes a second recorded call and indexes from 0 has to clear the
// vector first.
class PacketFunctionsTest : public PacketCallsTest {
protected:
    // Each function on packets, in its vector and matrix forms, as a call of
    // f; every call reaches f at least three times.
    std::vector<std::function<Anyval*(aLambda*)>> every_function_on_packets() {
        // Levels 0 to 2 make 1 + 2 + 4 = 7 calls of f for the vector table and 1 + 4 + 16 = 21 for
        // the matrix table.
        aMatrix* t1 = labelled_table(8, 1, 2);
        aMatrix* t2 = labelled_table(8, 8, 2);
        // On the 4 samples of data1 this is the first half and then the two single samples of the
        // second half: three calls, the fewest in the list. The trap test needs that third call.
        aMatrix* basis = host.matrix({{1, 0}, {2, 2}, {2, 3}});
        aMatrix* basis2 = host.matrix({{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}});
        aMatrix* data1 = host.vector({1, 2, 3, 4});
        aMatrix* data2 = host.matrix({{1, 2}, {3, 4}});
        // The locals are captured by copy because the closures run after this function has
        // returned; references to them would dangle.
        return {
            [=, this](aLambda* f) { return evalbs(ctx(), any(data1), any(basis), any(f)); },
            [=, this](aLambda* f) { return evalbs(ctx(), any(data2), any(basis2), any(f)); },
            [=, this](aLambda* f) { return applybs(ctx(), any(data1), any(basis), any(f)); },
            [=, this](aLambda* f) { return applybs(ctx(), any(data2), any(basis2), any(f)); },
            [=, this](aLambda* f) { return evaltbl(ctx(), any(t1), any(f)); },
            [=, this](aLambda* f) { return evaltbl(ctx(), any(t2), any(f)); },
            [=, this](aLambda* f) { return applytbl(ctx(), any(t1), any(f)); },
            [=, this](aLambda* f) { return applytbl(ctx(), any(t2), any(f)); },
        };
    }
    // Answers its argument unchanged, keeping each packet's rows.
    aLambda* identity() {
        // The rows are copied before the answer is given, and the answer is the very object
        // received, not a duplicate. The callee therefore gets its own packet back as the result.
        return host.function([this](Anyval* x) {
            packets.push_back(matrix_rows(x));
            return x;
        });
    }
    // Every call answers the same object, so one value can come back for several packets of a call
    // and again in later calls.
    aLambda* answering(Anyval* answer) {
        return host.function([answer](Anyval*) { return answer; });
    }
    // The sum of the packet's values as a scalar.
    aLambda* sum() {
        // A packet without elements sums to 0.
        return host.function([this](Anyval* x) -> Anyval* {
            double total = 0.0;
            for (const auto& row : matrix_rows(x))
                for (double v : row) total += v;
            return host.scalar(total);
        });
    }
    aLambda* twice() {
        // Doubles a copy and answers a new matrix, so the packet handed in keeps its values.
        return host.function([this](Anyval* x) -> Anyval* {
            Rows rows = matrix_rows(x);
            for (auto& row : rows)
                for (double& v : row) v *= 2;
            aMatrix* m = host.matrix(rows);
            m->cols = static_cast<aMatrix*>(x)->cols;  // empty packets keep their column count
            return m;
        });
    }

    // The rows of packet (l, i, j) of a rows x cols level `source` of a
    // labelled table.
    static Rows labelled_block(uint32_t rows, uint32_t cols, uint32_t l, uint32_t i, uint32_t j,
                               int source = -1) {
        // By default the labels are those of level l itself, which suits the table functions. The
        // basis functions cut packets of differing levels out of one data array, so their tests
        // name the level that array came from.
        if (source < 0) source = static_cast<int>(l);
        const Span r_span = packet_span(rows, l, i);
        const Span c_span = packet_span(cols, l, j);
        Rows block;
        // A span of length 0 in the rows gives a block with no rows; one in the columns gives rows
        // with no elements.
        for (uint32_t r = 0; r < r_span.length; ++r) {
            std::vector<double> row;
            for (uint32_t c = 0; c < c_span.length; ++c)
                row.push_back(label(source, r_span.offset + r, c_span.offset + c));
            block.push_back(row);
        }
        return block;
    }

    // What identity() was handed, one entry per call, in the order of the calls.
    std::vector<Rows> packets;
};

// The root packet (0, 0) is the whole vector, so the single answer row is level 0, index 0 and 1 +
// 2 + 3 + 4 = 10.
TEST_F(PacketFunctionsTest, EvalbsOfTheRootBasisEvaluatesTheWholeVector) {
    Anyval* result = evalbs(ctx(), any(host.vector({1, 2, 3, 4})), any(host.matrix({{0, 0}})),
                            any(sum()));
    ASSERT_ARRAY(result, 1, 3);
    EXPECT_EQ(matrix_rows(result), (Rows{{0, 0, 10}}));
}

TEST_F(PacketFunctionsTest, EvalbsHandsEachBasisPacketOverInBasisRowOrder) {
    // A vector of 7 (uneven packets) and a 6 x 5 matrix; a repeated row is visited twice.
    aMatrix* vector_data = static_cast<aMatrix*>(packet_table_level(labelled_table(7, 1, 2), 2));
    // Packet (1, 0) is one half, (2, 2) and (2, 3) the other. The rows are out of order on purpose
    // for the comparison below: a walk sorted by level or by position would hand the packets over
    // differently.
    const Rows basis1{{2, 3}, {1, 0}, {2, 2}, {2, 3}};
    Anyval* result = evalbs(ctx(), any(vector_data), any(host.matrix(basis1)), any(identity()));
    ASSERT_ARRAY(result, 4, 3);
    ASSERT_EQ(packets.size(), 4u);
    // The source is 2 even for the level 1 packet, as the data is the array of level 2: its values
    // are 20000 + r.
    for (size_t r = 0; r < basis1.size(); ++r)
        EXPECT_EQ(packets[r], labelled_block(7, 1, basis1[r][0], basis1[r][1], 0, 2)) << r;

    // Drops the four packets of the vector call, so that index r below again matches basis row r.
    packets.clear();
    aMatrix* matrix_data = static_cast<aMatrix*>(packet_table_level(labelled_table(6, 5, 2), 2));
    // Quadrants (0, 0), (1, 1) and (1, 0) of level 1 stay whole, while (0, 1) is split into its
    // four children, with i in 0 .. 1 and j in 2 .. 3. Together the seven cover the matrix once.
    const Rows basis2{{1, 0, 0}, {1, 1, 1}, {2, 0, 2}, {2, 0, 3}, {2, 1, 2}, {2, 1, 3},
                      {1, 1, 0}};
    result = evalbs(ctx(), any(matrix_data), any(host.matrix(basis2)), any(identity()));
    ASSERT_ARRAY(result, 7, 4);
    ASSERT_EQ(packets.size(), 7u);
    for (size_t r = 0; r < basis2.size(); ++r)
        EXPECT_EQ(packets[r], labelled_block(6, 5, basis2[r][0], basis2[r][1], basis2[r][2], 2))
            << r;

    // The address columns are the basis; array answers are nested elements.
    const aMatrix* m = static_cast<const aMatrix*>(result);
    EXPECT_EQ(m->flags & MATRIX_HOLDS_NESTED, MATRIX_HOLDS_NESTED);
    // Elements lie column by column, ld apart, so 3 * ld + r is the fourth column of row r, after
    // the three address columns. The nested array must equal what the callback saw and have a
    // single reference.
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(matrix_real(m, r, c), basis2[r][c]);
        ASSERT_TRUE(is_nested_element(m->re, 3 * m->ld + r)) << r;
        const aMatrix* inner = static_cast<const aMatrix*>(nested_value(m->re, 3 * m->ld + r));
        EXPECT_EQ(matrix_rows(inner), packets[r]);
        EXPECT_EQ(inner->refcount, 1);
        EXPECT_EQ(inner->flags & MATRIX_IS_NESTED, MATRIX_IS_NESTED);
    }
}

TEST_F(PacketFunctionsTest, EvaltblRowsRunLevelByLevel) {
    // Three levels give 1 + 2 + 4 = 7 rows, each made of level, index and sum.
    Anyval* result = evaltbl(ctx(), any(labelled_table(8, 1, 2)), any(sum()));
    ASSERT_ARRAY(result, 7, 3);
    Rows expected;
    for (uint32_t l = 0; l <= 2; ++l)
        for (uint32_t k = 0; k < (1u << l); ++k) {
            double total = 0.0;
            for (const auto& row : labelled_block(8, 1, l, k, 0)) total += row[0];
            expected.push_back({double(l), double(k), total});
        }
    EXPECT_EQ(matrix_rows(result), expected);

    // Matrices: i outer, j inner within a level (not quad node order).
    result = evaltbl(ctx(), any(labelled_table(8, 8, 2)), any(identity()));
    // The rows number 1 + 4 + 16 = 21. Only the first three columns are compared as numbers below,
    // since the fourth holds the nested packets.
    ASSERT_ARRAY(result, 21, 4);
    const Rows addresses = matrix_rows(result);
    // Runs on across the levels: row 0 is the root, rows 1 to 4 are level 1 and level 2 starts at
    // row 5. Row 7 is then (2, 0, 2), where an order by quad nodes would have (2, 1, 0).
    int row = 0;
    for (uint32_t l = 0; l <= 2; ++l)
        for (uint32_t i = 0; i < (1u << l); ++i)
            for (uint32_t j = 0; j < (1u << l); ++j, ++row) {
                EXPECT_EQ(addresses[row][0], l);
                EXPECT_EQ(addresses[row][1], i);
                EXPECT_EQ(addresses[row][2], j);
                EXPECT_EQ(packets[row], labelled_block(8, 8, l, i, j)) << row;
            }
}

// Two columns are the fewest that make a matrix table. The four columns of the answer, l, i, j and
// value, show that the matrix form was chosen, and the rows are 1 + 4 = 5.
TEST_F(PacketFunctionsTest, ATableWhoseLevelsHaveTwoColumnsIsAMatrixTable) {
    Anyval* result = evaltbl(ctx(), any(labelled_table(4, 2, 1)), any(sum()));
    ASSERT_ARRAY(result, 5, 4);
    EXPECT_EQ(matrix_rows(result)[4][0], 1);
    EXPECT_EQ(matrix_rows(result)[4][1], 1);
    EXPECT_EQ(matrix_rows(result)[4][2], 1);
    // Packet (1, 1, 1) of a 4 x 2 level is rows 2 and 3 of column 1: 10201 + 10301 = 20502.
    EXPECT_EQ(matrix_rows(result)[4][3], label(1, 2, 1) + label(1, 3, 1));
}

TEST_F(PacketFunctionsTest, ApplytblWithTheIdentityCopiesTheTable) {
    for (int cols : {1, 5}) {
        aMatrix* t = labelled_table(6, cols, 2);
        // Imaginary parts of a level are not part of the copy.
        aMatrix* level1 = packet_table_level(t, 1);
        // One nonzero imaginary element is enough to tell a level that was copied whole from one
        // whose real part was taken; the result must have no imaginary plane at all.
        level1->im = static_cast<double*>(std::calloc(6 * cols, sizeof(double)));
        level1->im[0] = 5.0;
        Anyval* result = applytbl(ctx(), any(t), any(identity()));
        ASSERT_ARRAY(result, 3, 1);
        for (uint32_t l = 0; l <= 2; ++l) {
            const aMatrix* level = packet_table_level(static_cast<aMatrix*>(result), l);
            ASSERT_NE(level, nullptr);
            EXPECT_EQ(level->im, nullptr);
            EXPECT_EQ(matrix_rows(level), matrix_rows(packet_table_level(t, l))) << l;
            // The callback answers its own argument, yet the levels of the result must be new
            // arrays, not the ones of the table.
            EXPECT_NE(level, packet_table_level(t, l));
        }
    }
}

TEST_F(PacketFunctionsTest, ApplybsPutsEveryAnswerInItsPacketsPlace) {
    aMatrix* vector_data = static_cast<aMatrix*>(packet_table_level(labelled_table(9, 1, 3), 3));
    // Packet (1, 1) is split into (2, 2) and (2, 3), and (2, 2) again into (3, 4) and (3, 5), so
    // the four packets cover the 9 samples once and each sample must come back doubled.
    Anyval* result = applybs(ctx(), any(vector_data), any(host.matrix({{1, 0}, {3, 4}, {3, 5}, {2, 3}})),
                             any(twice()));
    // The expected values are read after the call, so a call that doubled its input in place would
    // fail here as well.
    Rows expected = matrix_rows(vector_data);
    for (auto& row : expected) row[0] *= 2;
    EXPECT_EQ(matrix_rows(result), expected);

    aMatrix* matrix_data = static_cast<aMatrix*>(packet_table_level(labelled_table(6, 5, 2), 2));
    result = applybs(ctx(), any(matrix_data),
                     any(host.matrix({{1, 0, 0}, {1, 1, 1}, {2, 0, 2}, {2, 0, 3}, {2, 1, 2},
                                      {2, 1, 3}, {1, 1, 0}})),
                     any(twice()));
    expected = matrix_rows(matrix_data);
    for (auto& row : expected)
        for (double& v : row) v *= 2;
    EXPECT_EQ(matrix_rows(result), expected);
}

TEST_F(PacketFunctionsTest, MissingRealPlanesReadAsZeros) {
    // The 4 x 1 data has dimensions but no real plane; both halves must still reach the callback
    // as 2 x 1 packets of zeros.
    Anyval* result = evalbs(ctx(), any(host.empty_matrix(4, 1)), any(host.matrix({{1, 0}, {1, 1}})),
                            any(identity()));
    ASSERT_ARRAY(result, 2, 3);
    EXPECT_EQ(packets, (std::vector<Rows>{{{0}, {0}}, {{0}, {0}}}));
    aMatrix* no_plane = host.empty_matrix(2, 2);
    // Here it is the answer that lacks the plane. Its 4 x 1 size fits the root packet, so it is
    // accepted and written as zeros.
    result = applybs(ctx(), any(host.vector({1, 2, 3, 4})), any(host.matrix({{0, 0}})),
                     any(answering(host.empty_matrix(4, 1))));
    EXPECT_EQ(matrix_rows(result), (Rows{{0}, {0}, {0}, {0}}));
    result = evalbs(ctx(), any(host.vector({1, 2})), any(host.empty_matrix(1, 2)),
                    any(answering(no_plane)));
    ASSERT_ARRAY(result, 1, 3);  // a basis without a plane is (0, 0)
    EXPECT_EQ(matrix_rows(result)[0][0], 0);
    EXPECT_EQ(matrix_rows(result)[0][1], 0);
}

TEST_F(PacketFunctionsTest, AnswersThatDoNotFitAreRefusedAtTheFunctionsPosition) {
    aMatrix* data = host.vector({1, 2, 3, 4});
    aMatrix* basis = host.matrix({{1, 0}, {1, 1}});
    aMatrix* t = labelled_table(4, 1, 1);
    const char* real = "wavelet function must return real scalar or real array";
    const char* array = "wavelet function must return real array";
    const char* size = "wavelet function input and output array size mismatch";
    // Each answer in turn, from evalbs and evaltbl (nullptr: accepted) and
    // from applybs and applytbl.
    std::vector<AnsweredError> refusals;
    const auto answered = [&](const char* what, Anyval* answer, const char* evaluation,
                              const char* application) {
        const std::string name = what;
        // Both evaluations run before the branch, so an answer that evaluation accepts is checked
        // too, by the array it must produce.
        Anyval* evaluated[] = {evalbs(ctx(), any(data), any(basis), any(answering(answer))),
                               evaltbl(ctx(), any(t), any(answering(answer)))};
        // Positions count the arguments after the context: the function is third after data and
        // basis, but second after a table.
        if (evaluation) {
            refusals.push_back({name + ", evalbs", evaluated[0], evaluation, 3});
            refusals.push_back({name + ", evaltbl", evaluated[1], evaluation, 2});
        } else {
            EXPECT_EQ(evaluated[0]->tag, TAG_ARRAY) << what;
            EXPECT_EQ(evaluated[1]->tag, TAG_ARRAY) << what;
        }
        refusals.push_back({name + ", applybs",
                            applybs(ctx(), any(data), any(basis), any(answering(answer))),
                            application, 3});
        refusals.push_back(
            {name + ", applytbl", applytbl(ctx(), any(t), any(answering(answer))), application, 2});
    };
    answered("complex scalar", host.scalar(1, 2), real, array);
    answered("string", host.string("no"), real, array);
    answered("error value", host.tagged(TAG_ERROR), real, array);
    answered("function", host.tagged(TAG_FUNCTION), real, array);
    // Has the 2 x 1 shape of the packets of this basis, so in the basis calls it is the imaginary
    // part that is refused, not the size.
    answered("complex array", host.complex_matrix({{1}, {2}}, {{0}, {1}}), real, array);
    answered("real scalar", host.scalar(1), nullptr, array);
    answered("one element short", host.vector({1}), nullptr, size);
    // As many elements as a 2 x 1 packet, but the shape must agree, not just the count.
    answered("a row instead of a column", host.matrix({{1, 2}}), nullptr, size);
    ExpectErrors(refusals);
    // A 2 x 2 array is a fine evaluation answer.
    Anyval* result = evalbs(ctx(), any(data), any(basis), any(answering(host.matrix({{1, 2}, {3, 4}}))));
    ASSERT_ARRAY(result, 2, 3);
    const aMatrix* m = static_cast<const aMatrix*>(result);
    EXPECT_TRUE(is_nested_element(m->re, 2 * m->ld));
}

TEST_F(PacketFunctionsTest, BasisArgumentFaultsAndTheirPositions) {
    aLambda* f = sum();
    aMatrix* v8 = host.vector({1, 2, 3, 4, 5, 6, 7, 8});
    aMatrix* m8 = host.matrix(Rows(8, std::vector<double>(8, 1.0)));
    Rows level4;
    // All 16 packets of level 4, a complete basis, so that its depth is the one fault: 2^4 = 16 is
    // more than the 8 samples.
    for (int k = 0; k < 16; ++k) level4.push_back({4, double(k)});
    // Both basis functions refuse each fault alike.
    std::vector<AnsweredError> refusals;
    const auto refused = [&](const char* what, Anyval* data, Anyval* basis, Anyval* g,
                             const char* message, int position) {
        const std::string name = what;
        refusals.push_back({name + ", evalbs", evalbs(ctx(), data, basis, g), message, position});
        refusals.push_back({name + ", applybs", applybs(ctx(), data, basis, g), message, position});
    };
    refused("scalar data", host.scalar(1), host.matrix({{0, 0}}), f, "must be array", 1);
    refused("function data", f, host.matrix({{0, 0}}), f, "illegal context", 1);
    refused("string basis", v8, host.string("b"), f, "must be array", 2);
    refused("scalar function", v8, host.matrix({{0, 0}}), host.scalar(1), "must be function", 3);
    refused("complex data", host.complex_matrix({{1}, {2}}, {{0}, {1}}), host.matrix({{0, 0}}), f,
            "must be real array", 1);
    refused("complex basis", v8, host.complex_matrix({{0, 0}}, {{0, 1}}), f, "must be real array",
            2);
    refused("1-D basis with a matrix", m8, host.matrix({{0, 0}}), f,
            "must be 2 dimensional packet basis", 2);
    refused("2-D basis with a vector", v8, host.matrix({{0, 0, 0}}), f,
            "must be 1 dimensional packet basis", 2);
    // Nothing covers the second half of the vector.
    refused("uncovered leaf", v8, host.matrix({{1, 0}}), f, "invalid packet basis", 2);
    refused("fractional level", v8, host.matrix({{2.5, 0}}), f, "must be integer", 2);
    refused("too deep for 8 samples", v8, host.matrix(level4), f, "invalid level in packet basis",
            2);
    // The root already covers the whole matrix, so the second row overlaps it, and that is the
    // fault answered rather than the depth. The depth message for a matrix needs the complete
    // level 4 basis below.
    refused("too deep for 8 x 8", m8, host.matrix({{0, 0, 0}, {4, 0, 0}}), f,
            "invalid packet basis", 2);
    ExpectErrors(refusals);
    // 16 x 16 = 256 rows, which tile the matrix index space of level 4 without gap or overlap.
    Rows level4_2d;
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j) level4_2d.push_back({4, double(i), double(j)});
    EXPECT_ERROR(evalbs(ctx(), any(m8), any(host.matrix(level4_2d)), any(f)),
                 "invalid level in packet basis", 2);
}

TEST_F(PacketFunctionsTest, TableArgumentFaultsAndTheirPositions) {
    aLambda* f = sum();
    aMatrix* complex_table = labelled_table(4, 1, 1);
    // This plane belongs to the outer 2 x 1 table, one element per level, and is refused. The
    // imaginary plane of a level, by contrast, is ignored by applytbl in the copying test.
    complex_table->im = static_cast<double*>(std::calloc(2, sizeof(double)));
    complex_table->im[1] = 1.0;
    // Both table functions refuse each fault alike.
    std::vector<AnsweredError> refusals;
    const auto refused = [&](const char* what, Anyval* table, Anyval* g, const char* message,
                             int position) {
        const std::string name = what;
        refusals.push_back({name + ", evaltbl", evaltbl(ctx(), table, g), message, position});
        refusals.push_back({name + ", applytbl", applytbl(ctx(), table, g), message, position});
    };
    refused("two columns", host.matrix({{1, 2}}), f, "must be vector", 1);
    refused("string function", labelled_table(4, 1, 1), host.string("f"), "must be function", 2);
    refused("complex table", complex_table, f, "must be real vector", 1);
    // The elements are numbers where a packet table needs a nested array for each level.
    refused("plain numbers", host.vector({1, 2}), f, "invalid packet table", 1);
    // Levels of 2 and 3 samples cannot belong to the same signal.
    refused("levels of two sizes", table({host.vector({1, 2}), host.vector({1, 2, 3})}), f,
            "invalid packet table", 1);
    refused("a string level", table({host.vector({1, 2}), host.string("x")}), f, "must be array",
            1);
    ExpectErrors(refusals);
}

TEST_F(PacketFunctionsTest, AnInterruptedCallEndsTheCall) {
    const std::vector<std::function<Anyval*(aLambda*)>> calls = every_function_on_packets();
    for (const auto& call : calls) {
        // The counter runs on from call to call, so it is reset for each function; otherwise the
        // second one would be interrupted at once.
        host.function_calls = 0;
        host.interrupt_from_call = 2;
        EXPECT_ERROR(call(identity()), "interrupted", 0);
        // Each function would go on to at least a third packet, so a count of 2 shows that it
        // stopped at the interruption.
        EXPECT_EQ(host.function_calls, 2);
    }
    // The interruption has to be noticed through the user function call, with no polling of the
    // host.
    EXPECT_EQ(host.polls, 0);
}

// A user function that traps unwinds through the pack to the entry frame,
// which answers the trap; every work array of the call (column pointers,
// the table forms' packet tree) goes with it, as the sanitized build's leak
// check shows.
TEST_F(PacketFunctionsTest, ATrapInTheUserFunctionEndsTheCall) {
    const std::vector<std::function<Anyval*(aLambda*)>> calls = every_function_on_packets();
    struct Trap {
        const char* text;
        double numerator;  // divided by zero at the third call
    };
    // Dividing 1 by 0 raises the divide-by-zero exception and 0 by 0 the invalid one, which must
    // be answered with different texts.
    for (const Trap trap : {Trap{"singularity", 1.0}, Trap{"floating point error", 0.0}}) {
        for (const auto& call : calls) {
            int seen_calls = 0;
            aLambda* f = host.function([&, trap](Anyval* x) -> Anyval* {
                // Being volatile, the divisor is read at run time, so the division is really
                // executed and can trap instead of being folded to a constant.
                volatile double zero = 0.0;
                if (++seen_calls == 3) return host.scalar(trap.numerator / zero);
                return x;
            });
            EXPECT_ERROR(call(f), trap.text, 0);
            // Two packets were answered and the third call trapped; a higher count would mean that
            // the call had gone on after the trap.
            EXPECT_EQ(seen_calls, 3);
        }
    }
}

}  // namespace

namespace {

// Hard thresholding in a best basis, then the inverse transform, brings a
// noisy smooth signal closer to the clean one.
TEST_F(PacketFunctionsTest, HardThresholdingInTheBestBasisDenoises) {
    const int n = 1024;
    const double sigma = 0.1;
    // The fixed seed repeats the same engine sequence on each run. How normal_distribution turns
    // it into noise is left to the standard library, so the check at the end is a bound, not an
    // exact error.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, sigma);
    std::vector<double> clean(n), noisy(n);
    for (int t = 0; t < n; ++t) {
        const double x = double(t) / n;
        // Whole numbers of periods, 3 and 7, so the signal joins its own start without a jump at
        // the end.
        clean[t] = std::sin(2 * M_PI * 3 * x) + 0.5 * std::cos(2 * M_PI * 7 * x);
        noisy[t] = clean[t] + noise(random);
    }
    aMatrix* d4 = host.vector(
        {0.4829629131445341, 0.8365163037378077, 0.2241438680420134, -0.1294095225512603});
    aMatrix* data = host.vector(noisy);
    // A scalar third argument asks for the table of levels 0 to 5, hence 6 rows; the same function
    // given a basis answers the n coefficients of that basis.
    Anyval* table = wpt(ctx(), any(data), any(host.scalar(5)), any(d4));
    ASSERT_ARRAY(table, 6, 1);
    // The additive entropy cost -x^2 log(x^2): least where the energy is concentrated.
    Anyval* basis = best_basis(ctx(), table, any(cost([](double x) { return -entropy(x); })));
    ASSERT_EQ(basis->tag, TAG_ARRAY);
    Anyval* coefficients = wpt(ctx(), any(data), basis, any(d4));
    ASSERT_ARRAY(coefficients, n, 1);

    // The universal threshold sigma * sqrt(2 ln n), here 0.1 * sqrt(2 * 6.931), about 0.372. It
    // suits noise of deviation sigma in each coefficient, which holds because the D4 transform is
    // orthonormal.
    const double threshold = sigma * std::sqrt(2 * std::log(double(n)));
    // Coefficients up to the threshold become 0 and larger ones stay as they are, without
    // shrinking. The packets of a vector have one column, so row[0] is the whole row.
    aLambda* hard = host.function([&](Anyval* x) -> Anyval* {
        Rows packet = matrix_rows(x);
        for (auto& row : packet)
            if (std::fabs(row[0]) <= threshold) row[0] = 0.0;
        return host.matrix(packet);
    });
    // With nothing thresholded the inverse gives the data back.
    Anyval* copied = applybs(ctx(), coefficients, basis, any(identity()));
    EXPECT_NEAR_ROWS(matrix_rows(iwpt(ctx(), copied, basis, any(d4))), matrix_rows(data), 1e-12);

    // The basis has to be the one the coefficients were made with, here and in the inverse, since
    // it alone says which entries form which packet.
    Anyval* kept = applybs(ctx(), coefficients, basis, any(hard));
    ASSERT_ARRAY(kept, n, 1);
    Anyval* denoised = iwpt(ctx(), kept, basis, any(d4));
    ASSERT_ARRAY(denoised, n, 1);

    // Root mean square distance from the clean signal, so for the noisy data it comes out near
    // sigma, 0.1.
    auto distance = [&](const Rows& signal) {
        double sum = 0.0;
        for (int t = 0; t < n; ++t) sum += (signal[t][0] - clean[t]) * (signal[t][0] - clean[t]);
        return std::sqrt(sum / n);
    };
    const double before = distance(matrix_rows(data));
    const double after = distance(matrix_rows(denoised));
    EXPECT_LT(after, 0.5 * before);
    std::printf("rms error %.4f before, %.4f after thresholding at %.4f in %d packets\n", before,
                after, threshold, static_cast<aMatrix*>(basis)->rows);
}

}  // namespace

namespace {

// Such a host gives no array for a 1 x 1 packet or result; the call ends
// cleanly instead of writing into a scalar.
TEST_F(PacketFunctionsTest, AHostAnsweringOneByOneRequestsWithScalarsEndsTheCall) {
    aMatrix* data = host.vector({1, 2});
    aMatrix* basis = host.matrix({{1, 0}, {1, 1}});
    aMatrix* t = labelled_table(2, 1, 1);
    // Switched on after the arguments are built, so that it bears on the calls under test.
    host.heap().scalar_for_1x1 = true;
    ExpectErrors({
        {"evalbs", evalbs(ctx(), any(data), any(basis), any(sum())), "out of memory", 0},
        {"applybs", applybs(ctx(), any(data), any(basis), any(identity())), "out of memory", 0},
        {"evaltbl", evaltbl(ctx(), any(t), any(sum())), "out of memory", 0},
        {"applytbl", applytbl(ctx(), any(t), any(identity())), "out of memory", 0},
    });
    // The whole signal each time, before the first 1 x 1 packet.
    EXPECT_EQ(host.function_calls, 2);
}

}  // namespace
