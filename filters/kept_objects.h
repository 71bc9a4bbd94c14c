// Filter objects made at run time (user-defined and Battle-Lemarie filters)
// are kept for the life of the process, but only once they stand: until
// then their arrays and their own storage are owned by the call, so that
// storage running out, or a trap while the object is being built (a user
// filter whose cascade table overflows), leaves nothing allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "host/work_memory.h"

// Cleared arrays of the given sizes, in order, stopping at the first that
// cannot be had. False when one could not.
template <size_t Count>
bool allocate_arrays(WorkBuffer<double> (&arrays)[Count], const int32_t (&sizes)[Count]) {
    for (size_t i = 0; i < Count; ++i) {
        arrays[i] = zeroed_work_buffer<double>(static_cast<uint64_t>(sizes[i]));
        if (!arrays[i]) return false;
    }
    return true;
}

// Storage for an Object, then make(place) on it; the object and the arrays
// are kept once make has returned. Null, nothing kept, when the storage
// cannot be had.
template <typename Object, size_t Count, typename Make>
Object* make_kept(WorkBuffer<double> (&arrays)[Count], Make make) {
    WorkBuffer<Object> storage = work_buffer<Object>(1);
    if (!storage) return nullptr;
    Object* object = make(static_cast<void*>(storage.get()));
    storage.release();
    for (WorkBuffer<double>& array : arrays) array.release();
    return object;
}
