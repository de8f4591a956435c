// The cylindric family in the catalogue: every registered name finds its descriptor and aspect,
// menu labels find nothing, each aspect and preset is declared as the family's table says, the
// factories refuse what their restrictions refuse (with the exact texts), and the presets that
// stand before their base are built in the registry's second pass.

#include "CylindricTestSupport.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/aspects/Aspect.h"
#include "catalogue/aspects/AspectList.h"
#include "evaluation/interruption/IInterruption.h"
#include "projection/classes/ProjectionClass.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projectionbase/ProjectionFactoryError.h"
#include "projections/cylindric/Braun.h"
#include "projections/cylindric/BSAM.h"
#include "projections/cylindric/Cassini.h"
#include "projections/cylindric/CentralCylindric.h"
#include "projections/cylindric/CylindricCatalogue.h"
#include "projections/cylindric/EqualAreaCylindric.h"
#include "projections/cylindric/Equirectangular.h"
#include "projections/cylindric/GallStereographic.h"
#include "projections/cylindric/Geographic.h"
#include "projections/cylindric/KarchenkoShabanova.h"
#include "projections/cylindric/Miller.h"
#include "projections/cylindric/Patterson.h"
#include "projections/cylindric/Pavlov.h"
#include "projections/cylindric/PlateCarree.h"
#include "projections/cylindric/UrmayevIII.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

