// Building full projections from projection specifications, over the test projections of
// SpecTestCatalogue.h: repairs, all or nothing, the class's sphere, auxiliary latitudes, centre
// rotations, placement, undistortion, interruption and crop, and the proposed auxiliary latitude.

#include "SpecTestCatalogue.h"

#include "core/tests/catalogue/support/FactoryTestSupport.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "boundaries/transforms/LatitudeTransforms.h"
#include "boundaries/transforms/PlaneTransforms.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "catalogue/spec/ProjectionSpec.h"
#include "evaluation/full/FullProjection.h"
#include "numerics/geometry/GraphicsMatrix.h"
#include "projectionbase/ProjectionError.h"
#include "projectionbase/ProjectionFactoryError.h"
#include "runtime/math/Constants.h"

#include "ReferenceTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <string>

namespace {

using namespace FactoryTest;

constexpr double kDegree = lum::kRadiansPerDegree;

// The descriptor is looked up only when no parameters are passed, so a null argument means the
// default aspect's own shared array and needs a registered name. A test that wants a null array or
// an unknown name must set it on the returned specification afterwards.
ProjectionSpec Spec(const char* name, std::shared_ptr<const Datum> datum = Sphere(),
                    std::shared_ptr<const ProjectionParameterArray> parameters = nullptr) {
    ProjectionSpec spec;
    spec.fProjectionName = UTF8String(name);
    spec.fDatum = std::move(datum);
    spec.fParameters = parameters ? std::move(parameters)
                                  : ProjectionManager::FindDescriptor(UTF8String(name))->GetDefaultAspect()->GetDefaultValues();
    spec.fCenter = {0, 0, 0};
    // A nil interruption object stands for an uninterrupted map; tests of interruption replace it
    // before building.
    spec.fInterruption = IInterruption::MakeNil();
    return spec;
}

// The weight comes first and the parallel second, and tests read the weight back as `Value(0)`.
// The parallel is given in degrees.
std::shared_ptr<ProjectionParameterArray> WeightAndParallel(double weight, double parallel) {
    return Array({RealValue("weight", weight), DegreesValue("parallel", parallel)});
}

// The error a build throws: its class, code and text.
struct Failure {
    // Records which catch clause took the error. Codes mean something only together with the kind,
    // since each error class numbers its own: 4 from `ProjectionError` is unrelated to 4 from the
    // factory.
    std::string kind;
    // Stays -1 when nothing was thrown, which differs from the real code 0 used for a missing
    // factory.
    int code = -1;
    std::string text;
};

// Runs the call and turns the three expected error classes into a comparable value. An exception
// of another class is not caught here, so it leaves the test body and GoogleTest reports it as a
// failure.
Failure FailureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ProjectionFactoryError& e) {
        return {"ProjectionFactoryError", e.Code(), e.what()};
    } catch (const ProjectionError& e) {
        return {"ProjectionError", e.Code(), e.what()};
    } catch (const ProjectionManagerError& e) {
        return {"ProjectionManagerError", e.Code(), e.what()};
    }
    return {"none", -1, ""};
}

// Every field of a specification, the shared ones by identity.
void ExpectSame(const ProjectionSpec& a, const ProjectionSpec& b) {
    EXPECT_EQ(a.fProjectionName, b.fProjectionName);
    // Comparing shared pointers compares addresses, so an array that was replaced by an equal copy
    // still counts as a change. That is how a repair leaking out of a failed build is noticed.
    EXPECT_EQ(a.fParameters, b.fParameters);
    EXPECT_EQ(a.fDatum, b.fDatum);
    EXPECT_EQ(a.fAuxiliaryLatitude, b.fAuxiliaryLatitude);
    EXPECT_EQ(a.fCenter.GetLatitude(), b.fCenter.GetLatitude());
    EXPECT_EQ(a.fCenter.GetLongitude(), b.fCenter.GetLongitude());
    EXPECT_EQ(a.fCenter.GetRotation(), b.fCenter.GetRotation());
    EXPECT_EQ(a.fAffineTransformation, b.fAffineTransformation);
    EXPECT_EQ(a.fProjectionVersion, b.fProjectionVersion);
    EXPECT_EQ(a.fInterruption, b.fInterruption);
    EXPECT_EQ(a.fCropping, b.fCropping);
    EXPECT_EQ(a.fCenterRotation, b.fCenterRotation);
    EXPECT_EQ(a.fInverseCenterRotation, b.fInverseCenterRotation);
    EXPECT_EQ(a.fBaseProjection, b.fBaseProjection);
    EXPECT_EQ(a.fFullProjection, b.fFullProjection);
}

// Follows the chain of projection classes inward until one is not itself a full projection; an
// interrupted map has one such extra layer. The result is a plain reference that relies on the
// specification's base projection to keep the object alive, so fetch it again after a rebuild.
const IProjection& ClassOf(const ProjectionSpec& spec) {
    std::shared_ptr<const IProjection> c = spec.fBaseProjection->GetProjectionClass();
    while (const auto* nested = dynamic_cast<const IFullProjection*>(c.get())) c = nested->GetProjectionClass();
    return *c;
}

// ---- repairs ----

