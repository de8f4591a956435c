/*
 * Checks which meridians and parallels a graticule emits, what its setters refuse and the exact
 * bytes it stores. A test configures the Impl from Make, calls MakeLines, and compares the lines
 * in emission order through Longitudes and Latitudes, or a single one through At. The persistence
 * tests write to a memory buffer, then read it back or compare it with bytes assembled by hand.
 * Bad values are caught at two moments: a setter throws at once and keeps the old value, while one
 * read from a stream is refused when MakeLines runs.
 */
#include "numerics/graticule/Graticule.h"

#include "runtime/formatting/Formatting.h"
#include "runtime/persist/PersistMemStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

using Graticule::Meridian;
using Graticule::Parallel;

// The cast is unchecked, so Create must really return an Impl. Equal default spacings cannot
// reveal swapped arguments; calls such as Make(10, 20) can.
std::shared_ptr<Graticule::Impl> Make(double parallels = 15, double meridians = 15) {
    return std::static_pointer_cast<Graticule::Impl>(Graticule::Create(parallels, meridians));
}

// Keeps the order in which MakeLines emitted the lines, so comparing the result checks sequence
// and duplicates as well as values.
std::vector<double> Longitudes(const Graticule::Lines& lines) {
    std::vector<double> v;
    for (const Meridian& m : *lines.meridians) v.push_back(m.longitude);
    return v;
}

std::vector<double> Latitudes(const Graticule::Lines& lines) {
    std::vector<double> v;
    for (const Parallel& p : *lines.parallels) v.push_back(p.latitude);
    return v;
}

// Compares with ==, so the argument must be the exact double that MakeLines computes, which holds
// for multiples of 15. The match is returned as a copy and stays valid when lines is a temporary.
// A missing meridian throws, so the test fails with its longitude named.
Meridian At(const Graticule::Lines& lines, double longitude) {
    for (const Meridian& m : *lines.meridians)
        if (m.longitude == longitude) return m;
    throw std::runtime_error("no meridian at " + std::to_string(longitude));
}

TEST(Graticule, DefaultLines) {
    const auto g = Make();
    const Graticule::Lines lines = g->MakeLines();
    std::vector<double> expected;
    // Emission starts at the origin and runs east, then west: 12 lines from 0 to 165 and 12 from
    // -15 to -180. The 180th meridian therefore appears once, as -180.
    for (int l = 0; l <= 165; l += 15) expected.push_back(l);
    for (int l = -15; l >= -180; l -= 15) expected.push_back(l);
    EXPECT_EQ(Longitudes(lines), expected);
    ASSERT_EQ(lines.meridians->size(), 24u);
    for (const Meridian& m : *lines.meridians) {
        EXPECT_EQ(m.prime, m.longitude == 0 ? 1 : 0);
        EXPECT_EQ(m.kind, 0);
        EXPECT_EQ(m.southEnd, -90);
        EXPECT_EQ(m.northEnd, 90);
        EXPECT_EQ(m.pruneCode, 0);
    }
    EXPECT_EQ(Latitudes(lines), (std::vector<double>{0, 15, 30, 45, 60, 75, -15, -30, -45, -60, -75}));
    for (const Parallel& p : *lines.parallels) {
        EXPECT_EQ(p.kind, 0);
        EXPECT_EQ(p.type, p.latitude == 0 ? 1 : 0);
    }
}

TEST(Graticule, DefaultSettings) {
    const auto g = Make(10, 20);
    EXPECT_EQ(g->GetParallelSpacing(), 10);
    EXPECT_EQ(g->GetMeridianSpacing(), 20);
    // The getters fill both out parameters even when they return false for a disabled rule, so
    // these uninitialised locals have values before they are compared.
    std::uint32_t count;
    double degrees;
    EXPECT_FALSE(g->GetNorthPrimaryPruning(count, degrees));
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(degrees, 30);
    EXPECT_FALSE(g->GetSouthSecondaryPruning(count, degrees));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(degrees, 15);
    EXPECT_TRUE(g->GetDrawParallels());
    EXPECT_TRUE(g->GetDrawMeridians());
    EXPECT_FALSE(g->GetDrawTropics());
    EXPECT_FALSE(g->GetDrawPolarCircles());
    EXPECT_EQ(g->GetClassID(), "Graticule::Impl");
}

