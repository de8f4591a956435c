// Style paths: interning shared by every thread, comparison without case, the hierarchy
// operations, persistence, the wildcard matcher's limits and the style tree.

#include "mapdata/styles/BuiltInPaths.h"
#include "mapdata/styles/Path.h"
#include "mapdata/styles/Pattern.h"
#include "mapdata/styles/StyleTreeNode.h"
#include "runtime/persist/PersistMemStream.h"

#include "ExceptionText.h"
#include "RegisteredSelfTests.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Checks Path, Pattern and StyleTreeNode directly, after running the self-tests registered for
// them. Two kinds of identity run through the tests: a token stands for one exact spelling, while
// == and < ignore the case of ASCII letters, so equal paths may carry different tokens. Sets and
// the style tree go by the second kind and keep the spelling that came first; reading a persisted
// path gives back the token of the exact text.
TEST(StylePaths, RegisteredSelfTestsPass) {
    ExpectRegisteredSelfTestsPass({"TestPathStringManager", "TestPath", "TestNameMatchesPattern",
                                   "TestRewriteBadWildcardSequences", "TestCoverageDefinitionSimple"});
}

// Eight threads intern the same texts (each in two spellings) in different orders at once: every
// text gets one token, whichever thread interned it first. Run under ThreadSanitizer in CI.
TEST(StylePaths, InterningFromEightThreadsGivesOneTokenPerText) {
    constexpr int kThreads = 8, kTexts = 2000;
    std::vector<std::string> texts;
    for (int i = 0; i < kTexts; ++i) {
        texts.push_back("Coverage/Threads/Name " + std::to_string(i));
        texts.push_back("COVERAGE/threads/NAME " + std::to_string(i));
    }
    // Sized in full beforehand, so each thread writes to its own row and nothing is reallocated
    // while the threads run; no lock is needed.
    std::vector<std::vector<Path>> interned(kThreads, std::vector<Path>(texts.size()));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop changes it while earlier threads are still running.
        threads.emplace_back([&, t] {
            for (std::size_t k = 0; k < texts.size(); ++k) {
                // Odd threads all walk backwards and so race for the same texts. Even ones step by
                // 7919, which shares no factor with the 4000 texts and therefore reaches each
                // index once: for t = 2, k = 0 gives 2 and k = 1 gives 7921 % 4000 = 3921.
                const std::size_t i = t % 2 ? texts.size() - 1 - k : (k * 7919 + t) % texts.size();
                interned[t][i] = Path::Intern(UTF8String(texts[i]));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (int t = 1; t < kThreads; ++t) ASSERT_EQ(interned[t][i].Token(), interned[0][i].Token()) << texts[i];
        EXPECT_EQ(interned[0][i].GetString().s, texts[i]);  // each spelling kept
    }
    // Steps by two because the spellings of one name lie side by side, at i and i + 1.
    for (std::size_t i = 0; i < texts.size(); i += 2) {
        EXPECT_NE(interned[0][i].Token(), interned[0][i + 1].Token());
        EXPECT_EQ(interned[0][i], interned[0][i + 1]);  // the same style
    }
}

TEST(StylePaths, ComparisonFoldsOnlyASCIILetters) {
    EXPECT_EQ(Path::Intern("Coverage/Ocean"), Path::Intern("coverage/OCEAN"));
    EXPECT_NE(Path::Intern("Coverage/\xC3\x89t\xC3\xA9"), Path::Intern("Coverage/\xC3\xA9t\xC3\xA9"));  // no folding of É
    EXPECT_LT(Path::Intern("a"), Path::Intern("\xC3\xA9"));  // bytes above 127 sort after ASCII
    // A path sorts before its own extensions, whatever the case of the shared part.
    EXPECT_LT(Path::Intern("Coverage"), Path::Intern("coverage/city"));
    // "A" and "a" are equal here, so the set keeps the one inserted first.
    std::set<Path> set{Path::Intern("b"), Path::Intern("A"), Path::Intern("a"), Path::Intern("B/c")};
    std::vector<std::string> order;
    for (const Path& p : set) order.push_back(p.GetString().s);
    EXPECT_EQ(order, (std::vector<std::string>{"A", "b", "B/c"}));
    EXPECT_EQ(Path().GetString(), "");
    EXPECT_EQ(StylePath::kCoverageUnspecified.GetString(), "Coverage/Unspecified");
}

TEST(StylePaths, HierarchyOperations) {
    struct IsUnderCase { const char* path; const char* ancestor; bool under; };
    // A path is under itself. Otherwise the text after the ancestor must start with a slash, which
    // rules out "Coverages" under "Coverage". The same rule puts "/a" under the empty path but not
    // "a".
    const IsUnderCase cases[] = {
        {"Coverage/City", "Coverage", true}, {"Coverage", "Coverage", true}, {"coverage/city", "COVERAGE", true},
        {"Coverages", "Coverage", false}, {"Cover", "Coverage", false}, {"Coverage/City/Big", "Coverage/City", true},
        {"Coverage/Cityscape", "Coverage/City", false}, {"", "", true}, {"a", "", false}, {"/a", "", true},
    };
    for (const IsUnderCase& c : cases)
        EXPECT_EQ(Path::Intern(c.path).IsUnder(Path::Intern(c.ancestor)), c.under) << c.path << " under " << c.ancestor;

    EXPECT_EQ(Path::Intern("Foo/Bar/Zoo").GetLeafName(), "Zoo");
    EXPECT_EQ(Path::Intern("Foo").GetLeafName(), "Foo");
    EXPECT_EQ(Path::Intern("Foo/").GetLeafName(), "");
    // Preset to show that the parent is really written: "/Foo" has one, and it is the empty path.
    Path parent = Path::Intern("untouched");
    EXPECT_TRUE(Path::Intern("/Foo").GetParent(parent));
    EXPECT_EQ(parent.GetString(), "");
    // The stale entry must be cleared, or the size would be 4. The lineage of "a//b" is "a", "a/"
    // and "a//b", one entry for each slash plus the path itself.
    std::vector<Path> lineage{Path::Intern("stale")};
    Path::Intern("a//b").GetLineage(lineage);
    ASSERT_EQ(lineage.size(), 3u);
    EXPECT_EQ(lineage[1].GetString(), "a/");
}

TEST(StylePaths, PersistedAsVersionAndText) {
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        Path::Intern("Coverage/Drainage/River").Write(out);
    }
    PersistMemIStream in(buffer);
    Path read;
    read.Read(in);
    EXPECT_EQ(read.GetString(), "Coverage/Drainage/River");
    EXPECT_EQ(read.Token(), Path::Intern("Coverage/Drainage/River").Token());

    PersistMemIOBuffer other;
    {
        PersistMemOStream out(other);
        out.WriteVersion(0x3000001);
        out.WriteUTF8String("Coverage/Never");
    }
    PersistMemIStream bad(other);
    Path untouched = Path::Intern("kept");
    EXPECT_EQ(TextOf([&] { untouched.Read(bad); }),
              "Found unexpected object version 3.0.0.1.  You may need a newer version of Lumora to read this data.");
    // Read must check the version before it assigns, so a failure leaves the path as it was.
    EXPECT_EQ(untouched.GetString(), "kept");
}

TEST(StylePaths, PatternsAreMatchedFromTheEndAndWithinABudget) {
    const Pattern pattern("C:\\Maps\\*\\Rivers*.SMSB");
    EXPECT_EQ(pattern.GetString(), "C:\\Maps\\*\\Rivers*.SMSB");
    // The key is the pattern reversed, in lower case and with forward slashes: ".SMSB" at the end
    // becomes "bsms." at the start. GetString still returns the original spelling.
    EXPECT_EQ(pattern.Key(), "bsms.*srevir/*/spam/:c");
    // Spellings that match the same names share a key.
    EXPECT_EQ(Pattern("a**?b").Key(), Pattern("A?*B").Key());
    // "..." absorbs the stars and dots beside it, so "...*..." shrinks to one "...".
    EXPECT_EQ(Pattern("x/...*.../y").Key(), Pattern("X/.../Y").Key());
    // A pattern that forces many candidate states gives up after 1000 of them.
    const std::string name(200, 'a');
    testing::internal::CaptureStderr();
    // Each "a" of the pattern can settle on many of the 200 letters, and no choice succeeds
    // because the name has no "b". Running out of budget counts as no match.
    EXPECT_FALSE(Pattern::NameMatchesPattern(name.c_str(), "...a...a...a...a...a...b"));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed.rfind("Exceeded match limit: NameMatchesPattern(\"aaaa", 0), 0u) << printed;
    EXPECT_NE(printed.back(), '\n');
    EXPECT_TRUE(Pattern::NameMatchesPattern(name.c_str(), "...a...a"));
}

