// The map database record: copies that never share a datum, equality, and the stored form in
// both versions, typed and untyped, with its errors.

#include "mapdata/record/DatabaseAttr.h"
#include "numerics/units/DistanceUnits.h"
#include "runtime/persist/PersistMemStream.h"

#include "ExceptionText.h"
#include "StreamFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using DatabaseAttr::Class;

// Two calls give equal records with separate Datum objects, so tests can compare against a new
// Sample(true) only because equality looks at the datum's content and not at its pointer.
Class Sample(bool withDatum) {
    Class record;
    record.fLink.SetPath("/maps/Databases/coast.smsb");
    record.fActive = true;
    record.fKind = DatabaseAttr::kVectorDatabase;
    record.fFiltering = true;
    if (withDatum) record.fDatum = std::make_shared<Datum>(Datum::WGS84());
    record.fCoverageMode = DatabaseAttr::kAssignedCoverage;
    // The header must not be 0 here: the equality test sets it to 0 and expects a difference.
    record.fCoverage = UTF8String("Coverage/Ocean/Coast", 7);
    return record;
}

// Gives the record's stored bytes; ReadBack must be given the same typed flag, as the two forms
// differ.
PersistMemIOBuffer Written(const Class& record, bool typed) {
    PersistMemIOBuffer buffer;
    PersistMemOStream out(buffer);
    // Set before Write, so that the whole record is stored in one form.
    out.fTyped = typed;
    record.Write(out);
    return buffer;
}

// Reads into a new record, so a field the reader forgets keeps its default and shows up in the
// caller's comparison.
Class ReadBack(const PersistMemIOBuffer& buffer, bool typed) {
    PersistMemIStream in(buffer);
    in.fTyped = typed;
    Class record;
    record.Read(in);
    // A reader that stops short could still fill the fields correctly, so what is left in the
    // buffer is checked as well.
    EXPECT_TRUE(in.AtEnd());
    return record;
}

// The stored layout field by field, independent of the record's own writer.
class RecordStream : public StreamFixture<RecordStream> {
public:
    using StreamFixture::StreamFixture;
    // Puts the tag for a character before the character itself, and returns the stream so that
    // calls can be chained.
    RecordStream& Char(char c) { return Tag(5).Raw(c); }
    // Used for the kind and, after the head, for the coverage mode.
    RecordStream& Byte(std::uint8_t v) { return Tag(6).Raw(v); }
    // Versions, the Link, active, kind, filtering and the datum flag (no datum).
    RecordStream& Head(std::uint32_t outer, const std::string& path, std::uint8_t kind, std::uint32_t inner = 0x03000002) {
        // The outer version is the record's and the inner one the Link's. Version 0x03000003 ends
        // after this head; version 0x03000004 goes on with the coverage mode and the coverage
        // text, which the caller appends.
        return Version(outer).Version(inner).Char('W').Text(path).Char(0).Text("").Bool(1).Byte(kind).Bool(0).Bool(0);
    }
    // The bytes already hold their tags, so they are copied in as they stand rather than written
    // again as typed values.
    PersistMemIOBuffer Buffer() const {
        PersistMemIOBuffer buffer;
        PersistMemOStream out(buffer);
        out.WriteBytes(bytes().data(), bytes().size());
        return buffer;
    }
};

TEST(DatabaseAttrRecord, WritingAndReadingBackGivesAnEqualRecord) {
    for (const bool typed : {true, false}) {
        // The datum is optional in the stored form, so both the flag alone and the flag followed
        // by a datum are read back.
        for (const bool withDatum : {true, false}) {
            const Class record = Sample(withDatum);
            const Class read = ReadBack(Written(record, typed), typed);
            EXPECT_TRUE(read == record) << typed << withDatum;
            // Checked apart from equality: a comparison that ignored datums would pass the line
            // above even if the datum had been lost.
            EXPECT_EQ(read.fDatum != nullptr, withDatum);
        }
    }
    // A record nobody has filled in must survive the round trip too.
    const Class fresh;
    EXPECT_TRUE(ReadBack(Written(fresh, true), true) == fresh);
}

