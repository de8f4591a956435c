/*
 * Checks how a distance survives being stored in memory and which stored forms are refused. A good
 * record is a ClassID and version, then the unit with its own ClassID and version, then the value
 * as a double. One helper writes a real distance and reads it back; the other reads a hand-built
 * buffer and turns the failure into text. Hand-built records spoil one part at a time, so the
 * error text shows which check refused them.
 */
#include "numerics/units/DistanceUnits.h"

#include "BoxRecorder.h"
#include "numerics/graticule/Graticule.h"
#include "runtime/persist/PersistMemIOBuffer.h"
#include "runtime/persist/PersistMemStream.h"
#include "runtime/persist/PersistStream.h"
#include "numerics/units/DistanceUnitClasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// The inner scope destroys the writing stream before a reader is opened on the same buffer. The
// buffer has to outlive both streams.
DistanceUnits RoundTrip(const DistanceUnits& d) {
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        d.Write(out);
    }
    PersistMemIStream in(buffer);
    return DistanceUnits::Read(in);
}

// A read that succeeds gives "no error", which matches none of the expected messages, so a missing
// refusal fails the caller's check. Exceptions not derived from std::exception pass through.
std::string ReadError(PersistMemIOBuffer& buffer) {
    PersistMemIStream in(buffer);
    try {
        DistanceUnits::Read(in);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

TEST(DistanceUnitsPersist, RoundTripKeepsUnitAndValue) {
    const DistanceUnits feet(std::make_shared<FootClass>(), 2.5);
    const DistanceUnits back = RoundTrip(feet);
    EXPECT_EQ(back.GetValue(), 2.5);
    EXPECT_NE(dynamic_cast<const FootClass*>(back.GetUnits().get()), nullptr);

    // This unit carries data of its own, the axis length. The class name alone could not restore
    // it, so the metres (6378137 * 0.25 = 1594534.25) and IsSameUnit show that the length was
    // stored too.
    const DistanceUnits ellipsoidal(std::make_shared<EllipsoidalClass>(6378137.0), 0.25);
    const DistanceUnits e = RoundTrip(ellipsoidal);
    EXPECT_EQ(e.GetValue(), 0.25);
    EXPECT_EQ(e.ToMeters(), 6378137.0 * 0.25);
    EXPECT_TRUE(e.GetUnits()->IsSameUnit(*ellipsoidal.GetUnits()));

    for (const auto& unit : std::initializer_list<std::shared_ptr<const DistanceUnitsAgent>>{
             std::make_shared<KilometerClass>(), std::make_shared<MeterClass>(), std::make_shared<CentimeterClass>(),
             std::make_shared<MillimeterClass>(), std::make_shared<MileClass>(), std::make_shared<NauticalMileClass>(),
             std::make_shared<InchClass>(), std::make_shared<PointClass>(), std::make_shared<LightyearClass>()}) {
        const DistanceUnits back2 = RoundTrip(DistanceUnits(unit, 7));
        EXPECT_EQ(back2.GetUnits()->GetClassID(), unit->GetClassID());
        EXPECT_EQ(back2.GetValue(), 7);
    }
    // A default distance holds NaN, which is unequal even to itself, so isnan is used instead of
    // EXPECT_EQ.
    EXPECT_TRUE(std::isnan(RoundTrip(DistanceUnits()).GetValue()));
}

TEST(DistanceUnitsPersist, UnknownVersionsAreRefused) {
    // With true the outer version is good and the unit's is 0x3000001; with false it is the other
    // way round. Each level must therefore check its own version.
    for (bool unitVersion : {true, false}) {
        PersistMemIOBuffer buffer;
        {
            PersistMemOStream out(buffer);
            out.WriteClassID("DistanceUnits");
            out.WriteVersion(unitVersion ? kPersistVersion : 0x3000001);
            out.WriteClassID("Feet");
            out.WriteVersion(unitVersion ? 0x3000001 : kPersistVersion);
            out.WriteDouble(2.5);
        }
        const std::string error = ReadError(buffer);
        EXPECT_NE(error.find("Found unexpected object version"), std::string::npos) << error;
    }
}

TEST(DistanceUnitsPersist, WrongIdentifierAndUnknownUnit) {
    PersistMemIOBuffer wrong;
    {
        PersistMemOStream out(wrong);
        out.WriteClassID("Kilometers");
        out.WriteVersion(kPersistVersion);
    }
    // Kilometers is a unit's ClassID, yet it is refused here because the outermost object must be
    // a DistanceUnits.
    EXPECT_EQ(ReadError(wrong),
              "Error reading object stream.  Found ClassID(Kilometers) but expected ClassID(DistanceUnits).");

    PersistMemIOBuffer unknown;
    {
        PersistMemOStream out(unknown);
        out.WriteClassID("DistanceUnits");
        out.WriteVersion(kPersistVersion);
        out.WriteClassID("Furlongs");
        out.WriteVersion(kPersistVersion);
        out.WriteDouble(1);
    }
    EXPECT_EQ(ReadError(unknown), "Cannot construct class Furlongs.  Lumora may be missing a plug-in.");
}

// Not a unit; counts its live objects, so that a refused read is seen to keep nothing.
class CountedNonUnit : public IPersistable {
public:
    static inline int sLive = 0;
    // Objects must be made with this constructor: the implicit copy constructor does not count,
    // while the destructor always does.
    CountedNonUnit() { ++sLive; }
    ~CountedNonUnit() override { --sLive; }
    ClassID GetClassID() const override { return "CountedNonUnit"; }
    void Persist(PersistOStream& stream) const override { stream.WriteVersion(kPersistVersion); }
};

// Registration runs as this constant is initialised at namespace scope. The test asserts the
// constant before relying on the class being known.
const bool gCountedNonUnitRegistered = [] {
    IPersistable::RegisterClass("CountedNonUnit", [](PersistIStream& s) -> IPersistable* {
        // Takes up the version that Persist wrote, so that the stream stands at the end of this
        // object.
        s.ReadVersion();
        return new CountedNonUnit;
    });
    return true;
}();

// A stored distance whose unit slot holds another registered class is refused with the stream's
// class-mismatch error, keeps nothing it built, and raises no box (the assertion box used to
// appear, and std::bad_cast to follow it).
TEST(DistanceUnitsPersist, UnitSlotRefusesObjectsOfOtherClasses) {
    ASSERT_TRUE(gCountedNonUnitRegistered);
    // Lambdas without captures convert to the plain function pointer. Each writes only the unit
    // slot; the loop supplies a correct header and value around it.
    const struct {
        const char* name;
        void (*writeUnit)(PersistOStream&);
        std::string error;
    } cases[] = {
        {"graticule", [](PersistOStream& s) { Graticule::Create(15, 15)->WriteWithClassID(s); },
         "Error reading object stream.  Found ClassID(Graticule::Impl) but expected ClassID(DistanceUnitsAgent)."},
        {"self-test class B", [](PersistOStream& s) { s.WriteClassID("B"); },
         "Error reading object stream.  Found ClassID(B) but expected ClassID(DistanceUnitsAgent)."},
        {"counted", [](PersistOStream& s) { CountedNonUnit().WriteWithClassID(s); },
         "Error reading object stream.  Found ClassID(CountedNonUnit) but expected ClassID(DistanceUnitsAgent)."},
        {"unknown", [](PersistOStream& s) { s.WriteClassID("Cubits"); },
         "Cannot construct class Cubits.  Lumora may be missing a plug-in."},
    };
    // Must exist before the first read, so that it covers every case in the loop.
    BoxRecorder boxes(platform::kAnswerIgnore);
    for (const auto& c : cases) {
        PersistMemIOBuffer buffer;
        {
            PersistMemOStream out(buffer);
            out.WriteClassID("DistanceUnits");
            out.WriteVersion(kPersistVersion);
            c.writeUnit(out);
            out.WriteDouble(2.5);
        }
        EXPECT_EQ(ReadError(buffer), c.error) << c.name;
    }
    // The temporary that wrote the record is gone by now, so a count above zero would mean that
    // the object built by the registered factory was not deleted.
    EXPECT_EQ(CountedNonUnit::sLive, 0);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
}

}  // namespace
