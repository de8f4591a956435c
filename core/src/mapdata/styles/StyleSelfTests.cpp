// Self-tests of style paths, patterns and coverage lists, run from the Test menu.

#include "mapdata/styles/CoverageMapper.h"
#include "mapdata/styles/Path.h"
#include "mapdata/styles/Pattern.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/selftest/UnitTests.h"

#include <exception>
#include <string>
#include <vector>

namespace {

// Equal spellings must give equal tokens, and a token must turn back into its text. Case counts
// here, unlike in the Path comparisons of TestPath.
void TestPathStringManager() {
    const auto foo = PathStringManager::Intern("foo");
    UNIT_TEST_CHECK(foo == PathStringManager::Intern("foo"));
    const auto fooBar = PathStringManager::Intern("foo/bar");
    UNIT_TEST_CHECK(fooBar == PathStringManager::Intern("foo/bar"));
    UNIT_TEST_CHECK(PathStringManager::TokenToString(fooBar) == "foo/bar");
    UNIT_TEST_CHECK(foo != PathStringManager::Intern("Foo"));  // interning keeps each spelling
}

void TestPath() {
    UNIT_TEST_CHECK(Path::Intern("Foo") == Path::Intern("foo"));
    UNIT_TEST_CHECK(Path::Intern("Foo") != Path::Intern("bar"));
    // In plain byte order 'D' (68) comes before 'a' (97), so this holds only if the ordering
    // ignores case, as equality does.
    UNIT_TEST_CHECK(Path::Intern("abc") < Path::Intern("DEF"));
    UNIT_TEST_CHECK(!(Path::Intern("DEF") < Path::Intern("abc")));
    UNIT_TEST_CHECK(!(Path::Intern("abc") < Path::Intern("abc")));

    Path parent;
    UNIT_TEST_CHECK(Path::Intern("Foo/Bar/Zoo").GetParent(parent));
    UNIT_TEST_CHECK(parent.GetString() == "Foo/Bar");
    // A path of one component has no parent, which GetParent reports by returning false.
    UNIT_TEST_CHECK(!Path::Intern("Foo").GetParent(parent));

    std::vector<Path> lineage;
    Path::Intern("Foo/Bar/Zoo").GetLineage(lineage);
    UNIT_TEST_CHECK(lineage.size() == 3);
    // The size is tested again so that && stops before indexing a lineage that came out too short.
    UNIT_TEST_CHECK(lineage.size() == 3 && lineage[0].GetString() == "Foo" && lineage[1].GetString() == "Foo/Bar" &&
                    lineage[2].GetString() == "Foo/Bar/Zoo");
    // The vector still holds three entries here, so a size of 1 shows that GetLineage replaces the
    // old contents. The lineage of the empty path is that path itself.
    Path().GetLineage(lineage);
    UNIT_TEST_CHECK(lineage.size() == 1 && lineage[0].GetString().empty());
}

void TestNameMatchesPattern() {
    const char* const matches[][2] = {
        {"abc", "abc"}, {"", "*"}, {"a", "*"}, {"ab", "*"}, {"a/b", "*/*"}, {"ab", "??"}, {"", "..."}, {"a", "..."},
        {"ab", "..."}, {"a/b", "..."}, {"a/b", ".../..."}, {"file-23-of-99", "file-*-of-*"},
        {"file-23-of-99-of-1234", "file-*-of-*"}, {"file-23-of-99-of-1234", "file-*-of-99*"},
        {"file-23-of-99-of-1234", "file-*-of-123*"}, {"file-23-of-99", "file-?\?-of-?\?"},
    };
    for (const auto& m : matches) UNIT_TEST_CHECK(Pattern::NameMatchesPattern(m[0], m[1]));
    const char* const failures[][2] = {
        {"ab", "abc"}, {"abcd", "abc"}, {"a/b", "*"}, {"", "??"}, {"a", "??"}, {"abc", "??"},
        {"file-23", "file-*-of-*"}, {"file-3-of-99", "file-?\?-of-?\?"},
    };
    for (const auto& f : failures) UNIT_TEST_CHECK(!Pattern::NameMatchesPattern(f[0], f[1]));
}

void TestRewriteBadWildcardSequences() {
    const char* const rewrites[][2] = {
        {"a**b/....../d", "a*b/.../d"}, {"a/...?.../b*?*?c", "a/?.../b??*c"}, {"a/...*...**/*.../b", "a/.../.../b"},
    };
    for (const auto& r : rewrites) {
        std::string text = r[0];
        Pattern::RewriteBadWildcardSequences(text);
        UNIT_TEST_CHECK(text == r[1]);
    }
}

// Each call parses into a new mapper, so definitions from one text cannot conflict with those of
// another. An empty result means that nothing was thrown.
std::string ParseError(const char* text) {
    CoverageMapper mapper;
    try {
        mapper.Parse(text);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

void TestCoverageDefinitionSimple() {
    CoverageMapper mapper;
    // A quoted path alone on its line declares a coverage without giving it a pattern.
    mapper.Parse(": declared coverages\n\"Coverage/Unrelated\"\n\"Coverage/Water/River\"\n");
    Pattern pattern;
    Path path;
    UNIT_TEST_CHECK(mapper.AddMapping(Pattern(".../Water/..."), Path::Intern("Coverage/Water"), pattern, path));
    // Adding the same pair again succeeds. Only a different path for a known pattern is refused,
    // and then the mapping already in place comes back through the last two arguments.
    UNIT_TEST_CHECK(mapper.AddMapping(Pattern(".../Water/..."), Path::Intern("Coverage/Water"), pattern, path));
    UNIT_TEST_CHECK(!mapper.AddMapping(Pattern(".../Water/..."), Path::Intern("Coverage/Drowning"), pattern, path));
    UNIT_TEST_CHECK(pattern.GetString() == ".../Water/..." && path.GetString() == "Coverage/Water");
    // A second Parse adds to what the mapper holds. Blanks around the fields and a CR LF ending
    // are accepted.
    mapper.Parse("  \"Coverage/Water/River\" , \".../Water/River*/...\"  \r\n");

    std::vector<std::string> paths;
    for (const Path& p : mapper.GetPaths()) paths.push_back(p.GetString().s);
    // "Coverage/Water" is known only from AddMapping, and the river path, declared and later
    // mapped, is listed once. The order is not that of addition, which would put the river before
    // "Coverage/Water".
    UNIT_TEST_CHECK((paths == std::vector<std::string>{"Coverage/Unrelated", "Coverage/Water", "Coverage/Water/River"}));

    Path found;
    UNIT_TEST_CHECK(mapper.MapFilenameToCoverage("C:\\Maps\\WATER\\lakes.smsb", found) && found.GetString() == "Coverage/Water");
    // Both patterns match this name, and the narrower river one must win. The checks around it
    // cover backslashes, other letter case and a '*' that matches nothing after "River".
    UNIT_TEST_CHECK(mapper.MapFilenameToCoverage("/maps/Water/rivers/big.smsb", found) &&
                    found.GetString() == "Coverage/Water/River");
    UNIT_TEST_CHECK(mapper.MapFilenameToCoverage("C:\\maps\\water\\River\\x.shp", found) &&
                    found.GetString() == "Coverage/Water/River");
    // A recognizable value shows that a failed lookup leaves the output path alone.
    found = Path::Intern("untouched");
    UNIT_TEST_CHECK(!mapper.MapFilenameToCoverage("/maps/mountains/peaks.smsb", found) && found.GetString() == "untouched");

    // In turn: text after the second string, an unclosed second string, an unclosed third one, and
    // a semicolon in place of the comma. The message quotes the offending text.
    for (const char* bad : {"\"a\", \"b\" x", "\"a\", \"b", "\"a\", \"b\", \"c", "\"a\"; \"b\""})
        UNIT_TEST_CHECK(ParseError(bad) == Formatting::Substitute("Syntax error: ^1", bad).s);
    // "x*" and "X*" count as the same pattern, so two different paths for them conflict. The
    // message keeps each spelling as written.
    UNIT_TEST_CHECK(ParseError("\"C/A\", \"x*\"\n\"C/B\", \"X*\"") ==
                    "Pattern conflict: \"X*\" defined to be \"C/B\", and then \"x*\" defined to be \"C/A\"");
    // Repeating a definition is no conflict, even when the path differs in case.
    UNIT_TEST_CHECK(ParseError("\"C/A\", \"x*\"\n\"C/A\", \"x*\"\n\"c/a\", \"x*\"").empty());
}

// Constructing these objects registers the tests, so a new test function needs its own object
// here.
UnitTests::Register gTestPathStringManager("TestPathStringManager", TestPathStringManager);
UnitTests::Register gTestPath("TestPath", TestPath);
UnitTests::Register gTestNameMatchesPattern("TestNameMatchesPattern", TestNameMatchesPattern);
UnitTests::Register gTestRewriteBadWildcardSequences("TestRewriteBadWildcardSequences", TestRewriteBadWildcardSequences);
UnitTests::Register gTestCoverageDefinitionSimple("TestCoverageDefinitionSimple", TestCoverageDefinitionSimple);

}  // namespace