TEST(ProjectionSpecBuild, ANameNotAmongTheMenuNamesBecomesTheFirst) {
    // This name differs from the registered main one but is among the chosen aspect's menu names,
    // so the build must leave it alone.
    ProjectionSpec kept = Spec("test spec equirectangular");
    kept.BuildFullProjection();
    EXPECT_EQ(kept.fProjectionName, UTF8String("test spec equirectangular"));

    // On an ellipsoid the ellipsoidal aspect is chosen, whose names do not hold the spherical one.
    ProjectionSpec renamed = Spec("test spec spherical form", WGS84());
    renamed.BuildFullProjection();
    EXPECT_EQ(renamed.fProjectionName, UTF8String("test spec ellipsoidal form"));
    // The class type proves that the ellipsoidal aspect was really built, not merely that the name
    // was changed.
    EXPECT_NE(dynamic_cast<const TestAspects::Mercator*>(&ClassOf(renamed)), nullptr);

    // A header makes another name; the build looks the text up with header 0.
    ProjectionSpec header = Spec("test spec plate carree");
    header.fProjectionName.header = 7;
    header.BuildFullProjection();
    EXPECT_EQ(header.fProjectionName, UTF8String("test spec plate carree"));
}

// Each case breaks the parameter array in a different way, and the build must still succeed with
// the default values. The numbers in the labels tell which factory error is meant, but this test
// does not check them, because a repaired error never reaches the caller.
TEST(ProjectionSpecBuild, RefusedParametersAreReplacedByACopyOfTheDefaults) {
    const auto defaults = ProjectionManager::FindDescriptor("test spec plate carree")->GetDefaultAspect()->GetDefaultValues();
    const struct {
        const char* what;
        std::shared_ptr<const ProjectionParameterArray> parameters;
    } cases[] = {
        {"one value short (3)", Array({RealValue("weight", 0.5)})},
        {"of another kind (4)", Array({DegreesValue("weight", 0.5), DegreesValue("parallel", 30)})},
        {"an invariant value changed (5)", WeightAndParallel(0.5, 31)},
        {"a weight above 1 (5)", WeightAndParallel(1.5, 30)},
        {"a weight below 0 (5)", WeightAndParallel(-0.25, 30)},
        {"a NaN weight (5)", WeightAndParallel(std::nan(""), 30)},
        {"absent (3)", nullptr},
    };
    for (const auto& c : cases) {
        ProjectionSpec spec = Spec("test spec plate carree");
        // Assigned after `Spec` has run, because `Spec` would turn the null array of the last case
        // into the defaults and leave nothing to repair.
        spec.fParameters = c.parameters;
        spec.BuildFullProjection();
        ASSERT_NE(spec.fParameters, nullptr) << c.what;
        // The values must equal the defaults but the object must be another one, so that a later
        // edit of this map's parameters cannot alter the defaults shared by every other map.
        EXPECT_NE(spec.fParameters, defaults) << c.what;
        EXPECT_TRUE(spec.fParameters->Equals(*defaults)) << c.what;
        // The projection class holds the very array stored in the specification, not a second
        // copy.
        EXPECT_EQ(ClassOf(spec).GetParameters(), spec.fParameters) << c.what;
    }
}

// A weight read from a document has a legal value but lacks the filter that limits its range. The
// build must keep the value, put the filter back in a new array, and do so only once.
TEST(ProjectionSpecBuild, AStoredWeightGetsItsFilterBack) {
    // As read from a document: the weight with the plain real filter.
    const auto stored = WeightAndParallel(0.75, 30);
    ProjectionSpec spec = Spec("test spec plate carree", Sphere(), stored);
    spec.BuildFullProjection();
    // Restoring the filter requires a new array, as the stored one may be shared and is only
    // reachable as const.
    EXPECT_NE(spec.fParameters, stored);
    // Casting to a reference throws `std::bad_cast` if the first value is not a real one, so the
    // checks below never run on a wrong type.
    auto& weight = dynamic_cast<RealParameterValue&>(*spec.fParameters->Value(0));
    EXPECT_EQ(weight.GetValue(), 0.75);
    EXPECT_NE(dynamic_cast<const ParametricFilter*>(weight.GetFilter().get()), nullptr);
    // With the filter back, 1.5 is above the upper limit of 1 and the setter reports refusal. The
    // plain filter is not the one under test.
    EXPECT_FALSE(weight.SetValue(1.5));
    // The stored array is as it was.
    const auto& original = dynamic_cast<const RealParameterValue&>(*stored->Value(0));
    EXPECT_EQ(dynamic_cast<const ParametricFilter*>(original.GetFilter().get()), nullptr);
    // A weight that has its filter is kept as it is.
    const std::shared_ptr<const ProjectionParameterArray> built = spec.fParameters;
    spec.BuildFullProjection();
    // The same pointer after a second build shows that building is stable: an array already in
    // order is not copied again.
    EXPECT_EQ(spec.fParameters, built);
}

