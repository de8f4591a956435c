/*
 * Checks the tree in which projections are offered: a root, its classes, and in each class
 * projections or families of projections. The ordering functions are tested directly first, since
 * the tree's siblings are sorted by them. Next, trees are built from small fake catalogues,
 * including faulty ones, with the reports caught by scripted services or a BoxRecorder. The
 * RegisteredCatalogue tests at the end share one tree built from the program's own registry; they
 * compare it with the registry's entries and only read it.
 */
#include "../FakeCatalogue.h"
#include "../UIModelTestSupport.h"

#include "uimodel/projectionhierarchy/ProjectionHierarchy.h"

#include "BoxRecorder.h"

#include "projection/classes/ProjectionClass.h"
#include "runtime/errors/ErrorMessages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

namespace PH = ProjectionHierarchy;

// Works on the root, a class or a family alike. The labels keep the order of the children, so
// comparing the result checks order as well as content.
template <class Child>
std::vector<std::string> Labels(const PH::ContainerOf<Child>& container) {
    std::vector<std::string> labels;
    for (const auto& child : container.GetChildren()) labels.push_back(child->GetLocalizedName().s);
    return labels;
}

// The stable sort leaves texts that compare as equal in their input order, so the result does not
// depend on the library's sort.
std::vector<std::string> NaturallySorted(std::vector<std::string> texts) {
    std::stable_sort(texts.begin(), texts.end(),
                     [](const std::string& a, const std::string& b) { return PH::NaturalTextLess(a, b); });
    return texts;
}

// Searches by canonical name, not by the label shown. Several callers use the result without a
// check, so the name has to be one of the tree's classes.
std::shared_ptr<PH::Class> ClassNamed(const std::shared_ptr<PH::Root>& root, const char* name) {
    return root->FindByCanonicalName(UTF8String(name));
}

using UIModelTest::AssertionTexts;

TEST(NaturalOrder, SortsNumeralsByValue) {
    // "III+IV" falls between III and IV: it begins with the numeral 3, is longer than plain "III",
    // and 3 is less than 4. "homeotheric" follows the numerals because its first letter starts
    // none.
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
        {{"IX", "V", "X", "IV", "I"}, {"I", "IV", "V", "IX", "X"}},
        {{"VI", "III+IV", "I", "V", "II", "IV", "III"}, {"I", "II", "III", "III+IV", "IV", "V", "VI"}},
        {{"Wagner 10", "Wagner 2", "Wagner 1"}, {"Wagner 1", "Wagner 2", "Wagner 10"}},
        {{"XII", "VIII", "II", "IX"}, {"II", "VIII", "IX", "XII"}},
        {{"homeotheric", "II", "I"}, {"I", "II", "homeotheric"}},
        {{"b", "A", "Z"}, {"A", "b", "Z"}},
        {{"b", "A", "C"}, {"C", "A", "b"}},  // C alone is the numeral 100
    };
    for (const auto& [input, sorted] : cases) EXPECT_EQ(NaturallySorted(input), sorted);
}

// Each pair is compared both ways round. Two false results mean that the texts count as equal for
// sorting, though they may be different strings, such as "V" and "VX".
TEST(NaturalOrder, ThePairsOfThePart) {
    struct Case {
        const char* a;
        const char* b;
        bool aFirst;
        bool bFirst;
    };
    // In the row on wrapping, 4294967297 is 2^32 + 1, which leaves 1 in 32 bits and so sorts
    // before 2.
    const std::vector<Case> cases = {
        {"Sabre", "SABRE", false, false},      // case of letters that start no numeral is ignored
        {"Bonne", "Bonne x", true, false},     // a text before a longer one that begins with it
        {"V", "VX", false, false},             // the Roman runs V and VX are both 5
        {"I", "IV", true, false},              // ...and I is 1, IV 4
        {"MA", "MIXED", true, false},          // MIX followed by a letter is no numeral: 'A' < 'I'
        {"V", "Iv", true, false},              // a run of mixed case is no numeral: 5 before 'I'
        {"1", "A", true, false},               // a digit before a letter that starts no numeral
        {"2", "b", true, false},
        {"x 2", "x 10", true, false},          // 2 before 10 at the end of equal texts
        {"1", "I", true, false},               // a decimal before a Roman numeral at one place
        {"4294967297", "2", true, false},      // decimals wrap at 32 bits: 1 before 2
        {"Loximuthal", "LoximuthaZ", true, false},  // the final l is the numeral 50
        {"a", "a", false, false},
        {"", "a", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PH::NaturalTextLess(c.a, c.b), c.aFirst) << c.a << " < " << c.b;
        EXPECT_EQ(PH::NaturalTextLess(c.b, c.a), c.bFirst) << c.b << " < " << c.a;
    }
}

