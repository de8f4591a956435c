// The registry on private instances built from test creators: lookups, the build's passes, the
// filing of names, its errors, and its threads.

#include "CatalogueTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

namespace ProjectionRegistryTestFile {
namespace {

using namespace CatalogueTest;
// The support's aspect row, not the catalogue's Aspect class.
using CatalogueTest::Aspect;
using ProjectionManager::Entry;
using ProjectionManager::Registry;

// The output vector starts with a leftover element, so a registry that appended to it instead of
// replacing its contents would show "stale" in each comparison. An unknown name must likewise
// leave the vector empty.
std::vector<std::string> NamesOf(Registry& registry, const char* name) {
    std::vector<UTF8String> names{UTF8String("stale")};
    registry.NamesOf(UTF8String(name), names);
    return Texts(names);
}

// Keeps the order in which the registry hands out its entries, so callers can check the sorting as
// well as the contents.
std::vector<std::string> AllNames(Registry& registry) {
    std::vector<std::shared_ptr<const Entry>> entries;
    registry.GetAllDescriptors(entries);
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e->name.s);
    return names;
}

// The error a registry operation throws: its code and message, or code -1.
template <class Operation>
std::pair<int, std::string> ErrorOf(Operation&& operation) {
    // Only the registry's own error type is caught; another exception leaves the helper and fails
    // the test. The codes expected in these tests are 0 for a duplicate name and 1 for an unknown
    // one, so -1 can't be mistaken for either.
    try {
        operation();
    } catch (const ProjectionManagerError& e) {
        return {e.Code(), e.what()};
    }
    return {-1, ""};
}

TEST(ProjectionRegistry, LookupIsExactAndCaseSensitive) {
    CallLog log;
    Registry registry({Plain(1, log, "Mercator", {Aspect({"Mercator", "Wright"})})}, TestAspectNames);
    const auto entry = registry.FindEntry("Mercator");
    EXPECT_EQ(entry->name, UTF8String("Mercator"));
    // The second name has two sources: a main name takes the descriptor's short name, while a
    // further aspect name such as "Wright" takes the full name that stands beside it in the aspect
    // row.
    EXPECT_EQ(entry->secondName, UTF8String("short Mercator"));
    EXPECT_EQ(registry.FindDescriptor("Wright"), entry->descriptor);
    EXPECT_EQ(registry.FindEntry("Wright")->secondName, UTF8String("full Wright"));
    // These differ from the filed name by case, by a trailing space, by being only its beginning,
    // or by being empty. The message quotes the text as it was asked for, so the empty name yields
    // "()".
    for (const char* near : {"mercator", "Mercator ", "Merc", "MERCATOR", ""}) {
        const auto [code, message] = ErrorOf([&] { registry.FindDescriptor(near); });
        EXPECT_EQ(code, 1) << near;
        EXPECT_EQ(message, std::string("ProjectionManagerError: No projection by that name (") + near + ").");
    }
    // A failed lookup changes nothing.
    EXPECT_EQ(AllNames(registry), (std::vector<std::string>{"Mercator", "Wright"}));
    // The first lookup built the registry; neither the five failed lookups nor the listing ran the
    // creator again.
    EXPECT_EQ(log.calls.size(), 1u);
}

TEST(ProjectionRegistry, CreatorsRunInPositionOrderAndAPresetBeforeItsBaseRunsAgainInTheNextPass) {
    CallLog log;
    // Handed over out of order: positions decide.
    Registry registry({Plain(4, log, "cylindric equal-area", {Aspect({"cylindric equal-area"})}),
                       Preset(2, log, "Balthasart", "cylindric equal-area"),
                       Plain(3, log, "gamma", {Aspect({"gamma"})}),
                       Plain(1, log, "alpha", {Aspect({"alpha"})}),
                       Preset(5, log, "Gall orthographic", "alpha")},
                      TestAspectNames);
    // The first lookup starts the build, and it returns only when the later passes are done too.
    // That is why a preset standing before its base is already there.
    const auto preset = registry.FindDescriptor("Balthasart");
    EXPECT_EQ(preset->GetNote(), UTF8String("cylindric equal-area"));
    // Pass one runs 1 to 5. Position 2 fails because its base comes at 4, while position 5
    // succeeds because "alpha" was filed at 1. Pass two runs only what is still waiting, which is
    // position 2.
    EXPECT_EQ(log.calls, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 2}));
    EXPECT_EQ(registry.FindDescriptor("Gall orthographic")->GetNote(), UTF8String("alpha"));
}

