// Stored arcs and paths: byte layouts written field by field, committed fixtures, and refusals of
// damaged records without large allocations.

#include "boundaries/smallcircle/SmallCirclesPath.h"

#include "runtime/math/Constants.h"
#include "runtime/persist/IPersistable.h"

#include "AllocationProbe.h"
#include "SmallCircleTestSupport.h"
#include "runtime/math/Elementary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>

namespace {

using namespace SmallCircleTest;

using lum::kHalfPi;
using lum::kNaN;

SmallCircle SampleArc() { return SmallCircle::ThroughThreePoints(Deg(10, 20), Deg(35, 40), Deg(20, 75)); }

std::shared_ptr<SmallCirclesPath> SamplePath() { return SmallCirclesPath::MakeCircle(Deg(40, -30), 0.5); }

// Takes a bare arc record, without the leading class ID that Construct needs.
SmallCircle ReadArc(const Bytes& bytes) {
    const PersistMemIOBuffer buffer = Buffer(bytes);
    PersistMemIStream in(buffer);
    return SmallCircle::Read(in);
}

// The class ID at the head of the bytes decides which type is built; the caller owns the result
// and casts it to check the type.
std::unique_ptr<IPersistable> Construct(const Bytes& bytes) {
    const PersistMemIOBuffer buffer = Buffer(bytes);
    PersistMemIStream in(buffer);
    return std::unique_ptr<IPersistable>(IPersistable::ConstructFromStream(in));
}

TEST(SmallCirclePersist, ArcRecordLayout) {
    const SmallCircle arc = SampleArc();
    const Bytes written = Written([&](PersistOStream& s) { arc.Write(s); });
    EXPECT_EQ(written.size(), 205u);
    // Fixture lays out the same fields on its own, so a changed order or width in Write shows
    // here. The committed bytes below also catch a change made alike in both.
    EXPECT_EQ(written, Fixture().Arc(arc).bytes());
    EXPECT_EQ(written, Committed(LUM_TEST_DATA_DIR "/arc.bin", written));
    const SmallCircle back = ReadArc(written);
    EXPECT_TRUE(back.SameArc(arc));
    EXPECT_EQ(back.GetStartAzimuth(), arc.GetStartAzimuth());
    EXPECT_EQ(back.GetEndAzimuth(), arc.GetEndAzimuth());
    EXPECT_EQ(back.GetRadius(), arc.GetRadius());
    // The derived fields are rebuilt: the arc read back samples and counts like the original.
    for (double t : {0.0, 0.3, 1.0}) {
        EXPECT_EQ(back.PointAt(t).latitude, arc.PointAt(t).latitude);
        EXPECT_EQ(back.PointAt(t).longitude, arc.PointAt(t).longitude);
    }
    bool s1, e1, s2, e2;
    // The line runs north along the meridian of 40 degrees for 0.87 radians, about 49.8 degrees,
    // and so passes the arc's middle point at latitude 35.
    EXPECT_EQ(back.CountCrossings(Deg(0, 40), Deg(50, 40), 0.87, 0, s1, e1), arc.CountCrossings(Deg(0, 40), Deg(50, 40), 0.87, 0, s2, e2));
    // The default arc's NaN record reads back.
    const SmallCircle none;
    EXPECT_TRUE(std::isnan(ReadArc(Written([&](PersistOStream& s) { none.Write(s); })).GetRadius()));
}

TEST(SmallCirclePersist, ArcRecordRefusals) {
    const SmallCircle arc = SampleArc();
    // 0x3000001 splits into the bytes 3, 0, 0, 1, and the message prints the version that way.
    EXPECT_EQ(TextOf([&] { ReadArc(Fixture().Arc(arc, arc.GetStartAzimuth(), 0x3000001).bytes()); }),
              "Found unexpected object version 3.0.0.1.  You may need a newer version of Lumora to read this data.");
    // Azimuths that do not describe an arc would send PointAt and the crossing test into endless
    // whole-turn loops.
    for (const double startAzimuth : {1e300, -1e300, 3.5, -3.2, arc.GetEndAzimuth() + 0.1, arc.GetEndAzimuth() - 6.3}) {
        EXPECT_EQ(TextOf([&] { ReadArc(Fixture().Arc(arc, startAzimuth).bytes()); }), "SmallCircle::Error: unordered points")
            << startAzimuth;
    }
    // Infinity gets the same refusal: code 1 is the unordered points error.
    EXPECT_EQ(CodeOf<SmallCircle::Error>([&] { ReadArc(Fixture().Arc(arc, std::numeric_limits<double>::infinity()).bytes()); }), 1);
    // NaN azimuths pass: such an arc answers NaN and counts nothing.
    const SmallCircle nan = ReadArc(Fixture().Arc(arc, kNaN).bytes());
    EXPECT_TRUE(std::isnan(nan.PointAt(0.5).latitude));
    // Cut short.
    const Bytes whole = Fixture().Arc(arc).bytes();
    // One byte short leaves the last field incomplete, and the stream throws instead of returning
    // part of a value.
    EXPECT_EQ(TextOf([&] { ReadArc(Bytes(whole.begin(), whole.end() - 1)); }), "Read past end of memory stream");
}

TEST(SmallCirclePersist, PathLayoutAndRoundTrip) {
    const auto path = SamplePath();
    const Bytes written = Written([&](PersistOStream& s) { path->WriteWithClassID(s); });
    // Two arcs of 205 bytes make 410; the class ID, version, closed flag and count take the other
    // 40.
    EXPECT_EQ(written.size(), 450u);
    Fixture expected;
    expected.ClassID("SmallCirclesPath").Version().Bool(true).U32(2);
    for (const SmallCircle& arc : path->GetSegments()) expected.Arc(arc);
    EXPECT_EQ(written, expected.bytes());
    EXPECT_EQ(written, Committed(LUM_TEST_DATA_DIR "/circle-path.bin", written));
    const auto back = Construct(written);
    auto* read = dynamic_cast<SmallCirclesPath*>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->Equals(*path));
    // The second point lies about 0.85 radians from the first, beyond the radius of 0.5, so the
    // line leaves the circle and the comparison is not between two zeros.
    EXPECT_EQ(read->CountCrossings(Deg(40, -30), Deg(0, 0)), path->CountCrossings(Deg(40, -30), Deg(0, 0)));
    // The empty path.
    const Bytes empty = Written([](PersistOStream& s) { SmallCirclesPath().WriteWithClassID(s); });
    auto* emptyRead = dynamic_cast<SmallCirclesPath*>(Construct(empty).get());
    ASSERT_NE(emptyRead, nullptr);
}

