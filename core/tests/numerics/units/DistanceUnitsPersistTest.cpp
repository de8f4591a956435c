#include "numerics/units/DistanceUnits.h"

#include "runtime/persist/PersistMemIOBuffer.h"
#include "runtime/persist/PersistMemStream.h"
#include "runtime/persist/PersistStream.h"
#include "numerics/units/DistanceUnitClasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

DistanceUnits RoundTrip(const DistanceUnits& d) {
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        d.Write(out);
    }
    PersistMemIStream in(buffer);
    return DistanceUnits::Read(in);
}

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
    EXPECT_TRUE(std::isnan(RoundTrip(DistanceUnits()).GetValue()));
}

TEST(DistanceUnitsPersist, UnknownVersionsAreRefused) {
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

}  // namespace
