#include "cosine/inverse_cosine.h"

#include "cosine/bell.h"
#include "cosine/cosine_arguments.h"
#include "cosine/dct4.h"
#include "cosine/folding.h"
#include "cosine/inverse_cosine2d.h"
#include "cosine/local_cosine.h"
#include "cosine/vector_utils.h"
#include "host/entry_frame.h"
#include "host/value_helpers.h"
#include "host/work_memory.h"
#include "transforms/packets.h"

Anyval* icpt_core(KivCallContext* context, aMatrix* coefficients, aComplex* level,
                  aMatrix* basis, double_to_double_func* bell_function) {
    if (Anyval* failure = check_inverse_arguments(context, coefficients, level, basis))
        return failure;
    // Only arrays of more than one column are matrices. One without columns
    // is a vector of its rows that holds no coefficient: each reads as 0.
    if (coefficients->cols > 1)
        return icpt2d_core(context, coefficients, level, basis, bell_function);
    // A basis of rectangles would name some blocks twice and others never.
    if (basis->cols == 3) return fail(context, ERR_MUST_BE_1D_BASIS, 3);

    uint32_t levels = 0;
    aMatrix* result = nullptr;
    if (Anyval* failure =
            check_inverse_basis(context, coefficients, level, basis, false, &levels, &result))
        return failure;
    const int n = coefficients->rows;
    const uint32_t size = static_cast<uint32_t>(n);

    // A vector of exactly 2^L samples (shorter than 2^(L+1)) has a bell of
    // half-length 0: no edge zone and no sample asked of a bell function,
    // whose sampling step would divide by zero; every block is left as its
    // DCT-IV gives it. The same holds for a matrix whose shorter side is 2^L.
    Bell bell;
    const int b = bell_half_length(n, levels);
    if (const char* text = make_bell_pair(bell, b, bell_function)) return fail(context, text, 0);
    WorkBuffer<double> work = zeroed_work_buffer<double>(n);
    // A repeated row names a block already rebuilt; distinct blocks of a
    // cover start at distinct samples.
    WorkBuffer<bool> started = zeroed_work_buffer<bool>(n > 0 ? static_cast<uint64_t>(n) : 0);
    if (!work || !started) return fail(context, ERR_OUT_OF_MEMORY, 0);
    if (coefficients->re && coefficients->cols == 1) vec_copy(coefficients->re, work.get(), n);

    double* R = result->re;
    for (int e = 0; e < basis->rows; ++e) {
        if (user_interrupted(context)) return fail(context, ERR_INTERRUPTED, 0);
        const uint32_t block_level = static_cast<uint32_t>(matrix_real(basis, e, 0));
        const uint32_t index = static_cast<uint32_t>(matrix_real(basis, e, 1));
        const int off = static_cast<int>(subband_offset(size, index, block_level));
        const int len = static_cast<int>(subband_length(size, index, block_level));
        if (n == 0 || started[off]) continue;
        started[off] = true;
        if (const char* text = dct4(context, work.get() + off, len)) return fail(context, text, 0);
        unfold(work.get() + off, len, R + off, periodic_before(R, n, off, b),
               periodic_after(R, n, off + len), bell.r.get(), bell.q.get(), b);
    }
    return result;
}

Anyval* icpt(KivCallContext* context, aMatrix* coefficients, aComplex* level, aMatrix* basis) {
    if (Anyval* failure = check_inverse_arguments(context, coefficients, level, basis))
        return failure;
    return icpt_core(context, coefficients, level, basis, nullptr);
}

Anyval* ilct(KivCallContext* context, aMatrix* coefficients, aComplex* level, aMatrix* basis,
             aLambda* bell) {
    if (Anyval* failure = check_inverse_arguments(context, coefficients, level, basis))
        return failure;
    double_to_double_lambda bell_function(context, bell);
    return icpt_core(context, coefficients, level, basis, &bell_function);
}
