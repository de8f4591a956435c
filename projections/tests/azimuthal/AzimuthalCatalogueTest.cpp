// The azimuthal family's first part in the catalogue: every registered name finds its descriptor,
// each aspect and preset is declared as the family's table says (kind, aspect code, datum,
// property byte, flags, code 0, centre, extent) and makes its class; presets map as their base
// with their values.

#include "AzimuthalTestSupport.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/aspects/Aspect.h"
#include "catalogue/registry/ProjectionManagerError.h"
#include "projections/azimuthal/AzimuthalEquidistant.h"
#include "projections/azimuthal/Gnomonic.h"
#include "projections/azimuthal/LambertAzimuthal.h"
#include "projections/azimuthal/Orthographic.h"
#include "projections/azimuthal/Perspective.h"
#include "projections/azimuthal/Stereographic.h"
#include "projections/azimuthal/TiltedPerspective.h"
#include "projections/azimuthal/TwoPoint.h"
#include "projections/azimuthal/Wiechel.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

namespace {

using namespace AzimuthalTest;

// One aspect or preset as declared. A preset (version 768) fixes its parameters.
struct Declaration {
    const char* descriptor;
    std::size_t aspect;
    std::vector<const char*> names;  // the registry's names, then what menus show for each
    std::vector<const char*> shortNames;
    const std::type_info& aspectClass;
    std::int32_t kind;
    std::int32_t code;
    std::int32_t datumKind;
    std::uint8_t properties;
    bool preset;
    ProjectionCenter centre;
    std::size_t parameters;
    double extentRadius;  // degrees; 0 for the whole globe
    double extentLatitude;
};

std::vector<Declaration> Declarations() {
    const ProjectionCenter north(kHalfPi, 0, 0), origin(0, 0, 0), james(0.41015237421866746, 0.2617993877991494, 0);
    const ProjectionCenter twilight(0.41015237421866746, 0, 0);
    return {
        {"AMS lunar", 0, {"AMS lunar"}, {"AMS lunar"}, typeid(FarsidePerspectivePolar), 0, 1, 0, 0, true, origin, 1, 0, 0},
        {"James far-side perspective", 0, {"James far-side perspective"}, {"James"}, typeid(JamesPerspectivePolar), 0, 1, 0, 1, false,
         james, 1, 113.5, 0},
        {"Fischer far-side perspective", 0, {"Fischer far-side perspective"}, {"Fischer"}, typeid(FarsidePerspectivePolar), 0, 1, 0, 0,
         true, north, 1, 0, 0},
        {"Lowry", 0, {"Lowry"}, {"Lowry"}, typeid(FarsidePerspectivePolar), 0, 1, 0, 0, true, north, 1, 0, 0},
        {"Gretschel", 0, {"Gretschel"}, {"Gretschel"}, typeid(FarsidePerspectivePolar), 0, 1, 0, 0, true, north, 1, 0, 0},
        {"Clarke twilight", 0, {"Clarke twilight"}, {"Clarke twilight"}, typeid(FarsidePerspectivePolar), 0, 1, 0, 0, true, twilight, 1,
         108, 0},
        {"far-side perspective", 0, {"far-side perspective"}, {"far-side perspective"}, typeid(FarsidePerspectivePolar), 0, 1, 0, 1, false,
         north, 1, 0, 0},
        {"Lambert azimuthal equal-area", 0, {"Lambert azimuthal equal-area", "zenithal equal-area", "zenithal equivalent"},
         {"Lambert equal-area", "zenithal equal-area", "zenithal equivalent"}, typeid(LambertAzimuthalPolar), 0, 0, 0, 9, false, north,
         0, 0, 0},
        {"Wiechel", 0, {"Wiechel"}, {"Wiechel"}, typeid(WeichelPolar), 0, 0, 0, 8, false, north, 0, 0, 0},
        {"stereographic", 0, {"stereographic", "planisph\xC3\xA6rium"}, {"stereographic", "planisph\xC3\xA6rium"},
         typeid(StereographicPolar), 0, 1, 0, 4, false, north, 0, 120, 0},
        {"Lorgna", 0, {"Lorgna"}, {"Lorgna"}, typeid(LambertAzimuthalPolar), 0, 0, 0, 8, true, north, 0, 0, 0},
        {"azimuthal equidistant", 0, {"azimuthal equidistant", "Postel", "zenithal equidistant"},
         {"equidistant", "Postel", "zenithal equidistant"}, typeid(AzimuthalEquidistantPolar), 0, 0, 0, 17, false, north, 0, 0, 0},
        {"Airy", 0, {"Airy"}, {"Airy"}, typeid(AiryPolar), 0, 1, 0, 0, false, north, 1, 120, 0},
        {"orthographic", 0, {"orthographic", "analemma"}, {"orthographic", "analemma"}, typeid(OrthographicPolar), 0, 0, 0, 1, false,
         north, 0, 0, 0},
        {"gnomonic", 0, {"gnomonic", "gnomic", "horologium", "central"}, {"gnomonic", "gnomic", "horologium", "central"},
         typeid(GnomonicPolar), 0, 1, 0, 0, false, north, 0, 60, 0},
        {"gnomonic", 1, {}, {"gnomonic"}, typeid(GnomonicEllipsoidalPolar), 0, 1, 1, 1, false, north, 0, 60, 90},
        {"gnomonic", 2, {}, {"gnomonic"}, typeid(GnomonicEllipsoidalOblique), 3, 1, 1, 1, false, {0.8984726962000035, 0, 0}, 0, 60,
         51.4786935},
        {"two-point equidistant", 0, {"two-point equidistant", "doubly equidistant"}, {"two-point equidistant", "doubly equidistant"},
         typeid(TwoPointEquidistant), 6, 1, 0, 16, false, {}, 2, 0, 0},
        {"two-point azimuthal", 0, {"two-point azimuthal", "doubly azimuthal", "orthodromic", "Close", "McCaw", "Immler"},
         {"two-point azimuthal", "doubly azimuthal", "orthodromic", "Close", "McCaw", "Immler"}, typeid(TwoPointAzimuthal), 6, 1, 0, 0,
         false, {}, 2, 60, 0},
        {"vertical perspective", 0, {"vertical perspective"}, {"vertical perspective"}, typeid(PerspectivePolar), 0, 1, 0, 1, false, north,
         1, 0, 0},
        {"tilted perspective", 0, {"tilted perspective"}, {"tilted perspective"}, typeid(TiltedPerspective), 0, 0, 0, 1, false, north, 3,
         0, 0},
    };
}

TEST(AzimuthalCatalogue, EveryNameFindsItsDescriptorAndAspect) {
    for (const Declaration& d : Declarations()) {
        const auto descriptor = ProjectionManager::FindDescriptor(UTF8String(d.descriptor));
        EXPECT_EQ(descriptor->GetKind(), 768) << d.descriptor;
        // A preset's note names its base.
        if (!d.preset) {
            EXPECT_EQ(descriptor->GetNote(), UTF8String()) << d.descriptor;
        }
        for (const char* name : d.names) {
            const auto entry = ProjectionManager::FindEntry(UTF8String(name));
            EXPECT_EQ(entry->descriptor, descriptor) << name;
            ASSERT_FALSE(entry->aspects.empty()) << name;
            EXPECT_EQ(entry->aspects.front(), d.aspect) << name;
        }
    }
    EXPECT_EQ(ProjectionManager::FindDescriptor(UTF8String("gnomonic"))->GetAspectList()->Count(), 3u);
    EXPECT_EQ(ProjectionManager::FindDescriptor(UTF8String("Postel"))->GetShortName(), UTF8String("equidistant"));
    EXPECT_EQ(ProjectionManager::FindDescriptor(UTF8String("James far-side perspective"))->GetGroupName(), UTF8String("perspective"));
    EXPECT_EQ(ProjectionManager::FindDescriptor(UTF8String("Lowry"))->GetGroupName(), UTF8String("perspective"));
    EXPECT_EQ(ProjectionManager::FindDescriptor(UTF8String("Airy"))->GetGroupName(), UTF8String());
    // Menu-only names and near misses do not resolve.
    for (const char* name : {"James", "Fischer", "equidistant", "Lambert equal-area", "planisphaerium", "Weichel", "Two-point azimuthal"}) {
        try {
            ProjectionManager::FindEntry(UTF8String(name));
            ADD_FAILURE() << name << " resolves";
        } catch (const ProjectionManagerError& e) {
            EXPECT_EQ(e.Code(), ProjectionManagerError::kNoSuchName) << name;
        }
    }
}

TEST(AzimuthalCatalogue, EachAspectAndPresetIsDeclaredAsTheTableSaysAndMakesItsClass) {
    for (const Declaration& d : Declarations()) {
        SCOPED_TRACE(std::string(d.descriptor) + " aspect " + std::to_string(d.aspect));
        const auto factory = ProjectionManager::FindDescriptor(UTF8String(d.descriptor))->GetAspectList()->At(d.aspect);
        ASSERT_TRUE(factory);
        EXPECT_EQ(factory->GetVersion(), d.preset ? 768 : 0);
        EXPECT_EQ(factory->GetAspect()->GetKind(), d.kind);
        EXPECT_EQ(factory->GetAspectCode(), d.code);
        EXPECT_EQ(factory->GetAspect()->GetAspectDatum()->GetKind(), d.datumKind);
        EXPECT_EQ(factory->GetProperties(), d.properties);
        const auto defaults = factory->GetDefaultValues();
        EXPECT_EQ(defaults->Count(), d.parameters);
        if (!d.preset) {
            EXPECT_EQ(factory->GetAspectFlags(), AspectFlags::Make(false, false, false, defaults, AspectFlags::Mask(defaults->Count(), false)));
        }
        if (d.kind != 6) {
            EXPECT_TRUE(factory->GetDefaultCenter().Equals(d.centre));
        }
        EXPECT_TRUE(factory->GetDefaultInterruption()->IsNil());
        EXPECT_EQ(factory->GetPrimeMeridian(), 0);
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
        }

        const auto datum = d.datumKind == 1 ? WGS84() : Sphere();
        ProjectionCenter centre = factory->GetDefaultCenter();
        factory->ConstrainCenter(centre, *defaults);
        const auto projection = factory->Create(datum, centre, centre, defaults->Clone());
        EXPECT_EQ(typeid(*projection), d.aspectClass);
        EXPECT_EQ(projection->HasInverse(), (d.properties & 1) != 0);
        EXPECT_EQ(projection->IsConformal(), (d.properties & 4) != 0);
        EXPECT_EQ(projection->IsEqualArea(), (d.properties & 8) != 0);
        EXPECT_EQ(projection->IsEquidistant(), (d.properties & 16) != 0);
        EXPECT_EQ(projection->GetVersion(), 768);
        const auto clone = projection->Clone();
        EXPECT_NE(clone.get(), projection.get());
        EXPECT_EQ(typeid(*clone), d.aspectClass);
        const Spherical p(1.2, 0.05, 0.0);
        const Vector2 a = clone->Forward(p), b = projection->Forward(p);
        EXPECT_TRUE(a == b || (a.x != a.x && b.x != b.x)) << a << " " << b;
    }
}

