// A stand-in for the host's FFT library: ICFFT and CFFT on host columns.
#include <algorithm>
#include <cstring>

#include "harness/quorf/dft_engine.h"
#include "harness/quorf/quorf_test_switch.h"
#include "host/host_fft.h"
#include "host/work_memory.h"

namespace {

// State shared by both transforms and set by quorf_fail_after. The count of good calls matters
// only while a failure kind is set.
int good_calls_left = 0;
QuorfFailure failure_kind = QuorfFailure::none;
int calls_made = 0;

// The error record travels under the matrix type, so a caller must check the tag before reading
// any matrix field.
aMatrix* error_answer(KivCallContext* context, const char* text, int position) {
    return reinterpret_cast<aMatrix*>(mkError(context, text, position, 0));
}

// Either an error value or, for the other kinds, a zero matrix with two columns where a transform
// answers one. An unusable column counts as having no rows.
aMatrix* planted_failure(KivCallContext* context, const aMatrix* column) {
    if (failure_kind == QuorfFailure::error_value)
        return error_answer(context, "fft failure requested by test", 0);
    size_t rows = column && column->rows > 0 ? static_cast<size_t>(column->rows) : 0;
    WorkBuffer<double> re = zeroed_work_buffer<double>(2 * rows);
    if (!re) return error_answer(context, "out of memory", 0);
    return static_cast<aMatrix*>(aMatrix::mk(context->allocator, static_cast<int>(rows), 2,
                                             re.release(), nullptr,
                                             static_cast<uint32_t>(16 * rows)));
}

aMatrix* transform(KivCallContext* context, Anyval* value, quorf::Direction direction) {
    // Counted before any check, so refused and planted failures are included.
    ++calls_made;
    const aMatrix* column =
        value && value->tag == TAG_ARRAY ? static_cast<const aMatrix*>(value) : nullptr;
    if (failure_kind != QuorfFailure::none) {
        // The counter stays at zero once it gets there, so every later call fails too. After
        // quorf_fail_after(2, kind) two calls run normally and the third is the first to fail.
        if (good_calls_left == 0) return planted_failure(context, column);
        --good_calls_left;
    }
    if (!column) return error_answer(context, "must be array", 1);
    if (column->cols != 1) return error_answer(context, "must be vector", 1);

    // The planes stay owned here until the result takes them: a caller's
    // trap can fire inside the transform (infinities meeting in a butterfly).
    size_t n = column->rows > 0 ? static_cast<size_t>(column->rows) : 0;
    WorkBuffer<double> re = zeroed_work_buffer<double>(n);
    WorkBuffer<double> im = zeroed_work_buffer<double>(n);
    if (!re || !im) return error_answer(context, "out of memory", 0);
    // The input is copied and stays unchanged. A missing plane leaves zeros, so a purely real
    // column needs no imaginary part.
    if (column->re) std::memcpy(re.get(), column->re, n * sizeof(double));
    if (column->im) std::memcpy(im.get(), column->im, n * sizeof(double));
    if (!quorf::dft(re.get(), im.get(), n, direction))
        return error_answer(context, "out of memory", 0);
    // Releasing the buffers hands both planes to the new value, which frees them from then on.
    return static_cast<aMatrix*>(aMatrix::mk(context->allocator, static_cast<int>(n), 1,
                                             re.release(), im.release(),
                                             static_cast<uint32_t>(n * sizeof(double))));
}

}  // namespace

aMatrix* ICFFT(KivCallContext* context, Anyval* column) {
    return transform(context, column, quorf::Direction::positive);
}

aMatrix* CFFT(KivCallContext* context, Anyval* column) {
    return transform(context, column, quorf::Direction::negative);
}

// A negative count is taken as 0, so the very next call fails. Passing none turns the failures
// off, and the call counter restarts either way.
void quorf_fail_after(int good_calls, QuorfFailure failure) {
    good_calls_left = std::max(good_calls, 0);
    failure_kind = failure;
    calls_made = 0;
}

int quorf_calls() { return calls_made; }