namespace {

using namespace CylindricTest;

const char* const kTexts[] = {
    "ProjectionFactoryError: Unable to find base projection.",
    "ProjectionFactoryError: A projection aspect declared a different number of menu names than full names.",
    "ProjectionFactoryError: The parameter count and ProjectInvariant count do not match.",
    "ProjectionFactoryError: Wrong number of parameters supplied.",
    "ProjectionFactoryError: Incorrect parameter type supplied.",
    "ProjectionFactoryError: Parameter value is outside of legal range for projection.",
    "ProjectionFactoryError: This datum isn't allowed for projection.",
    "ProjectionFactoryError: This projection center is not allowed for this projection.",
};

// ---- names ----

TEST(CylindricCatalogue, EveryRegisteredNameFindsItsDescriptorAndAspect) {
    const struct {
        const char* name;
        const char* descriptor;  // the descriptor's own name
        std::uint64_t aspect;
    } rows[] = {
        {"Urmayev III", "Urmayev III", 0},
        {"Урмаева III", "Urmayev III", 0},
        {"plate carrée", "plate carrée", 0},
        {"simple cylindric", "plate carrée", 0},
        {"transverse plate carrée", "plate carrée", 2},
        {"Cassini-Soldner", "plate carrée", 2},
        {"Cassini", "plate carrée", 2},
        {"Pavlov cylindric", "Pavlov cylindric", 0},
        {"цилиндрическая Павлова", "Pavlov cylindric", 0},
        {"Miller cylindric", "Miller cylindric", 0},
        {"Karchenko-Shabanova", "Karchenko-Shabanova", 0},
        {"Карченко-Шабанова", "Karchenko-Shabanova", 0},
        {"Gall stereographic", "Gall stereographic", 0},
        {"equidistant cylindric", "equidistant cylindric", 0},
        {"equirectangular", "equidistant cylindric", 0},
        {"rectangular", "equidistant cylindric", 0},
        {"Marinus", "equidistant cylindric", 0},
        {"la carte parallélogrammatique", "equidistant cylindric", 0},
        {"Balthasart", "Balthasart", 0},
        {"Behrmann equal-area", "Behrmann equal-area", 0},
        {"Smyth equal-surface", "Smyth equal-surface", 0},
        {"Craster rectangular equal-area", "Smyth equal-surface", 0},
        {"Gall orthographic", "Gall orthographic", 0},
        {"Gall-Peters", "Gall orthographic", 0},
        {"Peters", "Gall orthographic", 0},
        {"Hobo-Dyer", "Hobo-Dyer", 0},
        {"Lambert equal-area cylindric", "Lambert equal-area cylindric", 0},
        {"Trystan Edwards", "Trystan Edwards", 0},
        {"cylindric equal-area", "cylindric equal-area", 0},
        {"central cylindric", "central cylindric", 0},
        {"perspective cylindric", "central cylindric", 0},
        {"simple perspective cylindric", "central cylindric", 0},
        {"BSAM", "BSAM", 0},
        {"БСАМ", "BSAM", 0},
        {"Braun cylindric", "Braun cylindric", 0},
        {"geographic projection", "geographic projection", 0},
        {"plane chart", "geographic projection", 0},
        {"lat\u2044lon", "geographic projection", 0},
        {"Gall isographic", "Gall isographic", 0},
        {"Tobler world in a square", "Tobler world in a square", 0},
        {"Patterson", "Patterson", 0},
        {"Vetch", "Vetch", 0},
    };
    for (const auto& row : rows) {
        const auto entry = ProjectionManager::FindEntry(UTF8String(row.name));
        ASSERT_NE(entry, nullptr) << row.name;
        EXPECT_EQ(entry->descriptor->GetName(), UTF8String(row.descriptor)) << row.name;
        ASSERT_FALSE(entry->aspects.empty()) << row.name;
        EXPECT_EQ(entry->aspects.front(), row.aspect) << row.name;
        // The aspect's factory offers the name among its registered names.
        const auto factory = entry->descriptor->GetAspectList()->At(row.aspect);
        bool offered = entry->descriptor->GetName() == UTF8String(row.name);
        for (std::uint64_t k = 0; k < factory->MenuNameCount(); ++k) offered = offered || factory->MenuName(k) == UTF8String(row.name);
        EXPECT_TRUE(offered) << row.name;
    }
    // The stored names are those bytes exactly: the fraction slash is U+2044.
    EXPECT_EQ(std::string(FactoryOf("geographic projection")->MenuName(2).s), "lat\xE2\x81\x84lon");
    EXPECT_EQ(std::string(FactoryOf("Pavlov cylindric")->FullName(1).s), "\xD0\x9F\xD0\xB0\xD0\xB2\xD0\xBB\xD0\xBE\xD0\xB2" "a");
}

TEST(CylindricCatalogue, MenuLabelsAndNearMissesFindNothing) {
    for (const char* name : {"Павловa", "Craster equal-area", "Tobler", "Lambert equal-area", "equal-area", "equidistant",
                             "parallélogrammatique", "Miller", "Braun", "geographic", "lat/lon", "B.S.A.M.", "simple perspective",
                             "cassini", "Plate carrée"}) {
        try {
            ProjectionManager::FindEntry(UTF8String(name));
            ADD_FAILURE() << name << " resolved";
        } catch (const ProjectionManagerError& e) {
            EXPECT_EQ(e.Code(), 1) << name;
            EXPECT_EQ(std::string(e.what()), "ProjectionManagerError: No projection by that name (" + std::string(name) + ").");
        }
    }
}

TEST(CylindricCatalogue, DescriptorsCarryTheirMenuAndGroupNamesAndPresetsTheirBase) {
    const struct {
        const char* name;
        const char* shortName;
        const char* group;
        const char* note;
    } rows[] = {
        {"Braun cylindric", "Braun", "", ""},
        {"central cylindric", "central", "", ""},
        {"cylindric equal-area", "equal-area", "cylindric equal-area", ""},
        {"Smyth equal-surface", "Smyth equal-surface", "cylindric equal-area", "cylindric equal-area"},
        {"Lambert equal-area cylindric", "Lambert equal-area", "cylindric equal-area", "cylindric equal-area"},
        {"Tobler world in a square", "Tobler", "cylindric equal-area", "cylindric equal-area"},
        {"equidistant cylindric", "equidistant", "", ""},
        {"Gall isographic", "Gall isographic", "", "equidistant cylindric"},
        {"Miller cylindric", "Miller", "", ""},
        {"Pavlov cylindric", "Pavlov", "", ""},
        {"geographic projection", "geographic", "", ""},
        {"Vetch", "Vetch", "", "central cylindric"},
    };
    for (const auto& row : rows) {
        const auto d = ProjectionManager::FindDescriptor(UTF8String(row.name));
        EXPECT_EQ(d->GetShortName(), UTF8String(row.shortName)) << row.name;
        EXPECT_EQ(d->GetGroupName(), UTF8String(row.group)) << row.name;
        EXPECT_EQ(d->GetNote(), UTF8String(row.note)) << row.name;
        EXPECT_EQ(d->GetKind(), 768) << row.name;
        EXPECT_EQ(std::string(d->GetProjectionClass()->GetName().s), "Cylindric") << row.name;
    }
    // The labels pair up with the registered names position by position.
    const auto craster = FactoryOf("Smyth equal-surface");
    ASSERT_EQ(craster->MenuNameCount(), 2u);
    EXPECT_EQ(craster->MenuName(1), UTF8String("Craster rectangular equal-area"));
    EXPECT_EQ(craster->FullName(1), UTF8String("Craster equal-area"));
    const auto marinus = FactoryOf("equidistant cylindric");
    EXPECT_EQ(marinus->MenuName(4), UTF8String("la carte parallélogrammatique"));
    EXPECT_EQ(marinus->FullName(4), UTF8String("parallélogrammatique"));
    EXPECT_EQ(FactoryOf("equidistant cylindric", 1)->MenuNameCount(), 1u);
}

// ---- the declaration table ----

enum Restriction { kNone, kCenterFixed, kAllFixed, kParallelOnly };

struct Declaration {
    const char* name;
    std::uint64_t aspect;
    std::function<bool(const IProjection&)> isClass;
    std::int32_t kind;
    std::int32_t boundaryMode;
    std::int32_t datum;
    std::uint8_t flags;
    Restriction restriction;
    std::uint16_t code;
};

template <class T>
std::function<bool(const IProjection&)> Is() {
    return [](const IProjection& p) { return typeid(p) == typeid(T); };
}

AspectFlags Expected(Restriction r, const std::shared_ptr<const ProjectionParameterArray>& p) {
    const AspectFlags::Mask none(p->Count(), false);
    switch (r) {
        case kNone: return AspectFlags::Make(false, false, false, p, none);
        case kCenterFixed: return AspectFlags::Make(false, true, false, p, none);
        case kAllFixed: return AspectFlags::AllFixed(*p);
        case kParallelOnly: return AspectFlags::Make(false, false, false, p, {true});
    }
    return {};
}

TEST(CylindricCatalogue, EveryAspectAndPresetIsDeclaredAsTheTableSays) {
    const Declaration rows[] = {
        {"Braun cylindric", 0, Is<BraunEquatorial>(), 1, 0, 0, 0, kNone, 0},
        {"BSAM", 0, Is<BSAMEquatorial>(), 1, 0, 0, 0, kNone, 0},
        {"central cylindric", 0, Is<CentralEquatorial>(), 1, 1, 0, 0, kNone, 0},
        {"cylindric equal-area", 0, Is<EqualAreaEquatorial>(), 1, 0, 0, 9, kNone, 0},
        {"cylindric equal-area", 1, Is<EqualAreaEllipsoidal>(), 1, 0, 1, 8, kNone, 0},
        {"equidistant cylindric", 0, Is<EquirectangularEquatorial>(), 1, 0, 0, 17, kNone, 0},
        {"equidistant cylindric", 1, Is<EquirectangularEllipsoidal>(), 1, 0, 1, 16, kNone, 0},
        {"Gall stereographic", 0, Is<GallStereographicEquatorial>(), 1, 0, 0, 1, kNone, 0},
        {"Karchenko-Shabanova", 0, Is<KarchenkoShabanovaEquatorial>(), 1, 0, 0, 0, kNone, 0},
        {"Miller cylindric", 0, Is<MillerEquatorial>(), 1, 0, 0, 1, kNone, 0},
        {"Patterson", 0, Is<PattersonEquatorial>(), 1, 0, 0, 0, kNone, 0},
        {"Pavlov cylindric", 0, Is<PavlovEquatorial>(), 1, 0, 0, 0, kNone, 0},
        {"plate carrée", 0, Is<PlateCarreeEquatorial>(), 1, 0, 0, 19, kNone, 0},
        {"plate carrée", 1, Is<PlateCarreeEllipsoidalEquatorial>(), 1, 0, 1, 19, kNone, 0},
        {"plate carrée", 2, Is<PlateCarreeCassini>(), 2, 0, 1, 1, kNone, 0},
        {"geographic projection", 0, Is<GeographicProjection>(), 1, 0, 1, 1, kCenterFixed, 0},
        {"Urmayev III", 0, Is<UrmayevIIIEquatorial>(), 1, 0, 0, 0, kNone, 0},
        // presets
        {"Vetch", 0, Is<CentralEquatorial>(), 1, 1, 0, 0, kAllFixed, 768},
        {"Balthasart", 0, Is<EqualAreaEquatorial>(), 1, 0, 0, 8, kAllFixed, 768},
        {"Behrmann equal-area", 0, Is<EqualAreaEquatorial>(), 1, 0, 0, 8, kAllFixed, 768},
        {"Smyth equal-surface", 0, Is<EqualAreaEquatorial>(), 1, 0, 0, 8, kAllFixed, 768},
        {"Gall orthographic", 0, Is<EqualAreaEquatorial>(), 1, 0, 0, 8, kAllFixed, 768},
        {"Hobo-Dyer", 0, Is<EqualAreaEquatorial>(), 1, 0, 0, 8, kParallelOnly, 768},
        {"Lambert equal-area cylindric", 0, Is<EqualAreaEquatorial>(), 1, 0, 0, 8, kAllFixed, 768},
        {"Tobler world in a square", 0, Is<EqualAreaEquatorial>(), 1, 0, 0, 8, kAllFixed, 768},
        {"Trystan Edwards", 0, Is<EqualAreaEquatorial>(), 1, 0, 0, 8, kAllFixed, 768},
        {"Gall isographic", 0, Is<EquirectangularEquatorial>(), 1, 0, 0, 0, kAllFixed, 768},
    };
    for (const Declaration& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " aspect " + std::to_string(row.aspect));
        const auto factory = FactoryOf(row.name, row.aspect);
        ASSERT_NE(factory, nullptr);
        EXPECT_EQ(factory->GetAspect()->GetKind(), row.kind);
        EXPECT_EQ(factory->GetAspectCode(), row.boundaryMode);
        EXPECT_EQ(factory->GetAspect()->GetAspectDatum()->GetKind(), row.datum);
        EXPECT_EQ(factory->GetProperties(), row.flags);
        EXPECT_EQ(factory->GetVersion(), row.code);
        EXPECT_EQ(factory->GetAspectFlags(), Expected(row.restriction, factory->GetDefaultValues()));
        EXPECT_TRUE(factory->GetDefaultInterruption()->IsNil());
        EXPECT_EQ(factory->GetPrimeMeridian(), 0.0);

        // A projection made with the defaults on a datum that fits answers the bits.
        const auto made = Make(row.name, row.aspect, row.datum == 0 ? Sphere() : WGS84());
        EXPECT_TRUE(row.isClass(*made));
        EXPECT_EQ(made->HasInverse(), (row.flags & 1) != 0);
        EXPECT_EQ(made->HasFlag1(), (row.flags & 2) != 0);
        EXPECT_EQ(made->IsConformal(), (row.flags & 4) != 0);
        EXPECT_EQ(made->IsEqualArea(), (row.flags & 8) != 0);
        EXPECT_EQ(made->IsEquidistant(), (row.flags & 16) != 0);
        EXPECT_EQ(made->GetBoundary()->size(), 1u);
    }
}