TEST(StylePaths, StyleTree) {
    StyleTreeNode root;
    // Levels are shared without regard to case, so four paths yield two top nodes. The first path
    // added decides the spelling "Coverage".
    for (const char* p : {"Coverage/Drainage/River", "coverage/drainage/lake", "Coverage/City", "Graticule"})
        root.AddPath(Path::Intern(p));
    ASSERT_EQ(root.Children().size(), 2u);
    const StyleTreeNode& coverage = *root.Children()[0];
    EXPECT_EQ(coverage.GetPath().GetString(), "Coverage");
    ASSERT_EQ(coverage.Children().size(), 2u);
    EXPECT_EQ(coverage.Children()[0]->Children().size(), 2u);  // River and lake under one Drainage

    StyleTreeNode abc;
    for (const char* p : {"A", "B", "C"}) abc.FindOrAddChild(Path::Intern(p));
    auto names = [&] {
        std::string s;
        for (const auto& child : abc.Children()) s += child->GetPath().GetString().s;
        return s;
    };
    // The other children keep their order: ABC becomes CAB. The child is found without regard to
    // case and stays "C".
    abc.MoveChildToFront(Path::Intern("c"));
    EXPECT_EQ(names(), "CAB");
    abc.MoveChildToFront(Path::Intern("C"));
    // Neither a child already in front nor an unknown name changes the list.
    abc.MoveChildToFront(Path::Intern("Z"));
    EXPECT_EQ(names(), "CAB");
    abc.MoveChildToFront(Path::Intern("B"));
    EXPECT_EQ(names(), "BCA");
}

}  // namespace