// The flag and count are written as given, whatever arcs follow, so that a header can contradict
// its contents.
Bytes PathBytes(bool closed, std::uint32_t count, const std::vector<SmallCircle>& arcs) {
    Fixture f;
    f.ClassID("SmallCirclesPath").Version().Bool(closed).U32(count);
    for (const SmallCircle& arc : arcs) f.Arc(arc);
    return f.bytes();
}

TEST(SmallCirclePersist, StoredPathsPassTheAppendChecks) {
    const auto circle = SamplePath();
    const std::vector<SmallCircle>& two = circle->GetSegments();
    // Starts at 0, 0, away from where two[0] ends, which breaks the chain.
    const SmallCircle far = SmallCircle::GreatCircleSegment(Deg(0, 0), Deg(5, 5));
    struct Case {
        const char* what;
        Bytes bytes;
        std::string text;
    };
    // The stored flag must match the state that the appended arcs produce: two[0] and two[1] close
    // the circle, two[0] alone does not, and an empty path counts as closed. With a count of 3,
    // the third arc is read before it is appended, so missing bytes give the stream's error, while
    // an arc that is present gives the closed path error.
    const Case cases[] = {
        {"a non-contiguous path", PathBytes(false, 2, {two[0], far}), "SmallCirclePath::Error: segments are not contiguous"},
        {"a false closed flag", PathBytes(false, 2, {two[0], two[1]}), "SmallCirclePath::Error: cannot close because the path is incomplete"},
        {"an open path stored as closed", PathBytes(true, 1, {two[0]}), "SmallCirclePath::Error: cannot close because the path is incomplete"},
        {"an empty path stored as open", PathBytes(false, 0, {}), "SmallCirclePath::Error: cannot close because the path is incomplete"},
        {"a segment after the path closed", PathBytes(true, 3, {two[0], two[1], two[0]}), "SmallCirclePath::Error: trying to append to a closed path"},
        {"a count beyond the stored segments", PathBytes(true, 3, {two[0], two[1]}), "Read past end of memory stream"},
        {"an unknown version", [&] {
             Fixture f;
             f.ClassID("SmallCirclesPath").Version(0x3000002).Bool(true).U32(0);
             return f.bytes();
         }(),
         "Found unexpected object version 3.0.0.2.  You may need a newer version of Lumora to read this data."},
    };
    for (const Case& c : cases) EXPECT_EQ(TextOf([&] { Construct(c.bytes); }), c.text) << c.what;
}

TEST(SmallCirclePersist, HugeCountsEndBeforeAnyLargeAllocation) {
    for (const std::uint32_t count : {0xFFFFFFFFu, 0x10000000u, 1000u}) {
        const Bytes bytes = PathBytes(true, count, {});
        std::string text;
        // Storage reserved from the count would show here: even 1000 arcs need far more than 4096
        // bytes. The input is built beforehand, so the probe measures the reading and not the
        // making of the record.
        const std::size_t largest = AllocationProbe::LargestDuring([&] { text = TextOf([&] { Construct(bytes); }); });
        EXPECT_EQ(text, "Read past end of memory stream") << count;
        EXPECT_LT(largest, 4096u) << count;
    }
}

}  // namespace