TEST(Graticule, PrimeMeridianShiftsAndWraps) {
    const auto g = Make();
    // Regular and added longitudes are relative to the prime meridian, and the sum is wrapped. The
    // added 175 becomes 185 and is emitted as -175, while the regular 165 becomes 175 and needs no
    // wrapping.
    g->SetPrimeMeridian(10);
    g->AddMeridian(175);
    const auto lines = g->MakeLines();
    EXPECT_EQ(At(lines, 10).prime, 1);
    EXPECT_EQ(At(lines, 175).prime, 0);   // relative 165
    EXPECT_EQ(At(lines, -175).kind, 1);   // relative 175
    EXPECT_EQ(At(lines, -170).prime, 0);  // relative -180
    EXPECT_EQ(lines.meridians->size(), 25u);
}

TEST(Graticule, NorthPrimaryPruning) {
    const auto g = Make();
    // Every third meridian reaches the pole and the others stop at 90 - 30 = 60. At 15 degrees
    // spacing, 45 has index 3 and is kept, while -30 has index 2 and is cut.
    g->SetNorthPrimaryPruning(true, 3, 30);
    const auto lines = g->MakeLines();
    // Index counted from the origin in either direction.
    for (const Meridian& m : *lines.meridians) {
        const int index = static_cast<int>(std::fabs(m.longitude)) / 15;
        const bool full = index % 3 == 0;
        EXPECT_EQ(m.northEnd, full ? 90 : 60) << m.longitude;
        EXPECT_EQ(m.southEnd, -90);
        EXPECT_EQ(m.pruneCode, full ? 0 : 1) << m.longitude;
    }
}

// A meridian whose index is no multiple of the primary count is cut at the primary distance.
// Otherwise the index is divided by that count and the quotient is tested the same way against the
// secondary rule. The code is 1 or 2 when one pole alone is cut, by its primary or secondary rule,
// and 3 in the cases here where both are cut.
TEST(Graticule, PruneCodesCombineBothPoles) {
    struct Row { bool southPrimary; bool southSecondary; double longitude; double south, north; int code; };
    // North: primary every 2nd at 20 from the pole, secondary every 2nd of those at 5.
    // South: as given, primary every 3rd at 30, secondary every 2nd of those at 10.
    const Row rows[] = {
        {false, false, 0, -90, 90, 0},   // index 0: kept everywhere
        {false, false, 15, -90, 70, 1},  // index 1: north primary
        {false, false, 30, -90, 85, 2},  // index 2: north secondary (2/2 = 1, odd)
        {true, false, 15, -60, 70, 3},   // north 1, south primary
        {true, false, 30, -60, 85, 3},   // north 2, south primary
        {true, false, 60, -60, 90, 1},   // index 4: north 0, south primary
        {true, true, 90, -90, 85, 2},    // index 6: south kept (6/3 = 2), north secondary (6/2 = 3)
    };
    for (const Row& r : rows) {
        const auto g = Make();
        g->SetNorthPrimaryPruning(true, 2, 20);
        g->SetNorthSecondaryPruning(true, 2, 5);
        // A disabled south rule still receives its count and distance, which must then have no
        // effect on the line.
        g->SetSouthPrimaryPruning(r.southPrimary, 3, 30);
        g->SetSouthSecondaryPruning(r.southSecondary, 2, 10);
        const Meridian m = At(g->MakeLines(), r.longitude);
        EXPECT_EQ(m.southEnd, r.south) << r.longitude;
        EXPECT_EQ(m.northEnd, r.north) << r.longitude;
        EXPECT_EQ(m.pruneCode, r.code) << r.longitude;
    }
    // Index 3: north primary (3 mod 2 = 1) and south secondary: code 3.
    const auto g = Make();
    g->SetNorthPrimaryPruning(true, 2, 20);
    g->SetSouthPrimaryPruning(true, 3, 30);
    g->SetSouthSecondaryPruning(true, 2, 10);
    const Meridian m = At(g->MakeLines(), 45);
    EXPECT_EQ(m.northEnd, 70);
    EXPECT_EQ(m.southEnd, -80);
    EXPECT_EQ(m.pruneCode, 3);
}

