// The registry over descriptors with real aspect lists and factories: names read from the
// factories, projections made by name, and presets built the way the families build them.

#include "CatalogueTestSupport.h"
#include "core/tests/catalogue/support/FactoryTestSupport.h"

#include "catalogue/factories/ParametricCenter.h"
#include "catalogue/registry/AddAspect.h"
#include "catalogue/registry/ProjectionDescriptor.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "projection/classes/ProjectionClass.h"
#include "projectionbase/ProjectionError.h"
#include "projectionbase/ProjectionFactoryError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace RegistryFactoriesTestFile {
namespace {

using namespace FactoryTest;
using ProjectionManager::PositionedCreator;
using ProjectionManager::Registry;

// Reads the first parameter in the unit it was given in, so 50 degrees reads as 50. The cast to a
// reference throws if that parameter is not a scalar, instead of yielding a wrong number.
double First(const IProjection& projection) {
    return dynamic_cast<const ScalarParameterValue&>(*projection.GetParameters()->Value(0)).GetValue();
}

// A family descriptor: a cylindric projection with a standard parallel (degrees, default 0), an
// equatorial aspect and, when asked, a second aspect with an alternative form filed under 768.
class TestCylindricDescriptor final : public ProjectionDescriptor {
public:
    // The base is handed an empty list, which the body then fills through the descriptor's own
    // accessor. The short name equals the name.
    TestCylindricDescriptor(const char* name, bool twoAspects = false)
        : ProjectionDescriptor(name, name, "", ProjectionClass::MakeCylindric(), std::make_shared<AspectList>()) {
        // One array of defaults goes to each factory of this descriptor, so code that wants other
        // values has to work on a copy.
        const auto defaults = Array({DegreesValue("standard parallel", 0)});
        AddAspect<TestAspects::CylindricEqualArea>(*GetAspectList(), {.parameters = defaults,
                                                                      .names = {{name, "plain"}, {"Hufnagel/test form", "form"}},
                                                                      .properties = 9,
                                                                      .center = {0.5, 0.25, 0.125}});
        if (twoAspects) {
            // The index returned here ties the alternative form to its aspect. The second form is
            // added to that aspect as a version, not to the list as a third aspect, and so its
            // name leads to aspect 1.
            const std::uint32_t index = AddAspect<TestAspects::EquatorialPlateCarree>(
                *GetAspectList(), {.datum = AspectDatum::kEllipsoid,
                                   .parameters = defaults,
                                   .names = {{"test second aspect", "second"}},
                                   .properties = 19,
                                   .flags = AspectFlags::AllFree(*defaults)});
            AddAspectVersion<TestAspects::PlateCarree>(*GetAspectList(), index, IProjectionFactory::kSecondForm,
                                                       {.datum = AspectDatum::kEllipsoid,
                                                        .parameters = defaults,
                                                        .names = {{"test second form", "second form"}},
                                                        .extent = nullptr});
        }
    }
};

// A preset of a base found by name, built as the families build theirs: the base's default
// factory cloned, a copy of its defaults with the standard parallel at 50 degrees, the clone
// initialised again as version 768 with its own names, everything fixed, equal-area only.
class TestPresetDescriptor final : public SpecializationDescriptor {
public:
    // The base's name is passed as the group, so the preset is grouped under the projection it
    // derives from.
    TestPresetDescriptor(const char* name, const IProjectionDescriptor& base, std::shared_ptr<IProjectionFactory> factory)
        : SpecializationDescriptor(name, name, base.GetName(), base, std::move(factory)) {}

