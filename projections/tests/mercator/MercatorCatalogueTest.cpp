// The Mercator family in the catalogue: every registered name finds its descriptor and aspect,
// each aspect is declared as the family's table says and makes its class, and the restricted
// aspects refuse what they must with the factory's own texts.

#include "MercatorTestSupport.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/aspects/Aspect.h"
#include "catalogue/registry/ProjectionManagerError.h"
#include "evaluation/interruption/IInterruption.h"
#include "projectionbase/ProjectionFactoryError.h"
#include "projections/mercator/MercatorDescriptors.h"
#include "projections/mercator/MercatorFilters.h"
#include "projections/mercator/MercatorHotine.h"
#include "projections/mercator/MercatorTransverseEllipsoidal.h"
#include "projections/mercator/NormalMercator.h"
#include "projections/mercator/TransverseVariants.h"
#include "projections/mercator/UTM.h"
#include "projections/mercator/WebmapsMercator.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

using namespace MercatorTest;

namespace {

using lum::kHalfPi;
using lum::kQuarterPi;

enum Restriction { kNone, kCenterFixedLongitudeFree, kDatumAndCenterFixed };

// One aspect of the family as declared.
struct Declaration {
    const char* descriptorName;  // the entry's own name
    std::size_t aspectIndex;     // its position in the descriptor's list
    std::vector<const char*> names;      // the names the registry files it under
    std::vector<const char*> menuNames;  // what menus show for each
    const std::type_info& aspectClass;
    std::int32_t kind;
    std::int32_t boundaryMode;
    std::int32_t datumKind;
    std::uint8_t flags;
    Restriction restriction;
    ProjectionCenter center;
    std::size_t parameterCount;
    std::shared_ptr<const Datum> datum;  // one that fits it
};

std::vector<Declaration> Declarations() {
    const ProjectionCenter normal(0, 0, 0), transverse(0, 0, kHalfPi);
    return {
        {"Gauss-Schreiber", 0, {"Gauss-Schreiber"}, {"Gauss-Schreiber"}, typeid(Mercator::GaussSchreiber), 2, 0, 1, 5, kNone,
         transverse, 0, Wgs84()},
        {"Thompson transverse Mercator", 0, {"Thompson transverse Mercator"}, {"Thompson"},
         typeid(Mercator::ThompsonTransverseMercator), 2, 0, 1, 5, kCenterFixedLongitudeFree, transverse, 0, Wgs84()},
        {"Web maps Mercator", 0, {"Web maps Mercator"}, {"Web maps Mercator"}, typeid(Mercator::WebmapsMercator), 1, 0, 2, 1,
         kDatumAndCenterFixed, normal, 0, Wgs84()},
        {"complex latitude plane", 0, {"complex latitude plane", "Wallis 1 transverse Mercator"},
         {"complex latitude plane", "Wallis 1"}, typeid(Mercator::Wallis1TransverseMercator), 2, 0, 1, 5,
         kCenterFixedLongitudeFree, transverse, 0, Wgs84()},
        {"Wallis 2 transverse Mercator", 0, {"Wallis 2 transverse Mercator"}, {"Wallis 2"},
         typeid(Mercator::Wallis2TransverseMercator), 2, 0, 1, 5, kCenterFixedLongitudeFree, transverse, 0, Wgs84()},
        {"UTM", 0, {"UTM", "Universal Transverse Mercator"}, {"UTM", "Universal Transverse Mercator"}, typeid(Mercator::UTM),
         4, 0, 1, 5, kCenterFixedLongitudeFree, ProjectionCenter(0, -2.1467549799530254, kHalfPi), 1, Wgs84()},
        {"Mercator", 0, {"Mercator", "Wright"}, {"Mercator", "Wright"}, typeid(Mercator::MercatorEquatorial), 1, 1, 0, 7, kNone,
         normal, 0, UnitSphere()},
        {"Mercator", 1, {"ellipsoidal Mercator"}, {"ellipsoidal Mercator"}, typeid(Mercator::MercatorEllipsoidal), 1, 0, 1, 5,
         kNone, normal, 0, Wgs84()},
        {"Mercator", 2,
         {"Hotine", "ellipsoidal oblique Mercator", "rectified skew orthomorphic", "oblique cylindric orthomorphic"},
         {"Hotine", "ellipsoidal oblique Mercator", "rectified skew orthomorphic", "oblique orthomorphic"},
         typeid(Mercator::MercatorHotine), 4, 1, 1, 4, kNone, ProjectionCenter(kQuarterPi, 0, kQuarterPi), 1, Wgs84()},
        {"Mercator", 3,
         {"ellipsoidal transverse Mercator", "Gauss-Krüger", "Gauss conformal", "Gauss Hannover",
          "transverse cylindric orthomorphic"},
         {"ellipsoidal transverse Mercator", "Gauss-Krüger", "Gauss conformal", "Gauss Hannover", "transverse orthomorphic"},
         typeid(Mercator::MercatorTransverseEllipsoidal), 2, 0, 1, 7, kNone, transverse, 1, Wgs84()},
    };
}

AspectFlags ExpectedFlags(Restriction r, const std::shared_ptr<const ProjectionParameterArray>& defaults) {
    const AspectFlags::Mask none(defaults->Count(), false);
    switch (r) {
    case kCenterFixedLongitudeFree: return AspectFlags::Make(false, true, false, defaults, none);
    case kDatumAndCenterFixed: return AspectFlags::Make(true, true, true, defaults, none);
    default: return AspectFlags::Make(false, false, false, defaults, none);
    }
}

std::string ErrorText(const std::function<void()>& make) {
    try {
        make();
    } catch (const ProjectionFactoryError& e) {
        return e.what();
    }
    return "nothing thrown";
}

const char* kCenterRefused = "ProjectionFactoryError: This projection center is not allowed for this projection.";
const char* kDatumRefused = "ProjectionFactoryError: This datum isn't allowed for projection.";

TEST(MercatorCatalogue, EveryNameFindsItsDescriptorAndAspect) {
    int names = 0;
    for (const Declaration& d : Declarations()) {
        const auto descriptor = ProjectionManager::FindDescriptor(UTF8String(d.descriptorName));
        EXPECT_EQ(descriptor->GetName(), UTF8String(d.descriptorName));
        EXPECT_EQ(descriptor->GetGroupName(), UTF8String("Mercator"));
        EXPECT_EQ(descriptor->GetNote(), UTF8String());
        EXPECT_EQ(descriptor->GetKind(), 768);
        for (const char* name : d.names) {
            const auto entry = ProjectionManager::FindEntry(UTF8String(name));
            EXPECT_EQ(entry->descriptor, descriptor) << name;
            ASSERT_FALSE(entry->aspects.empty()) << name;
            EXPECT_EQ(entry->aspects.front(), d.aspectIndex) << name;
            ++names;
        }
    }
    EXPECT_EQ(names, 20);
    // The descriptors' own short names and the counts of their aspect lists.
    EXPECT_EQ(ProjectionManager::FindDescriptor(UTF8String("Wright"))->GetAspectList()->Count(), 4u);
    EXPECT_EQ(ProjectionManager::FindDescriptor(UTF8String("complex latitude plane"))->GetShortName(),
              UTF8String("complex latitude plane"));
    // The bytes of "Gauss-Krüger" are UTF-8: ü is C3 BC.
    EXPECT_EQ(ProjectionManager::FindEntry(UTF8String("Gauss-Kr\xC3\xBCger"))->aspects.front(), 3u);
}

TEST(MercatorCatalogue, MenuOnlyNamesDoNotResolve) {
    for (const char* name : {"Wallis 1", "Wallis 2", "Thompson", "oblique orthomorphic", "transverse orthomorphic",
                             "Gauss-Kruger", "mercator"}) {
        try {
            ProjectionManager::FindEntry(UTF8String(name));
            ADD_FAILURE() << name << " resolves";
        } catch (const ProjectionManagerError& e) {
            EXPECT_EQ(e.Code(), ProjectionManagerError::kNoSuchName) << name;
        }
    }
}

// The family's declaration table, row by row: kind, boundary mode, datum requirement, property
// byte, restrictions, code 0, names, centre, parameters; and the class each factory makes, whose
// property queries are the byte's bits.
TEST(MercatorCatalogue, EachAspectIsDeclaredAsTheTableSaysAndMakesItsClass) {
    for (const Declaration& d : Declarations()) {
        SCOPED_TRACE(d.names.front());
        const auto list = ProjectionManager::FindDescriptor(UTF8String(d.descriptorName))->GetAspectList();
        const auto factory = list->At(d.aspectIndex);
        ASSERT_TRUE(factory);
        EXPECT_EQ(factory->GetVersion(), 0);
        EXPECT_EQ(factory->GetAspect()->GetKind(), d.kind);
        EXPECT_EQ(factory->GetAspectCode(), d.boundaryMode);
        EXPECT_EQ(factory->GetAspect()->GetAspectDatum()->GetKind(), d.datumKind);
        EXPECT_EQ(factory->GetProperties(), d.flags);
        EXPECT_EQ(factory->GetAspectFlags(), ExpectedFlags(d.restriction, factory->GetDefaultValues()));
        EXPECT_TRUE(factory->GetDefaultCenter().Equals(d.center));
        EXPECT_EQ(factory->GetDefaultValues()->Count(), d.parameterCount);
        EXPECT_TRUE(factory->GetDefaultInterruption()->IsNil());
        EXPECT_EQ(factory->GetPrimeMeridian(), 0);
        ASSERT_EQ(factory->MenuNameCount(), d.names.size());
        for (std::size_t k = 0; k < d.names.size(); ++k) {
            EXPECT_EQ(factory->MenuName(k), UTF8String(d.names[k]));
            EXPECT_EQ(factory->FullName(k), UTF8String(d.menuNames[k]));
        }

        const auto projection = Make(d.names.front(), d.datum);
        EXPECT_EQ(typeid(*projection), d.aspectClass);
        EXPECT_EQ(projection->HasInverse(), (d.flags & 1) != 0);
        EXPECT_EQ(projection->HasFlag1(), (d.flags & 2) != 0);
        EXPECT_EQ(projection->IsConformal(), (d.flags & 4) != 0);
        EXPECT_EQ(projection->IsEqualArea(), (d.flags & 8) != 0);
        EXPECT_EQ(projection->IsEquidistant(), (d.flags & 16) != 0);
        EXPECT_EQ(projection->GetVersion(), 768);
        // A clone is an equal, separate object.
        const auto clone = projection->Clone();
        EXPECT_NE(clone.get(), projection.get());
        EXPECT_EQ(typeid(*clone), d.aspectClass);
        const Spherical p(0.3, 0.05, 0.0);
        EXPECT_EQ(clone->Forward(p), projection->Forward(p));
    }
}

TEST(MercatorCatalogue, DefaultExtentsAndParameters) {
    const auto mercator = ProjectionManager::FindDescriptor(UTF8String("Mercator"))->GetAspectList();
    const auto* square = dynamic_cast<const CornersUserPathSpec*>(mercator->At(0)->GetExtentSpec().get());
    ASSERT_TRUE(square);
    // The latitude whose spherical Mercator ordinate is π: the default map is a square.
    const double B = (2 * std::atan(std::exp(lum::kPi)) - kHalfPi) * lum::kDegreesPerRadian;
    EXPECT_NEAR(square->North(), 85.0511287798066, 1e-12);
    EXPECT_NEAR(square->North(), B, 1e-13);
    EXPECT_EQ(square->South(), -square->North());
    EXPECT_EQ(square->West(), -180);
    EXPECT_EQ(square->East(), 180);
    const auto* band = dynamic_cast<const CornersUserPathSpec*>(mercator->At(1)->GetExtentSpec().get());
    ASSERT_TRUE(band);
    EXPECT_EQ(band->North(), 88);
    EXPECT_EQ(band->South(), -88);
    for (std::uint32_t i : {2u, 3u}) {
        EXPECT_TRUE(dynamic_cast<const GlobalUserPathSpec*>(mercator->At(i)->GetExtentSpec().get())) << i;
        // Each aspect has its own scale factor, 1 by default, guarded by the nominal-scale filter.
        const auto* k0 = dynamic_cast<const RealParameterValue*>(mercator->At(i)->GetDefaultValues()->Value(0).get());
        ASSERT_TRUE(k0) << i;
        EXPECT_EQ(k0->GetLabel(), UTF8String("Scale factor along central meridian"));
        EXPECT_EQ(k0->GetValue(), 1);
        EXPECT_TRUE(dynamic_cast<const Mercator::MercatorNominalScale*>(k0->GetFilter().get())) << i;
    }
    EXPECT_NE(mercator->At(2)->GetDefaultValues()->Value(0), mercator->At(3)->GetDefaultValues()->Value(0));

    const auto utm = FactoryOf("UTM")->GetDefaultValues();
    const auto* zone = dynamic_cast<const StringParameterValue*>(utm->Value(0).get());
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->GetLabel(), UTF8String("UTM Zone"));
    EXPECT_EQ(zone->GetValue(), UTF8String("10T"));
    EXPECT_TRUE(dynamic_cast<const Mercator::MercatorZoneFilter*>(zone->GetFilter().get()));
    for (const char* name : {"UTM", "Web maps Mercator", "Wallis 2 transverse Mercator", "Gauss-Schreiber"})
        EXPECT_TRUE(dynamic_cast<const GlobalUserPathSpec*>(FactoryOf(name)->GetExtentSpec().get())) << name;
}