TEST(CylindricCatalogue, DefaultCentresAndExtents) {
    const auto center = [](const char* name, std::uint64_t aspect = 0) { return FactoryOf(name, aspect)->GetDefaultCenter(); };
    EXPECT_EQ(center("plate carrée", 2).GetRotation(), kHalfPi);
    EXPECT_EQ(center("Vetch").GetRotation(), kHalfPi);
    EXPECT_EQ(center("Hobo-Dyer").GetRotation(), kPi);
    for (const char* name : {"Braun cylindric", "Balthasart", "Gall isographic", "geographic projection", "Urmayev III"}) {
        EXPECT_EQ(center(name).GetLatitude(), 0.0) << name;
        EXPECT_EQ(center(name).GetLongitude(), 0.0) << name;
        EXPECT_EQ(center(name).GetRotation(), 0.0) << name;
    }
    // The central cylindric's band and its preset's; everything else the whole globe.
    for (const char* name : {"central cylindric", "Vetch"}) {
        const auto* corners = dynamic_cast<const CornersUserPathSpec*>(FactoryOf(name)->GetExtentSpec().get());
        ASSERT_NE(corners, nullptr) << name;
        EXPECT_EQ(corners->South(), -75.0);
        EXPECT_EQ(corners->West(), -180.0);
        EXPECT_EQ(corners->North(), 75.0);
        EXPECT_EQ(corners->East(), 180.0);
    }
    for (const char* name : {"plate carrée", "cylindric equal-area", "Peters", "Patterson", "BSAM"})
        EXPECT_NE(dynamic_cast<const GlobalUserPathSpec*>(FactoryOf(name)->GetExtentSpec().get()), nullptr) << name;
}

