#pragma once
// Runs registered self-tests by name inside an area's own test set-up (its folders, its
// preference store), expecting each name to be registered and to pass.

#include "runtime/selftest/UnitTests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

inline void ExpectRegisteredSelfTestsPass(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        int found = 0;
        for (const UnitTests::Entry& entry : UnitTests::List()) {
            if (std::strcmp(entry.name, name) != 0) continue;
            ++found;
            EXPECT_TRUE(UnitTests::RunOne(entry)) << name;
        }
        EXPECT_GT(found, 0) << name << " is not registered";
    }
}
