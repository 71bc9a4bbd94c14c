/*
 * Loads the pack as a shared library, looks up its four exports by name, attaches and registers
 * it, and then copies the function table into a list that can be searched by name. Calls go
 * through the entry address of a record, cast to a function type chosen by the number of values.
 * The first step that fails leaves its message in the error text and ends the loading, so the
 * function list stays empty.
 */
#include "harness/loader.h"

#include <dlfcn.h>

#include <cstdint>

#include "harness/host_heap.h"

namespace {
// The host's reading of a table record: seven 32-bit words.
struct RecordWords {
    const sFunctionInfo* signature;
    uint32_t words1_2[2];
    const sString* name;
    uint32_t word4;
    void* entry;
    uint32_t word6;
};
// The table is walked as an array of these, so the size is also the stride. It comes to 28 only
// where pointers take four bytes.
static_assert(sizeof(RecordWords) == 28);

using Entry1 = Anyval* (*)(KivCallContext*, Anyval*);
using Entry2 = Anyval* (*)(KivCallContext*, Anyval*, Anyval*);
using Entry3 = Anyval* (*)(KivCallContext*, Anyval*, Anyval*, Anyval*);
using Entry4 = Anyval* (*)(KivCallContext*, Anyval*, Anyval*, Anyval*, Anyval*);
using Entry5 = Anyval* (*)(KivCallContext*, Anyval*, Anyval*, Anyval*, Anyval*, Anyval*);
using Entry7 = Anyval* (*)(KivCallContext*, Anyval*, Anyval*, Anyval*, Anyval*, Anyval*, Anyval*,
                           Anyval*);
using Variadic = Anyval* (*)(KivCallContext*, int, ...);

// The caller has already matched the count to the record's arity. Counts without a case, such as
// 6, answer null.
Anyval* call_fixed(void* entry, KivCallContext* c, const std::vector<Anyval*>& v) {
    switch (v.size()) {
        case 1: return reinterpret_cast<Entry1>(entry)(c, v[0]);
        case 2: return reinterpret_cast<Entry2>(entry)(c, v[0], v[1]);
        case 3: return reinterpret_cast<Entry3>(entry)(c, v[0], v[1], v[2]);
        case 4: return reinterpret_cast<Entry4>(entry)(c, v[0], v[1], v[2], v[3]);
        case 5: return reinterpret_cast<Entry5>(entry)(c, v[0], v[1], v[2], v[3], v[4]);
        case 7: return reinterpret_cast<Entry7>(entry)(c, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    }
    return nullptr;
}

Anyval* call_variadic(void* entry, KivCallContext* c, const std::vector<Anyval*>& v) {
    auto f = reinterpret_cast<Variadic>(entry);
    int n = static_cast<int>(v.size());
    // Twelve pointers are passed whatever the count, with nulls after the real ones; the callee
    // learns from n how many to read. More than twelve values are refused.
    Anyval* a[12] = {};
    for (int i = 0; i < n && i < 12; ++i) a[i] = v[i];
    if (n > 12) return nullptr;
    return f(c, n, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11]);
}
}  // namespace

PackLoader::PackLoader(const std::string& library_path) {
    // The filters the pack makes at run time live until the process ends, as
    // they would in the host; a library left mapped keeps them reachable.
    handle_ = dlopen(library_path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle_) {
        error_ = dlerror();
        return;
    }
    auto entry_point = reinterpret_cast<int (*)(void*, uint32_t, void*)>(symbol("DllMain"));
    auto records = static_cast<const RecordWords*>(symbol("theKiv"));
    auto count = static_cast<const int32_t*>(symbol("numFuncs"));
    auto register_pack = reinterpret_cast<int (*)()>(symbol("DllRegisterServer"));
    if (!entry_point || !records || !count || !register_pack) {
        error_ = "the library lacks the pack's exports";
        return;
    }
    // The pack is attached before anything else in it is called, with 1 as the process-attach
    // reason of DllMain.
    if (entry_point(handle_, 1, nullptr) != 1) {
        error_ = "the entry point refused to attach";
        return;
    }
    register_result_ = register_pack();
    for (int i = 0; i < *count; ++i) {
        const RecordWords& r = records[i];
        // The name is copied, but the entry and the record pointer refer to memory of the library
        // itself.
        functions_.push_back({r.name->text, r.signature->arity, r.entry, &r});
    }
}

PackLoader::~PackLoader() {
    // Because of RTLD_NODELETE this gives up the handle but leaves the library mapped.
    if (handle_) dlclose(handle_);
}

void* PackLoader::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

const PackFunction* PackLoader::find(const std::string& name) const {
    for (const PackFunction& f : functions_)
        if (f.name == name) return &f;
    return nullptr;
}

Anyval* PackLoader::call(KivCallContext* context, const PackFunction& function,
                         const std::vector<Anyval*>& values) const {
    // A negative arity accepts a varying number of values; otherwise the count must match exactly.
    if (function.arity < 0) return call_variadic(function.entry, context, values);
    if (static_cast<int>(values.size()) != function.arity) return nullptr;
    return call_fixed(function.entry, context, values);
}