TEST(ProjectionRegistry, OneNameInTwoAspectsOfOneDescriptor) {
    CallLog log;
    // Both aspects offer "shared". Within one descriptor this is no clash: the name stays with
    // aspect 0, which filed it first, and is not listed a second time.
    Registry registry({Plain(1, log, "X", {Aspect({"X", "shared"}), Aspect({"shared", "second"})})}, TestAspectNames);
    EXPECT_EQ(registry.FindEntry("shared")->aspects, (std::vector<std::uint64_t>{0}));
    EXPECT_EQ(registry.FindEntry("second")->aspects, (std::vector<std::uint64_t>{1}));
    // The main entry gains the aspect whose name was already filed for it.
    EXPECT_EQ(registry.FindEntry("X")->aspects, (std::vector<std::uint64_t>{0, 1}));
    // The order is that of filing: aspect 0 gives "X" and "shared", then aspect 1 adds only
    // "second".
    EXPECT_EQ(NamesOf(registry, "X"), (std::vector<std::string>{"X", "shared", "second"}));
}

TEST(ProjectionRegistry, AGroupPrefixIsSplitOffAspectNamesButNotOffTheMainName) {
    CallLog log;
    Registry registry({Plain(1, log, "Wagner IV",
                             {Aspect({"Wagner IV", "Putni\xE1\xB9\x87\xC5\xA1/Putni\xE1\xB9\x87\xC5\xA1 P2\xC2\xB4",
                                      "Hufnagel/Hufnagel VI"})},
                             "Wagner"),
                       Plain(2, log, "A/B", {Aspect({"", "A/B"})})},
                      TestAspectNames);
    // The aspect name "Hufnagel/Hufnagel VI" is cut at the slash: the left part replaces the
    // descriptor's group "Wagner" for this entry, and the right part becomes the key. The second
    // name is not cut, so it still shows the prefix.
    const auto hufnagel = registry.FindEntry("Hufnagel VI");
    EXPECT_EQ(hufnagel->name, UTF8String("Hufnagel VI"));
    EXPECT_EQ(hufnagel->group, UTF8String("Hufnagel"));
    EXPECT_EQ(hufnagel->secondName, UTF8String("full Hufnagel/Hufnagel VI"));
    EXPECT_EQ(registry.FindEntry("Wagner IV")->group, UTF8String("Wagner"));
    // Only the part after the slash was filed, so the text as the aspect spelled it is unknown.
    EXPECT_EQ(ErrorOf([&] { registry.FindEntry("Hufnagel/Hufnagel VI"); }).first, 1);
    // The names come back in the order of the aspect row and without their prefixes, whichever
    // group each entry ended up in.
    EXPECT_EQ(NamesOf(registry, "Wagner IV"),
              (std::vector<std::string>{"Wagner IV", "Putni\xE1\xB9\x87\xC5\xA1 P2\xC2\xB4", "Hufnagel VI"}));
    // The main name stays whole (an empty aspect name stands for it); the aspect name, split, is
    // a name of its own.
    EXPECT_EQ(registry.FindEntry("A/B")->name, UTF8String("A/B"));
    // The same text "A/B" is used twice by position 2: whole as the main name, and cut into group
    // "A" and name "B" as an aspect name. Both can be looked up.
    EXPECT_EQ(registry.FindEntry("B")->group, UTF8String("A"));
}

