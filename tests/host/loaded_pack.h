// The pack loaded by file name as the host loads it, and called through its
// records by function name.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "harness/loader.h"
#include "harness/test_host.h"

class LoadedPackTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pack.ok()) << pack.error(); }

    Anyval* call(const char* name, const std::vector<Anyval*>& values) {
        const PackFunction* function = pack.find(name);
        if (!function) {
            ADD_FAILURE() << "no function named " << name;
            return nullptr;
        }
        return pack.call(ctx, *function, values);
    }

    PackLoader pack{PACK_LIBRARY_PATH};
    TestHost host;
    KivCallContext* ctx = host.context();
};