TEST(AzimuthalCatalogue, PresetsFixTheirValuesOverTheirBase) {
    const struct {
        const char* preset;
        double distance;
    } farside[] = {{"AMS lunar", 1.53748}, {"Fischer far-side perspective", 1.7519383938841089}, {"Lowry", 1.6858},
                   {"Gretschel", (std::sqrt(5.0) + 1) / 2}, {"Clarke twilight", 1.4}};
    for (const auto& f : farside) {
        const auto* value = dynamic_cast<const RealParameterValue*>(FactoryOf(f.preset)->GetDefaultValues()->Value(0).get());
        ASSERT_TRUE(value) << f.preset;
        EXPECT_EQ(value->GetLabel(), UTF8String(AzimuthalFamily::Perspective::kCentreDistance));
        EXPECT_DOUBLE_EQ(value->GetValue(), f.distance) << f.preset;
        // The preset maps as its base does with that distance.
        const auto base = Make("far-side perspective", {{AzimuthalFamily::Perspective::kCentreDistance, f.distance}});
        const auto preset = Make(f.preset);
        for (const Spherical& p : {Spherical(1.2, 0.3, 0), Spherical(0.9, -2.0, 0)}) EXPECT_EQ(preset->Forward(p), base->Forward(p)) << f.preset;
    }
    const auto lorgna = Make("Lorgna"), lambert = Make("Lambert azimuthal equal-area");
    EXPECT_EQ(lorgna->Forward({0.3, 1.0, 0}), lambert->Forward({0.3, 1.0, 0}));
}

}  // namespace