TEST(Graticule, ZeroPrimaryCountWithSecondaryRule) {
    const auto g = Make();
    // A zero primary distance keeps every meridian; the secondary rule then counts them all.
    g->SetNorthPrimaryPruning(true, 0, 0);
    g->SetNorthSecondaryPruning(true, 2, 10);
    const auto lines = g->MakeLines();
    EXPECT_EQ(At(lines, 0).northEnd, 90);
    EXPECT_EQ(At(lines, 15).northEnd, 80);
    EXPECT_EQ(At(lines, 30).northEnd, 90);
    EXPECT_EQ(At(lines, -15).northEnd, 80);
    // A zero primary count with a non-zero distance prunes every meridian; a zero secondary
    // count prunes every meridian that reaches its test.
    g->SetNorthPrimaryPruning(true, 0, 20);
    // The secondary rule set above is still enabled, yet the lines end at 90 - 20 = 70, because a
    // meridian cut by the primary rule does not reach the secondary test.
    const auto primaryOnly = g->MakeLines();
    for (const Meridian& m : *primaryOnly.meridians) EXPECT_EQ(m.northEnd, 70);
    g->SetNorthPrimaryPruning(true, 0, 0);
    g->SetNorthSecondaryPruning(true, 0, 10);
    const auto secondaryOnly = g->MakeLines();
    for (const Meridian& m : *secondaryOnly.meridians) EXPECT_EQ(m.northEnd, 80);
}

TEST(Graticule, ExcludedAndAdditionalLines) {
    const auto g = Make(30, 30);
    g->AddParallel(10);
    g->AddParallel(-10);
    g->AddParallel(0);  // on a regular position: never emitted as additional
    g->ExcludeParallel(60);
    g->AddMeridian(45);
    g->AddMeridian(-100);
    g->ExcludeMeridian(0);  // the origin: gone from both passes
    auto lines = g->MakeLines();
    // Added values are merged by distance from the origin on their own side, so 10 falls between 0
    // and 30, and -10 comes before -30. Exclusion goes by the signed value: 60 is gone but -60
    // stays.
    EXPECT_EQ(Latitudes(lines), (std::vector<double>{0, 10, 30, -10, -30, -60}));
    EXPECT_EQ((*lines.parallels)[1].kind, 1);
    EXPECT_EQ(Longitudes(lines), (std::vector<double>{30, 45, 60, 90, 120, 150, -30, -60, -90, -100, -120, -150, -180}));
    EXPECT_EQ(At(lines, 45).kind, 1);
    EXPECT_EQ(At(lines, -100).kind, 1);

    // Adding an excluded value takes it off the exclusion list, and back.
    g->AddParallel(60);
    EXPECT_TRUE(g->ExcludedParallels().empty());
    // The list is sorted whatever the order of the calls, and it holds 0 even though that value is
    // not drawn as an additional line.
    EXPECT_EQ(g->AdditionalParallels(), (std::vector<double>{-10, 0, 10, 60}));
    g->ExcludeParallel(60);
    EXPECT_EQ(g->ExcludedParallels(), (std::vector<double>{60}));
    EXPECT_EQ(g->AdditionalParallels(), (std::vector<double>{-10, 0, 10}));
    g->ExcludeParallel(60);  // no duplicates
    EXPECT_EQ(g->ExcludedParallels().size(), 1u);
    g->ClearLists();
    EXPECT_TRUE(g->AdditionalParallels().empty() && g->ExcludedParallels().empty() &&
                g->AdditionalMeridians().empty() && g->ExcludedMeridians().empty());
}