    static std::unique_ptr<IProjectionDescriptor> Create(const char* name, const char* baseName) {
        // Goes through the process-wide lookup, which answers from the registry being built. If
        // the base isn't filed yet, this throws before anything has been made, so the registry can
        // simply run the creator again in its next pass.
        const std::shared_ptr<const IProjectionDescriptor> base = ProjectionManager::FindDescriptor(UTF8String(baseName));
        // The clone is the factory that gets changed below. Working on the base's own factory
        // would turn the base into the preset.
        const std::shared_ptr<IProjectionFactory> factory = base->GetDefaultAspect()->Clone();
        // The values need a copy of their own as well: setting 50 on the array the base uses would
        // move the base's standard parallel away from 0.
        const std::shared_ptr<ProjectionParameterArray> values = factory->GetDefaultValues()->Clone();
        dynamic_cast<ScalarParameterValue&>(*values->Value(0)).SetValue(50);
        // Kept in a local so that what is read from it for the call below stays valid while that
        // call sets the same factory up anew.
        const std::shared_ptr<const Aspect> aspect = factory->GetAspect();
        // What is not specific to the preset, such as extent, centre, interruption and prime
        // meridian, is read back from the clone and passed in again. The flags are derived from
        // the copied values. Properties 8 in place of the base's 9 keep equal-area but drop the
        // inverse, as the preset test below checks.
        factory->Initialize(IProjectionFactory::kSecondForm, aspect->GetKind(), *aspect->GetAspectDatum(), values,
                            MakeProjectionNameList({name}), MakeProjectionNameList({name}), AspectFlags::AllFixed(*values),
                            factory->GetExtentSpec(), factory->GetAspectCode(), factory->GetDefaultCenter(), 8,
                            factory->GetDefaultInterruption(), factory->GetPrimeMeridian(), factory->GetParametricCenter());
        return std::make_unique<TestPresetDescriptor>(name, *base, factory);
    }
};

PositionedCreator Family(std::uint32_t position, const char* name, bool twoAspects = false) {
    // The name is captured as a bare pointer, so it must outlive the registry, which may run the
    // creator long after this returns. The string literals used here do.
    return {position, [=] { return std::make_unique<TestCylindricDescriptor>(name, twoAspects); }};
}

PositionedCreator Preset(std::uint32_t position, const char* name, const char* base, int* calls = nullptr) {
    return {position, [=] {
                // Counted before the base is looked up, so an attempt that fails for want of the
                // base is counted too.
                if (calls) ++*calls;
                return TestPresetDescriptor::Create(name, base);
            }};
}

TEST(RegistryFactories, NamesComeFromTheFactoriesOfTheAspectList) {
    // No reader of aspect names is passed, so the registry uses its default one, which goes
    // through the factories in the aspect list.
    Registry registry({Family(1, "test cylindric", true)});
    const auto main = registry.FindEntry("test cylindric");
    EXPECT_EQ(main->aspects, (std::vector<std::uint64_t>{0}));
    // The main entry shows the descriptor's short name, not "plain", the second text its factory
    // gives for the same name.
    EXPECT_EQ(main->secondName, UTF8String("test cylindric"));
    const auto form = registry.FindEntry("test form");
    EXPECT_EQ(form->group, UTF8String("Hufnagel"));
    // From "Hufnagel/test form" the prefix went to the group; the second text, "form", had no
    // prefix and is kept as it is.
    EXPECT_EQ(form->secondName, UTF8String("form"));
    EXPECT_EQ(registry.FindEntry("test second aspect")->aspects, (std::vector<std::uint64_t>{1}));
    // The alternative form's name is found, but listed nowhere.
    EXPECT_EQ(registry.FindEntry("test second form")->aspects, (std::vector<std::uint64_t>{1}));
    std::vector<std::shared_ptr<const ProjectionManager::Entry>> all;
    registry.GetAllDescriptors(all);
    // The main name, "test form" and "test second aspect". The alternative form's name would be
    // the fourth if it were listed.
    EXPECT_EQ(all.size(), 3u);
    std::vector<UTF8String> names;
    registry.NamesOf("test cylindric", names);
    // "test second aspect" is absent: the main name is carried by aspect 0 alone, and the list
    // follows the aspects of the main entry.
    EXPECT_EQ(names, (std::vector<UTF8String>{"test cylindric", "test form"}));
}

TEST(RegistryFactories, CreateByNameWithoutParametersPassesAnEqualCopyAndOneCentreTwice) {
    Registry registry({Family(1, "test cylindric", true)});
    const auto factory = registry.FindDescriptor("test cylindric")->GetDefaultAspect();
    const auto made = registry.CreateByName("test cylindric", Sphere(), nullptr);
    ASSERT_NE(dynamic_cast<const TestAspects::CylindricEqualArea*>(made.get()), nullptr);
    // Without parameters the projection gets the defaults by value but not by identity. The array
    // is another object, and so is the parameter inside it; sharing either would let an edit of
    // one projection change the factory's defaults.
    EXPECT_NE(made->GetParameters(), factory->GetDefaultValues());
    EXPECT_TRUE(made->GetParameters()->Equals(*factory->GetDefaultValues()));
    EXPECT_NE(made->GetParameters()->Value(0), factory->GetDefaultValues()->Value(0));
    EXPECT_TRUE(made->GetCenter().Equals({0.5, 0.25, 0.125}));
    // The request gives no centre, so the factory's default one serves for both centres of the
    // projection.
    EXPECT_TRUE(made->GetCenter2().Equals(made->GetCenter()));
    EXPECT_EQ(made->GetDatum(), Sphere());
    EXPECT_TRUE(made->IsEqualArea() && made->HasInverse());
    // Two calls share nothing editable.
    EXPECT_NE(registry.CreateByName("test cylindric", Sphere(), nullptr)->GetParameters(), made->GetParameters());
    // Given parameters are used as they are; any name of the projection makes its first aspect.
    const auto given = Array({DegreesValue("standard parallel", 10)});
    // "test second aspect" belongs to a plate carree aspect, yet the result is the cylindric
    // equal-area class of aspect 0. The name only selects the descriptor, and its default factory
    // does the rest.
    const auto byAspectName = registry.CreateByName("test second aspect", WGS84(), given);
    EXPECT_NE(dynamic_cast<const TestAspects::CylindricEqualArea*>(byAspectName.get()), nullptr);
    EXPECT_EQ(byAspectName->GetParameters(), given);
    EXPECT_EQ(byAspectName->GetDatum(), WGS84());
    // The factory's refusals pass through.
    EXPECT_THROW(registry.CreateByName("test cylindric", Sphere(), Array({})), ProjectionFactoryError);
}

TEST(RegistryFactories, CreateByNameErrors) {
    Registry registry({Family(1, "test cylindric")});
    try {
        // A capital letter is enough to miss the name. The line after this one is reached only if
        // nothing was thrown, and then fails the test.
        registry.CreateByName("test Cylindric", Sphere(), nullptr);
        ADD_FAILURE();
    } catch (const ProjectionManagerError& e) {
        EXPECT_EQ(e.Code(), 1);
        EXPECT_STREQ(e.what(), "ProjectionManagerError: No projection by that name (test Cylindric).");
    }
    // A descriptor filed by names it gives itself but without an aspect list.
    CatalogueTest::CallLog log;
    // The name is found here, so the lookup itself succeeds; what is missing is a default factory
    // to make the projection with. The error is of another type than for an unknown name, although
    // both carry code 1.
    Registry withoutList({CatalogueTest::Plain(1, log, "test without aspects", {CatalogueTest::Aspect({"test without aspects"})})},
                         CatalogueTest::TestAspectNames);
    try {
        withoutList.CreateByName("test without aspects", Sphere(), nullptr);
        ADD_FAILURE();
    } catch (const ProjectionError& e) {
        EXPECT_EQ(e.Code(), 1);
        EXPECT_STREQ(e.what(), "ProjectionError: Can't find dependent projection.");
    }
}

class HalfParameter final : public ParametricCenter {
public:
    void Compute(const ProjectionParameterArray& parameters, ProjectionCenter& center) const override {
        // Half of the first parameter becomes the first coordinate of the centre: 0.75 gives
        // 0.375. The other two are set to 0, so nothing of an earlier centre remains.
        center.Set(dynamic_cast<const ScalarParameterValue&>(*parameters.Value(0)).GetValue() / 2, 0, 0);
    }
};

TEST(RegistryFactories, CreateByNameTakesTheCentreTheParametersImply) {
    // The default of "w" is 0.5 and the test asks for 0.75. A centre computed from the defaults
    // would be 0.25, so the expected 0.375 shows that the given parameters were used.
    Registry registry({{1, [] {
                            auto list = std::make_shared<AspectList>();
                            AddAspect<TestAspects::PlateCarree>(*list, {.parameters = Array({RealValue("w", 0.5)}),
                                                                        .names = {{"test two-point", "two-point"}},
                                                                        .extent = nullptr,
                                                                        .parametricCenter = std::make_shared<HalfParameter>()});
                            return std::make_unique<ProjectionDescriptor>(UTF8String("test two-point"), UTF8String(""),
                                                                          UTF8String(), ProjectionClass::MakeAzimuthal(), list);
                        }}});
    const auto made = registry.CreateByName("test two-point", Sphere(), Array({RealValue("w", 0.75)}));
    EXPECT_TRUE(made->GetCenter().Equals({0.375, 0, 0}));
    // The computed centre is used for both centres, just as the default one is for a projection
    // without an implied centre.
    EXPECT_TRUE(made->GetCenter2().Equals({0.375, 0, 0}));
}

// An aspect class whose default extent moves with the projection centre says so by its boundary
// mode, which its factories store as their aspect code; classes that declare none store 0.
class FollowingPlateCarree final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 1;

