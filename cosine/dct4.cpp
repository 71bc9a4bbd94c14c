#include "cosine/dct4.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "host/error_texts.h"
#include "host/host_fft.h"
#include "host/work_memory.h"

namespace {
constexpr double PI = 3.141592653589793;

// The largest block whose zero-padded column of 4n doubles a 32-bit plane
// size can describe.
constexpr int MAX_BLOCK = static_cast<int>(UINT32_MAX / (4 * sizeof(double)));

constexpr int RESEED_INTERVAL = 32;
}  // namespace

const char* dct4(KivCallContext* context, double* x, int n) {
    if (n > MAX_BLOCK) return error_message(ERR_OUT_OF_MEMORY);
    const size_t rows = n > 0 ? 4 * static_cast<size_t>(n) : 0;
    const size_t bytes = rows * sizeof(double);

    // The column is zero-padded to four times the block: the odd entries of
    // its transform carry the quarter-sample shifts of the DCT-IV. Its planes
    // go to the host with the column.
    WorkBuffer<double> re = work_buffer<double>(rows);
    if (!re) return error_message(ERR_OUT_OF_MEMORY);
    WorkBuffer<double> im = work_buffer<double>(rows);
    if (!im) return error_message(ERR_OUT_OF_MEMORY);
    aMatrix* column = static_cast<aMatrix*>(aMatrix::mk(context->allocator, static_cast<int>(rows),
                                                        1, re.release(), im.release(),
                                                        static_cast<uint32_t>(bytes)));
    std::memset(column->re, 0, bytes);
    std::memset(column->im, 0, bytes);
    if (n > 0) std::memcpy(column->re, x, static_cast<size_t>(n) * sizeof(double));

    const aMatrix* y = ICFFT(context, column);
    // A short answer would make the odd entries below read past its planes.
    if (y->tag != TAG_ARRAY || y->cols != 1 || y->rows < static_cast<int>(rows))
        return error_message(ERR_INTERNAL_FFT);
    if (n < 1) return nullptr;

    // x[k] = scale * Re(e^(i t_k) Y[2k+1]) with t_k = -(k + 1/2) pi / (2n).
    // The rotation advances by a fixed step and is taken afresh from the
    // library every few samples, so rounding cannot build up.
    const double scale = std::sqrt(2.0 / n);
    const double step = -PI / (2.0 * n);
    const double step_cos = std::cos(step), step_sin = std::sin(step);
    double c = 0.0, s = 0.0;
    for (int k = 0; k < n; ++k) {
        if (k % RESEED_INTERVAL == 0) {
            const double t = -(k + 0.5) * PI / (2.0 * n);
            c = std::cos(t);
            s = std::sin(t);
        } else {
            const double next = c * step_cos - s * step_sin;
            s = c * step_sin + s * step_cos;
            c = next;
        }
        const double yr = y->re ? y->re[2 * k + 1] : 0.0;
        const double yi = y->im ? y->im[2 * k + 1] : 0.0;
        x[k] = scale * (c * yr + s * yi);
    }
    return nullptr;
}