TEST(Graticule, TropicsAndPolarCirclesComeLast) {
    const auto g = Make(45, 45);
    g->SetDrawTropics(true);
    g->SetDrawPolarCircles(true);
    const auto lines = g->MakeLines();
    // The special circles follow the regular lines instead of being sorted among them: polar
    // circles, then tropics, north before south in each pair. The comparison is exact, so the
    // constants must be these very decimals.
    EXPECT_EQ(Latitudes(lines), (std::vector<double>{0, 45, -45, 66.56083, -66.56083, 23.439167, -23.439167}));
    EXPECT_EQ((*lines.parallels)[3].type, 2);
    EXPECT_EQ((*lines.parallels)[5].type, 3);
    EXPECT_EQ((*lines.parallels)[5].kind, 2);

    // Tropics and polar circles are still switched on here, so the empty list shows that turning
    // parallels off suppresses them too.
    g->SetDrawLines(false, true);
    EXPECT_TRUE(g->MakeLines().parallels->empty());
    g->SetDrawLines(true, false);
    EXPECT_TRUE(g->MakeLines().meridians->empty());
}

TEST(Graticule, SettersRefuseBadValuesAndKeepTheOldOnes) {
    const auto g = Make();
    g->SetNorthPrimaryPruning(true, 4, 20);
    // Snapshot for the comparison after the refused calls. A setter that stored one argument
    // before checking the next would leave a half-applied rule, and Equals would find it.
    const auto before = g->Clone();
    EXPECT_THROW(g->SetParallelSpacing(0), IPersistable::Error);
    EXPECT_THROW(g->SetMeridianSpacing(-5), IPersistable::Error);
    EXPECT_THROW(g->SetMeridianSpacing(1e-300), IPersistable::Error);
    EXPECT_THROW(g->SetParallelSpacing(std::numeric_limits<double>::denorm_min()), IPersistable::Error);
    // A distance may be 0 or more but must stay below 180; 179.9 is accepted further down. NaN
    // needs care because it compares false with both limits, so a check for "too small or too
    // large" would let it pass.
    for (double degrees : {180.0, -1.0, std::nan(""), 1e9})
        EXPECT_THROW(g->SetNorthPrimaryPruning(true, 3, degrees), IPersistable::Error) << degrees;
    // Counts are stored in 16 bits, where 65536 would wrap to 0.
    EXPECT_THROW(g->SetSouthSecondaryPruning(true, 65536, 10), IPersistable::Error);
    EXPECT_TRUE(g->Equals(*before));

    EXPECT_NO_THROW(g->SetNorthPrimaryPruning(true, 65535, 179.9));
    EXPECT_NO_THROW(g->SetSouthPrimaryPruning(true, 0, 0));
    EXPECT_NO_THROW(g->SetParallelSpacing(0.01));
    // NaN spacing: only the line at the origin.
    g->SetMeridianSpacing(NAN);
    EXPECT_EQ(Longitudes(g->MakeLines()), (std::vector<double>{0}));
}

TEST(Graticule, CloneAndEquals) {
    const auto g = Make();
    g->AddMeridian(7.5);
    g->SetSouthSecondaryPruning(true, 2, 12);
    const auto copy = g->Clone();
    EXPECT_TRUE(copy->Equals(*g));
    copy->SetDrawTropics(true);
    EXPECT_FALSE(copy->Equals(*g));

    // Disabled rules are compared too.
    const auto other = g->Clone();
    other->SetNorthSecondaryPruning(false, 1, 14);
    EXPECT_FALSE(other->Equals(*g));

    const auto withNaN = Make();
    // Equals follows floating-point comparison, in which NaN differs from itself, so a graticule
    // holding NaN is unequal even to its own clone.
    withNaN->SetPrimeMeridian(NAN);
    EXPECT_FALSE(withNaN->Equals(*withNaN->Clone()));
}