TEST(ProjectionSpecBuild, ARefusedDatumIsReplacedByTheOneTheAspectAsksFor) {
    ProjectionSpec spec = Spec("test spec ellipsoid only", Sphere());
    spec.BuildFullProjection();
    // Compared by value, because the replacement need not be the same object as the one the test
    // helper `WGS84()` returns.
    EXPECT_TRUE(spec.fDatum->Equals(Datum::WGS84()));
    EXPECT_EQ(spec.fBaseProjection->GetDatum(), spec.fDatum);
    EXPECT_TRUE(spec.fFullProjection->GetDatum()->Equals(*spec.fDatum));
    EXPECT_EQ(ClassOf(spec).GetDatum(), spec.fDatum);
}

TEST(ProjectionSpecBuild, ABrokenDatumAndBrokenParametersAreBothRepaired) {
    // The parameters fail first (the factory tests them first), then the datum.
    ProjectionSpec spec = Spec("test spec ellipsoid only", Sphere(), Array({RealValue("x", 1)}));
    spec.BuildFullProjection();
    EXPECT_EQ(spec.fParameters->Count(), 0u);
    EXPECT_TRUE(spec.fDatum->IsEllipsoid());
}

// Two refusals may be repaired within one build; when the factory still refuses, its error goes to
// the caller. The repairs tried on the way must not show in the specification.
TEST(ProjectionSpecBuild, AThirdFailureThrowsItsCodeAndChangesNothing) {
    ProjectionSpec spec = Spec("test spec never valid");
    // Built fields from an earlier build, which a failure must keep.
    ProjectionSpec built = Spec("test spec plate carree");
    built.BuildFullProjection();
    spec.fFullProjection = built.fFullProjection;
    spec.fBaseProjection = built.fBaseProjection;
    spec.fParameters = Array({RealValue("wrong", 1)});
    // Copying the specification copies its shared pointers, so `before` refers to the same
    // parameters, datum and projections, and `ExpectSame` can test them by address.
    const ProjectionSpec before = spec;
    const Failure failure = FailureOf([&] { spec.BuildFullProjection(); });
    EXPECT_EQ(failure.kind, "ProjectionFactoryError");
    EXPECT_EQ(failure.code, 3);
    ExpectSame(spec, before);
}

// Only refusals of parameters and datum can be repaired. A refused centre is passed on, and even
// the parameter repair that had already succeeded in the same build must be discarded.
TEST(ProjectionSpecBuild, OtherRefusalsAreThrownAtOnceAndChangeNothing) {
    ProjectionSpec spec = Spec("test spec fixed centre");
    spec.fCenter = {0.2, 0.3, 0.5};
    spec.fParameters = Array({RealValue("wrong", 1)});
    const ProjectionSpec before = spec;
    // The parameters are refused (and repaired) first; then the centre, which is thrown on.
    const Failure failure = FailureOf([&] { spec.BuildFullProjection(); });
    EXPECT_EQ(failure.kind, "ProjectionFactoryError");
    // Getting 7 and not 3 shows that the bad parameters were repaired before the centre was
    // tested.
    EXPECT_EQ(failure.code, 7);
    ExpectSame(spec, before);

    ProjectionSpec unknown = Spec("test spec plate carree");
    // The name is changed only after `Spec` has run, since `Spec` itself looks the name up to find
    // its default parameters.
    unknown.fProjectionName = UTF8String("test spec unknown");
    const ProjectionSpec unknownBefore = unknown;
    const Failure lookup = FailureOf([&] { unknown.BuildFullProjection(); });
    // The lookup by name fails before any factory is asked, hence the different error class.
    EXPECT_EQ(lookup.kind, "ProjectionManagerError");
    EXPECT_EQ(lookup.text, "ProjectionManagerError: No projection by that name (test spec unknown).");
    ExpectSame(unknown, unknownBefore);
}

TEST(ProjectionSpecBuild, NoFactoryIsError0) {
    ProjectionSpec spec = Spec("test spec vanishing");
    // This flag is a global shared by the whole test program. It is cleared only after `Spec` has
    // read the defaults, and set again before the expectations so that other tests find the
    // aspects offered.
    gSpecTestAspectsOffered = false;
    const Failure failure = FailureOf([&] { spec.BuildFullProjection(); });
    gSpecTestAspectsOffered = true;
    EXPECT_EQ(failure.kind, "ProjectionFactoryError");
    EXPECT_EQ(failure.code, 0);
    EXPECT_EQ(failure.text, "ProjectionFactoryError: Unable to find base projection.");
    EXPECT_EQ(spec.fFullProjection, nullptr);
}

// Both specifications start out alike; only the stored version differs, and it alone decides which
// class is built.
TEST(ProjectionSpecBuild, AVersionPicksTheAlternativeForm) {
    ProjectionSpec current = Spec("test spec alternative");
    current.BuildFullProjection();
    EXPECT_NE(dynamic_cast<const TestAspects::EquatorialPlateCarree*>(&ClassOf(current)), nullptr);
    ProjectionSpec second = Spec("test spec alternative");
    second.fProjectionVersion = 768;
    second.BuildFullProjection();
    EXPECT_NE(dynamic_cast<const TestAspects::Mercator*>(&ClassOf(second)), nullptr);
    // The name of the alternative is not among the chosen factory's menu names.
    EXPECT_EQ(second.fProjectionName, UTF8String("test spec alternative form"));
    // Every projection object reports 768; the build stores it.
    EXPECT_EQ(current.fProjectionVersion, 768);
}

