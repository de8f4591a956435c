// Damaged document files: every truncation of a small document, and every single-byte change of
// it (four kinds per byte), in each body form, opens as a refusal or as a document of the right
// shape that saves again, never a crash, an assertion or a hang. Named DocumentFileDamage so that
// the sanitizer runs can pick it.

#include "DocumentFileTestSupport.h"

#include "runtime/threads/Cores.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace DocumentFileTest;
namespace Utils = LumDocumentUtils;

// Reading the bytes: "refused" or "opened"; a model that opens must have the documents' shape and
// write itself out again.
std::string Outcome(const PersistMemIOBuffer& bytes) {
    std::shared_ptr<Model> model;
    try {
        model = ReadFileBytes(bytes);
    } catch (const std::exception&) {
        return "refused";
    }
    if (!model) return "refused";
    if (!Utils::GetDocumentPreferences(model) || !Utils::GetTopGroup(model)) return "wrong shape";
    PersistMemIOBuffer again;
    PersistMemOStream out(again);
    if (!Utils::WriteDocumentFile(model, out, 0, false)) return "cannot save";
    return "opened";
}

class DocumentFileDamage : public testing::TestWithParam<int> {
protected:
    // Two workers per compressed stream keep the thousands of reads quick.
    void SetUp() override {
        const char* saved = std::getenv("NUMBER_OF_PROCESSORS");
        fSaved = saved ? saved : "";
        fHadValue = saved != nullptr;
        ::setenv("NUMBER_OF_PROCESSORS", "2", 1);
        ForgetNumberOfCores();
    }
    void TearDown() override {
        if (fHadValue) ::setenv("NUMBER_OF_PROCESSORS", fSaved.c_str(), 1);
        else ::unsetenv("NUMBER_OF_PROCESSORS");
        ForgetNumberOfCores();
        TakeErrors();
    }

private:
    std::string fSaved;
    bool fHadValue = false;
};

TEST_P(DocumentFileDamage, EveryTruncationIsRefused) {
    const PersistMemIOBuffer whole = FileBytes(SampleDocument(9, 2, 3), GetParam());
    ASSERT_EQ(Outcome(whole), "opened");
    testing::internal::CaptureStderr();
    for (std::size_t length = 0; length < whole.fSize; ++length) {
        const PersistMemIOBuffer cut(whole.fData, whole.fData + length);
        ASSERT_EQ(Outcome(cut), "refused") << "cut to " << length << " of " << whole.fSize << " bytes";
    }
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(stderrText.find("Assertion failed"), std::string::npos) << stderrText;
}

TEST_P(DocumentFileDamage, EveryOneByteChangeRefusesOrOpensWell) {
    const PersistMemIOBuffer whole = FileBytes(SampleDocument(9, 2, 3), GetParam());
    std::size_t opened = 0, refused = 0;
    testing::internal::CaptureStderr();
    for (std::size_t at = 0; at < whole.fSize; ++at) {
        const std::uint8_t original = whole.fData[at];
        for (const std::uint8_t changed : {std::uint8_t(original ^ 0x01), std::uint8_t(original ^ 0x80),
                                           std::uint8_t(0x00), std::uint8_t(0xFF)}) {
            if (changed == original) continue;
            PersistMemIOBuffer damaged = whole;
            damaged.fBytes[at] = changed;
            damaged.Sync();
            const std::string outcome = Outcome(damaged);
            ASSERT_TRUE(outcome == "opened" || outcome == "refused")
                << outcome << ": byte " << at << " of " << whole.fSize << " set to " << int(changed);
            ++(outcome == "opened" ? opened : refused);
        }
    }
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(stderrText.find("Assertion failed"), std::string::npos) << stderrText;
    // Both happen: changed numbers open, changed structure is refused.
    EXPECT_GT(opened, 0u);
    EXPECT_GT(refused, 0u);
}

INSTANTIATE_TEST_SUITE_P(BodyForms, DocumentFileDamage, testing::Values(0, 1, 2),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "Uncompressed" : info.param == 1 ? "LZJB" : "Zlib");
                         });

}  // namespace