// ---- parameters ----

double ParallelOf(const IProjectionFactory& factory) {
    return dynamic_cast<const ScalarParameterValue&>(*factory.GetDefaultValues()->Value(0)).GetValue();
}

TEST(CylindricCatalogue, PresetsStoreTheirStandardParallels) {
    EXPECT_EQ(ParallelOf(*FactoryOf("Behrmann equal-area")), 29.999999999999996);
    EXPECT_EQ(ParallelOf(*FactoryOf("Balthasart")), 50.0);
    EXPECT_NEAR(ParallelOf(*FactoryOf("Smyth equal-surface")), 37 + 4 / 60.0 + 17.166 / 3600, 1e-12);
    EXPECT_EQ(ParallelOf(*FactoryOf("Gall orthographic")), 45.0);
    EXPECT_EQ(ParallelOf(*FactoryOf("Hobo-Dyer")), 37.5);
    EXPECT_EQ(ParallelOf(*FactoryOf("Lambert equal-area cylindric")), 0.0);
    EXPECT_NEAR(ParallelOf(*FactoryOf("Tobler world in a square")), std::acos(std::sqrt(1 / kPi)) / kDegree, 1e-12);
    EXPECT_NEAR(ParallelOf(*FactoryOf("Trystan Edwards")), 37.4, 1e-12);
    EXPECT_EQ(ParallelOf(*FactoryOf("Gall isographic")), 45.0);
    // The bases keep 30 degrees and their own filter.
    for (const char* base : {"cylindric equal-area", "equidistant cylindric"}) {
        for (std::uint64_t aspect : {0u, 1u}) {
            const auto factory = FactoryOf(base, aspect);
            EXPECT_EQ(ParallelOf(*factory), 30.0);
            const auto& value = dynamic_cast<const LatitudeParameterValue&>(*factory->GetDefaultValues()->Value(0));
            EXPECT_EQ(value.GetLabel(), UTF8String("Standard parallel"));
            EXPECT_NE(dynamic_cast<const StandardParallelFilter*>(value.GetFilter().get()), nullptr);
            EXPECT_TRUE(factory->GetDefaultValues()->IsVisible(0));
        }
    }
    // A fixed parallel is hidden in the preset's defaults.
    EXPECT_FALSE(FactoryOf("Peters")->GetDefaultValues()->IsVisible(0));
    // Tobler's map of the whole sphere is as wide as it is high.
    const auto tobler = Make("Tobler world in a square");
    const double c0 = std::cos(ParallelOf(*FactoryOf("Tobler world in a square")) * kDegree);
    EXPECT_NEAR(2 * kPi * c0, 2 / c0, 1e-12);
    EXPECT_NEAR(tobler->Forward({kHalfPi, kPi, 0}).x * 2, tobler->Forward({kHalfPi, 0, 0}).y * 2, 1e-12);
}

