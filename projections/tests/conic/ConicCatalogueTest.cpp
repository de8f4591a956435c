// The conic family in the catalogue: every registered name finds its descriptor of the conic
// class, each aspect and preset is declared as the family's table says (kind, datum, property
// byte, parameters, centre, extent, names) and makes its class; presets note their base, lock
// their parallels and map as their base with their values.

#include "ConicTestSupport.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/aspects/Aspect.h"
#include "projections/conic/AlbersConic.h"
#include "projections/conic/BipolarOblique.h"
#include "projections/conic/EquidistantConic.h"
#include "projections/conic/LambertConformalConic.h"
#include "projections/conic/PerspectiveConic.h"
#include "projections/conic/SmallConics.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using namespace ConicTest;

struct Declaration {
    const char* descriptor;
    std::size_t aspect;
    std::vector<const char*> names;  // the registry's names, then what menus show for each
    std::vector<const char*> shortNames;
    const std::type_info& aspectClass;
    std::int32_t kind;
    std::int32_t datumKind;
    std::uint8_t properties;
    bool preset;
    std::vector<double> defaults;  // degrees
    double extentRadius;           // degrees about the north pole; 0 for the whole globe
};

std::vector<Declaration> Declarations() {
    const double third = std::asin(0.3333333333333333) / kDegree;
    return {
        {"Tissot equal-area conic", 0, {"Tissot equal-area conic", "périgonale equal-area conic", "optimized Albers"},
         {"Tissot", "périgonale equal-area", "optimized Albers"}, typeid(TissotConicEquatorial), 1, 0, 8, false, {24 + 34 / 60.0, 49 + 25 / 60.0}, 0},
        {"bipolar oblique conic conformal", 0, {"bipolar oblique conic conformal"}, {"bipolar oblique conformal"}, typeid(BipolarOblique), 5, 0, 4,
         false, {}, 0},
        {"Braun stereographic conic", 0, {"Braun stereographic conic"}, {"Braun"}, typeid(BraunConicEquatorial), 1, 0, 0, false, {}, 0},
        {"Herschel conformal conic", 0, {"Herschel conformal conic"}, {"Herschel"}, typeid(LambertEquatorial), 1, 0, 4, true, {third, third, third}, 165},
        {"perspective conic", 0, {"perspective conic"}, {"perspective"}, typeid(PerspectiveConicEquatorial), 1, 0, 1, false, {40, 20, 60}, 100},
        {"Lambert equal-area conic", 0, {"Lambert equal-area conic"}, {"Lambert equal-area"}, typeid(AlbersEquatorial), 1, 0, 8, true, {45, 45, 90}, 0},
        {"Lambert conformal conic", 0, {"Lambert conformal conic", "Harding", "conical orthomorphic"}, {"Lambert conformal", "Harding", "conical orthomorphic"},
         typeid(LambertEquatorial), 1, 0, 5, false, {0, 30, 60}, 120},
        {"Lambert conformal conic", 1, {"ellipsoidal Lambert conformal conic", "Gauss conformal conic", "Boole"},
         {"ellipsoidal Lambert conformal", "Gauss", "Boole"}, typeid(LambertEllipsoidalEquatorial), 1, 1, 5, false, {0, 30, 60}, 120},
        {"equidistant conic", 0, {"equidistant conic", "simple conic"}, {"equidistant", "simple conic"}, typeid(EquidistantConicEquatorial), 1, 0, 16,
         false, {0, 20, 60}, 0},
        {"equidistant conic", 1, {}, {"equidistant"}, typeid(EllipsoidalEquidistantConicEquatorial), 1, 1, 16, false, {0, 32.5, 47.5}, 0},
        {"Albers equal-area conic", 0, {"Albers equal-area conic"}, {"Albers"}, typeid(AlbersEquatorial), 1, 0, 9, false, {0, 29.5, 45.5}, 0},
        {"Albers equal-area conic", 1, {}, {"Albers"}, typeid(EllipsoidalAlbersEquatorial), 1, 1, 8, false, {0, 29.5, 45.5}, 0},
    };
}

TEST(ConicCatalogue, NamesFindTheirDescriptorsOfTheConicClass) {
    for (const Declaration& d : Declarations()) {
        const auto descriptor = ProjectionManager::FindDescriptor(UTF8String(d.descriptor));
        EXPECT_EQ(descriptor->GetProjectionClass()->GetName(), ProjectionClass::MakeConic()->GetName()) << d.descriptor;
        EXPECT_EQ(descriptor->GetGroupName(), UTF8String()) << d.descriptor;
        for (const char* name : d.names) {
            const auto entry = ProjectionManager::FindEntry(UTF8String(name));
            EXPECT_EQ(entry->descriptor, descriptor) << name;
            ASSERT_FALSE(entry->aspects.empty()) << name;
            EXPECT_EQ(entry->aspects.front(), d.aspect) << name;
        }
    }
    EXPECT_EQ(ProjectionManager::FindDescriptor(UTF8String("Albers equal-area conic"))->GetAspectList()->Count(), 2u);
    EXPECT_EQ(ProjectionManager::FindDescriptor(UTF8String("Boole"))->GetName(), UTF8String("Lambert conformal conic"));
    EXPECT_EQ(ProjectionManager::FindDescriptor(UTF8String("optimized Albers"))->GetName(), UTF8String("Tissot conic"));
    EXPECT_EQ(ProjectionManager::FindDescriptor(UTF8String("Herschel conformal conic"))->GetNote(), UTF8String("Lambert conformal conic"));
    EXPECT_EQ(ProjectionManager::FindDescriptor(UTF8String("Lambert equal-area conic"))->GetNote(), UTF8String("Albers equal-area conic"));
}