// ---- the class's sphere and the auxiliary latitude ----

std::map<std::string, double> SphereRadii() {
    std::map<std::string, double> radii;
    // The directory macro must expand to a string literal, as it is joined to the file name at
    // compile time. Each row holds a name and a radius in metres; a missing cell or a text that is
    // not a number throws.
    for (const ReferenceTable::Cells& cells : ReferenceTable::Read(LUM_TEST_DATA_DIR "/sphere_radii.txt"))
        radii[cells.at(0)] = std::stod(cells.at(1));
    return radii;
}

// A class that knows only spheres must be given a sphere even on an ellipsoidal map, and the
// auxiliary latitude decides its radius. The map's own datum stays the ellipsoid.
TEST(ProjectionSpecBuild, ASphereOnlyClassGetsASphereForAnEllipsoid) {
    const std::map<std::string, double> radii = SphereRadii();
    ASSERT_EQ(radii.size(), 2u);
    const double rectifying = radii.at("rectifying"), authalic = radii.at("authalic"), a = 6378137;
    // Checks the table itself against the WGS 84 radii to a millimetre, so a damaged data file is
    // not mistaken for an error in the build.
    EXPECT_NEAR(rectifying, 6367449.146, 0.001);
    EXPECT_NEAR(authalic, 6371007.181, 0.001);
    // Indexed by option. Option 1 follows the projection's properties, which for the plate carree
    // means rectifying, as does option 5; option 4 is authalic. The other options use the
    // semi-major axis.
    const double expected[] = {a, rectifying, a, a, authalic, rectifying, a, a};
    for (std::int32_t option = 0; option < 8; ++option) {
        ProjectionSpec spec = Spec("test spec plate carree", WGS84());
        spec.fAuxiliaryLatitude = option;
        spec.BuildFullProjection();
        const Datum& classDatum = *ClassOf(spec).GetDatum();
        EXPECT_TRUE(classDatum.IsSphere()) << option;
        EXPECT_NEAR(classDatum.GetSemiMajorAxis().ToMeters(), expected[option], 0.001) << option;
        // The full projections keep the map's datum (the full projection, a copy, a copy of it).
        EXPECT_TRUE(spec.fFullProjection->GetDatum()->Equals(*spec.fDatum)) << option;
        EXPECT_EQ(spec.fBaseProjection->GetDatum(), spec.fDatum) << option;
    }
    // A sphere stays the class's datum, and an ellipsoidal aspect takes the ellipsoid.
    ProjectionSpec sphere = Spec("test spec plate carree", Sphere());
    sphere.BuildFullProjection();
    // This compares pointers, so it relies on `Sphere()` handing out the same object on each call;
    // the same holds for `WGS84()` below.
    EXPECT_EQ(ClassOf(sphere).GetDatum(), Sphere());
    ProjectionSpec ellipsoid = Spec("test spec ellipsoid only", WGS84());
    ellipsoid.BuildFullProjection();
    EXPECT_EQ(ClassOf(ellipsoid).GetDatum(), WGS84());
    EXPECT_EQ(ellipsoid.fFullProjection->GetPreTransform(), nullptr);
}

// What the full projection does to latitudes: the kind of its pre-transform, or "none".
std::string LatitudeKind(const IFullProjection& full) {
    // A centre rotation used as the pre-transform is none of the kinds tested below and would come
    // out as "other", so callers keep the map's centre at the origin.
    const SphericalTransform* t = full.GetPreTransform().get();
    if (!t) return "none";
    if (dynamic_cast<const ConformalLatitudeTransform*>(t)) return "conformal";
    if (dynamic_cast<const AuthalicLatitudeTransform*>(t)) return "authalic";
    if (dynamic_cast<const RectifyingLatitudeTransform*>(t)) return "rectifying";
    if (dynamic_cast<const ParametricLatitudeTransform*>(t)) return "parametric";
    if (dynamic_cast<const GeocentricLatitudeTransform*>(t)) return "geocentric";
    return "other";
}