// Sorting needs a strict weak ordering: irreflexive, transitive, with transitive equivalence.
TEST(NaturalOrder, IsAStrictWeakOrderingOverRandomTexts) {
    // Rich in Roman letters of both cases and in digits, so that runs which start, break off or
    // mix case turn up often. A few other letters and signs give them something to end at.
    const std::string alphabet = "IVXLCDMivxlcdm0123456789 +-AbZe";
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(66);
    std::vector<std::string> texts;
    for (int i = 0; i < 300; ++i) {
        std::string text;
        // Lengths run from 0 to 6, so the empty text can occur.
        for (int n = static_cast<int>(random() % 7); n > 0; --n) text += alphabet[random() % alphabet.size()];
        texts.push_back(text);
    }
    const auto less = [](const std::string& a, const std::string& b) { return PH::NaturalTextLess(a, b); };
    const auto equivalent = [&](const std::string& a, const std::string& b) { return !less(a, b) && !less(b, a); };
    for (const auto& a : texts) {
        ASSERT_FALSE(less(a, a)) << a;
        for (const auto& b : texts) {
            // Only ordered pairs go on to the third loop. As no pair may hold both ways, at most
            // 300 * 299 / 2 = 44850 pairs are each tried against 300 texts.
            if (!less(a, b)) continue;
            ASSERT_FALSE(less(b, a)) << a << " / " << b;
            for (const auto& c : texts)
                if (less(b, c)) {
                    ASSERT_TRUE(less(a, c)) << a << " < " << b << " < " << c;
                }
        }
    }
    // Equivalence is sampled rather than tried on all triples. It needs its own check: an order
    // can be transitive while "neither comes first" is not, and sorting would then depend on the
    // input order.
    for (int i = 0; i < 20000; ++i) {
        const auto& a = texts[random() % texts.size()];
        const auto& b = texts[random() % texts.size()];
        const auto& c = texts[random() % texts.size()];
        if (equivalent(a, b) && equivalent(b, c)) {
            ASSERT_TRUE(equivalent(a, c)) << a << " ~ " << b << " ~ " << c;
        }
    }
}

// Fixes what callers of NextSortToken rely on: a token found moves the cursor just past it, and
// kNone leaves the cursor where it was, with value 0. A caller that gets kNone must step over the
// character itself.
TEST(NaturalOrder, TokensAndRomanValues) {
    struct Case {
        const char* text;
        std::size_t at;
        PH::TokenKind kind;
        std::uint32_t value;
        std::size_t after;
    };
    // For "x12y" the reading starts at 1, takes two digits and ends at 3. The eleven nines keep
    // only their low 32 bits, 1215752191, yet the cursor passes all 11 digits.
    const std::vector<Case> cases = {
        {"x12y", 1, PH::TokenKind::kDecimal, 12, 3},
        {"XIV+", 0, PH::TokenKind::kRoman, 14, 3},
        {"mcmxciv", 0, PH::TokenKind::kRoman, 1994, 7},
        {"MIXED", 0, PH::TokenKind::kNone, 0, 0},
        {"Iv", 0, PH::TokenKind::kNone, 0, 0},
        {"IV2", 0, PH::TokenKind::kNone, 0, 0},  // a digit ends no run
        {"a", 0, PH::TokenKind::kNone, 0, 0},
        {"", 0, PH::TokenKind::kNone, 0, 0},
        {"99999999999", 0, PH::TokenKind::kDecimal, static_cast<std::uint32_t>(99999999999ULL), 11},
    };
    for (const Case& c : cases) {
        std::size_t cursor = c.at;
        const PH::SortToken token = PH::NextSortToken(c.text, cursor);
        EXPECT_EQ(token.kind, c.kind) << c.text;
        EXPECT_EQ(token.value, c.value) << c.text;
        EXPECT_EQ(cursor, c.after) << c.text;
    }
    // The values fit a rule that subtracts a digit smaller than its right neighbour and adds the
    // others: IIX is 1 - 1 + 10 = 10, and VX is -5 + 10 = 5. Malformed numerals thus get a value
    // instead of an error.
    const std::vector<std::pair<const char*, std::uint32_t>> values = {
        {"I", 1}, {"IV", 4}, {"IX", 9}, {"IIX", 10}, {"VX", 5}, {"XL", 40}, {"MCMXCIV", 1994}, {"dcl", 650}, {"", 0}};
    for (const auto& [run, value] : values) EXPECT_EQ(PH::RomanNumeralValue(run), value) << run;
    // Written out as try and catch because the text of the message is checked, not just its type.
    try {
        PH::RomanDigitValue('A');
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Only letters composing Roman numerals were supposed to be sent in here");
    }
}

