// Runs every registered self-test as a test case of its own. A case fails when the self-test
// throws or posts an error message.

#include "runtime/errors/ErrorMessages.h"
#include "runtime/selftest/UnitTests.h"

#include "TestRoot.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>

namespace {

std::string DrainErrors() {
    std::string texts;
    UTF8String text;
    while (ErrorMessages::Pop(text)) texts += text.s + "\n";
    return texts;
}

class SelfTest : public testing::Test {
public:
    explicit SelfTest(UnitTests::Entry entry) : fEntry(entry) {}
    void TestBody() override {
        DrainErrors();
        const bool passed = UnitTests::RunOne(fEntry);
        const std::string posted = DrainErrors();
        EXPECT_TRUE(passed) << posted;
        EXPECT_EQ(posted, "");
    }

private:
    UnitTests::Entry fEntry;
};

// Test names may hold spaces and colons ("sin vs lum::Sin"); test filters may not.
std::string CaseName(const char* name) {
    std::string out;
    for (const char* p = name; *p; ++p) out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return out;
}

bool IsRegistered(const char* name) {
    for (const auto& entry : UnitTests::List())
        if (std::strcmp(entry.name, name) == 0) return true;
    return false;
}

// One self-test from each part of the program: a missing one means its registrations were
// dropped at link time.
TEST(Registrations, EveryLibraryContributesItsSelfTests) {
    for (const char* name : {"TestMakeUTF8BasedOnBOM", "TestStringPrintf"}) EXPECT_TRUE(IsRegistered(name)) << name;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Self-tests create folders and files in the user's folders and the temporary folder: each
    // run gets a root of its own, so it never touches the real home nor collides with another run.
    TestRoot root;
    std::map<std::string, int> seen;
    for (const UnitTests::Entry& entry : UnitTests::List()) {
        std::string name = CaseName(entry.name);
        if (int n = seen[name]++; n > 0) name.append(1, '_').append(std::to_string(n + 1));
        testing::RegisterTest("SelfTest", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                              [entry]() -> testing::Test* { return new SelfTest(entry); });
    }
    return RUN_ALL_TESTS();
}