TEST(DatabaseAttrRecord, TheStoredLayoutIsFieldByField) {
    Class record = Sample(false);
    // A new Link with only its path set matches Head, which writes a zero character and an empty
    // text after the path.
    record.fLink = Link();
    record.fLink.fPath = "/d/coast.smsb";
    // Head writes filtering as 0, so the sample's true has to be undone.
    record.fFiltering = false;
    record.fCoverage = "C";
    const PersistMemIOBuffer written = Written(record, true);
    // After the head come the mode, where assigned coverage is 1, and the coverage text. A change
    // in the order, a tag or a version makes the bytes differ.
    EXPECT_EQ(std::vector<std::uint8_t>(written.fData, written.fData + written.fSize),
              RecordStream().Head(0x03000004, "/d/coast.smsb", 1).Byte(1).Text("C").bytes());
}

// The older form holds neither mode nor coverage, so the reader derives them from kind and path. A
// vector database gets mode 1 and "Coverage/Unspecified", unless its path ends in .mcam in either
// case; the raster and text databases get mode 0 and no coverage.
TEST(DatabaseAttrRecord, TheOlderFormGetsTheCoverageRecognitionWouldGive) {
    const struct {
        const char* path;
        std::uint8_t kind;
        std::int32_t mode;
        const char* coverage;
    } cases[] = {
        {"/db/coast.smsb", DatabaseAttr::kVectorDatabase, 1, "Coverage/Unspecified"},
        {"/db/roads.shp", DatabaseAttr::kVectorDatabase, 1, "Coverage/Unspecified"},
        {"/db/world.mcam", DatabaseAttr::kVectorDatabase, 0, ""},
        {"/db/WORLD.MCAM", DatabaseAttr::kVectorDatabase, 0, ""},
        {"/db/relief.smsb", DatabaseAttr::kRasterDatabase, 0, ""},
        {"/db/labels.txt", DatabaseAttr::kTextDatabase, 0, ""},
    };
    for (const bool typed : {true, false}) {
        for (const auto& c : cases) {
            // Nothing follows the head, so ReadBack also shows that the reader does not look for a
            // coverage in this version.
            const Class read = ReadBack(RecordStream(typed).Head(0x03000003, c.path, c.kind).Buffer(), typed);
            EXPECT_EQ(read.fLink.fPath.s, c.path);
            EXPECT_TRUE(read.fActive);
            EXPECT_EQ(read.fKind, c.kind);
            EXPECT_EQ(read.fCoverageMode, c.mode) << c.path;
            EXPECT_EQ(read.fCoverage, UTF8String(c.coverage)) << c.path;
            EXPECT_EQ(read.fDatum, nullptr);
        }
    }
}

// Each stream has one fault: a record version too high or with another major number, a Link
// version that is not known, or a kind above 4. A version prints one byte per part, so 0x03000005
// appears as 3.0.0.5.
TEST(DatabaseAttrRecord, UnknownVersionsAndKindsAreRefusedAndLeaveTheRecordAlone) {
    const struct {
        PersistMemIOBuffer stream;
        std::string error;
    } cases[] = {
        {RecordStream().Head(0x03000005, "/a.smsb", 1).Buffer(),
         "Found unexpected object version 3.0.0.5.  You may need a newer version of Lumora to read this data."},
        {RecordStream().Head(0x02000004, "/a.smsb", 1).Buffer(),
         "Found unexpected object version 2.0.0.4.  You may need a newer version of Lumora to read this data."},
        {RecordStream().Head(0x03000004, "/a.smsb", 1, 0x03000001).Buffer(),
         "Found unexpected object version 3.0.0.1.  You may need a newer version of Lumora to read this data."},
        {RecordStream().Head(0x03000003, "/a.smsb", 5).Buffer(),
         "Error reading object stream.  Found database kind(5) but expected database kind(0..4)."},
        {RecordStream().Head(0x03000004, "/a.smsb", 255).Buffer(),
         "Error reading object stream.  Found database kind(255) but expected database kind(0..4)."},
    };
    for (const auto& c : cases) {
        // The record starts out full, so that any field overwritten before the error would show.
        Class record = Sample(true);
        PersistMemIStream in(c.stream);
        EXPECT_EQ(TextOf([&] { record.Read(in); }), c.error);
        // In the stream the path and the active flag stand before the kind, so they have been
        // passed when a bad kind is found; even then the record must keep its old values.
        EXPECT_TRUE(record == Sample(true));
    }
}

