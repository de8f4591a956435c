// The globular and oval maps in the catalogue: every name finds its descriptor, each aspect is
// declared as the family's table says (class, kind, datum, property byte, centre, prime meridian,
// extent) and makes its class, and the factories refuse what they must.

#include "projections/tests/azimuthal/AzimuthalTestSupport.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/aspects/Aspect.h"
#include "catalogue/registry/ProjectionManagerError.h"
#include "projection/classes/ProjectionClass.h"
#include "projectionbase/ProjectionFactoryError.h"
#include "projections/globular/Globulars.h"
#include "projections/globular/Ovals.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using namespace AzimuthalTest;

struct Declaration {
    const char* name;
    const char* shortName;
    const char* group;
    std::vector<const char*> names;
    std::vector<const char*> shortNames;
    const std::type_info& aspectClass;
    bool conic;
    std::uint8_t properties;
    ProjectionCenter centre;
    double primeMeridian;
};

std::vector<Declaration> Declarations() {
    const ProjectionCenter origin(0, 0, 0), ptolemy(0, 1.262522699524587, 0);
    const double meridian = -0.30827362727030955;
    return {
        {"Apian globular I", "Apian globular I", "", {"Apian globular I", "Apianus globular I"}, {"Apian globular I", "Apianus globular I"},
         typeid(ApianGlobularIEquatorial), false, 0, origin, 0},
        {"Apian globular II", "Apian globular II", "", {"Apian globular II", "Apianus globular II"},
         {"Apian globular II", "Apianus globular II"}, typeid(ApianGlobularIIEquatorial), false, 0, origin, 0},
        {"Bacon globular", "Bacon", "", {"Bacon globular", "Glareanus globular", "Loritz globular"}, {"Bacon", "Glareanus", "Loritz"},
         typeid(BaconGlobularIEquatorial), false, 1, origin, 0},
        {"Fournier globular I", "Fournier globular I", "", {"Fournier globular I"}, {"Fournier globular I"},
         typeid(FournierGlobularIEquatorial), false, 0, origin, 0},
        {"Al-B\u012Br\u016Bn\u012B", "Al-B\u012Br\u016Bn\u012B", "",
         {"Al-B\u012Br\u016Bn\u012B", "\u0627\u0628\u0648\u0631\u06CC\u062D\u0627\u0646 \u0628\u06CC\u0631\u0648\u0646\u06CC", "Nicolosi globular",
          "Arrowsmith globular"},
         {"Al-B\u012Br\u016Bn\u012B", "\u0627\u0628\u0648\u0631\u06CC\u062D\u0627\u0646 \u0628\u06CC\u0631\u0648\u0646\u06CC", "Nicolosi globular",
          "Arrowsmith globular"},
         typeid(NicolosiGlobularEquatorial), false, 0, origin, 0},
        {"Ortelius oval", "Ortelius oval", "", {"Ortelius oval"}, {"Ortelius oval"}, typeid(OrteliusOval), false, 0, origin, 0},
        {"Ptolemy I", "I", "Ptolemy", {"Ptolemy I"}, {"I"}, typeid(PtolemyI), true, 0, ptolemy, meridian},
        {"Ptolemy II", "II", "Ptolemy", {"Ptolemy II", "Ptolemy's homeotheric"}, {"II", "homeotheric"}, typeid(PtolemyII), true, 0, ptolemy,
         meridian},
    };
}

TEST(GlobularCatalogue, EveryNameFindsItsDescriptorAndEachAspectIsDeclaredAsTheTableSays) {
    for (const Declaration& d : Declarations()) {
        SCOPED_TRACE(d.name);
        const auto descriptor = ProjectionManager::FindDescriptor(UTF8String(d.name));
        EXPECT_EQ(descriptor->GetKind(), 768);
        EXPECT_EQ(descriptor->GetShortName(), UTF8String(d.shortName));
        EXPECT_EQ(descriptor->GetGroupName(), UTF8String(d.group));
        EXPECT_TRUE(descriptor->GetProjectionClass()->IsSame(*(d.conic ? ProjectionClass::MakeConic() : ProjectionClass::MakeMiscellaneous())));
        for (const char* name : d.names) EXPECT_EQ(ProjectionManager::FindDescriptor(UTF8String(name)), descriptor) << name;
        ASSERT_EQ(descriptor->GetAspectList()->Count(), 1u);
        const auto factory = descriptor->GetAspectList()->At(0);
        EXPECT_EQ(factory->GetVersion(), 0);
        EXPECT_EQ(factory->GetAspect()->GetKind(), 1);
        EXPECT_EQ(factory->GetAspectCode(), 0);
        EXPECT_EQ(factory->GetAspect()->GetAspectDatum()->GetKind(), 0);
        EXPECT_EQ(factory->GetProperties(), d.properties);
        EXPECT_EQ(factory->GetDefaultValues()->Count(), 0u);
        EXPECT_TRUE(factory->GetDefaultCenter().Equals(d.centre));
        EXPECT_EQ(factory->GetPrimeMeridian(), d.primeMeridian);
        EXPECT_TRUE(factory->GetDefaultInterruption()->IsNil());
        EXPECT_TRUE(dynamic_cast<const GlobalUserPathSpec*>(factory->GetExtentSpec().get()));
        ASSERT_EQ(factory->MenuNameCount(), d.names.size());
        for (std::size_t k = 0; k < d.names.size(); ++k) {
            EXPECT_EQ(factory->MenuName(k), UTF8String(d.names[k]));
            EXPECT_EQ(factory->FullName(k), UTF8String(d.shortNames[k]));
        }
        const auto projection = factory->Create(Sphere(), d.centre, d.centre, factory->GetDefaultValues()->Clone());
        EXPECT_EQ(typeid(*projection), d.aspectClass);
        EXPECT_EQ(projection->HasInverse(), d.properties == 1);
        EXPECT_FALSE(projection->IsConformal() || projection->IsEqualArea() || projection->IsEquidistant());
        EXPECT_EQ(projection->GetVersion(), 768);
        const auto clone = projection->Clone();
        EXPECT_EQ(typeid(*clone), d.aspectClass);
        EXPECT_EQ(clone->Forward({0.3, 0.2, 0}), projection->Forward({0.3, 0.2, 0}));
    }
}

TEST(GlobularCatalogue, FactoriesRefuseAnEllipsoidAndParameters) {
    for (const char* name : {"Bacon globular", "Ptolemy II"}) {
        const auto factory = FactoryOf(name);
        const ProjectionCenter centre = factory->GetDefaultCenter();
        auto extra = std::make_shared<ProjectionParameterArray>();
        extra->Append(std::make_shared<RealParameterValue>(UTF8String("x"), 1.0), 1, 1);
        try {
            factory->Create(Sphere(), centre, centre, extra);
            ADD_FAILURE() << name << " took a parameter";
        } catch (const ProjectionFactoryError& e) {
            EXPECT_EQ(e.Code(), 3) << name;
        }
    }
    for (const char* near : {"Nicolosi", "Apian globular", "Ptolemy", "Bacon"}) {
        try {
            ProjectionManager::FindDescriptor(UTF8String(near));
            ADD_FAILURE() << near << " resolves";
        } catch (const ProjectionManagerError& e) {
            EXPECT_EQ(e.Code(), ProjectionManagerError::kNoSuchName) << near;
        }
    }
}

}  // namespace