TEST(ProjectionHierarchyBuild, TheExamplesStandUnderTheirClassesAndFamilies) {
    UIModelTest::ScriptedServices services;
    const auto root = PH::Build(UIModelTest::ExampleCatalogue().Source());
    // The two names of the root differ only in the case of one letter, which shows that each
    // getter returns its own.
    EXPECT_EQ(root->GetLocalizedName().s, "All projections");
    EXPECT_EQ(root->GetCanonicalName().s, "All Projections");
    // The classes stand in a fixed order, not an alphabetical one, and those without entries are
    // there too, as the two checks for empty children show.
    EXPECT_EQ(Labels(*root), (std::vector<std::string>{"Cylindric", "Pseudocylindric", "Conic", "Azimuthal",
                                                        "Lenticular", "Miscellaneous"}));
    EXPECT_TRUE(ClassNamed(root, "Cylindric")->GetChildren().empty());
    EXPECT_TRUE(ClassNamed(root, "Lenticular")->GetChildren().empty());

    const auto pseudocylindric = ClassNamed(root, "Pseudocylindric");
    // Letter case plays no part: "elliptical" stands after "Eckert", and "homolographic" before
    // "Hufnagel" because o comes before u.
    EXPECT_EQ(Labels(*pseudocylindric), (std::vector<std::string>{"Babinet", "Eckert", "elliptical", "homalographic",
                                                                   "homolographic", "Hufnagel", "Mollweide"}));
    // A child may be a projection or a family; AsFamily gives null for a projection, so the result
    // is checked before use.
    const auto eckert = pseudocylindric->FindByCanonicalName(UTF8String("Eckert"))->AsFamily();
    ASSERT_TRUE(eckert);
    EXPECT_EQ(Labels(*eckert), (std::vector<std::string>{"I", "II", "III", "III+IV", "IV", "V", "VI"}));
    const auto hufnagel = pseudocylindric->FindByCanonicalName(UTF8String("Hufnagel"))->AsFamily();
    ASSERT_TRUE(hufnagel);
    // Sorted by value as 2, 8, 9, 12. Plain text order would put IX before VIII.
    EXPECT_EQ(Labels(*hufnagel), (std::vector<std::string>{"II", "VIII", "IX", "XII"}));
    // Inside a family the label is the short form, while the canonical name stays complete. A
    // lookup has to use the name that fits its method.
    EXPECT_EQ(hufnagel->FindByLocalizedName(UTF8String("VIII"))->GetCanonicalName().s, "Hufnagel VIII");
    EXPECT_EQ(hufnagel->GetCanonicalName().s, "Hufnagel");
    EXPECT_FALSE(hufnagel->AsProjection());
    EXPECT_EQ(Labels(*ClassNamed(root, "Conic")), std::vector<std::string>{"Bonne"});
    EXPECT_TRUE(services.boxes->Shown().empty());
}