TEST(ProjectionRegistry, NamesOnlyAnAlternativeFactoryOffersAreFoundButNotListed) {
    CallLog log;
    // Position 1 offers "taken" only through an alternative factory, and position 2 has it as its
    // own name. Were alternative names filed with the others, position 2 would be refused as a
    // duplicate.
    Registry registry({Plain(1, log, "Globe", {Aspect({"Globe"}, {{"Globe second form", "Globe"}, {"taken"}})}),
                       Plain(2, log, "taken", {Aspect({"taken"})})},
                      TestAspectNames);
    const auto globe = registry.FindDescriptor("Globe");
    EXPECT_EQ(registry.FindDescriptor("Globe second form"), globe);
    // The alternative's name leads to the aspect it belongs to, here aspect 0, although no list of
    // names includes it.
    EXPECT_EQ(registry.FindEntry("Globe second form")->aspects, (std::vector<std::uint64_t>{0}));
    EXPECT_EQ(NamesOf(registry, "Globe second form"), std::vector<std::string>{});
    EXPECT_EQ(NamesOf(registry, "Globe"), std::vector<std::string>{"Globe"});
    EXPECT_EQ(AllNames(registry), (std::vector<std::string>{"Globe", "taken"}));
    // An alternative's name never clashes: a later descriptor's own name takes precedence.
    EXPECT_NE(registry.FindDescriptor("taken"), globe);
}

TEST(ProjectionRegistry, AllEntriesComeInByteOrder) {
    CallLog log;
    Registry registry({Plain(1, log, "zebra", {Aspect({"zebra", "Zebra"})}),
                       Plain(2, log, "\xC3\x84rger", {Aspect({"\xC3\x84rger"})}),
                       Plain(3, log, "apple", {Aspect({"apple", "Apple", "Z", "Ze"})})},
                      TestAspectNames);
    // Comparison is by bytes, not by alphabet: capitals come before small letters, a name precedes
    // longer names that begin with it ("Z" before "Ze"), and the umlaut comes last because its
    // first byte, C3, is above all ASCII letters.
    EXPECT_EQ(AllNames(registry),
              (std::vector<std::string>{"Apple", "Z", "Ze", "Zebra", "apple", "zebra", "\xC3\x84rger"}));
}

TEST(ProjectionRegistry, NamesOfBeforeAnyBuildIsEmptyAndBuildsNothing) {
    CallLog log;
    Registry registry({Plain(1, log, "Mercator", {Aspect({"Mercator", "Wright"})})}, TestAspectNames);
    // Unlike the lookups, this operation doesn't start a build, so a name that a creator would
    // supply still has no list.
    EXPECT_EQ(NamesOf(registry, "Mercator"), std::vector<std::string>{});
    EXPECT_TRUE(log.calls.empty());
    registry.FindEntry("Mercator");
    EXPECT_EQ(NamesOf(registry, "Mercator"), (std::vector<std::string>{"Mercator", "Wright"}));
    // Asking by an aspect name gives the list of the whole projection, with the main name first.
    EXPECT_EQ(NamesOf(registry, "Wright"), (std::vector<std::string>{"Mercator", "Wright"}));
}

