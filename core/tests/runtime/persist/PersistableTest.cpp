/*
 * Checks object streams and links down to their bytes and their exact error texts. A test writes
 * into a memory buffer through an output stream, then hands those bytes to an input stream, where
 * a class identifier picks the registered factory that builds the object. Registrations sit in
 * static state shared by the tests of one process, so the identifiers registered here differ from
 * test to test. The link tests need no registry; they resolve links against a predicate in place
 * of the disk.
 */
#include "runtime/files/Folders.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/links/Link.h"
#include "runtime/persist/IPersistable.h"
#include "runtime/persist/PersistMemStream.h"
#include "runtime/persist/PreferenceStore.h"
#include "runtime/selftest/UnitTests.h"

#include "TestRoot.h"

#include "RegisteredSelfTests.h"

#include <gtest/gtest.h>

#include <memory>

namespace PersistableTestFile {
namespace {

// Carries its class identifier as data, so one C++ type can be written under any identifier.
// fFactory is not persisted; after reading it shows which factory built the object.
class Named : public IPersistable {
public:
    explicit Named(ClassID id, int factory) : fID(std::move(id)), fFactory(factory) {}
    ClassID GetClassID() const override { return fID; }
    void Persist(PersistOStream& s) const override { s.WriteVersion(0x3000000); }
    ClassID fID;
    int fFactory;
};

// N is fixed at compile time, so Make<1> and Make<2> are two distinct plain functions to register
// under one name. The caller owns the returned object.
template <int N>
IPersistable* Make(PersistIStream& s) {
    s.ReadVersion();
    return new Named("Dup", N);
}

std::vector<std::uint8_t> Bytes(const std::function<void(PersistOStream&)>& write) {
    PersistMemIOBuffer buffer;
    {
        // The block destroys the stream before the buffer is copied, so the result holds the
        // stream's complete output.
        PersistMemOStream out(buffer);
        write(out);
    }
    return buffer.fBytes;
}

// Turns the outcome into text, so one comparison covers both whether reading failed and why.
// Exceptions not derived from std::exception pass through.
std::string ErrorOf(const std::vector<std::uint8_t>& bytes, const std::function<void(PersistIStream&)>& read) {
    PersistMemIOBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    PersistMemIStream in(buffer);
    try {
        read(in);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

class PersistableTest : public testing::Test {
protected:
    void SetUp() override { PreferenceStore::Install(std::make_shared<PreferenceStore>()); }
    TestRoot fRoot;
};

TEST_F(PersistableTest, RegisteredSelfTestsPass) { ExpectRegisteredSelfTestsPass({"TestIPersistable", "TestLink"}); }

TEST(IPersistable, WriteWithClassIDOfTestClassAIsByteExact) {
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        out.fTyped = true;
        // Built through the registry so that the registered test class "A" is what is written.
        PersistMemIOBuffer source;
        { PersistMemOStream s(source); s.WriteClassID("A"); }
        PersistMemIStream in(source);
        std::unique_ptr<IPersistable> a(IPersistable::ConstructFromStream(in));
        a->WriteWithClassID(out);
    }
    // The version 0x3000000 appears low byte first as 0, 0, 0, 3, after its two-byte tag 0x11 0.
    // Then come the identifier's length 1 and the letter A, 0x41.
    EXPECT_EQ(buffer.fBytes, (std::vector<std::uint8_t>{0x10, 0, 0x11, 0, 0, 0, 0, 3, 1, 0x41}));
}

TEST(IPersistable, LaterRegistrationWinsAndIdentifiersAreCaseSensitive) {
    IPersistable::RegisterClass("Dup", &Make<1>);
    IPersistable::RegisterClass("Dup", &Make<2>);
    // The object written carries 0, so the 2 found after reading can only come from the second
    // factory.
    const auto bytes = Bytes([](PersistOStream& s) { Named("Dup", 0).WriteWithClassID(s); });
    PersistMemIOBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    PersistMemIStream in(buffer);
    std::unique_ptr<IPersistable> object(IPersistable::ConstructFromStream(in));
    EXPECT_EQ(static_cast<Named*>(object.get())->fFactory, 2);
    EXPECT_TRUE(in.AtEnd());

    EXPECT_EQ(ErrorOf(Bytes([](PersistOStream& s) { s.WriteClassID("a"); }),
                      [](PersistIStream& s) { delete IPersistable::ConstructFromStream(s); }),
              "Cannot construct class a.  Lumora may be missing a plug-in.");
}

TEST(IPersistable, ExpectClassIDNamesBothIdentifiers) {
    const auto bytes = Bytes([](PersistOStream& s) { s.WriteClassID("Kilometers"); });
    EXPECT_EQ(ErrorOf(bytes, [](PersistIStream& s) { IPersistable::ExpectClassID("DistanceUnits", s); }),
              "Error reading object stream.  Found ClassID(Kilometers) but expected ClassID(DistanceUnits).");
    EXPECT_EQ(ErrorOf(bytes, [](PersistIStream& s) { IPersistable::ExpectClassID("Kilometers", s); }), "no error");
    // Holds the first two-byte tag and half of the second, so reading stops before any identifier
    // is known.
    EXPECT_EQ(ErrorOf({0x10, 0, 0x11}, [](PersistIStream& s) { delete IPersistable::ConstructFromStream(s); }),
              "Read past end of memory stream");
}

// A slot that takes one kind of object keeps what is of that kind, derived classes included, and
// refuses anything else with both identifiers named, leaving nothing built.
class Derived : public Named {
public:
    using Named::Named;
    // Counts objects from the three-argument constructor only; the inherited constructors leave it
    // alone. The destructor lowers it only for fFactory 7, so that constructor must be given 7 for
    // the count to return to zero.
    static inline int sLive = 0;
    Derived(ClassID id, int factory, bool) : Named(std::move(id), factory) { ++sLive; }
    ~Derived() override { if (fFactory == 7) --sLive; }
};

TEST(IPersistable, ConstructExpectingKeepsItsKindAndRefusesOthers) {
    IPersistable::RegisterClass("SlotDerived", [](PersistIStream& s) -> IPersistable* {
        s.ReadVersion();
        return new Derived("SlotDerived", 7, true);
    });
    IPersistable::RegisterClass("SlotNamed", [](PersistIStream& s) -> IPersistable* {
        s.ReadVersion();
        return new Named("SlotNamed", 3);
    });
    const auto derived = Bytes([](PersistOStream& s) { Named("SlotDerived", 0).WriteWithClassID(s); });
    {
        PersistMemIOBuffer buffer(derived.data(), derived.data() + derived.size());
        PersistMemIStream in(buffer);
        // The type argument decides what is accepted; the string only names the expected kind in
        // the error text. The stream says SlotDerived, not Named, and the object is kept because a
        // Derived is a Named.
        std::unique_ptr<Named> kept = IPersistable::ConstructExpecting<Named>(in, "Named");
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->fFactory, 7);
        EXPECT_TRUE(in.AtEnd());
    }
    EXPECT_EQ(Derived::sLive, 0);
    const auto named = Bytes([](PersistOStream& s) { Named("SlotNamed", 0).WriteWithClassID(s); });
    EXPECT_EQ(ErrorOf(named, [](PersistIStream& s) { IPersistable::ConstructExpecting<Derived>(s, "Derived"); }),
              "Error reading object stream.  Found ClassID(SlotNamed) but expected ClassID(Derived).");
    // The returned pointer is dropped at once, which destroys the object, so the count below is 0
    // again.
    EXPECT_EQ(ErrorOf(derived, [](PersistIStream& s) { IPersistable::ConstructExpecting<Derived>(s, "Derived"); }),
              "no error");
    EXPECT_EQ(Derived::sLive, 0);
    EXPECT_EQ(ErrorOf(Bytes([](PersistOStream& s) { s.WriteClassID("Nonesuch"); }),
                      [](PersistIStream& s) { IPersistable::ConstructExpecting<Named>(s, "Named"); }),
              "Cannot construct class Nonesuch.  Lumora may be missing a plug-in.");
}

TEST(TypeTagGuard, SuppressesOnlyWhenAskedAndRestoresOnThrow) {
    PersistMemIOBuffer buffer;
    PersistMemOStream out(buffer);
    { PersistOStream::TypeTagGuard guard(out, false); EXPECT_TRUE(out.fTyped); }
    try {
        PersistOStream::TypeTagGuard guard(out, true);
        EXPECT_FALSE(out.fTyped);
        // Unwinding destroys the guard before the handler runs, which is what puts fTyped back.
        throw std::runtime_error("leave");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(out.fTyped);
}

// ---- links ----

TEST_F(PersistableTest, LinkRoundTripsWithItsVersionAndRefusesOthers) {
    const UTF8String path = File::Concat(File::GetFolderPath(File::kUserDatabasesFolder), "world/coast.db");
    const Link link(path);
    EXPECT_EQ(link.fRelativeTo, File::kUserDatabasesFolder);
    EXPECT_EQ(link.fRelativePath.s, "world/coast.db");
    auto bytes = Bytes([&](PersistOStream& s) { link.Write(s); });
    ASSERT_GE(bytes.size(), 6u);
    std::uint32_t version = 0;
    std::memcpy(&version, bytes.data() + 2, 4);
    EXPECT_EQ(version, 0x3000002u);
    Link back;
    PersistMemIOBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    PersistMemIStream in(buffer);
    back.Read(in);
    EXPECT_EQ(back, link);
    EXPECT_TRUE(in.AtEnd());

    // Byte 2 is the version's lowest byte, just after the two-byte tag, so raising it from 2 to 3
    // gives the next higher version.
    bytes[2] = 3;  // 0x3000003
    EXPECT_EQ(ErrorOf(bytes, [](PersistIStream& s) { Link l; l.Read(s); }),
              "Found unexpected object version 3.0.0.3.  You may need a newer version of Lumora to read this data.");
    // A truncated link leaves the destination as it was.
    Link untouched(UTF8String("/keep"));
    // The good version goes back in first, so that the missing last three bytes cause the failure
    // and not the version check.
    bytes[2] = 2;
    bytes.resize(bytes.size() - 3);
    PersistMemIOBuffer cut(bytes.data(), bytes.data() + bytes.size());
    PersistMemIStream cutIn(cut);
    EXPECT_THROW(untouched.Read(cutIn), Formatting::Exception);
    EXPECT_EQ(untouched.fPath.s, "/keep");
}

TEST_F(PersistableTest, LinkEdges) {
    Link empty;
    // Even a predicate that accepts everything cannot resolve an empty link, and the null result
    // pointer is allowed.
    EXPECT_FALSE(empty.Resolve(nullptr, [](const UTF8String&) { return true; }));
    Link single(UTF8String("name"));
    int calls = 0;
    EXPECT_FALSE(single.Resolve(nullptr, [&](const UTF8String&) { return ++calls, false; }));
    EXPECT_EQ(calls, 1);  // only the stored path itself
    Link mixed(UTF8String("a/b\\c/d"));
    EXPECT_EQ(mixed.NameWithoutPath().s, "d");
    EXPECT_EQ(single.NameWithoutPath().s, "name");
    EXPECT_FALSE(Link(UTF8String("/x/Coast")) == Link(UTF8String("/x/coast")));

    // A link stored on another system: drive letter and backslashes.
    Link windows;
    windows.fPath = UTF8String("C:\\Maps\\world\\coast.db");
    windows.fRelativeTo = File::kUserDatabasesFolder;
    windows.fRelativePath = UTF8String("world\\coast.db");
    const UTF8String expected = File::Concat(File::GetFolderPath(File::kUserDatabasesFolder), "world/coast.db");
    UTF8String found;
    // The predicate accepts one path only, so success shows that the folder was looked up on this
    // system and the backslash in the relative path became a slash.
    EXPECT_TRUE(windows.Resolve(&found, [&](const UTF8String& p) { return p == expected; }));
    EXPECT_EQ(found, expected);
    // With no base folder set, the bare name coast.db is still found in the sample documents
    // folder.
    windows.fRelativeTo = 0;
    const UTF8String sample = File::Concat(File::GetFolderPath(File::kSampleDocumentsFolder), "coast.db");
    EXPECT_TRUE(windows.Resolve(&found, [&](const UTF8String& p) { return p == sample; }));
    EXPECT_EQ(found, sample);
}

}  // namespace

}  // namespace PersistableTestFile