TEST(ProjectionHierarchyBuild, FindProjectionSetsTheClassAndFamilyOnlyOnAHit) {
    const auto root = PH::Build(UIModelTest::ExampleCatalogue().Source());
    const auto pseudocylindric = ClassNamed(root, "Pseudocylindric");
    std::shared_ptr<PH::Class> foundClass;
    std::shared_ptr<PH::Family> foundFamily;

    const auto viii = PH::FindProjection(root, UTF8String("Hufnagel VIII"), &foundClass, &foundFamily);
    ASSERT_TRUE(viii);
    EXPECT_EQ(viii->GetLocalizedName().s, "VIII");
    // The entry's name and its descriptor's name need not agree: "Hufnagel VIII" leads to the
    // descriptor called "Eckert IV".
    EXPECT_EQ(viii->GetEntry()->descriptor->GetName().s, "Eckert IV");
    EXPECT_EQ(foundClass, pseudocylindric);
    EXPECT_EQ(foundFamily->GetCanonicalName().s, "Hufnagel");

    // Reuses both variables while they still hold the last hit, so the family, set to Hufnagel
    // until now, must be actively cleared.
    const auto bonne = PH::FindProjection(root, UTF8String("Bonne"), &foundClass, &foundFamily);
    ASSERT_TRUE(bonne);
    EXPECT_EQ(foundClass->GetCanonicalName().s, "Conic");
    EXPECT_FALSE(foundFamily);  // a direct child of its class clears the family

    // Gives the family a known value before a search that fails. Afterwards it must still be
    // Eckert, and the class still Conic from the search for Bonne, so only the returned pointer
    // tells a hit from a miss.
    foundFamily = pseudocylindric->FindByCanonicalName(UTF8String("Eckert"))->AsFamily();
    EXPECT_FALSE(PH::FindProjection(root, UTF8String("Eckert VII"), &foundClass, &foundFamily));
    EXPECT_EQ(foundClass->GetCanonicalName().s, "Conic");
    EXPECT_EQ(foundFamily->GetCanonicalName().s, "Eckert");
    // Callers that do not want the class or the family may pass null for either.
    EXPECT_TRUE(PH::FindProjection(root, UTF8String("Eckert VI"), nullptr, nullptr));

    // A direct child is matched by code and text, a family member by text.
    EXPECT_FALSE(PH::FindProjection(root, UTF8String("Bonne", 5), nullptr, nullptr));
    EXPECT_TRUE(PH::FindProjection(root, UTF8String("Hufnagel VIII", 5), nullptr, nullptr));
}

// The first entry is a projection called "perspective", and the other two name that as their
// group. A lookup of the group's name meets the projection, not a family, so each of them gets a
// new family of its own.
TEST(ProjectionHierarchyBuild, AGroupNamedAsAProjectionMakesAFamilyPerEntryAndIsReported) {
    UIModelTest::FakeCatalogue catalogue;
    catalogue.Add("Azimuthal", "perspective", "perspective", "");
    catalogue.Add("Azimuthal", "gnomonic", "gnomonic", "perspective");
    catalogue.Add("Azimuthal", "orthographic", "orthographic", "perspective");
    // Answers the assertion boxes as they come up, which lets the build run to its end, and keeps
    // their texts for the check below.
    BoxRecorder recorder(platform::kAnswerRetry);
    const auto root = PH::Build(catalogue.Source());
    const auto azimuthal = ClassNamed(root, "Azimuthal");
    EXPECT_EQ(Labels(*azimuthal), (std::vector<std::string>{"perspective", "perspective", "perspective"}));
    EXPECT_TRUE(azimuthal->FindByCanonicalName(UTF8String("perspective"))->AsProjection());
    // The two families added after the projection each repeat both of its names, which makes two
    // reports apiece.
    EXPECT_EQ(AssertionTexts(recorder),
              (std::vector<std::string>{"Projection hierarchy items with duplicate localized names",
                                        "Projection hierarchy items with duplicate canonical names",
                                        "Projection hierarchy items with duplicate localized names",
                                        "Projection hierarchy items with duplicate canonical names"}));
    std::shared_ptr<PH::Family> family;
    ASSERT_TRUE(PH::FindProjection(root, UTF8String("orthographic"), nullptr, &family));
    // Only one member, although gnomonic names the same group: the two entries did not end up in a
    // common family.
    EXPECT_EQ(Labels(*family), std::vector<std::string>{"orthographic"});
}

