// The rectangle preference: the typed rectangle in a preference record.

#include "runtime/persist/PreferenceStore.h"

#include "numerics/geometry/PersistGeometry.h"
#include "numerics/geometry/Rect2.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/persist/PersistMemStream.h"

#include "TestRoot.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

// GoogleTest builds a new fixture for every test, so fRoot exists before SetUp runs, and a value
// set in one test cannot answer a lookup in the next.
class PreferenceStoreTest : public testing::Test {
protected:
    void SetUp() override { PreferenceStore::Install(std::make_shared<PreferenceStore>()); }
    TestRoot fRoot;
};

TEST_F(PreferenceStoreTest, RectRecordRoundTripsThroughTheFile) {
    const Rect2 frame(10, 700, 810, 100);  // a window frame with y growing downwards
    SetRectPreference("main.windowRect", frame);
    PersistMemIOBuffer value;
    ASSERT_TRUE(PreferenceStore::Get()->GetValue("main.windowRect", value));
    // The layout is pinned byte for byte: a fixed lead of 14 bytes, then the four doubles in
    // constructor order, low byte first, 46 bytes in all.
    std::vector<std::uint8_t> expected = {0x11, 0, 0, 0, 0, 3, 0x12, 0, 0x14, 0, 0, 0, 0x14, 0};
    for (double m : {10.0, 700.0, 810.0, 100.0}) {
        const auto bits = std::bit_cast<std::uint64_t>(m);
        for (int i = 0; i < 8; ++i) expected.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    EXPECT_EQ(value.fBytes, expected);

    // The fallback differs from the stored frame, so a result shows which of the two came back. A
    // missing key and a value of another type both give the fallback without throwing.
    const Rect2 fallback(0, 0, 1, 1);
    EXPECT_EQ(GetRectPreference("main.windowRect", fallback), frame);
    EXPECT_EQ(GetRectPreference("other.windowRect", fallback), fallback);
    PreferenceStore::SetBool("main.visible", true);
    EXPECT_EQ(GetRectPreference("main.visible", fallback), fallback);   // another type
    EXPECT_EQ(PreferenceStore::GetDouble("main.windowRect", 2.5), 2.5);

    PreferenceStore::SaveIfChanged();
    // Replacing the store by one read from disk keeps memory from answering the last check, so the
    // save has to come first.
    PreferenceStore::Install(PreferenceStore::ReadFile(PreferenceStore::FilePath()));
    EXPECT_EQ(GetRectPreference("main.windowRect", fallback), frame);
}

TEST_F(PreferenceStoreTest, RectRecordCutShortThrowsToTheCaller) {
    SetRectPreference("r", Rect2(1, 2, 3, 4));
    PersistMemIOBuffer value;
    ASSERT_TRUE(PreferenceStore::Get()->GetValue("r", value));
    // Eight bytes are the whole last double, while the lead stays intact: the record still starts
    // as a rectangle but runs out of data, which throws instead of giving the fallback.
    value.fBytes.resize(value.fBytes.size() - 8);
    value.Sync();
    PreferenceStore::Get()->SetValue("r", value);
    EXPECT_THROW(GetRectPreference("r", Rect2()), Formatting::Exception);
}

}  // namespace
