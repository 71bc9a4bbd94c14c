/*
 * Carries values across the border between the host and the worksheet's lambdas. When the host
 * calls the function value built here, its argument becomes a lambda value, the body is applied to
 * it, and the answer is rebuilt as a host value. A failure at either of the first two steps
 * becomes an error value, with its reason kept in the shared log.
 */
#include "harness/worksheet/lambda_values.h"

#include <cstdlib>

#include "harness/fpe_translation.h"
#include "host/value_helpers.h"

bool lambda_value_of(const Anyval* value, LambdaValue* out, std::string* why) {
    if (value->tag == TAG_SCALAR) {
        const aComplex* s = static_cast<const aComplex*>(value);
        *out = LambdaValue::number({s->re, s->im});
        return true;
    }
    if (value->tag != TAG_ARRAY) {
        *why = value->tag == TAG_STRING ? "the argument is a string" : "the argument is not a number";
        return false;
    }
    const aMatrix* m = static_cast<const aMatrix*>(value);
    *out = LambdaValue::array(m->rows, m->cols);
    for (int c = 0; c < m->cols; ++c)
        for (int r = 0; r < m->rows; ++r) {
            // Source columns lie ld apart, while the copy packs them rows apart. With rows 2 and
            // ld 3, element (1, 1) is read at 1*3+1 = 4 and stored at 1*2+1 = 3.
            if (is_nested_element(m->re, c * m->ld + r)) {
                *why = "the argument holds nested arrays";
                return false;
            }
            out->elements[static_cast<size_t>(c) * m->rows + r] = {matrix_real(m, r, c),
                                                                   matrix_imag(m, r, c)};
        }
    return true;
}

Anyval* host_value_of(TestHost& host, const LambdaValue& value) {
    if (value.scalar) return host.scalar(value.elements[0].real(), value.elements[0].imag());
    const size_t count = value.elements.size();
    // calloc may answer null for size zero, so an empty array still asks for one double.
    auto plane = [count] { return static_cast<double*>(std::calloc(count ? count : 1, sizeof(double))); };
    double* re = plane();
    double* im = value.real() ? nullptr : plane();
    for (size_t e = 0; e < count; ++e) {
        re[e] = value.elements[e].real();
        if (im) im[e] = value.elements[e].imag();
    }
    return aMatrix::mk(host.context()->allocator, value.rows, value.cols, re, im,
                       static_cast<uint32_t>(count * sizeof(double)));
}

aLambda* host_function_of(TestHost& host, std::shared_ptr<const Lambda> lambda,
                          std::shared_ptr<LambdaLog> log) {
    // The closure shares ownership of lambda and log but holds host by reference, so host must
    // outlive the function value.
    return host.function([&host, lambda, log](Anyval* argument) -> Anyval* {
        LambdaValue x, y;
        std::string why;
        bool applied = false;
        run_with_traps_masked(
            [&] { applied = lambda_value_of(argument, &x, &why) && lambda->apply(x, &y, &why); });
        if (applied) return host_value_of(host, y);
        // Each failure is counted, but only the first one's reason is kept.
        if (log->failures++ == 0) log->first_failure = why;
        return host.heap().new_error("user function failed", 0);
    });
}