TEST(ProjectionSpecBuild, TheAuxiliaryLatitudeByOptionAndByTheProjectionsProperties) {
    const Moduli wgs84 = Datum::WGS84().GetModuli();
    // The radius of the sphere with the ellipsoid's area, in semi-major axes: 6371007.181 /
    // 6378137 is about 0.99888.
    const double authalicRatio = AuthalicLatitude(wgs84).RadiusRatio();
    // On a sphere the quarter meridian is pi/2 radii long, so twice the ellipsoid's quarter
    // meridian over pi is the radius of the sphere that shares it, about 0.99832 semi-major axes
    // for WGS 84.
    const double rectifyingRatio = 2 * RectifyingLatitude(wgs84).QuarterMeridian() / lum::kPi;
    // Option 1 picks the latitude from the projection's property: conformal, authalic or
    // rectifying. Options 3 to 7 force one kind whatever the projection is, as with the conformal
    // latitude on an equal-area one. Options 0, 2 and 8 transform nothing.
    const struct {
        const char* name;
        std::int32_t option;
        const char* kind;
        // The authalic latitude scales both axes by its radius ratio, whereas the rectifying
        // latitude scales y alone, so that distances along the equator stay as they were.
        double scaleX, scaleY;  // of the post-transform; NaN: none
    } cases[] = {
        {"test spec Mercator", 1, "conformal", NAN, NAN},
        {"test spec equal-area", 1, "authalic", authalicRatio, authalicRatio},
        {"test spec plate carree", 1, "rectifying", 1, rectifyingRatio},
        {"test spec Mercator", 0, "none", NAN, NAN},
        {"test spec Mercator", 2, "none", NAN, NAN},
        {"test spec equal-area", 3, "conformal", NAN, NAN},
        {"test spec Mercator", 4, "authalic", authalicRatio, authalicRatio},
        {"test spec Mercator", 5, "rectifying", 1, rectifyingRatio},
        {"test spec Mercator", 6, "parametric", NAN, NAN},
        {"test spec Mercator", 7, "geocentric", NAN, NAN},
        {"test spec Mercator", 8, "none", NAN, NAN},
    };
    for (const auto& c : cases) {
        ProjectionSpec spec = Spec(c.name, WGS84());
        spec.fAuxiliaryLatitude = c.option;
        spec.BuildFullProjection();
        const std::string label = std::string(c.name) + " option " + std::to_string(c.option);
        EXPECT_EQ(LatitudeKind(*spec.fFullProjection), c.kind) << label;
        // The inverse is the matching inverse transform.
        EXPECT_EQ(spec.fFullProjection->GetInversePreTransform() == nullptr, std::string(c.kind) == "none") << label;
        const auto post = spec.fBaseProjection->GetPostTransform();
        // NaN marks the rows that expect no post-transform. It must be tested with `isnan`,
        // because NaN is unequal even to itself.
        if (std::isnan(c.scaleX)) {
            EXPECT_EQ(post, nullptr) << label;
        } else {
            ASSERT_NE(post, nullptr) << label;
            // With no placement, rotation or undistortion set, the post-transform only scales the
            // axes, so the image of (1, 1) reads off both factors at once.
            const Vector2 image = post->Apply({1, 1});
            EXPECT_NEAR(image.x, c.scaleX, 1e-15) << label;
            EXPECT_NEAR(image.y, c.scaleY, 1e-15) << label;
        }
    }
    // On a sphere no latitude is transformed.
    ProjectionSpec sphere = Spec("test spec Mercator", Sphere());
    sphere.BuildFullProjection();
    EXPECT_EQ(LatitudeKind(*sphere.fFullProjection), "none");
}

// ---- centre and placement ----

TEST(ProjectionSpecBuild, AnIdentityCentreRotationLeavesAPlainClone) {
    ProjectionSpec spec = Spec("test spec plate carree");
    spec.BuildFullProjection();
    ASSERT_NE(spec.fCenterRotation, nullptr);
    EXPECT_TRUE(spec.fCenterRotation->IsIdentity());
    // Even with nothing to add, the full projection is an object of its own and not the base
    // projection under a second pointer.
    EXPECT_NE(spec.fFullProjection, spec.fBaseProjection);
    EXPECT_EQ(spec.fFullProjection->GetPreTransform(), nullptr);
    // The class is not a full projection itself, so no extra layer was wrapped around it.
    EXPECT_EQ(dynamic_cast<const IFullProjection*>(spec.fFullProjection->GetProjectionClass().get()), nullptr);
    EXPECT_TRUE(spec.fCenter.Equals({0, 0, 0}));
}

TEST(ProjectionSpecBuild, TheCentreRotationCarriesTheAspectsCentreToTheMapsCentre) {
    ProjectionSpec spec = Spec("test spec plate carree");
    spec.fCenter = {0.4, -1.2, 0.3};
    ProjectionCenter adjusted;
    bool sphereOnly = false;
    // `MakeProjectionClass` runs on a copy, so whatever it does to its specification cannot affect
    // the build tested afterwards.
    ProjectionSpec made = spec;
    const auto projectionClass = made.MakeProjectionClass(adjusted, sphereOnly);
    EXPECT_TRUE(adjusted.Equals({0, 0, 0}));  // the equatorial aspect's centre
    EXPECT_TRUE(sphereOnly);
    // The class reports both centres: `GetCenter2` gives the one asked for by the map, `GetCenter`
    // the one its aspect really has. The rotation makes up the difference between them.
    EXPECT_TRUE(projectionClass->GetCenter2().Equals({0.4, -1.2, 0.3}));
    EXPECT_TRUE(projectionClass->GetCenter().Equals({0, 0, 0}));

    spec.BuildFullProjection();
    EXPECT_FALSE(spec.fCenterRotation->IsIdentity());
    // On a sphere there is no latitude transform to combine with, so the pre-transform is the
    // rotation object itself.
    EXPECT_EQ(spec.fFullProjection->GetPreTransform(), spec.fCenterRotation);
    EXPECT_EQ(spec.fFullProjection->GetInversePreTransform(), spec.fInverseCenterRotation);
    EXPECT_TRUE(spec.fCenter.Equals({0.4, -1.2, 0.3}));
    // The map's centre lands at the origin, and the inverse brings it back.
    const Vector2 origin = spec.fFullProjection->Forward({0.4, -1.2, 0});
    EXPECT_NEAR(origin.x, 0, 1e-15);
    EXPECT_NEAR(origin.y, 0, 1e-15);
    const Spherical back = spec.fFullProjection->Inverse({0.1, 0.2});
    const Vector2 again = spec.fFullProjection->Forward(back);
    EXPECT_NEAR(again.x, 0.1, 1e-12);
    EXPECT_NEAR(again.y, 0.2, 1e-12);
    // The base full projection has no rotation.
    EXPECT_EQ(spec.fBaseProjection->GetPreTransform(), nullptr);
}