TEST(CylindricCatalogue, BraunOffersItsTwoPerspectives) {
    const auto& perspective = dynamic_cast<const EnumerationParameterValue&>(*FactoryOf("Braun cylindric")->GetDefaultValues()->Value(0));
    EXPECT_EQ(perspective.GetLabel(), UTF8String("Perspective"));
    ASSERT_EQ(perspective.ChoiceCount(), 2u);
    EXPECT_EQ(perspective.GetSelection(), 0);
    EXPECT_EQ(perspective.GetChoice(0), UTF8String("Antipodal"));
    EXPECT_EQ(perspective.GetChoice(1), UTF8String("From ⅖R"));
    for (const char* name : {"BSAM", "central cylindric", "Miller cylindric", "plate carrée", "Vetch"})
        EXPECT_EQ(FactoryOf(name)->GetDefaultValues()->Count(), 0u) << name;
}

// ---- factory refusals ----

struct Refusal {
    std::int32_t code = -1;
    std::string text;
};

Refusal RefusalOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ProjectionFactoryError& e) {
        return {e.Code(), e.what()};
    }
    return {};
}

Refusal Create(const char* name, std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
               std::shared_ptr<const ProjectionParameterArray> parameters = nullptr) {
    const auto factory = FactoryOf(name);
    if (!parameters) parameters = factory->GetDefaultValues();
    return RefusalOf([&] { factory->Create(datum, center, center, parameters); });
}