TEST(ConicCatalogue, EachAspectAndPresetIsDeclaredAsTheTableSaysAndMakesItsClass) {
    for (const Declaration& d : Declarations()) {
        SCOPED_TRACE(std::string(d.descriptor) + " aspect " + std::to_string(d.aspect));
        const auto factory = ProjectionManager::FindDescriptor(UTF8String(d.descriptor))->GetAspectList()->At(d.aspect);
        ASSERT_TRUE(factory);
        EXPECT_EQ(factory->GetVersion(), d.preset ? 768 : 0);
        EXPECT_EQ(factory->GetAspect()->GetKind(), d.kind);
        EXPECT_EQ(factory->GetAspect()->GetAspectDatum()->GetKind(), d.datumKind);
        EXPECT_EQ(factory->GetProperties(), d.properties);
        const auto defaults = factory->GetDefaultValues();
        ASSERT_EQ(defaults->Count(), d.defaults.size());
        for (std::size_t i = 0; i < d.defaults.size(); ++i) {
            const auto* value = dynamic_cast<const LatitudeParameterValue*>(defaults->Value(i).get());
            ASSERT_TRUE(value);
            EXPECT_NEAR(value->GetValue(), d.defaults[i], 1e-13);
            EXPECT_TRUE(dynamic_cast<const StandardParallelWithPolesFilter*>(value->GetFilter().get()));
        }
        if (!d.preset) {
            EXPECT_EQ(factory->GetAspectFlags(), AspectFlags::Make(false, false, false, defaults, AspectFlags::Mask(defaults->Count(), false)));
        }
        EXPECT_TRUE(factory->GetDefaultInterruption()->IsNil());
        ASSERT_EQ(factory->MenuNameCount(), d.shortNames.size());
        for (std::size_t k = 0; k < d.shortNames.size(); ++k) {
            if (!d.names.empty()) {
                EXPECT_EQ(factory->MenuName(k), UTF8String(d.names[k]));
            }
            EXPECT_EQ(factory->FullName(k), UTF8String(d.shortNames[k]));
        }
        const auto extent = factory->GetExtentSpec();
        if (d.extentRadius == 0) {
            EXPECT_TRUE(dynamic_cast<const GlobalUserPathSpec*>(extent.get()));
        } else {
            const auto* circle = dynamic_cast<const SmallCircleUserPathSpec*>(extent.get());
            ASSERT_TRUE(circle);
            EXPECT_EQ(circle->Radius(), d.extentRadius);
            EXPECT_EQ(circle->Center().latitude, 90);
        }
        const auto datum = d.datumKind == 1 ? WGS84() : Sphere();
        const ProjectionCenter centre = factory->GetDefaultCenter();
        const auto projection = factory->Create(datum, centre, centre, defaults->Clone());
        EXPECT_EQ(typeid(*projection), d.aspectClass);
        EXPECT_EQ(projection->HasInverse(), (d.properties & 1) != 0);
        EXPECT_EQ(projection->IsConformal(), (d.properties & 4) != 0);
        EXPECT_EQ(projection->IsEqualArea(), (d.properties & 8) != 0);
        EXPECT_EQ(projection->IsEquidistant(), (d.properties & 16) != 0);
        const auto clone = projection->Clone();
        EXPECT_EQ(typeid(*clone), d.aspectClass);
        const Spherical p(0.6, -1.2, 0.0);
        const Vector2 a = clone->Forward(p), b = projection->Forward(p);
        EXPECT_TRUE(a == b || (a.x != a.x && b.x != b.x)) << a << " " << b;
    }
}

TEST(ConicCatalogue, PresetsMapAsTheirBaseWithTheirValues) {
    const double third = lum::Asin(0.3333333333333333).ToScalar() * lum::kDegreesPerRadian;
    const auto herschel = Make("Herschel conformal conic"), lambert = Make("Lambert conformal conic", Cone(third, third, third));
    const auto lambertEA = Make("Lambert equal-area conic"), albers = Make("Albers equal-area conic", Cone(45, 45, 90));
    for (const Spherical& p : {Spherical(1.2, 0.3, 0), Spherical(-0.9, -2.0, 0), Spherical(0.1, 3.0, 0)}) {
        EXPECT_EQ(herschel->Forward(p), lambert->Forward(p));
        EXPECT_EQ(lambertEA->Forward(p), albers->Forward(p));
    }
    // The presets declare no inverse; their maps invert by their base's exact formulas.
    for (const char* name : {"Herschel conformal conic", "Lambert equal-area conic"}) {
        const auto full = Full(name, ProjectionCenter(0, 0, 0), FactoryOf(name)->GetDefaultValues());
        for (const Spherical& p : {Spherical(1.2, 0.3, 0), Spherical(-0.5, -2.0, 0), Spherical(0.1, 3.0, 0)})
            EXPECT_LT(AngularError(full->Inverse(full->Forward(p)), p), 1e-12) << name;
    }
}

}  // namespace