TEST(ProjectionSpecBuild, PlacementAndCrop) {
    ProjectionSpec spec = Spec("test spec plate carree");
    // Points are multiplied as row vectors: the first two numbers are the image of the x unit and
    // the last two that of the y unit. Unequal off-diagonal signs make a transposed matrix
    // visible.
    spec.fAffineTransformation = Matrix22(2, 0.5, -0.5, 2);
    auto cropping = std::make_shared<PostProjectionCropping>();
    cropping->fCropRectangle = Rect2(-1, 1, 2, -0.5);
    spec.fCropping = cropping;
    spec.BuildFullProjection();
    // `Forward` takes latitude before longitude, and the plate carree gives (longitude, latitude)
    // = (0.5, 0.25). Placed, x is 0.5 * 2 - 0.25 * 0.5 = 0.875 and y is 0.5 * 0.5 + 0.25 * 2 =
    // 0.75.
    const Vector2 p = spec.fFullProjection->Forward({0.25, 0.5, 0});
    EXPECT_DOUBLE_EQ(p.x, 0.5 * 2 + 0.25 * -0.5);
    EXPECT_DOUBLE_EQ(p.y, 0.5 * 0.5 + 0.25 * 2);
    const Rect2 crop = spec.fBaseProjection->GetCropRectangle();
    EXPECT_EQ(crop.x0, -1);
    EXPECT_EQ(crop.y1, -0.5);
    EXPECT_EQ(spec.fFullProjection->GetCropRectangle().x1, 2);
    // A crop record with a NaN gives no rectangle.
    cropping = std::make_shared<PostProjectionCropping>();
    cropping->fCropRectangle = Rect2(-1, NAN, 2, -0.5);
    spec.fCropping = cropping;
    spec.BuildFullProjection();
    // Only `y0` was NaN in the record, yet `x0` is NaN in the result: one bad side discards the
    // whole rectangle.
    EXPECT_TRUE(std::isnan(spec.fBaseProjection->GetCropRectangle().x0));
}

// ---- undistortion ----

// The first partials of the full projection at (phi, lambda) from fourth-order central
// differences: (x_lambda, x_phi, y_lambda, y_phi).
Matrix22 Partials(const IFullProjection& full, double phi, double lambda) {
    // A compromise: the method's error falls with the fourth power of the step, while rounding
    // error grows as the step shrinks, to roughly 1e-12 here. Both stay well below the 1e-9 the
    // test allows.
    const double h = 1e-4;
    const auto along = [&](double dPhi, double dLambda) {
        const auto f = [&](double k) { return full.Forward({phi + k * dPhi, lambda + k * dLambda, 0}); };
        // The weights cancel the third-order term. For a function equal to k the sum is -4h + 16h
        // = 12h, which the divisor turns into a slope of 1.
        const Vector2 d = (f(-2 * h) - f(2 * h) + 8 * (f(h) - f(-h))) / (12 * h);
        return d;
    };
    const Vector2 byLambda = along(0, 1), byPhi = along(1, 0);
    // The first row holds the partials of x and the second those of y, longitude before latitude,
    // so `j[0].y` below is x by latitude.
    return {byLambda.x, byPhi.x, byLambda.y, byPhi.y};
}

