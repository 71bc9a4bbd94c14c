/*
 * Gives a caller under test working function tables in place of a real host's. The constructor
 * fills a call context with an allocator and an evaluator whose table entries are static
 * functions; these find the owning TestHost from the object pointer and pass the work to its heap,
 * counters and handlers. The root-cell interface is not in the context: a caller gets it by asking
 * the allocator. Tests build arguments with the value makers, set the switches before the call,
 * and read results and counters after it.
 */
#include "harness/test_host.h"

#include <cstdlib>
#include <cstring>

#include "harness/fpe_translation.h"

struct TestHostOperations {
    // The casts hold because the constructor installs these tables on the Evaluator and RootCells
    // members, which carry the pointer back to their host.
    static TestHost* of(HostEvaluator* e) { return static_cast<TestHost::Evaluator*>(e)->host; }
    static TestHost* of(RootCellInterface* r) { return static_cast<TestHost::RootCells*>(r)->host; }

    // Hands out the one root-cell interface, a member of the host and not a new object, so release
    // just counts. A refusal, by the switch or for another id, clears *out and answers -1.
    static int HOST_CALL query_interface(IxoAllocator* a, const Guid* iid, void** out) {
        TestHost* owner = static_cast<TestHost*>(static_cast<HostAllocator*>(a)->owner);
        if (owner->refuse_root_cells || std::memcmp(iid, &root_cell_iid, sizeof(Guid)) != 0) {
            *out = nullptr;
            return -1;
        }
        *out = &owner->root_cells_;
        return 0;
    }
    static int HOST_CALL new_scalar(IxoAllocator* a, aComplex** out) {
        *out = static_cast<HostAllocator*>(a)->heap->new_scalar();
        return 0;
    }
    // The arguments come as a list, of which the head alone is passed on; call_function1 gets its
    // argument bare. Both end in on_call, so function_calls and interrupt_from_call cover the two
    // routes together.
    static int HOST_CALL call_function(HostEvaluator* e, Anyval* function, Cons* arguments,
                                       Anyval** result) {
        return of(e)->on_call(function, static_cast<ConsCell*>(arguments)->head, result);
    }
    static int HOST_CALL poll_interrupt(HostEvaluator* e, int) { return of(e)->on_poll(); }
    static int HOST_CALL call_function1(HostEvaluator* e, Anyval* function, Anyval* argument,
                                        Anyval** result) {
        return of(e)->on_call(function, argument, result);
    }
    static int HOST_CALL release(RootCellInterface* r) {
        of(r)->interfaces_released += 1;
        return 0;
    }
    static int HOST_CALL new_cell(RootCellInterface* r, RootCell** out) {
        // Cells come from new and go back through delete in free_cell. A test can compare
        // cells_taken with cells_freed to find a leak.
        of(r)->cells_taken += 1;
        *out = new RootCell{nullptr};
        return 0;
    }
    static int HOST_CALL free_cell(RootCellInterface* r, RootCell* cell) {
        of(r)->cells_freed += 1;
        delete cell;
        return 0;
    }
    static int HOST_CALL unused(void*) { return -1; }

    static void* const allocator_operations[9];
    static void* const evaluator_operations[13];
    static void* const root_cell_operations[12];
};

#define OP(f) reinterpret_cast<void*>(&TestHostOperations::f)
// An operation is known by its slot, so the order here must not change: the allocator has
// query_interface in slot 0 and new_scalar in slot 8, the evaluator uses slots 3, 10 and 12, the
// root cells 2, 10 and 11.
void* const TestHostOperations::allocator_operations[9] = {
    OP(query_interface), OP(unused), OP(unused), OP(unused), OP(unused),
    OP(unused),          OP(unused), OP(unused), OP(new_scalar)};
void* const TestHostOperations::evaluator_operations[13] = {
    OP(unused), OP(unused), OP(unused), OP(call_function), OP(unused), OP(unused),        OP(unused),
    OP(unused), OP(unused), OP(unused), OP(poll_interrupt), OP(unused), OP(call_function1)};
void* const TestHostOperations::root_cell_operations[12] = {
    OP(unused), OP(unused), OP(release), OP(unused), OP(unused),   OP(unused),
    OP(unused), OP(unused), OP(unused),  OP(unused), OP(new_cell), OP(free_cell)};
#undef OP

TestHost::TestHost() {
    install_fpe_translation();
    allocator_.operations = TestHostOperations::allocator_operations;
    allocator_.heap = &heap_;
    allocator_.owner = this;
    evaluator_.operations = TestHostOperations::evaluator_operations;
    evaluator_.host = this;
    root_cells_.operations = TestHostOperations::root_cell_operations;
    root_cells_.host = this;
    // The context points at members of this object, so it is usable just as long as the host
    // lives.
    context_.allocator = &allocator_;
    context_.evaluator = &evaluator_;
}

