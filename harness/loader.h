// Uses the pack as the host does: loads it by file name, runs its entry point,
// finds the function table by name, registers it and calls functions through
// their records.
#pragma once

#include <string>
#include <vector>

#include "host/host_values.h"

// The host's view of one record of the table.
struct PackFunction {
    std::string name;
    int arity;  // values the host passes; -1: a count, then the values
    void* entry;
    const void* record;
};

class PackLoader {
public:
    // Loads and registers; ok() tells whether every step succeeded.
    explicit PackLoader(const std::string& library_path);
    ~PackLoader();
    PackLoader(const PackLoader&) = delete;
    PackLoader& operator=(const PackLoader&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    void* handle() const { return handle_; }
    void* symbol(const char* name) const;

    const std::vector<PackFunction>& functions() const { return functions_; }
    const PackFunction* find(const std::string& name) const;
    int register_result() const { return register_result_; }

    // Calls through the record as the host would; null for a count that the
    // record cannot take.
    Anyval* call(KivCallContext* context, const PackFunction& function,
                 const std::vector<Anyval*>& values) const;

private:
    void* handle_ = nullptr;
    std::string error_;
    int register_result_ = -1;
    std::vector<PackFunction> functions_;
};
