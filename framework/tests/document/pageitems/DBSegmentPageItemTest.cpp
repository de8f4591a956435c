// The database segment item: its stored form byte for byte, the data it derives after a read
// (corners, longitude bins, closed flag) and the rectangle and hit test built on them.

#include "PageItemTestSupport.h"

#include "document/pageitems/DBSegmentPageItem.h"

#include "mapdata/segments/PackedSpherical.h"
#include "runtime/angles/Angle.h"

#include <gtest/gtest.h>

namespace {

using namespace DocumentTest;
using Record = DBSegmentPageItem::PointRecord;

// A record of a point in degrees; the 16 trailing bytes count up from `tail`.
Record At(double latitude, double longitude, std::uint8_t tail = 0) {
    // The braces zero the array, though the two loops then fill its 24 bytes.
    Record record{};
    const std::uint64_t word =
        PackedSpherical::Pack(Angle::DegreesToRadians(latitude), Angle::DegreesToRadians(longitude)).Word();
    // The packed position goes into the first eight bytes, lowest byte first.
    for (int i = 0; i < 8; ++i) record[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(word >> (8 * i));
    // With a tail of 1 these bytes run from 9 to 24, so records at the same position can still
    // differ.
    for (int i = 8; i < 24; ++i) record[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(tail + i);
    return record;
}

// Makes a record that holds a small code word where a position would be, with the other bytes
// zero. Only the low byte of `word` is kept, so it has to stay below 256; the tests pass 1 and 7.
Record Code(std::uint64_t word) {
    Record record{};
    record[0] = static_cast<std::uint8_t>(word);
    return record;
}

// Builds the stored form by hand: the item's version, the path with a version of its own, a 32-bit
// count, then the records as raw bytes without tags between them. Either version can be set alone
// to spoil it.
PageItemBytes Stored(const std::string& path, const std::vector<Record>& records, std::uint32_t version = 0x3000000,
                     std::uint32_t pathVersion = 0x3000000) {
    PageItemBytes bytes;
    bytes.Version(version).Version(pathVersion).Text(path).U32(static_cast<std::uint32_t>(records.size()));
    for (const Record& r : records) bytes.Append(std::vector<std::uint8_t>(r.begin(), r.end()));
    return bytes;
}

// The set bits, as runs "a-b" separated by commas.
std::string Bins(const std::bitset<360>& bins) {
    std::string text;
    for (int k = 0; k < 360; ++k) {
        if (!bins[static_cast<std::size_t>(k)]) continue;
        // Extends the run as far as the bits stay set: bits 190, 191 and 192 come out as
        // "190-192", a lone bit as "190".
        int end = k;
        while (end + 1 < 360 && bins[static_cast<std::size_t>(end + 1)]) ++end;
        text += (text.empty() ? "" : ",") + std::to_string(k) + (end > k ? "-" + std::to_string(end) : "");
        // Continues after the run; the loop's own step then skips the bin that ended it, which is
        // known to be clear.
        k = end;
    }
    return text;
}

// Items are created in the model but never given an owner, so this fixture needs no root. Read
// goes through the stored form because the corners, bins and closed flag are derived when an item
// is read.
class Segments : public testing::Test {
protected:
    void SetUp() override { model = NewModel(); }
    // A new item that has read the stored form of the records.
    std::shared_ptr<DBSegmentPageItem> Read(const std::vector<Record>& records, const std::string& path = "Coverage/Coast") {
        auto item = std::dynamic_pointer_cast<DBSegmentPageItem>(model->CreateObject("DBSegmentPageItem"));
        const std::string error = ReadInto(*item, Stored(path, records).bytes());
        // Not fatal, so the item is returned after a failed read as well and the caller's own
        // checks still run.
        EXPECT_EQ(error, "no error");
        return item;
    }
    std::shared_ptr<Model> model;
};

TEST_F(Segments, StoredFormIsTheLayoutByteForByteAndReadsBack) {
    // The first and last records share a position but have different trailing bytes. The item must
    // still count as closed, so closing goes by position and not by the whole record.
    const std::vector<Record> records = {At(51.5, -0.25, 1), At(48.75, 2.5, 40), At(51.5, -0.25, 80)};
    const auto expected = Stored("Coverage/Coast", records).bytes();
    EXPECT_EQ(Committed(LUM_TEST_DATA_DIR "/dbsegment.bin", expected), expected);
    const auto item = Read(records);
    EXPECT_EQ(item->GetPath().GetString().s, "Coverage/Coast");
    EXPECT_EQ(item->GetPoints(), records);
    EXPECT_EQ(Written(*item), expected);
    EXPECT_TRUE(item->IsClosed());
    EXPECT_EQ(item->Description({0, 0}, GraphicsMatrix()).s, "DBSegmentPageItem");
}

// Before any read the corners are NaN, yet Bounds still gives a finite rectangle a millionth wide
// and high at the origin. The point (0, 0) lies on its corner and misses all the same. The written
// form equals that of an empty path with no records.
TEST_F(Segments, ANewItemHasTheEmptyPathNoPointsAndNoBins) {
    const auto item = std::dynamic_pointer_cast<DBSegmentPageItem>(model->CreateObject("DBSegmentPageItem"));
    EXPECT_EQ(item->GetPath().GetString().s, "");
    EXPECT_TRUE(std::isnan(item->SouthWest().latitude));
    EXPECT_EQ(item->Bounds(), Rect2(0, 0, 1e-6, 1e-6));
    EXPECT_FALSE(item->HitTest({0, 0}));
    EXPECT_EQ(Written(*item), Stored("", {}).bytes());
}

// Reading an empty list differs from never having read: the corners become zero instead of NaN,
// while the bounds stay the same.
TEST_F(Segments, NoPointsWritesACountOfZeroAndReadsBackWithZeroCorners) {
    const auto item = Read({}, "");
    EXPECT_EQ(Written(*item), Stored("", {}).bytes());
    EXPECT_EQ(item->SouthWest().latitude, 0);
    EXPECT_EQ(item->NorthEast().longitude, 0);
    EXPECT_EQ(item->NorthEast().height, 0);
    EXPECT_EQ(item->Bounds(), Rect2(0, 0, 1e-6, 1e-6));
    EXPECT_EQ(Bins(item->LongitudeBins()), "");
}

// A bin is one degree wide, counted from 180 west: longitude 10.5 plus 180 falls in bin 190. The
// walk marks the bins from one position eastward to the next, wrapping from 359 to 0, so going
// from 12.5 to 10.5 leaves out only bin 191. Code words are passed over without breaking the walk
// from 10.5 to 12.5.
TEST_F(Segments, LongitudeBinsFollowTheWalkEastward) {
    const struct {
        std::vector<Record> records;
        const char* bins;
        bool closed;
    } cases[] = {
        {{At(0, 10.5)}, "190", true},
        {{At(0, 10.5), At(1, 12.5)}, "190-192", false},
        {{At(1, 12.5), At(0, 10.5)}, "0-190,192-359", false},  // westward: the long way round
        {{At(0, 10.5), At(1, 10.75)}, "0-359", false},         // within one bin: all of them
        {{At(0, 170.5), At(0, -170.5)}, "0-9,350-359", false},  // across the date line
        {{At(0, -180)}, "0", true},
        {{At(0, 180)}, "0", true},                              // the east edge shares the first bin
        {{At(0, 179.5), At(0, 180)}, "0,359", false},
        {{At(5, 10.5), Code(1), At(6, 12.5), Code(7)}, "190-192", false},  // code words have no position
    };
    for (const auto& c : cases) {
        const auto item = Read(c.records);
        EXPECT_EQ(Bins(item->LongitudeBins()), c.bins) << c.bins;
        EXPECT_EQ(item->IsClosed(), c.closed) << c.bins;
    }
}

// The corners combine extremes of different points: latitude -30 comes from the second, longitude
// 20 from the first. On the page x is (longitude + 180) * 1000 and y is (90 - latitude) * 1000, so
// y grows southward and the northern edge, latitude 10, becomes the smaller value, 80000.
TEST_F(Segments, CornersAndBoundsOnThePlateCarreePage) {
    const auto item = Read({At(10, 20), At(-30, 40), At(5, 25)});
    EXPECT_NEAR(Angle::RadiansToDegrees(item->SouthWest().latitude), -30, 1e-6);
    EXPECT_NEAR(Angle::RadiansToDegrees(item->SouthWest().longitude), 20, 1e-6);
    EXPECT_NEAR(Angle::RadiansToDegrees(item->NorthEast().latitude), 10, 1e-6);
    EXPECT_NEAR(Angle::RadiansToDegrees(item->NorthEast().longitude), 40, 1e-6);
    const Rect2 bounds = item->Bounds();
    EXPECT_NEAR(bounds.x0, 200000, 1e-3);
    EXPECT_NEAR(bounds.x1, 220000, 1e-3);
    EXPECT_NEAR(bounds.y0, 80000, 1e-3);
    EXPECT_NEAR(bounds.y1, 120000, 1e-3);
    EXPECT_EQ(item->DrawRect(), bounds);
}

TEST_F(Segments, ASinglePointIsAMillionthOfAPointWideAndHigh) {
    const auto item = Read({At(45, -90)});
    const Rect2 bounds = item->Bounds();
    EXPECT_NEAR(bounds.x0, 90000, 1e-4);
    EXPECT_NEAR(bounds.y0, 45000, 1e-4);
    // Adding 1e-6 to 90000 rounds, so the difference is not exactly 1e-6. The expected value goes
    // through the same arithmetic, which allows an exact comparison.
    EXPECT_EQ(bounds.x1 - bounds.x0, bounds.x0 + 1e-6 - bounds.x0);
    EXPECT_EQ(bounds.y1 - bounds.y0, bounds.y0 + 1e-6 - bounds.y0);
    // A single point still marks its own bin; without it the hit test at the corner would fail.
    EXPECT_EQ(item->LongitudeBins().count(), 1u);
    EXPECT_TRUE(item->HitTest({bounds.x0, bounds.y0}));
    EXPECT_FALSE(item->HitTest({bounds.x0 - 1e-3, bounds.y0}));
}

TEST_F(Segments, HitTestingNeedsTheBoundsAndTheLongitudeBin) {
    const auto east = Read({At(0, 10.5), At(20, 40.5)});  // bins 190 to 220
    // Longitude 25 is bin 205, within 190 to 220, and y of 80000 lies between 70000 and 90000, so
    // both conditions hold.
    EXPECT_TRUE(east->HitTest({(25 + 180) * 1000.0, (90 - 10) * 1000.0}));
    EXPECT_FALSE(east->HitTest({(5 + 180) * 1000.0, (90 - 10) * 1000.0}));   // west of the bounds
    EXPECT_FALSE(east->HitTest({(25 + 180) * 1000.0, (90 - 30) * 1000.0}));  // south of them
    // Across the date line the corners span nearly the whole page (170.5 west to 170.5 east),
    // but only the bins of the walk (170 east to 170 west) hit.
    const auto across = Read({At(0, 170.5), At(10, -170.5)});
    // 170.25 shares bin 350 with the point at 170.5, and its x of 350250 is still inside the right
    // edge at 350500.
    EXPECT_TRUE(across->HitTest({(170.25 + 180) * 1000.0, (90 - 5) * 1000.0}));
    EXPECT_TRUE(across->HitTest({(-170.25 + 180) * 1000.0, (90 - 5) * 1000.0}));
    // Here x is 180000 and y is 85000, well inside the rectangle; only the unmarked bin 180 makes
    // it miss.
    EXPECT_FALSE(across->HitTest({(0 + 180) * 1000.0, (90 - 5) * 1000.0}));
}

TEST_F(Segments, RefusesOtherVersionsACutStreamAndAnImpossibleCount) {
    const std::string newer = "Found unexpected object version 3.0.0.1.  You may need a newer version of Lumora to read this data.";
    PageItemBytes huge;
    // The count promises about 4.3 billion records of 24 bytes, some 103 GB, with eight bytes
    // following. It has to end as a read past the end, not as an attempt to hold that many.
    huge.Version().Version().Text("p").U32(0xFFFFFFFF).Raw(std::uint64_t{0});
    const auto whole = Stored("p", {At(1, 2), At(3, 4)}).bytes();
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string error;
    } cases[] = {
        {"object version", Stored("p", {}, 0x3000001).bytes(), newer},
        {"path version", Stored("p", {}, 0x3000000, 0x3000001).bytes(), newer},
        {"count beyond the stream", huge.bytes(), "Read past end of memory stream"},
        {"records cut short", std::vector<std::uint8_t>(whole.begin(), whole.end() - 1), "Read past end of memory stream"},
    };
    for (const auto& c : cases) {
        // The item already holds a path and a point, so a refused read that changed either one
        // would show in the bytes written afterwards.
        const auto item = Read({At(7, 8)}, "kept");
        EXPECT_EQ(ReadInto(*item, c.bytes), c.error) << c.what;
        EXPECT_EQ(Written(*item), Stored("kept", {At(7, 8)}).bytes()) << c.what;
    }
}

// Translate is called without a transaction and must leave the stored bytes alone. The item
// reports no resolution either.
TEST_F(Segments, NothingMovesOrDraws) {
    const auto item = Read({At(0, 10.5), At(1, 12.5)});
    const auto before = Written(*item);
    item->Translate({5, 5});
    EXPECT_EQ(Written(*item), before);
    double resolution = 0;
    EXPECT_FALSE(item->GetResolution(resolution));
}

}  // namespace
