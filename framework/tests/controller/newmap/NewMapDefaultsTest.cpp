// The settings of new maps: special centres, datums, boundaries and distortion limits by name
// and mode, the boundary policy the factory gives, and the graticule's pole pruning where a pole
// is a point.

#include "controller/newmap/NewMapDefaults.h"

#include "map/sizecheck/MapSizeCheck.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/factories/Aspect.h"
#include "catalogue/aspects/AspectList.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "evaluation/interruption/IInterruption.h"
#include "numerics/graticule/Graticule.h"
#include "projection/parameters/DistortionSpec.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"
#include "runtime/settings/SpecialSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using Settings = MapPageItemChurnDescriptor::Class;

Settings Make(const char* name, std::int32_t mode, std::int32_t kind = 1) {
    Settings settings;
    NewMapDefaults::MakeMapSettings(kind, UTF8String(name), mode, settings);
    return settings;
}

bool IsWGS84(const Settings& settings) { return settings.fDatum->Equals(Datum::FromName(UTF8String("WGS 84"))); }

TEST(NewMapDefaults, TransverseMercatorFamilyByMode) {
    // (The spherical "transverse Mercator", which keeps the sphere, is not in the catalogue yet.)
    const Settings sphere = Make("ellipsoidal transverse Mercator", 0);
    EXPECT_TRUE(IsWGS84(sphere));
    EXPECT_EQ(sphere.fCenter.GetLatitude(), 0);
    EXPECT_EQ(sphere.fCenter.GetRotation(), lum::kPi / 2);
    EXPECT_TRUE(std::isinf(sphere.fDistortionSpec->GetMaximumArea()));
    EXPECT_EQ(sphere.fDistortionSpec->GetMaximumAngular(), lum::kPi);

    const Settings strip = Make("ellipsoidal transverse Mercator", 2);
    EXPECT_TRUE(IsWGS84(strip));
    const auto* corners = dynamic_cast<const CornersUserPathSpec*>(strip.fUserPathSpec.get());
    ASSERT_NE(corners, nullptr);
    EXPECT_EQ(strip.fDistortionSpec->GetMaximumArea(), 1.035);
    EXPECT_EQ(strip.fDistortionSpec->GetGradations(), 17);
    EXPECT_EQ(strip.fTestMapVariant, 2);

    // The four-lobe boundary of mode 3 reads as boundary XML and builds.
    Settings lobes = Make("ellipsoidal transverse Mercator", 3);
    ASSERT_NE(dynamic_cast<const XMLUserPathSpec*>(lobes.fUserPathSpec.get()), nullptr);
    lobes.fScale = 1;
    EXPECT_NO_THROW(lobes.Rebuild());

    // Mode 1 is an ordinary map: no special boundary, no special limits.
    const Settings ordinary = Make("Gauss conformal", 1);
    EXPECT_EQ(dynamic_cast<const CornersUserPathSpec*>(ordinary.fUserPathSpec.get()), nullptr);
    EXPECT_TRUE(std::isinf(ordinary.fDistortionSpec->GetMaximumArea()));
}

TEST(NewMapDefaults, DistortionLimitsByName) {
    const Settings canters = Make("Canters EU", 0);
    EXPECT_EQ(canters.fDistortionSpec->GetMaximumArea(), 1.2);
    EXPECT_NEAR(canters.fDistortionSpec->GetMaximumAngular(), 2 * std::asin(0.2 / 2.2), 1e-15);
    EXPECT_EQ(canters.fDistortionSpec->GetMapping(), DistortionSpec::kLinear);
    // Conformal maps are measured by area, equal-area ones by angle.
    EXPECT_EQ(Make("Mercator", 0).fDistortionSpec->GetMeasure(), DistortionSpec::kAreal);
    EXPECT_EQ(Make("Lambert azimuthal equal-area", 0).fDistortionSpec->GetMeasure(), DistortionSpec::kAngular);
    EXPECT_EQ(Make("Mercator", 0, 2).fKind, MapPageItemChurnDescriptor::kDistortionMap);
}

TEST(NewMapDefaults, PolesThatArePointsArePruned) {
    std::uint32_t count = 0;
    double degrees = 0;
    const Settings cylinder = Make("Mercator", 0);
    EXPECT_FALSE(cylinder.fGraticule->GetNorthPrimaryPruning(count, degrees));
    const Settings azimuthal = Make("Lambert azimuthal equal-area", 0);
    EXPECT_TRUE(azimuthal.fGraticule->GetNorthPrimaryPruning(count, degrees));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(degrees, 30);
    EXPECT_TRUE(azimuthal.fGraticule->GetNorthSecondaryPruning(count, degrees));
    EXPECT_EQ(degrees, 15);
    EXPECT_TRUE(azimuthal.fGraticule->GetDrawTropics());
}

TEST(NewMapDefaults, NewMapsAreSizedByTheResolution) {
    EXPECT_NEAR(NewMapDefaults::PageSizeValue(1), 1.26872, 5e-6);
    EXPECT_NEAR(Make("Mercator", 0).fScale, 1.26872, 5e-6);
    EXPECT_THROW(Make("no such projection", 0), std::exception);
}

