// Runs every registered self-test as a test case of its own. A case fails when the self-test
// throws or posts an error message.

#include "errors/ErrorMessages.h"
#include "selftest/UnitTests.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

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

// Self-tests create folders and files in the user's folders and the temporary folder. Each run of
// this program gets a home of its own, so runs never touch the real home nor collide with each
// other over fixed file names.
class PrivateHome {
public:
    PrivateHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumora-selftests-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        fRoot = pattern;
        const auto set = [&](const char* name, const char* sub) {
            const std::filesystem::path path = fRoot / sub;
            std::filesystem::create_directories(path);
            ::setenv(name, path.c_str(), 1);
        };
        set("HOME", "home");
        set("XDG_CONFIG_HOME", "home/.config");
        set("XDG_DATA_HOME", "home/.local/share");
        set("XDG_DATA_DIRS", "share");
        set("TMPDIR", "tmp");
    }
    ~PrivateHome() {
        std::error_code ignored;
        if (!fRoot.empty()) std::filesystem::remove_all(fRoot, ignored);
    }

private:
    std::filesystem::path fRoot;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    PrivateHome home;
    std::map<std::string, int> seen;
    for (const UnitTests::Entry& entry : UnitTests::List()) {
        std::string name = CaseName(entry.name);
        if (int n = seen[name]++; n > 0) name += "_" + std::to_string(n + 1);
        testing::RegisterTest("SelfTest", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                              [entry]() -> testing::Test* { return new SelfTest(entry); });
    }
    return RUN_ALL_TESTS();
}