TEST(ProjectionRegistry, ADuplicateNameRefusesItsDescriptorWholeAndTheBuildGoesOn) {
    CallLog log;
    Registry registry({Plain(1, log, "A", {Aspect({"A", "a1"})}),
                       Plain(2, log, "B", {Aspect({"B", "b1", "a1", "b2"})}),
                       Plain(3, log, "C", {Aspect({"C"})}),
                       Plain(4, log, "A", {Aspect({"A2", "A"})}),
                       Plain(5, log, "D", {Aspect({"D"})})},
                      TestAspectNames);
    // Position 2 fails on "a1", already filed for "A". Its names "b1", before the clash, and "b2",
    // after it, are both left out. Position 4 fails too, but the error thrown is the earlier one,
    // although the name asked for, "C", was filed.
    const auto [code, message] = ErrorOf([&] { registry.FindEntry("C"); });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(message, "ProjectionManagerError: Two projections claim the same name (a1).");
    // Built once: later operations answer from what was registered.
    EXPECT_EQ(registry.FindEntry("C")->name, UTF8String("C"));
    EXPECT_EQ(registry.FindEntry("D")->name, UTF8String("D"));
    EXPECT_EQ(registry.FindEntry("a1")->descriptor, registry.FindDescriptor("A"));
    // "A2" is refused with the rest: its descriptor's main name "A" belongs to position 1, so not
    // even its unused names are filed.
    for (const char* refused : {"B", "b1", "b2", "A2"}) EXPECT_EQ(ErrorOf([&] { registry.FindEntry(refused); }).first, 1) << refused;
    EXPECT_EQ(AllNames(registry), (std::vector<std::string>{"A", "C", "D", "a1"}));
    // A refused descriptor is not tried again, unlike a preset that waits for its base: each
    // creator ran once.
    EXPECT_EQ(log.calls, (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
}

TEST(ProjectionRegistry, AMainNameAlreadyTakenIsADuplicate) {
    CallLog log;
    Registry registry({Plain(1, log, "A", {Aspect({"A"})}), Plain(2, log, "A", {Aspect({"A"})})}, TestAspectNames);
    EXPECT_EQ(ErrorOf([&] { registry.FindEntry("A"); }).second, "ProjectionManagerError: Two projections claim the same name (A).");
    // The entry that came first stays in place, and the second descriptor leaves no trace in the
    // listing checked below.
    EXPECT_EQ(registry.FindEntry("A")->descriptor, registry.FindDescriptor("A"));
    std::vector<std::shared_ptr<const Entry>> all;
    registry.GetAllDescriptors(all);
    EXPECT_EQ(all.size(), 1u);
}

TEST(ProjectionRegistry, APassInWhichEveryRemainingCreatorWaitsEndsTheBuild) {
    CallLog log;
    Registry registry({Plain(1, log, "A", {Aspect({"A"})}),
                       Preset(2, log, "P", "missing base"),
                       Preset(3, log, "Q", "other missing base"),
                       Preset(4, log, "R", "A")},
                      TestAspectNames);
    // The lookup fails although "A" itself was filed, because the operation that builds the
    // registry also reports the build's error.
    const auto [code, message] = ErrorOf([&] { registry.FindEntry("A"); });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(message, "ProjectionManagerError: No projection by that name (missing base).");
    // Pass one files "A" and "R" and leaves 2 and 3 waiting. Pass two runs those two, neither
    // succeeds, and the build ends there, since another pass would find the same names. The
    // reported base is that of position 2, the first one still waiting.
    EXPECT_EQ(log.calls, (std::vector<std::uint32_t>{1, 2, 3, 4, 2, 3}));
    EXPECT_EQ(registry.FindEntry("R")->descriptor->GetNote(), UTF8String("A"));
    // With the build over, this is an ordinary failed lookup. It names "P" itself and not the base
    // "P" was waiting for, and no creator runs again.
    EXPECT_EQ(ErrorOf([&] { registry.FindEntry("P"); }).second, "ProjectionManagerError: No projection by that name (P).");
    EXPECT_EQ(log.calls.size(), 6u);
}

TEST(ProjectionRegistry, TheFirstErrorOfTheBuildIsTheOneThrown) {
    CallLog log;
    Registry registry({Preset(1, log, "P", "missing"), Plain(2, log, "A", {Aspect({"A"})}),
                       Plain(3, log, "B", {Aspect({"A"})})},
                      TestAspectNames);
    // Position 1 misses its base in pass one, but that only makes it wait. The duplicate at
    // position 3 is an error at once, in the same pass. The missing base becomes an error only
    // when pass two makes no progress, so code 0 comes first.
    EXPECT_EQ(ErrorOf([&] { registry.FindEntry("A"); }).first, 0);
}

TEST(ProjectionRegistry, AnyOtherExceptionEmptiesTheRegistryAndTheNextOperationBuildsAgain) {
    CallLog log;
    // Captured by reference and counted down by the creator: the first call sees 1 and throws, the
    // second sees 0 and returns its descriptor.
    int failures = 1;
    Registry registry({Plain(1, log, "A", {Aspect({"A"})}),
                       {2,
                        [&] {
                            // Logged before the throw, so that the failed attempt also shows in
                            // the order of calls.
                            log.calls.push_back(2);
                            if (failures-- > 0) throw std::runtime_error("creator failed");
                            return std::make_unique<TestDescriptor>(UTF8String("B"), std::vector<AspectNames>{Aspect({"B"})});
                        }}},
                      TestAspectNames);
    EXPECT_THROW(registry.FindEntry("A"), std::runtime_error);
    // Nothing of the failed build is left, and this thread no longer counts as building.
    EXPECT_EQ(NamesOf(registry, "A"), std::vector<std::string>{});
    // This lookup has to build, since the failed attempt left nothing. It starts again at position
    // 1, which is why the log reads 1, 2, 1, 2 and not 1, 2, 2.
    EXPECT_EQ(registry.FindEntry("B")->name, UTF8String("B"));
    EXPECT_EQ(log.calls, (std::vector<std::uint32_t>{1, 2, 1, 2}));
    EXPECT_EQ(NamesOf(registry, "A"), std::vector<std::string>{"A"});
}

TEST(ProjectionRegistry, NamesSameProjectionBuildsFirstAndIsNotSymmetric) {
    CallLog log;
    Registry registry({Plain(1, log, "Mercator", {Aspect({"Mercator", "Wright"}), Aspect({"ellipsoidal Mercator"})}),
                       Plain(2, log, "Mollweide", {Aspect({"Mollweide", "Hufnagel/Hufnagel I"})}),
                       Plain(3, log, "X", {Aspect({"X", "shared"}), Aspect({"shared", "second"})}),
                       Plain(4, log, "Globe", {Aspect({"Globe"}, {{"Globe second form"}})})},
                      TestAspectNames);
    // Two equal names are accepted without a look at the registry, even when nobody has filed
    // them. The empty log on the next line shows that no build was started.
    EXPECT_TRUE(registry.NamesSameProjection("unknown", "unknown"));
    EXPECT_TRUE(log.calls.empty());
    EXPECT_TRUE(registry.NamesSameProjection("Mercator", "Wright"));
    // Two different names need the entries, so the question before this one ran all four creators.
    EXPECT_EQ(log.calls.size(), 4u);
    EXPECT_TRUE(registry.NamesSameProjection("Wright", "Mercator"));
    EXPECT_TRUE(registry.NamesSameProjection("Mollweide", "Hufnagel I"));
    // The group prefix was cut off when the name was filed; the uncut spelling matches nothing.
    EXPECT_FALSE(registry.NamesSameProjection("Mollweide", "Hufnagel/Hufnagel I"));
    // A main name stands for the aspects that carry it; an aspect name for its own aspect.
    EXPECT_FALSE(registry.NamesSameProjection("Mercator", "ellipsoidal Mercator"));
    // The entry of "X" lists aspects 0 and 1, because "shared" occurs in both, while "second"
    // lists only 1. So "X" reaches "second", but the reverse question below fails: aspect 1 alone
    // doesn't cover both.
    EXPECT_TRUE(registry.NamesSameProjection("X", "second"));
    EXPECT_FALSE(registry.NamesSameProjection("second", "X"));
    // Names of the secondary map stand for nothing.
    EXPECT_FALSE(registry.NamesSameProjection("Globe second form", "Globe"));
    EXPECT_FALSE(registry.NamesSameProjection("Globe", "Globe second form"));
    // Headers count.
    EXPECT_FALSE(registry.NamesSameProjection("Mercator", UTF8String("Wright", 1)));
    // The texts are equal, yet the headers 1 and 2 make them different names, so the shortcut for
    // equal names doesn't apply.
    EXPECT_FALSE(registry.NamesSameProjection(UTF8String("X", 1), UTF8String("X", 2)));
}

TEST(ProjectionRegistry, CreatorsCallingBackReadTheRegistryAsFilledSoFar) {
    CallLog log;
    std::vector<std::string> seen;
    Registry registry({Plain(1, log, "A", {Aspect({"A", "a"})}),
                       {2,
                        [&] {
                            // Called through the process-wide functions, not through the registry
                            // object. While a build runs on this thread they answer from the
                            // registry being built; if they tried to build it again, the build
                            // would never end.
                            std::vector<std::shared_ptr<const Entry>> entries;
                            ProjectionManager::GetAllDescriptors(entries);
                            for (const auto& e : entries) seen.push_back(e->name.s);
                            std::vector<UTF8String> names;
                            ProjectionManager::NamesOf("A", names);
                            for (const auto& n : names) seen.push_back(n.s);
                            return std::make_unique<TestDescriptor>(UTF8String("B"), std::vector<AspectNames>{Aspect({"B"})});
                        }},
                       Plain(3, log, "C", {Aspect({"C"})})},
                      TestAspectNames);
    registry.FindEntry("C");
    // Position 2 sees "A" and "a" twice, once from each operation. Its own "B" is filed only after
    // it returns, and "C" comes later still.
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "a", "A", "a"}));
}

