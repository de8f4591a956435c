#pragma once
// A test fixture that starts and ends with an empty error queue and no pending window messages,
// so one test's errors never show up in the next.

#include "platform/Messages.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/persist/PreferenceStore.h"

#include <gtest/gtest.h>

#include <memory>

class DrainedErrorQueue : public testing::Test {
protected:
    void SetUp() override { Drain(); }
    void TearDown() override { Drain(); }
    static void Drain() {
        UTF8String ignored;
        while (ErrorMessages::Pop(ignored)) {}
        platform::DispatchPendingMessages();
    }
};

// The same, with an empty preference store of the test's own, so that no test sees another's
// preferences.
class DrainedErrorQueueAndPreferences : public DrainedErrorQueue {
protected:
    void SetUp() override {
        DrainedErrorQueue::SetUp();
        PreferenceStore::Install(std::make_shared<PreferenceStore>());
    }
    void TearDown() override {
        PreferenceStore::Install(std::make_shared<PreferenceStore>());
        DrainedErrorQueue::TearDown();
    }
};
