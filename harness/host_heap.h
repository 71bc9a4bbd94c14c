// The stand-in host's store of values: every value that the host library or
// the host objects hand out is owned here and released with the store, so a
// leak checker sees only the pack's own leaks.
#pragma once

#include <vector>

#include "host/host_values.h"

// The host's layout of a signature descriptor.
struct sFunctionInfo {
    int arity;  // values passed; -1: a count followed by the values
    const char* name;
};

struct ConsCell : Cons {
    Anyval* head;
    Cons* tail;
};

class PACK_EXPORT HostHeap {
public:
    HostHeap() = default;
    ~HostHeap();
    HostHeap(const HostHeap&) = delete;
    HostHeap& operator=(const HostHeap&) = delete;

    // Releases every value handed out so far.
    void release_all();

    aMatrix* adopt_matrix(aMatrix* m);
    aComplex* new_scalar();
    aError* new_error(const char* message, int position);
    aString* new_string(const char* text);
    ConsCell* new_cons(Anyval* head, Cons* tail);
    // Any other record made with new, released with delete.
    template <typename T>
    T* keep(T* value) {
        others_.push_back({value, [](void* p) { delete static_cast<T*>(p); }});
        return value;
    }

    // Test switch: answer 1 x 1 requests of aMatrix::mk with a scalar.
    bool scalar_for_1x1 = false;
    size_t values_made() const { return matrices_.size() + scalars_.size() + errors_.size(); }

private:
    struct Other {
        void* value;
        void (*release)(void*);
    };
    std::vector<aMatrix*> matrices_;
    std::vector<aComplex*> scalars_;
    std::vector<aError*> errors_;
    std::vector<aString*> strings_;
    std::vector<ConsCell*> conses_;
    std::vector<Other> others_;
};

// The host allocator object: the pack sees an IxoAllocator; the host library
// finds its store through it.
struct HostAllocator : IxoAllocator {
    HostHeap* heap;
    void* owner;  // the host object that made it
};

// Records of registration calls, for tests.
struct RegistrationLog {
    int register_calls;
    int unregister_calls;
    void* module;
    const Guid* registered_pack;
    const Guid* unregistered_pack;
};
PACK_EXPORT RegistrationLog& registration_log();