TEST(ProjectionRegistry, LookupFromAnotherThreadWaitsForTheWholeBuild) {
    CallLog log;
    // Tells the test's thread that the build has begun. A promise can be set only once, so this
    // creator must not run a second time.
    std::promise<void> started;
    std::vector<PositionedCreator> creators;
    creators.push_back({1, [&] {
                            started.set_value();
                            // Long enough for the other thread to reach the registry meanwhile.
                            std::this_thread::sleep_for(std::chrono::milliseconds(150));
                            return std::make_unique<TestDescriptor>(UTF8String("slow"), std::vector<AspectNames>{Aspect({"slow"})});
                        }});
    // Eight creators at positions 2 to 9 follow the slow one, and "last" stands at 10. A reader
    // that got in early would find the registry without it.
    static const char* const kNames[] = {"n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9"};
    for (std::uint32_t p = 0; p < std::size(kNames); ++p) creators.push_back(Plain(p + 2, log, kNames[p], {Aspect({kNames[p]})}));
    creators.push_back(Plain(10, log, "last", {Aspect({"last", "synonym"})}));
    Registry registry(creators, TestAspectNames);

    std::thread builder([&] { registry.FindEntry("slow"); });
    // Without this wait the name list could be asked for before any build had begun. It would then
    // come back empty, as that operation doesn't start one.
    started.get_future().wait();
    std::vector<UTF8String> names;
    // Has to block until the builder thread is through with all ten positions; answering from the
    // state so far would give an empty list.
    registry.NamesOf("last", names);
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"last", "synonym"}));
    EXPECT_EQ(registry.FindEntry("synonym")->name, UTF8String("synonym"));
    // The thread uses the registry and the creators' captured locals by reference, so it must end
    // before they go out of scope.
    builder.join();
    std::vector<std::shared_ptr<const Entry>> all;
    registry.GetAllDescriptors(all);
    // One entry for "slow", eight for "n2" to "n9", and two for "last" and "synonym".
    EXPECT_EQ(all.size(), 11u);
}

