#pragma once
// A test fixture that starts and ends with an empty error queue and no pending window messages,
// so one test's errors never show up in the next.

#include "platform/Messages.h"
#include "runtime/errors/ErrorMessages.h"

#include <gtest/gtest.h>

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