    FollowingPlateCarree(std::shared_ptr<const Datum> datum, const ProjectionCenter& center, const ProjectionCenter& center2,
                         std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags)
        : Projection(std::move(datum), center, center2, std::move(parameters), flags) {}
    // The interface is a virtual base, which the most derived class has to initialise itself. If
    // it were not named here, a clone would get a default-constructed interface part instead of a
    // copy.
    FollowingPlateCarree(const FollowingPlateCarree& source) : IProjection(source), Projection(source) {}
    std::shared_ptr<IProjection> Clone() const override { return std::make_shared<FollowingPlateCarree>(*this); }

protected:
    Vector2 ForwardImpl(const Spherical& p) const override { return {p.longitude, p.latitude}; }
    // Left empty because the test only reads what the factories store and draws no outline.
    void BuildBoundary() override {}
};

TEST(RegistryFactories, AnAspectClassDeclaresTheAspectCodeItsFactoriesStore) {
    AspectList list;
    // Runs once without flags and once with explicit ones, since the stored code must not depend
    // on whether the caller gives them. Both rounds add to the same list, so each factory is
    // fetched by the index just returned.
    for (const std::optional<AspectFlags>& flags : {std::optional<AspectFlags>(), std::optional<AspectFlags>(AspectFlags::AllFree(*Array({})))}) {
        const auto following = list.At(AddAspect<FollowingPlateCarree>(
            list, {.parameters = Array({}), .names = {{"a", "a"}}, .extent = nullptr, .flags = flags}));
        EXPECT_EQ(following->GetAspectCode(), 1);
        const auto plain = list.At(AddAspect<TestAspects::EquatorialPlateCarree>(
            list, {.parameters = Array({}), .names = {{"b", "b"}}, .extent = nullptr, .flags = flags}));
        EXPECT_EQ(plain->GetAspectCode(), 0);
    }
}

