// A zeroed block of doubles owned for the length of a call and released on
// every exit, a floating-point trap that unwinds through it included.
#pragma once

#include <cstdint>
#include <cstdlib>

class WorkBuffer {
public:
    // Empty (false) when the count does not fit the address space or storage
    // runs out.
    explicit WorkBuffer(uint64_t count)
        : data_(count <= SIZE_MAX / sizeof(double)
                    ? static_cast<double*>(std::calloc(static_cast<size_t>(count ? count : 1),
                                                       sizeof(double)))
                    : nullptr) {}
    ~WorkBuffer() { std::free(data_); }
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;

    explicit operator bool() const { return data_ != nullptr; }
    double* get() const { return data_; }

private:
    double* data_;
};