// The stream is written by hand because the record's own writer has only a Datum to put in that
// place.
TEST(DatabaseAttrRecord, AnObjectOfAnotherClassWhereTheDatumStandsIsDropped) {
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        out.WriteVersion(0x03000004);
        Link().Write(out);
        // Active, kind, filtering, and last the flag saying that an object follows.
        out.WriteBool(true).WriteUInt8(DatabaseAttr::kRasterImage).WriteBool(true).WriteBool(true);
        // A unit object with its class ID takes the datum's place. ReadBack expects the end of the
        // stream, so the reader must consume this object whole to find the mode and coverage
        // behind it.
        DistanceUnits::Meters(1).GetUnits()->WriteWithClassID(out);
        out.WriteUInt8(0).WriteUTF8String("");
    }
    const Class read = ReadBack(buffer, true);
    EXPECT_EQ(read.fDatum, nullptr);
    EXPECT_EQ(read.fKind, DatabaseAttr::kRasterImage);
    EXPECT_TRUE(read.fFiltering);
}

TEST(DatabaseAttrRecord, CopiesNeverShareADatum) {
    const Class original = Sample(true);
    Class copy(original);
    // Fatal, because the change made below proves nothing if both records hold the same datum.
    ASSERT_NE(copy.fDatum, original.fDatum);
    EXPECT_TRUE(copy == original);
    // Changes the datum in place instead of replacing the pointer; with a shared datum the
    // original would change too.
    copy.fDatum->CopyFrom(Datum::DefaultSphere());
    EXPECT_TRUE(original.fDatum->Equals(Datum::WGS84()));
    EXPECT_FALSE(copy == original);

    // Assignment is checked separately from copy construction, since either could copy just the
    // pointer.
    Class assigned;
    assigned = original;
    EXPECT_NE(assigned.fDatum, original.fDatum);
    EXPECT_TRUE(assigned == original);
    EXPECT_EQ(assigned.GetDatum(), assigned.fDatum);
}

TEST(DatabaseAttrRecord, EqualityLooksAtEveryField) {
    const Class a = Sample(true);
    // Applies one change to a fresh copy and reports whether equality notices it, so no case
    // affects the next.
    const auto differs = [&](auto change) {
        Class b = a;
        change(b);
        return !(a == b);
    };
    // Only the case of the letters changes, so the coverage comparison must be case-sensitive.
    EXPECT_TRUE(differs([](Class& b) { b.fCoverage.s = "coverage/ocean/coast"; }));
    EXPECT_TRUE(differs([](Class& b) { b.fCoverage.header = 0; }));
    EXPECT_TRUE(differs([](Class& b) { b.fLink.fRelativeTo = 3; }));
    EXPECT_TRUE(differs([](Class& b) { b.fActive = false; }));
    EXPECT_TRUE(differs([](Class& b) { b.fKind = DatabaseAttr::kRasterImage; }));
    EXPECT_TRUE(differs([](Class& b) { b.fFiltering = false; }));
    EXPECT_TRUE(differs([](Class& b) { b.fCoverageMode = 0; }));
    // A datum against none, which equality has to handle without reading through the null pointer.
    EXPECT_TRUE(differs([](Class& b) { b.fDatum.reset(); }));
    EXPECT_TRUE(differs([](Class& b) { b.fDatum = std::make_shared<Datum>(Datum::DefaultSphere()); }));
    // The control case: another Datum object with the same content still counts as equal.
    EXPECT_FALSE(differs([](Class& b) { b.fDatum = std::make_shared<Datum>(Datum::WGS84()); }));
}

}  // namespace

// The stored records, typed and untyped, are kept as the record fuzz target's seeds: a change of
// the stored form shows here (LUM_WRITE_FIXTURES=1 writes them anew).
TEST(DatabaseAttrStoredForm, IsTheCommittedOne) {
    const std::string seeds = "fuzz/mapdata/seeds/record/";
    for (const bool typed : {true, false}) {
        const std::string suffix = typed ? "-typed" : "-untyped";
        const PersistMemIOBuffer written = Written(Sample(true), typed);
        const std::vector<std::uint8_t> withDatum(written.fData, written.fData + written.fSize);
        EXPECT_EQ(Committed(seeds + "with-datum" + suffix, withDatum), withDatum);
        // Built by RecordStream, because the record's writer produces only the newer version.
        const auto older = RecordStream(typed).Head(0x03000003, "/db/coast.smsb", DatabaseAttr::kVectorDatabase).bytes();
        EXPECT_EQ(Committed(seeds + "older-smsb" + suffix, older), older);
    }
}
