// The azimuthal family's second part in the catalogue: every name finds its descriptor, each
// aspect is declared as the family's table says (class, kind, aspect code, datum, property byte,
// parameters, centre, extent, version) and makes its class; the Berghaus preset fixes its count.

#include "AzimuthalTestSupport.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/aspects/Aspect.h"
#include "projection/parameters/IntegerParameterValues.h"
#include "projections/azimuthal/MillerOblated.h"
#include "projections/azimuthal/PolygonQuasiazimuthal.h"
#include "projections/azimuthal/RadialLaws.h"
#include "projections/azimuthal/RegularStar.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using namespace AzimuthalTest;

struct Declaration {
    const char* name;
    const char* shortName;
    const char* group;
    const std::type_info& aspectClass;
    std::int32_t kind, code;
    std::uint8_t properties;
    std::size_t parameters;
    ProjectionCenter centre;
    double extentRadius;  // 0: the whole globe, -1: corners
    bool preset;
};

TEST(AzimuthalTwoCatalogue, EachEntryIsDeclaredAsTheTableSaysAndMakesItsClass) {
    const ProjectionCenter north(kHalfPi, 0, 0), miller(0.3141592653589793, 0.3490658503988659, 0);
    const Declaration declarations[] = {
        {"quasiazimuthal equal-area polygon", "equal-area polygon", "", typeid(PolygonQuasiazimuthalPolar), 0, 0, 8, 1, north, 0, false},
        {"regular star", "regular star", "", typeid(RegularStarPolar), 0, 0, 0, 1, north, 0, false},
        {"Berghaus star", "Berghaus star", "", typeid(RegularStarPolar), 0, 0, 0, 1, north, 0, true},
        {"fisheye", "fisheye", "", typeid(FisheyePolar), 0, 0, 0, 2, north, 0, false},
        {"Breusing harmonic", "harmonic", "Breusing", typeid(BreusingHarmonicPolar), 0, 0, 0, 1, north, 0, false},
        {"Breusing geometric", "geometric", "Breusing", typeid(BreusingGeometricPolar), 0, 1, 0, 0, north, 120, false},
        {"azimuthal extruded globe", "extruded globe", "", typeid(ExtrudedGlobePolar), 0, 0, 0, 18, north, 0, false},
        {"Miller oblated stereographic", "oblated stereographic", "", typeid(MillerOblated), 5, 0, 4, 2, miller, -1, false},
    };
    for (const Declaration& d : declarations) {
        SCOPED_TRACE(d.name);
        const auto descriptor = ProjectionManager::FindDescriptor(UTF8String(d.name));
        EXPECT_EQ(descriptor->GetKind(), 768);
        EXPECT_EQ(descriptor->GetShortName(), UTF8String(d.shortName));
        EXPECT_EQ(descriptor->GetGroupName(), UTF8String(d.group));
        ASSERT_EQ(descriptor->GetAspectList()->Count(), 1u);
        const auto factory = descriptor->GetAspectList()->At(0);
        EXPECT_EQ(factory->GetVersion(), d.preset ? 768 : 0);
        EXPECT_EQ(factory->GetAspect()->GetKind(), d.kind);
        EXPECT_EQ(factory->GetAspectCode(), d.code);
        EXPECT_EQ(factory->GetAspect()->GetAspectDatum()->GetKind(), 0);
        EXPECT_EQ(factory->GetProperties(), d.properties);
        EXPECT_EQ(factory->GetDefaultValues()->Count(), d.parameters);
        EXPECT_TRUE(factory->GetDefaultCenter().Equals(d.centre));
        EXPECT_TRUE(factory->GetDefaultInterruption()->IsNil());
        if (d.preset) {
            EXPECT_EQ(factory->GetAspectFlags(), AspectFlags::AllFixed(*factory->GetDefaultValues()));
        } else {
            const auto defaults = factory->GetDefaultValues();
            EXPECT_EQ(factory->GetAspectFlags(), AspectFlags::Make(false, false, false, defaults, AspectFlags::Mask(defaults->Count(), false)));
        }
        ASSERT_EQ(factory->MenuNameCount(), 1u);
        EXPECT_EQ(factory->MenuName(0), UTF8String(d.name));
        EXPECT_EQ(factory->FullName(0), UTF8String(d.shortName));
        const auto extent = factory->GetExtentSpec();
        if (d.extentRadius == 0) {
            EXPECT_TRUE(dynamic_cast<const GlobalUserPathSpec*>(extent.get()));
        } else if (d.extentRadius > 0) {
            const auto* circle = dynamic_cast<const SmallCircleUserPathSpec*>(extent.get());
            ASSERT_TRUE(circle);
            EXPECT_EQ(circle->Radius(), d.extentRadius);
        } else {
            const auto* corners = dynamic_cast<const CornersUserPathSpec*>(extent.get());
            ASSERT_TRUE(corners);
            EXPECT_EQ(corners->North(), 80);
            EXPECT_EQ(corners->South(), -40);
            EXPECT_EQ(corners->West(), -30);
            EXPECT_EQ(corners->East(), 70);
        }
        const auto projection = factory->Create(Sphere(), d.centre, d.centre, factory->GetDefaultValues()->Clone());
        EXPECT_EQ(typeid(*projection), d.aspectClass);
        EXPECT_FALSE(projection->HasInverse());
        EXPECT_EQ(projection->IsConformal(), d.properties == 4);
        EXPECT_EQ(projection->IsEqualArea(), d.properties == 8);
        EXPECT_EQ(projection->GetVersion(), std::string(d.name) == "azimuthal extruded globe" ? 0x301 : 768);
        const auto clone = projection->Clone();
        EXPECT_EQ(typeid(*clone), d.aspectClass);
        EXPECT_EQ(clone->Forward({0.5, 0.3, 0}), projection->Forward({0.5, 0.3, 0}));
    }
}

