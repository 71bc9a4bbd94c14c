// The interface of every filter object: an immutable filter pair with its
// first-tap offsets, lengths, cascade tables, interval boundary filters and
// capabilities. The virtual operations are declared in their fixed slot order.
#pragma once

#include <cstdint>

// Answers of Wavelet::kind.
enum : int32_t {
    WAVELET_ORTHONORMAL = 1,
    WAVELET_BIORTHOGONAL = 2,
};

class Wavelet {
public:
    virtual double* primal_lowpass() const = 0;                     // slot 0
    virtual double* dual_lowpass() const = 0;                       // slot 1
    virtual double* primal_highpass() const = 0;                    // slot 2
    virtual double* dual_highpass() const = 0;                      // slot 3
    virtual int32_t primal_lowpass_start() const = 0;               // slot 4
    virtual int32_t dual_lowpass_start() const = 0;                 // slot 5
    virtual int32_t primal_highpass_start() const = 0;              // slot 6
    virtual int32_t dual_highpass_start() const = 0;                // slot 7
    virtual int32_t primal_lowpass_length() const = 0;              // slot 8
    virtual int32_t dual_lowpass_length() const = 0;                // slot 9
    virtual int32_t primal_highpass_length() const = 0;             // slot 10
    virtual int32_t dual_highpass_length() const = 0;               // slot 11
    virtual double* primal_cascade() const = 0;                     // slot 12
    virtual double* dual_cascade() const = 0;                       // slot 13
    // Only the interval families have boundary filters.
    virtual double** left_lowpass_boundary_filters() const { return nullptr; } // slot 14
    virtual double** left_highpass_boundary_filters() const { return nullptr; } // slot 15
    virtual double** right_lowpass_boundary_filters() const { return nullptr; } // slot 16
    virtual double** right_highpass_boundary_filters() const { return nullptr; } // slot 17
    virtual double** left_boundary_cascades() const { return nullptr; } // slot 18
    virtual double** right_boundary_cascades() const { return nullptr; } // slot 19
    virtual int32_t primal_highpass_negated() const = 0;            // slot 20
    virtual int32_t dual_highpass_negated() const = 0;              // slot 21
    virtual int32_t is_symmetric() const = 0;                       // slot 22
    virtual int32_t has_interval_filters() const = 0;               // slot 23
    virtual int32_t kind() const = 0;                               // slot 24

protected:
    // Objects live until unload and are never deleted through this interface.
    ~Wavelet() = default;
};