TEST(ProjectionHierarchyBuild, AnEntryOfAnotherClassIsReportedAndLeftOut) {
    UIModelTest::FakeCatalogue catalogue;
    // "Retroazimuthal" is none of the six classes under the root. The faulty entry comes first, so
    // finding Bonne shows that the build went on past it.
    catalogue.Add("Retroazimuthal", "Hammer retroazimuthal", "Hammer retroazimuthal", "");
    catalogue.Add("Conic", "Bonne", "Bonne", "");
    BoxRecorder recorder(platform::kAnswerRetry);
    const auto root = PH::Build(catalogue.Source());
    EXPECT_EQ(AssertionTexts(recorder), std::vector<std::string>{"Projection with unrecognized class"});
    EXPECT_FALSE(PH::FindProjection(root, UTF8String("Hammer retroazimuthal"), nullptr, nullptr));
    EXPECT_TRUE(PH::FindProjection(root, UTF8String("Bonne"), nullptr, nullptr));
}

TEST(ProjectionHierarchyBuild, InconsistentSynonymsAreShownAndTheBuildGoesOn) {
    UIModelTest::FakeCatalogue catalogue = UIModelTest::ExampleCatalogue();
    // Two different faults: Bonne's list lacks Bonne itself, and the list for "elliptical" is
    // shorter than those of the other names for the same projection.
    catalogue.SetSynonymsOf("Bonne", {"Bonne-like"});
    catalogue.SetSynonymsOf("elliptical", {"elliptical", "Mollweide"});
    UIModelTest::ScriptedServices services;
    const auto root = PH::Build(catalogue.Source());
    std::vector<std::string> texts;
    for (const auto& box : services.boxes->Shown()) {
        EXPECT_EQ(box.caption.s, "Error");
        EXPECT_EQ(box.icon, CoreUI::BoxIcon::kError);
        texts.push_back(box.text.s);
    }
    const std::string mollweide = "Mollweide, Babinet, elliptical, homalographic, homolographic";
    const std::string differs = "ProjectionSynonyms output differs between synonyms:\nProjectionSynonyms(\"";
    const std::string elliptical = "\nBut ProjectionSynonyms(\"elliptical\") returns: elliptical, Mollweide";
    // In the order of the entries, each list against the lists of its other names.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         differs + "Mollweide\") returns: " + mollweide + elliptical,
                         differs + "Babinet\") returns: " + mollweide + elliptical,
                         differs + "elliptical\") returns: elliptical, Mollweide\nBut ProjectionSynonyms(\"Mollweide\") returns: " + mollweide,
                         differs + "homalographic\") returns: " + mollweide + elliptical,
                         differs + "homolographic\") returns: " + mollweide + elliptical,
                         "ProjectionSynonyms(\"Bonne\") didn't return argument.  Returned:\nBonne-like",
                         differs + "Bonne\") returns: Bonne-like\nBut ProjectionSynonyms(\"Bonne-like\") returns: ",
                     }));
    EXPECT_TRUE(PH::FindProjection(root, UTF8String("Bonne"), nullptr, nullptr));
}

// A registry that cannot be built ends the program with the registry's message.
TEST(ProjectionHierarchyBuildDeathTest, ARegistryErrorIsFatal) {
    // In this style GoogleTest starts the test program afresh for the child process instead of
    // continuing from a fork, which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PH::CatalogueSource broken = UIModelTest::ExampleCatalogue().Source();
    // The source is a set of replaceable functions, so a failing registry can be imitated without
    // touching the real one.
    broken.entries = []() -> std::vector<std::shared_ptr<const ProjectionManager::Entry>> {
        throw ProjectionManagerError(ProjectionManagerError::kDuplicateName, UTF8String("Bonne"));
    };
    const std::string message = ProjectionManagerError(ProjectionManagerError::kDuplicateName, UTF8String("Bonne")).what();
    // The build runs in a child process, and the test goes on in the parent. Both must fit: the
    // exit code, and the message within what the child writes to standard error.
    EXPECT_EXIT(PH::Build(broken), testing::ExitedWithCode(ErrorMessages::kFatalExitCode), testing::HasSubstr(message));
}

// ---- over the registry as it stands ------------------------------------------------------------------

struct Placement {
    std::string className;
    std::string family;  // empty: directly in the class
    std::string label;
};

