// A map's datum from end to end. A specification on any shape of ellipsoid that the datum reader
// refuses fails where the ellipsoid is made, before anything is built or written; the valid
// shapes at the edges build, are written, and read back equal.

#include "core/tests/projection/parameters/ParameterTestSupport.h"

#include "earth/Datum.h"
#include "earth/DatumError.h"
#include "evaluation/full/FullProjection.h"
#include "evaluation/interruption/IInterruption.h"
#include "numerics/units/DistanceUnitClasses.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "catalogue/spec/ProjectionSpec.h"
#include "catalogue/factories/IProjectionFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace {

using ParameterTest::Bytes;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

DistanceUnits M(double x) { return DistanceUnits::Meters(x); }
// The unit travels with the count: `Feet(1)` and `M(1)` hold the same number and differ only in
// the unit object, so a comparison of two axes has to bring both to one unit first.
DistanceUnits Feet(double x) { return {std::make_shared<FootClass>(), x}; }
DistanceUnits Lightyears(double x) { return {std::make_shared<LightyearClass>(), x}; }
// A unit that is `metres` long, counted `x` times. With a length of 0 or NaN the count stays an
// ordinary number, so what is wrong with the distance comes from its unit alone.
DistanceUnits OfLength(double metres, double x) { return {std::make_shared<EllipsoidalClass>(metres), x}; }

// How far a map got: its ellipsoid made, the specification built, written, read back.
enum class Stage { kNothing, kMade, kBuilt, kWritten, kRead };

// The defaults describe a map that got nowhere. `datumError` leaves -1 only when a `DatumError` is
// caught; another kind of exception fills in `error` and nothing else.
struct Outcome {
    Stage reached = Stage::kNothing;
    std::string error = "no error";
    int datumError = -1;
};

// A map of the test plate carrée (sphere only: an ellipsoid gets its sphere) on the datum of
// the ellipsoid `make` gives: built, written and read back into `back`.
Outcome MapOn(const std::function<Ellipsoid()>& make, ProjectionSpec& back) {
    Outcome outcome;
    try {
        // The ellipsoid is made inside the try block, which is why callers pass a function and not
        // a finished ellipsoid. `reached` moves on only after a step has returned, so after an
        // exception it names the last step that succeeded.
        const Ellipsoid ellipsoid = make();
        outcome.reached = Stage::kMade;
        ProjectionSpec spec;
        spec.fProjectionName = UTF8String("test spec plate carree");
        // The lookup's result is dereferenced at once, so the test projection has to be registered
        // under exactly this name before `MapOn` runs.
        spec.fParameters = ProjectionManager::FindDescriptor(spec.fProjectionName)->GetDefaultAspect()->GetDefaultValues();
        spec.fDatum = std::make_shared<const Datum>(Datum::FromEllipsoid(ellipsoid));
        spec.fCenter = {0, 0, 0};
        spec.fInterruption = IInterruption::MakeNil();
        spec.BuildFullProjection();
        outcome.reached = Stage::kBuilt;
        const Bytes bytes = ParameterTest::Written([&](PersistOStream& s) { spec.Write(s); }, true);
        outcome.reached = Stage::kWritten;
        // `ErrorOf` hands the failure back as text. It is thrown again so that a failed read ends
        // in the handlers below like the other steps, with `reached` still at `kWritten`.
        const std::string read = ParameterTest::ErrorOf(bytes, true, [&](PersistIStream& s) { back.Read(s); });
        if (read != "no error") throw std::runtime_error(read);
        outcome.reached = Stage::kRead;
    } catch (const DatumError& e) {
        // Handlers are tried in order, so the one for datum errors stands first; the general one
        // below would keep the text but lose the code.
        outcome.error = e.what();
        outcome.datumError = e.GetCode();
    } catch (const std::exception& e) {
        outcome.error = e.what();
    }
    return outcome;
}

struct Shape {
    const char* what;
    std::function<Ellipsoid()> make;
};

