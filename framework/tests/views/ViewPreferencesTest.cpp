// Typed preference values on a store of their own: which type a key holds, rectangles with NaN
// corners, and records of a version this program does not know.

#include "views/base/ViewPreferences.h"

#include "runtime/persist/PersistMemStream.h"
#include "runtime/persist/PreferenceStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Writes typed records into a PreferenceStore and reads them back through ViewPreferences. A
// reader that meets a missing key or another type answers with false or the caller's fallback,
// while a record of an unknown version throws. Every test has its own store, so nothing carries
// over between them.
TEST(ViewPreferences, EachReaderSeesOnlyItsOwnType) {
    PreferenceStore store;
    const Rect2 fallback(1, 2, 3, 4);
    ViewPreferences::SetDouble(store, UTF8String("double"), 2.5);
    // The stored value is false on purpose: IsBool tells the type of the record, not its value.
    PreferenceStore::SetRecord(store, UTF8String("bool"), PersistTag::kBool, [](PersistOStream& s) { s.WriteBool(false); });
    // y0 is greater than y1 here, and the corners must come back in this order, not sorted.
    ViewPreferences::SetRect(store, UTF8String("rect"), Rect2(10, 700, 810, 100));
    struct Case {
        const char* key;
        bool isBool;
        Rect2 rect;
    };
    for (const Case& c : {Case{"double", false, fallback}, Case{"bool", true, fallback},
                          Case{"rect", false, Rect2(10, 700, 810, 100)}, Case{"absent", false, fallback}}) {
        EXPECT_EQ(ViewPreferences::IsBool(store, UTF8String(c.key)), c.isBool) << c.key;
        const Rect2 r = ViewPreferences::GetRect(store, UTF8String(c.key), fallback);
        EXPECT_EQ(r.Corner0(), c.rect.Corner0()) << c.key;
        EXPECT_EQ(r.Corner1(), c.rect.Corner1()) << c.key;
    }
    double stored = 0;
    // Reads the record under its own tag, to show that SetDouble wrote a double and that the
    // failed reads above did not disturb it.
    EXPECT_TRUE(PreferenceStore::GetRecord(store, UTF8String("double"), PersistTag::kDouble,
                                           [&](PersistIStream& s) { s.ReadDouble(stored); }));
    EXPECT_EQ(stored, 2.5);
    EXPECT_TRUE(store.IsModified());
}

TEST(ViewPreferences, RectanglesKeepNotANumberCorners) {
    PreferenceStore store;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ViewPreferences::SetRect(store, UTF8String("r"), Rect2(nan, -0.0, 1e300, nan));
    const Rect2 r = ViewPreferences::GetRect(store, UTF8String("r"), Rect2(0, 0, 0, 0));
    // NaN is unequal to itself, so isnan is needed here. The fallback is all zeros, so these
    // values can only come from the record.
    EXPECT_TRUE(std::isnan(r.x0) && std::isnan(r.y1));
    // -0.0 == 0.0 holds, so only the sign bit shows that the minus survived.
    EXPECT_TRUE(std::signbit(r.y0));
    EXPECT_EQ(r.x1, 1e300);
}

TEST(ViewPreferences, AnUnknownRecordVersionIsAnError) {
    PreferenceStore store;
    PersistMemIOBuffer bytes;
    {
        PersistMemOStream stream(bytes);
        // Only the version is unusual; the tag and the value after it form a normal bool record,
        // so the exception must come from the version.
        stream.WriteVersion(0x3000001);
        stream.WriteTypeID(PersistTag::kBool);
        stream.WriteBool(true);
    }
    store.SetValue(UTF8String("newer"), bytes);
    // Even the mere question about the type throws, so a newer record is not mistaken for a
    // missing one and replaced by the fallback.
    EXPECT_THROW(ViewPreferences::IsBool(store, UTF8String("newer")), std::exception);
    EXPECT_THROW(ViewPreferences::GetRect(store, UTF8String("newer"), Rect2(0, 0, 0, 0)), std::exception);
}

}  // namespace