// Every catalogue projection with where it stands, by registered name (several places each).
std::multimap<std::string, Placement> PlacesOf(const std::shared_ptr<PH::Root>& root) {
    // A multimap, because a name that stands in two places has to be counted twice; a plain map
    // would hide the second.
    std::multimap<std::string, Placement> places;
    for (const auto& projectionClass : root->GetChildren())
        for (const auto& child : projectionClass->GetChildren()) {
            // One level is enough here: the members of a family are recorded as projections and
            // not searched further.
            if (const auto family = child->AsFamily()) {
                for (const auto& member : family->GetChildren())
                    places.emplace(member->GetCanonicalName().s,
                                   Placement{projectionClass->GetCanonicalName().s, family->GetCanonicalName().s,
                                             member->GetLocalizedName().s});
            } else {
                places.emplace(child->GetCanonicalName().s,
                               Placement{projectionClass->GetCanonicalName().s, "", child->GetLocalizedName().s});
            }
        }
    return places;
}

// The tree is built once for all the tests of the suite, so they must not change it.
class RegisteredCatalogue : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ProjectionManager::GetAllDescriptors(sEntries);
        // The services live only while the tree is built, so the number of boxes is saved before
        // they go.
        UIModelTest::ScriptedServices services;
        sRoot = PH::Build();
        sBoxes = services.boxes->Shown().size();
    }
    static void TearDownTestSuite() { sRoot.reset(); }
    static inline std::vector<std::shared_ptr<const ProjectionManager::Entry>> sEntries;
    static inline std::shared_ptr<PH::Root> sRoot;
    static inline std::size_t sBoxes = 0;
};

TEST_F(RegisteredCatalogue, EveryEntryStandsOnceUnderItsClassAndGroupAndTheSynonymsAgree) {
    ASSERT_FALSE(sEntries.empty());
    EXPECT_EQ(sBoxes, 0u) << "the registry's synonym lists disagree";
    const auto places = PlacesOf(sRoot);
    // Together with the count of one for each name below, equal sizes rule out a projection in the
    // tree that the registry does not have.
    EXPECT_EQ(places.size(), sEntries.size());
    for (const auto& entry : sEntries) {
        ASSERT_EQ(places.count(entry->name.s), 1u) << entry->name.s;
        const Placement& place = places.find(entry->name.s)->second;
        EXPECT_EQ(place.className, entry->descriptor->GetProjectionClass()->GetName().s) << entry->name.s;
        // An entry without a group has an empty one, which matches the empty family recorded for a
        // direct child of a class.
        EXPECT_EQ(place.family, entry->group.s) << entry->name.s;
        EXPECT_EQ(place.label, entry->secondName.s) << entry->name.s;
    }
}

TEST_F(RegisteredCatalogue, ChildrenStandInNaturalOrder) {
    // Comparing neighbours is enough because the order is transitive. Only a label that belongs
    // strictly before its predecessor fails, so labels that compare as equal may stand side by
    // side.
    const auto sorted = [](const std::vector<std::string>& labels) {
        for (std::size_t i = 1; i < labels.size(); ++i)
            if (PH::NaturalTextLess(labels[i], labels[i - 1])) return false;
        return true;
    };
    for (const auto& projectionClass : sRoot->GetChildren()) {
        EXPECT_TRUE(sorted(Labels(*projectionClass))) << projectionClass->GetCanonicalName().s;
        for (const auto& child : projectionClass->GetChildren())
            if (const auto family = child->AsFamily()) {
                EXPECT_TRUE(sorted(Labels(*family))) << family->GetCanonicalName().s;
            }
    }
}

TEST_F(RegisteredCatalogue, FindProjectionFindsEveryRegisteredName) {
    for (const auto& entry : sEntries) {
        std::shared_ptr<PH::Class> foundClass;
        const auto found = PH::FindProjection(sRoot, entry->name, &foundClass, nullptr);
        ASSERT_TRUE(found) << entry->name.s;
        // Compares the whole names, where most checks here compare only their texts.
        EXPECT_EQ(found->GetCanonicalName(), entry->name);
        EXPECT_EQ(found->GetEntry()->descriptor, entry->descriptor) << entry->name.s;
        EXPECT_EQ(foundClass->GetCanonicalName().s, entry->descriptor->GetProjectionClass()->GetName().s);
    }
}