std::shared_ptr<ProjectionParameterArray> WithParallel(const char* name, double degrees) {
    auto parameters = FactoryOf(name)->GetDefaultValues()->Clone();
    auto value = parameters->Value(0)->Clone();
    dynamic_cast<ScalarParameterValue&>(*value).SetValue(degrees);
    parameters->Value(0) = value;
    return parameters;
}

TEST(CylindricCatalogue, VetchRefusesParametersEllipsoidsAndOtherCentres) {
    auto oneMore = std::make_shared<ProjectionParameterArray>();
    oneMore->Append(std::make_shared<RealParameterValue>(UTF8String("extra"), 1.0), 1, 1);
    const struct {
        std::shared_ptr<const Datum> datum;
        ProjectionCenter center;
        std::shared_ptr<const ProjectionParameterArray> parameters;
        std::int32_t code;
    } cases[] = {
        {Sphere(), {0, 0, kHalfPi}, nullptr, -1},
        {Sphere(), {0, 2.5, kHalfPi}, nullptr, -1},
        {Sphere(), {0, -kPi, kHalfPi}, nullptr, -1},
        {Sphere(), {0, 0, kHalfPi}, oneMore, 3},
        {WGS84(), {0, 0, kHalfPi}, nullptr, 6},
        {Sphere(), {0.1, 0, kHalfPi}, nullptr, 7},
        {Sphere(), {0, 0, 0}, nullptr, 7},
        {Sphere(), {0, 0, -kHalfPi}, nullptr, 7},
    };
    for (const auto& c : cases) {
        const Refusal r = Create("Vetch", c.datum, c.center, c.parameters);
        EXPECT_EQ(r.code, c.code) << c.center.GetLatitude() << " " << c.center.GetRotation();
        if (c.code >= 0) {
            EXPECT_EQ(r.text, kTexts[c.code]);
        }
    }
}