// UTM, Wallis 1, Wallis 2 and Thompson let the centre move along the equator only.
TEST(MercatorCatalogue, ZoneAndWallisAspectsRefuseACentreOffTheirParallel) {
    for (const char* name : {"UTM", "complex latitude plane", "Wallis 2 transverse Mercator", "Thompson transverse Mercator"}) {
        SCOPED_TRACE(name);
        const auto factory = FactoryOf(name);
        const ProjectionCenter standard = factory->GetDefaultCenter();
        const std::shared_ptr<const ProjectionParameterArray> defaults = factory->GetDefaultValues()->Clone();
        const auto create = [&](const ProjectionCenter& c) { factory->Create(Wgs84(), c, c, defaults); };
        for (double longitude : {0.0, 2.5, -3.0}) {
            EXPECT_NO_THROW(create(ProjectionCenter(standard.GetLatitude(), longitude, standard.GetRotation())));
        }
        EXPECT_EQ(ErrorText([&] { create(ProjectionCenter(0.1, standard.GetLongitude(), standard.GetRotation())); }),
                  kCenterRefused);
        EXPECT_EQ(ErrorText([&] { create(ProjectionCenter(standard.GetLatitude(), standard.GetLongitude(), 0)); }),
                  kCenterRefused);
        // Any datum: the aspect does not restrict it.
        EXPECT_NO_THROW(factory->Create(UnitSphere(), standard, standard, defaults));
    }
    // Only the second centre is checked; UTM takes its centre from its zone whatever comes first.
    const auto factory = FactoryOf("UTM");
    const ProjectionCenter standard = factory->GetDefaultCenter();
    const auto utm = factory->Create(Wgs84(), ProjectionCenter(1, 2, 3), standard, WithText(*factory, "33U"));
    EXPECT_TRUE(utm->GetCenter().Equals(ProjectionCenter(0, 15 * lum::kRadiansPerDegree, kHalfPi)));
    EXPECT_TRUE(utm->GetCenter2().Equals(utm->GetCenter()));
}