// Puts the class id ahead of the body, which gives ReadBack the type to construct. Persist, used
// further down, writes the body alone.
PersistMemIOBuffer Write(const Graticule::Class& g) {
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        g.WriteWithClassID(out);
    }
    return buffer;
}

std::unique_ptr<IPersistable> ReadBack(const PersistMemIOBuffer& buffer) {
    PersistMemIStream in(buffer);
    return std::unique_ptr<IPersistable>(IPersistable::ConstructFromStream(in));
}

TEST(Graticule, PersistsByteForByte) {
    const auto g = Make(10, 20);
    g->AddParallel(5);
    g->ExcludeParallel(30);
    g->AddMeridian(-7.25);
    g->ExcludeMeridian(40);
    g->SetPrimeMeridian(-12.5);
    g->SetParallelOrigin(2);
    g->SetMeridianOrigin(-3);
    g->SetNorthPrimaryPruning(true, 65535, 25);
    g->SetSouthPrimaryPruning(false, 7, 35);
    g->SetNorthSecondaryPruning(true, 2, 10);
    g->SetSouthSecondaryPruning(true, 0, 5);
    g->SetDrawTropics(true);
    g->SetDrawLines(false, true);

    const PersistMemIOBuffer first = Write(*g);
    const auto back = ReadBack(first);
    auto* graticule = dynamic_cast<Graticule::Class*>(back.get());
    ASSERT_NE(graticule, nullptr);
    EXPECT_TRUE(graticule->Equals(*g));
    // Writing the copy again exposes a difference in stored fields that Equals might not compare.
    EXPECT_EQ(Write(*graticule), first);

    // The body starts with the typed version word 0x3000001.
    PersistMemIOBuffer body;
    {
        PersistMemOStream out(body);
        g->Persist(out);
    }
    // Each stored value is a two-byte tag followed by its data, lowest byte first: 6 bytes for a
    // 32-bit number, 10 for a double, 4 for a 16-bit count, 3 for a flag. The whole body is 6 + 24
    // + 40 + 90 + 16 + 24 = 200 bytes.
    const std::vector<std::uint8_t> head(body.fBytes.begin(), body.fBytes.begin() + 6);
    EXPECT_EQ(head, (std::vector<std::uint8_t>{17, 0, 0x01, 0x00, 0x00, 0x03}));
    // Version, four lists (1 + 1 + 1 + 1 values), nine doubles, four counts, eight flags.
    EXPECT_EQ(body.fBytes.size(), 6u + 4 * 6 + 4 * 10 + 9 * 10 + 4 * 4 + 8 * 3);
}

// Every number holds a value of its own and neighbouring flags differ, so a swapped pair in the
// writer shows even when the reader swaps it back.
TEST(Graticule, PersistedLayoutFieldByField) {
    const auto g = Make(11, 12);
    g->ExcludeParallel(1);
    g->ExcludeParallel(2);
    g->ExcludeMeridian(3);
    g->AddParallel(4);
    g->AddMeridian(5);
    g->AddMeridian(6);
    g->SetParallelOrigin(13);
    g->SetMeridianOrigin(14);
    g->SetPrimeMeridian(15);
    g->SetNorthPrimaryPruning(true, 21, 16);
    g->SetSouthPrimaryPruning(true, 22, 17);
    g->SetSouthSecondaryPruning(false, 24, 18);
    g->SetNorthSecondaryPruning(false, 23, 19);
    g->SetDrawPolarCircles(true);
    g->SetDrawTropics(false);
    g->SetDrawLines(true, false);

    PersistMemIOBuffer expected;
    {
        PersistMemOStream out(expected);
        out.WriteVersion(0x3000001);
        // Excluded parallels and meridians come first, then the additional ones.
        const std::vector<std::vector<double>> lists = {{1, 2}, {3}, {4}, {5, 6}};
        for (const std::vector<double>& list : lists) {
            out.WriteUInt32(static_cast<std::uint32_t>(list.size()));
            for (double v : list) out.WriteDouble(v);
        }
        // The last four doubles are the distances for north primary, south primary, south
        // secondary and north secondary, but the counts after them put north secondary before
        // south secondary. Aligning the two orders would make stored data load with the secondary
        // values of the poles exchanged.
        for (double v : {11, 12, 13, 14, 15, 16, 17, 18, 19}) out.WriteDouble(v);
        for (std::uint16_t c : {21, 22, 23, 24}) out.WriteUInt16(c);
        // polar circles, tropics, parallels, meridians; north primary, north secondary,
        // south primary, south secondary
        for (std::uint8_t f : {1, 0, 1, 0, 1, 0, 1, 0}) out.WriteUInt8(f);
    }
    PersistMemIOBuffer body;
    {
        PersistMemOStream out(body);
        g->Persist(out);
    }
    EXPECT_EQ(body.fBytes, expected.fBytes);
}