// At the chosen location the map must match the ellipsoid's true lengths with east along x and
// north along y, whatever the centre and placement do. The cases therefore include turned centres,
// skewed matrices and one that swaps the axes.
TEST(ProjectionSpecBuild, UndistortionMakesThePartialsThoseOfTheEllipsoid) {
    const struct {
        const char* name;
        std::shared_ptr<const Datum> datum;
        ProjectionCenter center;
        Matrix22 placement;
    } cases[] = {
        {"test spec plate carree", Sphere(), {0, 0, 0}, Matrix22::Identity()},
        {"test spec plate carree", Sphere(), {0.7, 2.0, 0.3}, Matrix22(0.5, 1.5, -2, 0.25)},
        {"test spec Mercator", Sphere(), {0, 0, 0}, Matrix22(3, 0, 0, 3)},
        {"test spec plate carree", WGS84(), {0, 0, 0}, Matrix22::Identity()},
        {"test spec plate carree", WGS84(), {-0.3, 1.1, -0.8}, Matrix22(0.5, 1.5, -2, 0.25)},
        {"test spec equal-area", WGS84(), {0.2, 0.1, 0}, Matrix22(1, 0, 0, 2)},
        {"test spec ellipsoid only", WGS84(), {0, 0, 0}, Matrix22::Identity()},
        {"test spec ellipsoid only", WGS84(), {0.5, 0.5, 0.5}, Matrix22(0, 1, 1, 0)},
    };
    const struct {
        double latitude, longitude;
    } locations[] = {{40, 20}, {-55, -60}, {10, 100}, {0, 0}};
    for (const auto& c : cases) {
        for (const auto& at : locations) {
            ProjectionSpec spec = Spec(c.name, c.datum);
            spec.fCenter = c.center;
            spec.fAffineTransformation = c.placement;
            spec.fHasUndistortedLocation = true;
            spec.fUndistortedLatitude = at.latitude;
            spec.fUndistortedLongitude = at.longitude;
            spec.BuildFullProjection();
            // The specification stores the location in degrees, while `Forward` works in radians.
            const double phi = at.latitude * kDegree, lambda = at.longitude * kDegree;
            // With these, cos(phi) / w is the length of a radian of longitude and (1 - e2) / w^3
            // that of a radian of latitude, in semi-major axes. On the sphere e2 is 0 and w is 1,
            // so at latitude 40 the partials are 0.766 and 1.
            const double e2 = c.datum->GetEccentricitySquared(), s = std::sin(phi), w = std::sqrt(1 - e2 * s * s);
            const Matrix22 j = Partials(*spec.fFullProjection, phi, lambda);
            const std::string label = std::string(c.name) + (c.datum->IsSphere() ? " on the sphere" : " on WGS 84") +
                                      ", centre latitude " + std::to_string(c.center.GetLatitude()) + ", at " +
                                      std::to_string(at.latitude) + " " + std::to_string(at.longitude);
            EXPECT_NEAR(j[0].x, std::cos(phi) / w, 1e-9) << label;
            EXPECT_NEAR(j[0].y, 0, 1e-9) << label;
            EXPECT_NEAR(j[1].x, 0, 1e-9) << label;
            EXPECT_NEAR(j[1].y, (1 - e2) / (w * w * w), 1e-9) << label;
        }
    }
}

// The outline must go through the post-transform exactly once, both in the base projection and in
// its copy. Here undistortion at latitude 30 leaves x scaled by cos 30 = 0.866 and y by 1, so a
// second pass would give 0.75 in x and fail.
TEST(ProjectionSpecBuild, TheOutlinePassesThroughThePlacementAndUndistortionOnce) {
    ProjectionSpec spec = Spec("test spec plate carree");
    spec.fAffineTransformation = Matrix22(2, 0, 0, 3);
    spec.fHasUndistortedLocation = true;
    spec.fUndistortedLatitude = 30;
    spec.fUndistortedLongitude = 0;
    spec.BuildFullProjection();
    const auto post = spec.fBaseProjection->GetPostTransform();
    ASSERT_NE(post, nullptr);
    const auto classOutline = ClassOf(spec).GetBoundary();
    for (const auto& outline : {spec.fBaseProjection->GetBoundary(), spec.fFullProjection->GetBoundary()}) {
        ASSERT_EQ(outline->size(), classOutline->size());
        // Samples the first segment of the outline at its start, inside it and at its end.
        for (double t : {0.0, 0.3, 1.0}) {
            const Vector2 original = classOutline->front()->Begin()->Current()->Evaluate(t);
            const Vector2 placed = outline->front()->Begin()->Current()->Evaluate(t);
            const Vector2 once = post->Apply(original);
            EXPECT_NEAR(placed.x, once.x, 1e-12) << t;
            EXPECT_NEAR(placed.y, once.y, 1e-12) << t;
        }
    }
}

// Undistortion needs the partials at the given location, so a point the projection cannot show
// makes the build fail. The error comes as a `ProjectionError`, not from the factory, and is not
// repaired.
TEST(ProjectionSpecBuild, ALocationOffTheMapIsError4AndChangesNothing) {
    ProjectionSpec spec = Spec("test spec north only");
    spec.fHasUndistortedLocation = true;
    spec.fUndistortedLatitude = -30;
    spec.fUndistortedLongitude = 10;
    const ProjectionSpec before = spec;
    const Failure failure = FailureOf([&] { spec.BuildFullProjection(); });
    EXPECT_EQ(failure.kind, "ProjectionError");
    EXPECT_EQ(failure.code, 4);
    EXPECT_EQ(failure.text,
              "ProjectionError: The location set to be undistorted is not on the map; please clear it or provide a location "
              "that is.");
    ExpectSame(spec, before);
    // North of the equator it is on the map.
    spec.fUndistortedLatitude = 30;
    spec.BuildFullProjection();
    EXPECT_NE(spec.fFullProjection, nullptr);
}

// ---- interruption ----

// Moves every projected point 10 units east and hands the full projection an outline of its own.
class ShiftInterceptor final : public ForwardInterceptor {
public:
    Spherical MapToLobe(const Spherical& point) const override { return point; }
    Vector2 Forward(const Spherical& point, const ForwardTransformation& projectionClass) const override {
        return projectionClass.Forward(point) + Vector2(10, 0);
    }
    std::unique_ptr<ForwardInterceptor> Clone() const override { return std::make_unique<ShiftInterceptor>(); }
    // Makes the full projection give up the properties of its class, which is why the interrupted
    // plate carree below is no longer equidistant.
    bool AltersProperties() const override { return true; }
};