TEST(AzimuthalTwoCatalogue, ParameterLabelsAndDefaults) {
    const struct {
        const char* name;
        std::size_t index;
        const char* label;
        double value;
    } expected[] = {
        {"quasiazimuthal equal-area polygon", 0, "Polygon vertex count n ≥ 3", 5},
        {"regular star", 0, "Spike count (integer) 3 ≤ n ≤ 24", 6},
        {"Berghaus star", 0, "Spike count (integer) 3 ≤ n ≤ 24", 5},
        {"fisheye", 0, "Central magnification 1 ≤ ß << ∞", 5},
        {"fisheye", 1, "Spread (integer) 0 ≤ µ << ∞", 8},
        {"Breusing harmonic", 0, "Radius of minimum error 0 ≤ R < 180°", 90},
        {"azimuthal extruded globe", 0, "Radius of 85° parallel (any scale, any units)", 10.5},
        {"azimuthal extruded globe", 1, "Radius of 80° parallel (scale & units of 85°)", 21.5},
        {"azimuthal extruded globe", 16, "Radius of  5° parallel (scale & units of 85°)", 181.5},
        {"azimuthal extruded globe", 17, "Radius of  0° parallel (scale & units of 85°)", 193},
        {"Miller oblated stereographic", 0, "East/west elliptical radius in degrees", 39.95694444444},
        {"Miller oblated stereographic", 1, "North/south elliptical radius in degrees", 52.94166666667},
    };
    for (const auto& e : expected) {
        const auto value = FactoryOf(e.name)->GetDefaultValues()->Value(e.index);
        EXPECT_EQ(value->GetLabel(), UTF8String(e.label)) << e.name << " " << e.index;
        double v = lum::kNaN;
        if (const auto* whole = dynamic_cast<const WholeParameterValue*>(value.get())) v = whole->GetValue();
        if (const auto* scalar = dynamic_cast<const ScalarParameterValue*>(value.get())) v = scalar->GetValue();
        EXPECT_EQ(v, e.value) << e.name << " " << e.index;
    }
    const auto earlier = ProjectionManager::FindDescriptor(UTF8String("azimuthal extruded globe"))->GetAspectList()->AtVersion(0, 768);
    ASSERT_TRUE(earlier);
    const auto first = earlier->GetDefaultValues()->Value(0), last = earlier->GetDefaultValues()->Value(8);
    EXPECT_EQ(first->GetLabel(), UTF8String("Radius of 80° parallel (any scale, any units)"));
    EXPECT_EQ(last->GetLabel(), UTF8String("Radius of  0° parallel (same scale & units)"));
    EXPECT_EQ(dynamic_cast<const ScalarParameterValue&>(*last).GetValue(), 13.89);
}

}  // namespace