TEST(ProjectionSpecDatum, EveryShapeTheReaderRefusesFailsWhereTheEllipsoidIsMade) {
    // The length out of range comes from the conversion: a light-year is about 9.46e15 m, so 1e300
    // of them would be about 9.46e315 m, past the largest double (about 1.8e308), although the
    // count itself is finite. NaN needs its own rows because ordered comparisons with it are
    // false, so a test such as `b > a` does not catch it.
    const Shape shapes[] = {
        {"axes 0", [] { return Ellipsoid::FromAxes("", M(0), M(0), -1); }},
        {"axes -0", [] { return Ellipsoid::FromAxes("", M(-0.0), M(-0.0), -1); }},
        {"negative sphere", [] { return Ellipsoid::FromAxes("", M(-6371000), M(-6371000), -1); }},
        {"negative b", [] { return Ellipsoid::FromAxes("", M(6378137), M(-1), -1); }},
        {"b above a", [] { return Ellipsoid::FromAxes("", M(6378137), M(6378138), -1); }},
        {"b NaN", [] { return Ellipsoid::FromAxes("", M(6378137), M(kNaN), -1); }},
        {"a NaN", [] { return Ellipsoid::FromAxes("", M(kNaN), M(1), -1); }},
        {"infinite sphere", [] { return Ellipsoid::FromAxes("", M(kInf), M(kInf), -1); }},
        {"infinite a", [] { return Ellipsoid::FromAxes("", M(kInf), M(6356752), -1); }},
        {"a beyond metres", [] { return Ellipsoid::FromAxes("", Lightyears(1e300), Lightyears(1e299), -1); }},
        {"unit of no size", [] { return Ellipsoid::FromAxes("", OfLength(0, 1), M(1), -1); }},
        {"unit of NaN size", [] { return Ellipsoid::FromAxes("", M(1), OfLength(kNaN, 0.5), -1); }},
        {"flattening, a 0", [] { return Ellipsoid::FromFlattening("", M(0), 0.003, -1); }},
        {"flattening, a negative", [] { return Ellipsoid::FromFlattening("", M(-6378137), 0.003, -1); }},
        {"flattening, a infinite", [] { return Ellipsoid::FromFlattening("", M(kInf), 0.003, -1); }},
        {"flattening, a NaN", [] { return Ellipsoid::FromFlattening("", M(kNaN), 0.003, -1); }},
        {"flattening NaN", [] { return Ellipsoid::FromFlattening("", M(6378137), kNaN, -1); }},
        {"flattening, b beyond metres", [] { return Ellipsoid::FromFlattening("", Lightyears(1e300), 0.5, -1); }},
        {"e², a 0", [] { return Ellipsoid::FromEccentricitySquared("", M(0), 0.0, -1); }},
        {"e², a negative", [] { return Ellipsoid::FromEccentricitySquared("", M(-1), 0.0, -1); }},
        {"e², a infinite", [] { return Ellipsoid::FromEccentricitySquared("", M(kInf), 0.006, -1); }},
        {"e² NaN", [] { return Ellipsoid::FromEccentricitySquared("", M(6378137), kNaN, -1); }},
    };
    for (const Shape& shape : shapes) {
        ProjectionSpec back;
        const Outcome outcome = MapOn(shape.make, back);
        // `kNothing` shows that `make` itself threw; the code and the text then show that it threw
        // the datum's error and not some other exception.
        EXPECT_EQ(outcome.reached, Stage::kNothing) << shape.what;
        EXPECT_EQ(outcome.datumError, 2) << shape.what;
        EXPECT_EQ(outcome.error, "DatumError: Ellipsoid definition is bad") << shape.what;
    }
}

TEST(ProjectionSpecDatum, TheEdgesOfWhatIsAllowedBuildAndReadBackEqual) {
    // The huge and tiny rows break a calculation that squares the axes: 1.35e154 squared is about
    // 1.82e308 and overflows, and 1e-170 squared underflows to 0, which would lead to 0/0. In the
    // mixed row the bare numbers are 1 and 9.4e15, yet a is the longer axis, at about 9.46e15 m.
    // 5e-324 is the smallest positive double.
    const Shape shapes[] = {
        {"WGS 84", [] { return Ellipsoid::FromFlattening("WGS 84", M(6378137), 1 / 298.257223563, 7030); }},
        {"a sphere of feet by flattening", [] { return Ellipsoid::FromFlattening("", Feet(20925646.325), 0.0, -1); }},
        {"huge axes", [] { return Ellipsoid::FromAxes("", M(1.35e154), M(1.3e154), -1); }},
        {"tiny axes", [] { return Ellipsoid::FromAxes("", M(1e-170), M(0.99e-170), -1); }},
        {"a in lightyears, b in metres", [] { return Ellipsoid::FromAxes("", Lightyears(1), M(9.4e15), -1); }},
        {"the smallest sphere", [] { return Ellipsoid::FromEccentricitySquared("", M(5e-324), 0.0, -1); }},
    };
    for (const Shape& shape : shapes) {
        ProjectionSpec back;
        const Outcome outcome = MapOn(shape.make, back);
        // An assertion and not an expectation, because `back.fDatum` is dereferenced next and is
        // filled only by a completed read.
        ASSERT_EQ(outcome.reached, Stage::kRead) << shape.what << ": " << outcome.error;
        const Datum original = Datum::FromEllipsoid(shape.make());
        EXPECT_TRUE(back.fDatum->Equals(original)) << shape.what;
        // Compared exactly, without a tolerance: the datum read back has to arrive at the same
        // doubles, in the derived values as well as the stored ones.
        EXPECT_EQ(back.fDatum->GetEccentricitySquared(), original.GetEccentricitySquared()) << shape.what;
        EXPECT_EQ(back.fDatum->GetModuli().GetKPrime(), original.GetModuli().GetKPrime()) << shape.what;
        // A NaN would already fail the equality above, since it is unequal to itself; this line
        // tells that cause apart from a value changed by the round trip.
        EXPECT_FALSE(std::isnan(original.GetEccentricitySquared())) << shape.what;
    }
}

}  // namespace