TEST(Graticule, RefusesOtherVersions) {
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        // Nothing follows the version word, so Read has to refuse it before reading further.
        out.WriteVersion(0x3000000);
    }
    PersistMemIStream in(buffer);
    try {
        // The delete frees the object if Read does return one, and the next line then reports the
        // failure.
        delete Graticule::Impl::Read(in);
        ADD_FAILURE();
    } catch (const Formatting::Exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Found unexpected object version 3.0.0.0.  You may need a newer version of Lumora to read this data.");
    }
}

// A stored graticule written by hand, with the given spacings, origin and counts.
PersistMemIOBuffer Stored(double spacing, double origin, std::uint32_t listCount) {
    PersistMemIOBuffer buffer;
    PersistMemOStream out(buffer);
    out.WriteVersion(Graticule::Impl::kVersion);
    // The count belongs to the first list, but no values are written for it, so only 0 gives a
    // consistent stream.
    out.WriteUInt32(listCount);
    for (int list = 0; list < 3; ++list) out.WriteUInt32(0);
    for (double v : {spacing, spacing, origin, origin, 0.0, 30.0, 30.0, 15.0, 15.0}) out.WriteDouble(v);
    for (std::uint16_t c : {0, 0, 0, 0}) out.WriteUInt16(c);
    for (std::uint8_t f : {0, 0, 1, 1, 1, 1, 1, 1}) out.WriteUInt8(f);
    return buffer;
}

TEST(Graticule, HostileStoredValuesFailCleanly) {
    struct Row { double spacing, origin; };
    // Read must succeed for these rows, as it stands outside EXPECT_THROW; MakeLines does the
    // refusing. The smallest usable spacing lies between 1e-5, refused, and 0.01, accepted below.
    // An origin of 1000 is accepted but 1e300 is not; at that size adding 15 no longer changes a
    // double.
    const Row refused[] = {{1e-300, 0}, {0, 0}, {-15, 0}, {1e-5, 0}, {15, 1e300}, {15, -INFINITY}};
    for (const Row& r : refused) {
        const PersistMemIOBuffer buffer = Stored(r.spacing, r.origin, 0);
        PersistMemIStream in(buffer);
        const std::unique_ptr<Graticule::Impl> g(Graticule::Impl::Read(in));
        EXPECT_THROW(g->MakeLines(), IPersistable::Error) << r.spacing << " " << r.origin;
    }
    // Zero counts with every rule enabled, and spacings that are merely unusual, still draw.
    for (const Row& r : {Row{15, 0}, Row{0.01, 0}, Row{15, 1000}}) {
        const PersistMemIOBuffer buffer = Stored(r.spacing, r.origin, 0);
        PersistMemIStream in(buffer);
        const std::unique_ptr<Graticule::Impl> g(Graticule::Impl::Read(in));
        EXPECT_NO_THROW(g->MakeLines()) << r.spacing << " " << r.origin;
    }
    // A list count far beyond the stored bytes ends at the stream's end.
    const PersistMemIOBuffer huge = Stored(15, 0, 0xFFFFFFFFu);
    PersistMemIStream in(huge);
    EXPECT_ANY_THROW(delete Graticule::Impl::Read(in));
}

}  // namespace