TEST(MercatorCatalogue, WebMapsTakeOnlyWgs84AndTheirOwnCentre) {
    const auto factory = FactoryOf("Web maps Mercator");
    const ProjectionCenter origin(0, 0, 0);
    const std::shared_ptr<const ProjectionParameterArray> none = factory->GetDefaultValues()->Clone();
    EXPECT_NO_THROW(factory->Create(Wgs84(), origin, origin, none));
    EXPECT_NO_THROW(factory->Create(std::make_shared<const Datum>(Datum::WGS84()), origin, origin, none));
    for (const auto& datum : {UnitSphere(), std::make_shared<const Datum>(Datum::FromName(UTF8String("WGS 72")))})
        EXPECT_EQ(ErrorText([&] { factory->Create(datum, origin, origin, none); }), kDatumRefused);
    for (const ProjectionCenter& c : {ProjectionCenter(0, 0.1, 0), ProjectionCenter(0.1, 0, 0), ProjectionCenter(0, 0, 0.1)})
        EXPECT_EQ(ErrorText([&] { factory->Create(Wgs84(), c, c, none); }), kCenterRefused);
}

TEST(MercatorCatalogue, UnrestrictedAspectsTakeAnyCentreAndDatumButCountAndKindOfParameters) {
    for (const char* name : {"Mercator", "ellipsoidal Mercator", "Hotine", "Gauss-Krüger", "Gauss-Schreiber"}) {
        SCOPED_TRACE(name);
        const auto factory = FactoryOf(name);
        const ProjectionCenter elsewhere(0.2, -1.0, 0.7);
        EXPECT_NO_THROW(factory->Create(Wgs84(), elsewhere, elsewhere, factory->GetDefaultValues()->Clone()));
        EXPECT_NO_THROW(factory->Create(UnitSphere(), elsewhere, elsewhere, factory->GetDefaultValues()->Clone()));
        std::shared_ptr<ProjectionParameterArray> more = factory->GetDefaultValues()->Clone();
        more->Append(std::make_shared<RealParameterValue>(UTF8String("extra"), 1.0), 1, 1);
        EXPECT_EQ(ErrorText([&] { factory->Create(Wgs84(), elsewhere, elsewhere, more); }),
                  "ProjectionFactoryError: Wrong number of parameters supplied.");
    }
    const auto factory = FactoryOf("Gauss-Krüger");
    auto text = std::make_shared<ProjectionParameterArray>();
    text->Append(std::make_shared<StringParameterValue>(UTF8String("Scale factor along central meridian"), UTF8String("1"),
                                                        std::make_shared<StringFilter>()),
                 1, 1);
    const ProjectionCenter c = factory->GetDefaultCenter();
    EXPECT_EQ(ErrorText([&] { factory->Create(Wgs84(), c, c, text); }), "ProjectionFactoryError: Incorrect parameter type supplied.");
}

}  // namespace