TEST(RegistryFactories, APresetGetsAFreshOneEntryListOnEveryCall) {
    const TestCylindricDescriptor base("test cylindric");
    const auto factory = base.GetDefaultAspect()->Clone();
    const SpecializationDescriptor preset("test preset", "preset", "", base, factory);
    // Two calls give two lists, so a caller that adds to one doesn't change what the next caller
    // gets. The factory inside is the same object each time, and there are no alternative
    // versions.
    const auto first = preset.GetAspectList();
    const auto second = preset.GetAspectList();
    EXPECT_NE(first, second);
    for (const auto& list : {first, second}) {
        EXPECT_EQ(list->Count(), 1u);
        EXPECT_EQ(list->At(0), factory);
        EXPECT_TRUE(list->Versions(0).empty());
    }
    EXPECT_EQ(preset.GetDefaultAspect(), factory);
    // A plain descriptor hands out its one list, and its first entry as its default aspect.
    EXPECT_EQ(base.GetAspectList(), base.GetAspectList());
    // The default aspect is no separate setting but entry 0 of the list, so the order in which a
    // family adds its aspects decides it.
    EXPECT_EQ(base.GetDefaultAspect(), base.GetAspectList()->At(0));
    // An empty list and a missing one come to the same: no default aspect and no exception.
    // Callers have to allow for null.
    const ProjectionDescriptor empty("test empty", "", "", ProjectionClass::MakeConic(), std::make_shared<AspectList>());
    EXPECT_EQ(empty.GetDefaultAspect(), nullptr);
    const ProjectionDescriptor none("test none", "", "", ProjectionClass::MakeConic(), nullptr);
    EXPECT_EQ(none.GetDefaultAspect(), nullptr);
}