TEST(NewMapDefaults, BoundaryPolicyIsTheFactorys) {
    // The factory's aspect code, family by family: 1 where the default extent is given about the
    // projection centre, 0 where it is fixed to the graticule (presets keep their base's).
    struct Row {
        const char* name;
        std::int32_t policy;
    };
    const Row rows[] = {
        {"stereographic", 1},         {"Airy", 1},
        {"Breusing geometric", 1},    {"gnomonic", 1},
        {"two-point azimuthal", 1},   {"two-point equidistant", 1},
        {"vertical perspective", 1},  {"Clarke twilight", 1},
        {"Chamberlin trimetric", 1},  {"azimuthal equidistant", 0},
        {"Breusing harmonic", 0},     {"orthographic", 0},
        {"Lambert azimuthal equal-area", 0}, {"Lorgna", 0},
        {"central cylindric", 1},     {"Vetch", 1},
        {"plate carr\xC3\xA9" "e", 0},   {"Miller cylindric", 0},
        {"Mercator", 1},              {"ellipsoidal transverse Mercator", 0},
        {"Littrow", 1},               {"masque", 1},
        {"Mollweide", 0},             {"Lambert conformal conic", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Make(row.name, 0).fBoundaryPolicy, row.policy);
    }
    // The special boundaries of the transverse-Mercator family's modes 2 and 3 are geographic.
    EXPECT_EQ(Make("ellipsoidal transverse Mercator", 2).fBoundaryPolicy, MapParameters::kRelativeToGraticule);
    EXPECT_EQ(Make("ellipsoidal transverse Mercator", 3).fBoundaryPolicy, MapParameters::kRelativeToGraticule);
}

TEST(NewMapDefaults, CentreFollowingExtentsKeepPolarMapsFinite) {
    // Each default extent is a circle about (0, 0) and each default centre a pole: fixed to the
    // graticule the circle would reach the antipode or horizon the map cannot show, and the map
    // would not lay out. About the centre it is a disc, so the map is square and of modest size.
    for (const char* name : {"Airy", "Breusing geometric", "two-point azimuthal", "gnomonic", "stereographic"}) {
        SCOPED_TRACE(name);
        Settings settings = Make(name, 0);
        ASSERT_NO_THROW(settings.Rebuild());
        EXPECT_GT(settings.fWidth, 0u);
        EXPECT_LT(settings.fWidth, SpecialSettings::MaxLinearPixels());
        EXPECT_LT(settings.fHeight, SpecialSettings::MaxLinearPixels());
        // A disc about the pole lays out square (two-point azimuthal's centre lies between its points).
        if (std::string(name) != "two-point azimuthal") { EXPECT_EQ(settings.fWidth, settings.fHeight); }
    }
}

// Counts the questions the size check asks, answering yes.
class CountingAsker final : public MapSizeCheck::IAsker {
public:
    bool AskYesNo(const UTF8String& caption, const UTF8String&) override {
        questions.push_back(caption.s);
        return true;
    }
    std::vector<std::string> questions;
};

TEST(NewMapDefaults, EveryCentreFollowingAspectLaysOutAtItsDefaults) {
    // Every aspect of the catalogue whose extent moves with the centre, not only the aspect a
    // name stands for: a new map given that aspect's datum kind, centre, parameters, interruption
    // and extent lays out, and at the new-map resolution it is small enough to make without a
    // question. (An extent drawn about the aspect's own centre instead of (0, 0) would be carried
    // away from it, out to where the map has no edge.)
    std::vector<std::shared_ptr<const ProjectionManager::Entry>> entries;
    ProjectionManager::GetAllDescriptors(entries);
    std::set<const IProjectionDescriptor*> seen;
    std::size_t checked = 0;
    for (const auto& entry : entries) {
        if (!seen.insert(entry->descriptor.get()).second) continue;
        const auto aspects = entry->descriptor->GetAspectList();
        for (std::uint32_t index = 0; aspects && index < aspects->Count(); ++index) {
            const auto factory = aspects->At(index);
            if (!factory || factory->GetDefaultBoundaryPolicy() == 0) continue;
            SCOPED_TRACE(entry->name.s + ", aspect " + std::to_string(index));
            Settings settings = Make(entry->name.s.c_str(), 0);
            const auto requirement = factory->GetAspect()->GetAspectDatum();
            const Datum start = requirement->GetKind() == AspectDatum::kEllipsoid ? Datum::FromName(UTF8String("WGS 84"))
                                                                                  : Datum::DefaultSphere();
            settings.fDatum = requirement->MakeDatum(start);
            settings.fCenter = factory->GetDefaultCenter();
            settings.fParameters = factory->GetDefaultValues();
            settings.fInterruption = factory->GetDefaultInterruption() ? factory->GetDefaultInterruption() : IInterruption::MakeNil();
            settings.fUserPathSpec = factory->GetExtentSpec() ? factory->GetExtentSpec() : std::make_shared<GlobalUserPathSpec>();
            settings.fBoundaryPolicy = factory->GetDefaultBoundaryPolicy();
            try {
                settings.Rebuild();
            } catch (const std::exception& error) {
                ADD_FAILURE() << error.what();
                continue;
            }
            EXPECT_GT(settings.fRangeWidth, 0u);
            EXPECT_GT(settings.fRangeHeight, 0u);
            CountingAsker asker;
            MapSizeCheck::Accepted accepted;
            EXPECT_NO_THROW(MapSizeCheck::CheckMapSize(settings, asker, std::uint64_t{8} << 30, accepted));
            EXPECT_TRUE(asker.questions.empty()) << settings.fRangeWidth << " x " << settings.fRangeHeight;
            ++checked;
        }
    }
    // Azimuthal, cylindric and conic families at least.
    EXPECT_GT(checked, 20u);
}

}  // namespace