TEST(ProjectionRegistry, OutsideABuildTheOperationsGoToTheProcesssRegistry) {
    CallLog log;
    Registry registry({Plain(1, log, "only in a private registry", {Aspect({"only in a private registry"})}),
                       Preset(2, log, "its preset", "only in a private registry")},
                      TestAspectNames);
    // During the private build its preset found its base through the process-wide operations.
    EXPECT_EQ(registry.FindDescriptor("its preset")->GetNote(), UTF8String("only in a private registry"));
    // Afterwards they answer from the process's registry again.
    EXPECT_EQ(ErrorOf([] { ProjectionManager::FindDescriptor("only in a private registry"); }).first, 1);
    std::vector<UTF8String> names;
    ProjectionManager::NamesOf("only in a private registry", names);
    EXPECT_TRUE(names.empty());
    // True only because the two names are equal; the empty list above shows that the process's
    // registry doesn't know them.
    EXPECT_TRUE(ProjectionManager::NamesSameProjection("only in a private registry", "only in a private registry"));
}

TEST(ProjectionRegistry, SplitGroupPrefix) {
    struct Case {
        UTF8String name, group;
        const char* wantName;
        const char* wantGroup;
        std::uint32_t wantNameHeader;
    };
    // The cut is at the first slash, so "a/b/c" becomes group "a" and name "b/c". A cut name gets
    // header 0, while an uncut one keeps its header 7 and its group. A leading slash empties the
    // group, a trailing one the name.
    const Case cases[] = {
        {"Hufnagel/Hufnagel I", "pseudocylindric", "Hufnagel I", "Hufnagel", 0},
        {"plain", "kept", "plain", "kept", 0},
        {UTF8String("plain", 7), "kept", "plain", "kept", 7},
        {UTF8String("a/b/c", 7), "", "b/c", "a", 0},
        {"/x", "g", "x", "", 0},
        {"x/", "g", "", "x", 0},
    };
    // Each case is copied, because the function rewrites both of its arguments in place.
    for (Case c : cases) {
        ProjectionManager::SplitGroupPrefix(c.name, c.group);
        EXPECT_EQ(c.name.s, c.wantName);
        EXPECT_EQ(c.group.s, c.wantGroup);
        EXPECT_EQ(c.name.header, c.wantNameHeader);
    }
}

}  // namespace

}  // namespace ProjectionRegistryTestFile