TestHost::~TestHost() = default;

int TestHost::on_poll() {
    polls += 1;
    // With interrupt_from_poll = 3, polls 1 and 2 answer 0, poll 3 and later answer 1. At 0 the
    // switch is off, but polls still counts.
    return interrupt_from_poll > 0 && polls >= interrupt_from_poll ? 1 : 0;
}

int TestHost::on_call(Anyval* function, Anyval* argument, Anyval** result) {
    function_calls += 1;
    // The interrupted call is counted too, but its body does not run and *result is left as it
    // was.
    if (interrupt_from_call > 0 && function_calls >= interrupt_from_call) return 1;
    *result = static_cast<FunctionValue*>(function)->body(argument);
    return 0;
}

aComplex* TestHost::scalar(double re, double im) {
    aComplex* s = heap_.new_scalar();
    s->tag = TAG_SCALAR;
    s->re = re;
    s->im = im;
    return s;
}

aString* TestHost::string(const char* text) { return heap_.new_string(text); }

namespace {
double* plane_from_rows(const std::vector<std::vector<double>>& rows, int r, int c) {
    // Column-major: with r = 2 and c = 3, row 1, column 2 lands at 2 * 2 + 1 = 5. An empty shape
    // still asks for one element, and each row must hold at least c values.
    double* plane = static_cast<double*>(std::calloc(r * c > 0 ? r * c : 1, sizeof(double)));
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j) plane[j * r + i] = rows[i][j];
    return plane;
}
}  // namespace

aMatrix* TestHost::matrix(const std::vector<std::vector<double>>& rows) {
    int r = static_cast<int>(rows.size());
    int c = r ? static_cast<int>(rows[0].size()) : 0;
    HostAllocator* a = &allocator_;
    // The result is cast to aMatrix below, so the heap's scalar mode for 1 x 1 is off during mk
    // and then put back as the test had set it.
    bool scalar_mode = heap_.scalar_for_1x1;
    heap_.scalar_for_1x1 = false;
    Anyval* m = aMatrix::mk(a, r, c, plane_from_rows(rows, r, c), nullptr, r * c * 8);
    heap_.scalar_for_1x1 = scalar_mode;
    return static_cast<aMatrix*>(m);
}

aMatrix* TestHost::vector(const std::vector<double>& values) {
    std::vector<std::vector<double>> rows;
    for (double v : values) rows.push_back({v});
    aMatrix* m = matrix(rows);
    // An empty list comes back from matrix as 0 x 0; setting the width makes it 0 x 1, still a
    // column.
    m->cols = 1;
    return m;
}

aMatrix* TestHost::complex_matrix(const std::vector<std::vector<double>>& re,
                                  const std::vector<std::vector<double>>& im) {
    aMatrix* m = matrix(re);
    // The second plane takes its shape from the first, so im needs at least as many rows and
    // columns as re.
    m->im = plane_from_rows(im, m->rows, m->cols);
    return m;
}

aMatrix* TestHost::empty_matrix(int rows, int cols) {
    aMatrix* m = matrix({});
    m->rows = rows;
    m->cols = cols;
    m->ld = rows;
    // The size the shape would need, 48 for 3 x 2, although no plane stands behind it.
    m->bytes = static_cast<uint32_t>(rows) * static_cast<uint32_t>(cols) * 8u;
    std::free(m->re);
    m->re = nullptr;
    return m;
}

Anyval* TestHost::tagged(uint32_t tag) {
    // Underneath it stays a zero aComplex, so nothing but the tag may be relied on.
    aComplex* s = scalar(0.0);
    s->tag = tag;
    return s;
}

aLambda* TestHost::function(UserFunction body, uint32_t tag) {
    FunctionValue* f = heap_.keep(new FunctionValue{});
    f->tag = tag;
    f->body = std::move(body);
    return f;
}

const char* error_text(const Anyval* value) {
    if (!value || value->tag != TAG_ERROR) return nullptr;
    // An error value carries its message as a pointer stored in host_word.
    return reinterpret_cast<const char*>(static_cast<const aError*>(value)->host_word);
}

int error_position(const Anyval* value) {
    if (!value || value->tag != TAG_ERROR) return -1;
    return static_cast<const aError*>(value)->position;
}

std::vector<std::vector<double>> matrix_rows(const Anyval* value) {
    std::vector<std::vector<double>> rows;
    if (!value || value->tag != TAG_ARRAY) return rows;
    const aMatrix* m = static_cast<const aMatrix*>(value);
    for (int r = 0; r < m->rows; ++r) {
        std::vector<double> row;
        // Columns are ld apart, which may differ from rows. A missing plane reads as zeros, and
        // the imaginary plane is not looked at.
        for (int c = 0; c < m->cols; ++c) row.push_back(m->re ? m->re[c * m->ld + r] : 0.0);
        rows.push_back(row);
    }
    return rows;
}
