// The stand-in host interface library.
#include <cstdlib>
#include <cstring>

#include "harness/host_heap.h"

namespace {
// The exported pointers below pick their rows by index, so a new row belongs at the end or the
// indices must change with it.
const sFunctionInfo kDescriptors[] = {
    {1, "Any_to_Any"},
    {2, "Any_Any_to_Any"},
    {3, "Any_Any_Any_to_Any"},
    {4, "Any_Any_Any_Any_to_Any"},
    {5, "Any_Any_Any_Any_Any_to_Any"},
    {7, "Any_Any_Any_Any_Any_Any_Any_to_Any"},
    {-1, "Variable_to_Any"},
};

// The cast holds only for an allocator that is the base of a HostAllocator.
HostHeap& heap_of(IxoAllocator* allocator) { return *static_cast<HostAllocator*>(allocator)->heap; }
}  // namespace

const sFunctionInfo* Any_to_Any = &kDescriptors[0];
const sFunctionInfo* Any_Any_to_Any = &kDescriptors[1];
const sFunctionInfo* Any_Any_Any_to_Any = &kDescriptors[2];
const sFunctionInfo* Any_Any_Any_Any_to_Any = &kDescriptors[3];
const sFunctionInfo* Any_Any_Any_Any_Any_to_Any = &kDescriptors[4];
const sFunctionInfo* Any_Any_Any_Any_Any_Any_Any_to_Any = &kDescriptors[5];
const sFunctionInfo* Variable_to_Any = &kDescriptors[6];

RegistrationLog& registration_log() {
    static RegistrationLog log{};
    return log;
}

int RegisterKivFunctionPack(void* module, const Guid* pack) {
    RegistrationLog& log = registration_log();
    log.register_calls += 1;
    log.module = module;
    log.registered_pack = pack;
    return 0;
}

int UnregisterKivFunctionPack(const Guid* pack) {
    RegistrationLog& log = registration_log();
    log.unregister_calls += 1;
    log.unregistered_pack = pack;
    return 0;
}

aError* mkError(KivCallContext* context, const char* message, int position, int) {
    return heap_of(context->allocator).new_error(message, position);
}

// Takes ownership of both planes, which must come from the malloc family because they are released
// with free. Either plane may be null.
Anyval* aMatrix::mk(IxoAllocator* allocator, int rows, int cols, double* re, double* im,
                    uint32_t bytes) {
    HostHeap& heap = heap_of(allocator);
    // With the test switch on, the values are copied into a scalar and the planes are freed at
    // once. The caller must therefore look at the tag before using the result as a matrix.
    if (heap.scalar_for_1x1 && rows == 1 && cols == 1) {
        aComplex* scalar = heap.new_scalar();
        scalar->tag = TAG_SCALAR;
        scalar->re = re ? re[0] : 0.0;
        scalar->im = im ? im[0] : 0.0;
        std::free(re);
        std::free(im);
        return scalar;
    }
    aMatrix* m = new aMatrix{};
    m->tag = TAG_ARRAY;
    m->ld = rows;
    m->bytes = bytes;
    m->re = re;
    m->im = im;
    m->rows = rows;
    m->cols = cols;
    return heap.adopt_matrix(m);
}

Cons* Cons::mk(IxoAllocator* allocator, Anyval* value, Cons* tail) {
    return heap_of(allocator).new_cons(value, tail);
}

HostHeap::~HostHeap() { release_all(); }

// Planes and string texts go back through free, the records themselves through delete, matching
// how each was allocated.
void HostHeap::release_all() {
    for (aMatrix* m : matrices_) {
        std::free(m->re);
        std::free(m->im);
        delete m;
    }
    for (aComplex* s : scalars_) delete s;
    for (aError* e : errors_) delete e;
    for (aString* s : strings_) {
        std::free(const_cast<char*>(s->text));
        delete s;
    }
    // Deletes the cell only. Its head and tail are not followed, so values reachable from several
    // cells are not released twice.
    for (ConsCell* c : conses_) delete c;
    for (Other& o : others_) o.release(o.value);
    // Emptying the lists makes a second call harmless, including the one from the destructor.
    matrices_.clear();
    scalars_.clear();
    errors_.clear();
    strings_.clear();
    conses_.clear();
    others_.clear();
}

// The store now owns the record and its planes; adopting the same matrix twice would free it
// twice.
aMatrix* HostHeap::adopt_matrix(aMatrix* m) {
    matrices_.push_back(m);
    return m;
}

aComplex* HostHeap::new_scalar() {
    aComplex* s = new aComplex{};
    scalars_.push_back(s);
    return s;
}

aError* HostHeap::new_error(const char* message, int position) {
    // The host keeps the message; the error record's second word is ours.
    aError* e = new aError{};
    e->tag = TAG_ERROR;
    // Only the address is recorded, not a copy of the text, so the message has to outlive the
    // error value.
    e->host_word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(message));
    e->position = position;
    errors_.push_back(e);
    return e;
}

aString* HostHeap::new_string(const char* text) {
    aString* s = new aString{};
    s->tag = TAG_STRING;
    // A private copy, so the caller may drop its own text; release_all frees it.
    s->text = strdup(text);
    strings_.push_back(s);
    return s;
}

ConsCell* HostHeap::new_cons(Anyval* head, Cons* tail) {
    ConsCell* c = new ConsCell{};
    c->head = head;
    c->tail = tail;
    conses_.push_back(c);
    return c;
}
