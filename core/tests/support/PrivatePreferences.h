#pragma once
// A private home for a whole test program, and an empty preference store in place of whatever the
// first use of the store would read there. Register it once per program:
//   testing::AddGlobalTestEnvironment(new PrivatePreferences);

#include "TestRoot.h"

#include "runtime/persist/PreferenceStore.h"

#include <gtest/gtest.h>

#include <memory>

class PrivatePreferences : public testing::Environment {
public:
    void SetUp() override {
        fRoot = std::make_unique<TestRoot>();
        PreferenceStore::Get();
        PreferenceStore::Install(std::make_shared<PreferenceStore>());
    }
    void TearDown() override { fRoot.reset(); }

private:
    std::unique_ptr<TestRoot> fRoot;
};