TEST(CylindricCatalogue, OnlyTheSecondCentreIsValidated) {
    // The map's own centre comes as the second centre; the first is the aspect's.
    const auto vetch = FactoryOf("Vetch");
    const auto parameters = vetch->GetDefaultValues();
    EXPECT_EQ(RefusalOf([&] { vetch->Create(Sphere(), {0.5, 1, 0}, {0, 1, kHalfPi}, parameters); }).code, -1);
    EXPECT_EQ(RefusalOf([&] { vetch->Create(Sphere(), {0, 1, kHalfPi}, {0.5, 1, 0}, parameters); }).code, 7);
    const auto geographic = FactoryOf("geographic projection");
    EXPECT_EQ(RefusalOf([&] { geographic->Create(WGS84(), {0.2, 0, 0.1}, {0, 2, 0}, geographic->GetDefaultValues()); }).code, -1);
}

TEST(CylindricCatalogue, EqualAreaPresetsRefuseAnotherParallelAnEllipsoidAndAnotherCentre) {
    for (const char* name : {"Balthasart", "Behrmann equal-area", "Smyth equal-surface", "Gall orthographic",
                             "Lambert equal-area cylindric", "Tobler world in a square", "Trystan Edwards", "Gall isographic"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Create(name, Sphere(), {0, 0, 0}).code, -1);
        EXPECT_EQ(Create(name, Sphere(), {0, -2.0, 0}).code, -1);
        const Refusal parallel = Create(name, Sphere(), {0, 0, 0}, WithParallel(name, 30.5));
        EXPECT_EQ(parallel.code, 5);
        EXPECT_EQ(parallel.text, kTexts[5]);
        const Refusal datum = Create(name, WGS84(), {0, 0, 0});
        EXPECT_EQ(datum.code, 6);
        EXPECT_EQ(datum.text, kTexts[6]);
        for (const ProjectionCenter center : {ProjectionCenter(0.2, 0, 0), ProjectionCenter(0, 0, 0.3), ProjectionCenter(0, 0, kPi)}) {
            const Refusal r = Create(name, Sphere(), center);
            EXPECT_EQ(r.code, 7);
            EXPECT_EQ(r.text, kTexts[7]);
        }
    }
    // Behrmann's own value is 29.999999999999996: 30 itself is another parallel.
    EXPECT_EQ(Create("Behrmann equal-area", Sphere(), {0, 0, 0}, WithParallel("Behrmann equal-area", 30.0)).code, 5);
}

TEST(CylindricCatalogue, HoboDyerFixesOnlyItsParallelAndOpensTurnedRound) {
    for (const ProjectionCenter center : {ProjectionCenter(0, 0, kPi), ProjectionCenter(0.7, -1.2, 0.4), ProjectionCenter(0, 0, 0)}) {
        EXPECT_EQ(Create("Hobo-Dyer", Sphere(), center).code, -1);
        EXPECT_EQ(Create("Hobo-Dyer", WGS84(), center).code, -1);
    }
    const Refusal parallel = Create("Hobo-Dyer", Sphere(), {0, 0, kPi}, WithParallel("Hobo-Dyer", 37.0));
    EXPECT_EQ(parallel.code, 5);
    EXPECT_EQ(parallel.text, kTexts[5]);
}

TEST(CylindricCatalogue, TheGeographicProjectionTakesAnyCentralLongitudeOnly) {
    EXPECT_EQ(Create("geographic projection", WGS84(), {0, 0, 0}).code, -1);
    EXPECT_EQ(Create("geographic projection", WGS84(), {0, 3.0, 0}).code, -1);
    EXPECT_EQ(Create("geographic projection", Sphere(), {0, -1.0, 0}).code, -1);  // the datum is not restricted
    for (const ProjectionCenter center : {ProjectionCenter(0.5, 0, 0), ProjectionCenter(0, 0, 0.5), ProjectionCenter(-0.1, 1, 0)}) {
        const Refusal r = Create("geographic projection", WGS84(), center);
        EXPECT_EQ(r.code, 7);
        EXPECT_EQ(r.text, kTexts[7]);
    }
}