// The examples named for the catalogue; those whose families have not been registered yet are
// passed over, and the test asks that the ones of the families that stand are all found.
TEST_F(RegisteredCatalogue, TheNamedExamplesStandWhereTheyShould) {
    // The name and the label may differ outside a family too: "Albers equal-area conic" is shown
    // as "Albers".
    const std::vector<std::pair<std::string, Placement>> examples = {
        {"Hufnagel VIII", {"Pseudocylindric", "Hufnagel", "VIII"}},
        {"Hufnagel II", {"Pseudocylindric", "Hufnagel", "II"}},
        {"Eckert IV", {"Pseudocylindric", "Eckert", "IV"}},
        {"Mollweide", {"Pseudocylindric", "", "Mollweide"}},
        {"Babinet", {"Pseudocylindric", "", "Babinet"}},
        {"Ptolemy I", {"Conic", "Ptolemy", "I"}},
        {"Ptolemy II", {"Conic", "Ptolemy", "II"}},
        {"Breusing harmonic", {"Azimuthal", "Breusing", "harmonic"}},
        {"Albers equal-area conic", {"Conic", "", "Albers"}},
        {"Gall-Peters", {"Cylindric", "cylindric equal-area", "Gall-Peters"}},
    };
    const auto places = PlacesOf(sRoot);
    int checked = 0;
    for (const auto& [name, expected] : examples) {
        const auto found = places.find(name);
        if (found == places.end()) continue;
        ++checked;
        EXPECT_EQ(found->second.className, expected.className) << name;
        EXPECT_EQ(found->second.family, expected.family) << name;
        EXPECT_EQ(found->second.label, expected.label) << name;
    }
    // Keeps the test from passing with nearly all examples skipped: five of the ten must have been
    // found and compared.
    EXPECT_GE(checked, 5);
    const auto conic = ClassNamed(sRoot, "Conic");
    const auto ptolemy = conic->FindByCanonicalName(UTF8String("Ptolemy"));
    ASSERT_TRUE(ptolemy && ptolemy->AsFamily());
    // The numerals come by value first, then the word, as in the ordering test above but now on
    // registered names.
    EXPECT_EQ(Labels(*ptolemy->AsFamily()), (std::vector<std::string>{"I", "II", "homeotheric"}));
}

TEST_F(RegisteredCatalogue, TheUniqueNameListNamesEachProjectionOnceByItsFirstSynonym) {
    std::vector<PH::NameRecord> unique;
    PH::ListUniqueProjectionNames(sRoot, {}, unique);
    ASSERT_FALSE(unique.empty());
    std::set<std::string> seen;
    // insert reports false for a name already in the set, which is how a repeat is noticed.
    for (const auto& name : unique) EXPECT_TRUE(seen.insert(name.s).second) << "twice: " << name.s;
    // Each registered name is covered by exactly one listed name, its projection's first synonym.
    for (const auto& entry : sEntries) {
        const auto synonyms = PH::Synonyms(entry->name);
        ASSERT_FALSE(synonyms.empty()) << entry->name.s;
        int listed = 0;
        // Adds one for each synonym that is in the list. A sum of 0 would mean a projection left
        // out, and 2 one listed under two names.
        for (const auto& synonym : synonyms) listed += static_cast<int>(seen.count(synonym.s));
        EXPECT_EQ(listed, 1) << entry->name.s;
    }
    // Leaving a name out leaves out its projection under every synonym, and nothing else.
    const PH::NameRecord first = unique.front();
    std::vector<PH::NameRecord> fewer;
    // Leaves out the last synonym rather than the listed first one, so a match on the listed name
    // alone would not be enough where the two differ.
    PH::ListUniqueProjectionNames(sRoot, {PH::Synonyms(first).back()}, fewer);
    // The rest of the list must be the same and in the same order, with just its first name gone.
    std::vector<PH::NameRecord> expected(unique.begin() + 1, unique.end());
    EXPECT_EQ(fewer, expected);
    // Appends to what the list held.
    std::vector<PH::NameRecord> appended = {UTF8String("kept")};
    PH::ListUniqueProjectionNames(sRoot, {}, appended);
    EXPECT_EQ(appended.size(), unique.size() + 1);
    EXPECT_EQ(appended.front().s, "kept");
}

}  // namespace