TEST(RegistryFactories, APresetOfATestBaseIsReinitialisedWithoutTouchingTheBase) {
    int presetCalls = 0;
    // The preset stands before its base: it waits for the second pass.
    Registry registry({Preset(1, "test preset fifty", "test cylindric", &presetCalls), Family(2, "test cylindric")});
    const auto preset = registry.FindDescriptor("test preset fifty");
    // The first attempt found no base, as that stands at position 2; the second ran in pass two.
    // No third one follows, because the creator succeeded.
    EXPECT_EQ(presetCalls, 2);
    const auto base = registry.FindDescriptor("test cylindric");
    EXPECT_EQ(preset->GetKind(), 768);
    EXPECT_EQ(preset->GetNote(), UTF8String("test cylindric"));
    EXPECT_EQ(preset->GetGroupName(), UTF8String("test cylindric"));
    EXPECT_TRUE(preset->GetProjectionClass()->IsSame(*base->GetProjectionClass()));
    EXPECT_EQ(registry.FindEntry("test preset fifty")->aspects, (std::vector<std::uint64_t>{0}));

    // The two factories are compared side by side from here on. The preset's must show what its
    // initialisation set, and the base's must show none of it.
    const auto presetFactory = preset->GetDefaultAspect();
    const auto baseFactory = base->GetDefaultAspect();
    EXPECT_EQ(presetFactory->GetVersion(), 768);
    EXPECT_EQ(presetFactory->GetProperties(), 8);
    // The names are replaced, not added to: the preset starts with its own name, while the base
    // still has both of its names.
    EXPECT_EQ(presetFactory->MenuName(0), UTF8String("test preset fifty"));
    EXPECT_EQ(presetFactory->GetAspectFlags(), AspectFlags::AllFixed(*presetFactory->GetDefaultValues()));
    // The base's factory is as its descriptor made it.
    EXPECT_EQ(baseFactory->GetVersion(), 0);
    EXPECT_EQ(baseFactory->GetProperties(), 9);
    EXPECT_EQ(baseFactory->MenuNameCount(), 2u);
    EXPECT_EQ(baseFactory->MenuName(0), UTF8String("test cylindric"));
    EXPECT_NE(baseFactory->GetAspect(), presetFactory->GetAspect());
    // The preset fixes all parameters, the base none. If the two shared their values or flags, the
    // base's parallel would be affected as well.
    EXPECT_TRUE(baseFactory->GetDefaultValues()->IsVisible(0));
    EXPECT_EQ(baseFactory->GetAspectFlags(), AspectFlags::AllFree(*baseFactory->GetDefaultValues()));

    // Projections by either name carry their own parallel.
    const auto fifty = registry.CreateByName("test preset fifty", Sphere(), nullptr);
    // The preset uses its own 50 and the base still its 0, both from one registry and both without
    // given parameters.
    EXPECT_EQ(First(*fifty), 50);
    EXPECT_FALSE(fifty->HasInverse());
    EXPECT_TRUE(fifty->IsEqualArea());
    EXPECT_EQ(First(*registry.CreateByName("test cylindric", Sphere(), nullptr)), 0);
    // The preset's parallel is invariant: any other value is refused.
    EXPECT_THROW(registry.CreateByName("test preset fifty", Sphere(), Array({DegreesValue("standard parallel", 40)})),
                 ProjectionFactoryError);
}

// The aspect lists are read from any thread once built: names, entries, projections by name.
TEST(ProjectionRegistry, ThreadsReadAspectListsAndMakeProjectionsAtOnce) {
    // The preset again stands before its base, so the threads meet a build that needs two passes,
    // and the one that starts it isn't known beforehand.
    Registry registry({Preset(1, "test preset fifty", "test cylindric"), Family(2, "test cylindric", true)});
    // Mistakes are counted across all threads and checked once at the end, so one wrong answer
    // doesn't stop the other readers.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                std::vector<UTF8String> names;
                // Asked first on purpose: in a thread's first round the registry may not have been
                // built, and this operation doesn't build it. Empty is therefore a valid answer
                // and so are both names, but one name alone would mean that a half-filled registry
                // was visible.
                registry.NamesOf("test cylindric", names);
                if (!names.empty() && names.size() != 2) ++wrong;
                // Starts the build or waits for it. The name comes from an alternative version, so
                // this also reads the names that are kept out of the lists.
                if (registry.FindEntry("test second form")->aspects != std::vector<std::uint64_t>{1}) ++wrong;
                // Each call makes a projection from the one shared factory. Interleaved with calls
                // for the base, it would show 0 if the two ever mixed up their defaults.
                if (First(*registry.CreateByName("test preset fifty", Sphere(), nullptr)) != 50) ++wrong;
                if (First(*registry.CreateByName("test cylindric", Sphere(), nullptr)) != 0) ++wrong;
            }
        });
    }
    // The threads hold references to the registry and the counter, so they are joined before the
    // count is read and before either is destroyed.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace

}  // namespace RegistryFactoriesTestFile