TEST(CylindricCatalogue, AspectsWithoutRestrictionsTakeAnyDatumAndCentreButCountAndKindTheirParameters) {
    for (const char* name : {"Braun cylindric", "central cylindric", "cylindric equal-area", "Miller cylindric", "plate carrée"}) {
        EXPECT_EQ(Create(name, WGS84(), {0.3, 1.0, 0.2}).code, -1) << name;
        EXPECT_EQ(Create(name, Sphere(), {-0.3, -1.0, kPi}).code, -1) << name;
    }
    std::shared_ptr<ProjectionParameterArray> twoParallels = FactoryOf("cylindric equal-area")->GetDefaultValues()->Clone();
    twoParallels->Append(twoParallels->Value(0)->Clone(), 1, 1);
    EXPECT_EQ(Create("cylindric equal-area", Sphere(), {0, 0, 0}, twoParallels).code, 3);
    auto real = std::make_shared<ProjectionParameterArray>();
    real->Append(std::make_shared<RealParameterValue>(UTF8String("Standard parallel"), 30.0), 1, 1);
    EXPECT_EQ(Create("equidistant cylindric", Sphere(), {0, 0, 0}, real).code, 4);
    EXPECT_EQ(Create("Braun cylindric", Sphere(), {0, 0, 0}, std::make_shared<ProjectionParameterArray>()).code, 3);
}

// ---- the registry's passes ----

TEST(CylindricCatalogue, TheEqualAreaPresetsAreBuiltInTheSecondPass) {
    std::vector<std::uint32_t> calls;
    std::vector<ProjectionManager::PositionedCreator> family;
    for (const auto& c : ProjectionManager::RegisteredCreators()) {
        if (c.position < 60 || c.position > 82) continue;
        family.push_back({c.position, [&calls, position = c.position, create = c.create] {
                              calls.push_back(position);
                              return create();
                          }});
    }
    ASSERT_EQ(family.size(), 23u);
    ProjectionManager::Registry registry(family);
    std::vector<std::shared_ptr<const ProjectionManager::Entry>> entries;
    registry.GetAllDescriptors(entries);
    std::vector<std::uint32_t> expected;
    for (std::uint32_t p = 60; p <= 82; ++p) expected.push_back(p);
    for (std::uint32_t p = 67; p <= 73; ++p) expected.push_back(p);
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(registry.FindDescriptor(UTF8String("Peters"))->GetNote(), UTF8String("cylindric equal-area"));
}

TEST(CylindricCatalogue, VetchBeforeItsBaseIsRegisteredAfterTheRetry) {
    ProjectionManager::Registry registry(std::vector<ProjectionManager::PositionedCreator>{
        {1, MakeVetchDescriptor}, {2, MakeCentralCylindricDescriptor}, {3, MakeGallIsographicDescriptor},
        {4, MakeEquirectangularDescriptor}});
    const auto vetch = registry.FindDescriptor(UTF8String("Vetch"));
    EXPECT_EQ(vetch->GetNote(), UTF8String("central cylindric"));
    EXPECT_EQ(registry.FindDescriptor(UTF8String("Gall isographic"))->GetNote(), UTF8String("equidistant cylindric"));
    EXPECT_EQ(registry.FindDescriptor(UTF8String("simple perspective cylindric"))->GetName(), UTF8String("central cylindric"));
}

TEST(CylindricCatalogue, APresetIsAFreshFactoryThatLeavesItsBaseAlone) {
    const auto base = FactoryOf("cylindric equal-area");
    const auto peters = FactoryOf("Peters");
    EXPECT_NE(base, peters);
    EXPECT_NE(base->GetDefaultValues(), peters->GetDefaultValues());
    EXPECT_EQ(base->GetVersion(), 0);
    EXPECT_EQ(base->MenuName(0), UTF8String("cylindric equal-area"));
    EXPECT_EQ(ParallelOf(*base), 30.0);
    EXPECT_EQ(peters->GetAspect()->GetAspectDatum()->GetKind(), AspectDatum::kSphere);
}

}  // namespace