class ShiftInterruption final : public IInterruption::Base {
public:
    // An empty outline, recognised by its address alone. It is mutable, like the field below,
    // since `BuildBoundary` is const.
    mutable IProjection::Boundary outline = std::make_shared<IPlanePath::ReadableList>();
    // Remembers which projection the outline was requested for, so the test can tell whether it
    // was the inner or the outer one.
    mutable const ForwardTransformation* outlineOf = nullptr;

    void Persist(PersistOStream&) const override {}
    std::shared_ptr<ForwardInterceptor> MakeForwardInterceptor(const IProjection&) const override {
        return std::make_shared<ShiftInterceptor>();
    }
    // A clone gets its own outline and an empty record, so the test's pointer comparisons hold
    // only if the build uses the given scheme itself.
    std::shared_ptr<Base> Clone() const override { return std::make_shared<ShiftInterruption>(); }
    IProjection::Boundary BuildBoundary(const ForwardTransformation& projection) const override {
        outlineOf = &projection;
        return outline;
    }
    // Returning false leaves the argument untouched and imposes no centre on the map.
    bool GetFixedCenter(ProjectionCenter&) const override { return false; }
    ClassID GetName() const override { return "ShiftInterruption"; }
    bool IsSameKind(const Base& other) const override { return dynamic_cast<const ShiftInterruption*>(&other) != nullptr; }
};

TEST(ProjectionSpecBuild, AnInterruptionWrapsTheInterruptedProjection) {
    ProjectionSpec spec = Spec("test spec plate carree");
    // Kept under its own type, so the test can read what the scheme recorded during the build.
    const auto scheme = std::make_shared<ShiftInterruption>();
    spec.fInterruption = scheme;
    spec.fCropping = std::make_shared<PostProjectionCropping>(PostProjectionCropping{Rect2(0, 0, 1, 1), true, 2});
    spec.BuildFullProjection();
    const auto* interrupted = dynamic_cast<const IFullProjection*>(spec.fBaseProjection->GetProjectionClass().get());
    ASSERT_NE(interrupted, nullptr);
    EXPECT_NE(interrupted->GetForwardInterceptor(), nullptr);
    // The cast to the base class comes first because the base part may lie at another address than
    // the full projection itself.
    EXPECT_EQ(scheme->outlineOf, static_cast<const ForwardTransformation*>(interrupted));
    EXPECT_EQ(interrupted->GetBoundary(), scheme->outline);
    EXPECT_EQ(spec.fBaseProjection->GetBoundary(), scheme->outline);
    // The crop goes to the outer projection.
    EXPECT_EQ(spec.fBaseProjection->GetCropRectangle().x1, 1);
    // A NaN side means no crop, so the crop is not applied a second time by the inner layer.
    EXPECT_TRUE(std::isnan(interrupted->GetCropRectangle().x1));
    const Vector2 p = spec.fFullProjection->Forward({0.25, 0.5, 0});
    // The plate carree gives x = 0.5 and the interceptor adds 10 once; if both layers intercepted,
    // x would be 20.5.
    EXPECT_EQ(p.x, 10.5);
    EXPECT_EQ(p.y, 0.25);
    EXPECT_FALSE(spec.fFullProjection->IsEquidistant());
}

// ---- the proposed auxiliary latitude ----

TEST(DefaultAuxiliaryLatitude, ByAspectAndProperties) {
    // The expected numbers are the options tested earlier: 2 leaves latitudes alone for an
    // ellipsoidal aspect, then 3 is conformal, 4 authalic and 5 rectifying. The proposal names the
    // kind outright and does not return the automatic option 1 in these cases.
    const struct {
        const char* name;
        std::shared_ptr<const Datum> datum;
        std::int32_t expected;
    } cases[] = {
        {"test spec ellipsoid only", WGS84(), 2},
        {"test spec ellipsoidal", Sphere(), 2},  // a sphere counts as WGS 84: the ellipsoidal aspect fits
        {"test spec Mercator", WGS84(), 3},
        {"test spec equal-area", Sphere(), 4},
        {"test spec plate carree", WGS84(), 5},
    };
    for (const auto& c : cases) {
        const auto descriptor = ProjectionManager::FindDescriptor(UTF8String(c.name));
        EXPECT_EQ(DefaultAuxiliaryLatitude(*descriptor, {0, 0, 0}, *c.datum), c.expected) << c.name;
    }
}

TEST(NamesSameProjection, ThroughTheProgramsRegistry) {
    EXPECT_TRUE(ProjectionManager::NamesSameProjection("test spec plate carree", "test spec equirectangular"));
    EXPECT_TRUE(ProjectionManager::NamesSameProjection("test spec ellipsoidal", "test spec spherical form"));
    EXPECT_FALSE(ProjectionManager::NamesSameProjection("test spec ellipsoidal", "test spec ellipsoidal form"));
    EXPECT_TRUE(ProjectionManager::NamesSameProjection("test spec ellipsoidal form", "test spec ellipsoidal form"));
    // Tested in both orders with the next line, so the answer does not depend on which name comes
    // first.
    EXPECT_FALSE(ProjectionManager::NamesSameProjection("test spec alternative", "test spec alternative form"));
    EXPECT_FALSE(ProjectionManager::NamesSameProjection("test spec alternative form", "test spec alternative"));
}

}  // namespace
