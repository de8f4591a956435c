// Line styles: resolution along a name's lineage, the apply operations as call sequences on a
// logging port, and the stored table (both layouts, typed and untyped streams, hostile details).

#include "graphics/linestyles/LineStyles.h"
#include "graphics/logging/LoggingGraphicsPort.h"
#include "mapdata/styles/BuiltInPaths.h"
#include "runtime/persist/PersistMemStream.h"
#include "runtime/persist/PersistStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace LineStylesTestFile {
namespace {

Path P(const char* text) { return Path::Intern(text); }
// Results are compared with EXPECT_EQ, with no tolerance, so a style must hold precisely this
// float for its level: L(128) is about 0.50196, not 0.5.
float L(int level) { return static_cast<float>(level / 255.0); }

// Runs the draw on a fresh port and returns one string per logged call. A group that the draw
// holds in a local variable ends before the draw returns, so its closing line is in the result
// too.
std::vector<std::string> Calls(const std::function<void(IGraphicsPort&)>& draw) {
    std::vector<std::string> lines;
    LoggingGraphicsPort port([&](const UTF8String& line) { lines.push_back(line.s); });
    draw(port);
    return lines;
}

// Whether type tags are written is set on the stream before the table goes out. Nothing returned
// here records that choice, so Loaded has to be given the same value for typed.
PersistMemIOBuffer Stored(const LineStyles& table, bool typed) {
    PersistMemIOBuffer buffer;
    PersistMemOStream out(buffer);
    out.fTyped = typed;
    table.Persist(out);
    return buffer;
}

// Reads from a copy, which leaves the caller's buffer as it was. The AtEnd check catches a reader
// that builds the right table but leaves bytes behind, which would derail whatever is stored after
// it.
LineStyles Loaded(const PersistMemIOBuffer& buffer, bool typed) {
    PersistMemIOBuffer copy = buffer;
    PersistMemIStream in(copy);
    in.fTyped = typed;
    LineStyles table(in);
    EXPECT_TRUE(in.AtEnd());
    return table;
}

// Returns the text of what the action throws. The fixed string for an action that finishes
// normally makes the comparison fail with a readable message. Something not derived from
// std::exception passes through and fails the test.
std::string Message(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

// A style with every attribute present and easily recognised values.
struct Expected {
    // Colour and alpha are whole levels from 0 to 255 and go through L before the comparison;
    // width and dashes are compared as they stand.
    int red, green, blue, alpha;
    float width;
    // An empty list means a solid line, and the resolved style must still report its dashes as
    // present.
    std::vector<float> dashes;
};

// The built-in table has no entry for "Graticule/Meridian/Normal", so its 225 levels and its width
// of 0.5 come from "Graticule", while "Prime meridian" has an entry of its own that overrides the
// colour and the width.
TEST(LineStyles, ResolveTakesEachAttributeFromTheDeepestEntryOfTheLineage) {
    const LineStyles table;
    const struct {
        const char* name;
        Expected expected;
    } cases[] = {
        {"Graticule/Meridian/Normal", {225, 225, 225, 225, 0.5f, {}}},
        {"graticule/parallel/EQUATOR", {204, 0, 0, 225, 1, {}}},  // looked up without regard to case
        {"Graticule/Parallel/Polar circle", {70, 0, 255, 225, 0.5f, {3, 3}}},
        {"Graticule/Parallel/Tropic/Below", {178, 0, 0, 225, 0.5f, {3, 3}}},  // no entry of its own
        {"Graticule/Meridian/Prime meridian", {77, 77, 77, 225, 1, {}}},
        {"Map/Boundary", {0, 0, 0, 255, 2, {}}},
        {"Coverage/Drainage/River", {0, 0, 204, 255, 0.5f, {}}},
        {"Metric line/Rhumb", {0, 0, 0, 255, 0.75f, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LineStyle s = table.Resolve(P(c.name));
        EXPECT_EQ(s.GetRed(), L(c.expected.red));
        EXPECT_EQ(s.GetGreen(), L(c.expected.green));
        EXPECT_EQ(s.GetBlue(), L(c.expected.blue));
        EXPECT_EQ(s.GetAlpha(), L(c.expected.alpha));
        EXPECT_EQ(s.GetWidth(), c.expected.width);
        EXPECT_EQ(s.GetDashes(), c.expected.dashes);
        EXPECT_TRUE(s.GetVisible());
        // "Graticule" stores no dashes, yet every flag must be set here: resolution ends with the
        // default, in which each attribute is present, so callers need not test the flags after
        // resolving against this table.
        EXPECT_TRUE(s.HasRed() && s.HasGreen() && s.HasBlue() && s.HasAlpha() && s.HasWidth() && s.HasVisible() &&
                    s.HasDashes());
    }
    // No entry anywhere on the lineage: the default itself, flags included.
    EXPECT_EQ(table.Resolve(P("Metric line/Rhumb")), table.GetDefault());
    // A name the table has never heard of is not an error.
    EXPECT_EQ(table.Resolve(P("Nowhere/At/All")), table.GetDefault());
}

// Unlike the other attributes, visibility is not taken from the deepest entry: one false anywhere
// from the default down to the name hides the line, and a deeper true can't undo it.
TEST(LineStyles, VisibilityIsTheConjunctionAlongTheLineage) {
    LineStyles table;
    LineStyle hidden;
    // Visibility is the sole attribute set, so colour, width and dashes of names below this entry
    // still come from elsewhere.
    hidden.SetVisible(false);
    table.Set(P("Graticule"), hidden);
    table.Set(P("Graticule/Parallel/Equator"), LineStyle(1, 0, 0, 3, 1));  // visible, cannot show itself
    // Stored false without the flag: a style made by the default constructor given only a colour.
    LineStyle colourOnly;
    // The conjunction uses the stored value of visible even when HasVisible is false. This entry
    // never mentions visibility, yet it hides both "Coverage/Drainage" and the river below it.
    // Code that builds a partial style has to call SetVisible(true) if the line is to show.
    colourOnly.SetRed(0.5f);
    table.Set(P("Coverage/Drainage"), colourOnly);

    const struct {
        const char* name;
        bool visible;
    } cases[] = {
        {"Graticule", false},
        {"Graticule/Parallel/Equator", false},
        {"GRATICULE/Meridian/Normal", false},
        {"Coverage/Drainage", false},
        {"Coverage/Drainage/River", false},
        {"Coverage/Graticule", true},
        {"Map/Boundary", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LineStyle s = table.Resolve(P(c.name));
        // The flag is set for hidden names too, so a false here is a definite answer and not a
        // missing value.
        EXPECT_TRUE(s.HasVisible());
        EXPECT_EQ(s.GetVisible(), c.visible);
    }
    // The equator's own attributes still win where it sets them.
    EXPECT_EQ(table.Resolve(P("Graticule/Parallel/Equator")).GetWidth(), 3);
    // 0.5 lies between two levels (127.5 / 255), so getting it back shows that neither the setter
    // nor the resolution rounds.
    EXPECT_EQ(table.Resolve(P("Coverage/Drainage")).GetRed(), 0.5f);

    // A hidden default hides every name.
    LineStyles dark;
    // This is a copy, so the change reaches the table only through SetDefault.
    LineStyle hiddenDefault = dark.GetDefault();
    hiddenDefault.SetVisible(false);
    dark.SetDefault(hiddenDefault);
    EXPECT_FALSE(dark.Resolve(P("Map/Boundary")).GetVisible());
}

TEST(LineStyle, TheFullConstructorRoundsColourAndAlphaToWholeLevelsAndSettersStoreAsGiven) {
    // The arguments are red, green, blue, width, alpha. Worked through: 0.7f * 255 falls just
    // short of 178.5 and gives 178, 0.3f * 255 lies just above 76.5 and gives 77, and 0.999f * 255
    // is about 254.7 and gives 255, which is alpha 1.
    const LineStyle s(0.7f, 0.3f, 0.5f, 0.33f, 0.999f);
    EXPECT_EQ(s.GetRed(), L(178));
    EXPECT_EQ(s.GetGreen(), L(77));
    EXPECT_EQ(s.GetBlue(), L(128));  // a half level rounds up
    EXPECT_EQ(s.GetAlpha(), 1.0f);
    EXPECT_EQ(s.GetWidth(), 0.33f);  // widths are not levels
    EXPECT_TRUE(s.GetVisible());
    // Dashes left out of the constructor stay absent, so a merge or lookup can still take them
    // from elsewhere; passing an empty list instead fixes the line as solid.
    EXPECT_FALSE(s.HasDashes());
    EXPECT_TRUE(LineStyle(0, 0, 0, 1, 1, {}).HasDashes());  // an empty list passed is a solid pattern set

    LineStyle t;
    EXPECT_FALSE(t.HasRed() || t.HasGreen() || t.HasBlue() || t.HasAlpha() || t.HasWidth() || t.HasVisible() ||
                 t.HasDashes());
    // Absent attributes still have values behind them: alpha and width 1, but visible false.
    // Reading a getter without its flag therefore gives something plausible that nobody set.
    EXPECT_EQ(t.GetAlpha(), 1);
    EXPECT_EQ(t.GetWidth(), 1);
    EXPECT_FALSE(t.GetVisible());
    // The constructor would have turned the same 0.7f into 178 / 255, about 0.698.
    t.SetRed(0.7f);
    EXPECT_EQ(t.GetRed(), 0.7f);
}

// Two styles are equal when the same attributes are present and their values agree. A style with
// an additional attribute differs even if everything they share is the same.
TEST(LineStyle, EqualityComparesOnlyPresentValues) {
    LineStyle a, b;
    a.SetWidth(2);
    b.SetWidth(2);
    // Merging an empty style must not copy its underlying defaults, such as width 1, over the
    // width of 2.
    b.Merge(LineStyle());  // nothing present: nothing taken
    EXPECT_EQ(a, b);
    EXPECT_NE(a, LineStyle());
    LineStyle c = a;
    c.SetDashes({1, 2});
    EXPECT_NE(a, c);
    LineStyle d = a;
    d.SetDashes({1, 2, 3});
    // The lists share their first two elements, so a comparison that stopped at the shorter length
    // would wrongly find them equal.
    EXPECT_NE(c, d);
    LineStyle nan;
    nan.SetAlpha(std::nanf(""));
    // NaN compares unequal to itself, and so does a style that holds one. Code that looks for
    // changes by comparing styles would see a change each time.
    EXPECT_NE(nan, nan);
}

TEST(LineStyle, ApplyOperationsPutTheStyleOnThePortOrReportNothingToDraw) {
    // Red, width 2, alpha 0.5 and a dash pattern: each attribute differs from its default, so a
    // call that was left out or passed the wrong value shows up.
    const LineStyle plain(1, 0, 0, 2, 0.5f, {4, 2.5f});
    // Width and dashes follow the colour in the same form for all three operations, so the cases
    // below vary only the lines around them.
    const std::vector<std::string> body = {"set_line_width (2.000000)", "set_dashes ({4, 2.5}, 0.000000)"};
    auto with = [&](std::string first) {
        std::vector<std::string> lines = {std::move(first)};
        lines.insert(lines.end(), body.begin(), body.end());
        return lines;
    };
    // The colour of the rounded alpha: 0.5 is stored as 128/255.
    EXPECT_EQ(Calls([&](IGraphicsPort& p) { EXPECT_TRUE(plain.Apply(p)); }),
              with("set_source_rgba (1.000000, 0.000000, 0.000000, 0.501961)"));
    // ApplyOpaque ignores the style's alpha and always sets 1, for callers that deal with
    // transparency themselves.
    EXPECT_EQ(Calls([&](IGraphicsPort& p) { EXPECT_TRUE(plain.ApplyOpaque(p)); }),
              with("set_source_rgba (1.000000, 0.000000, 0.000000, 1.000000)"));

    // ApplyScoped gives the alpha to the group and draws opaquely inside it. With the alpha in the
    // colour as well it would take effect twice, 0.5 becoming roughly 0.25.
    std::vector<std::string> scoped = {"begin_transparency_group (0.501961)"};
    for (const auto& line : with("set_source_rgba (1.000000, 0.000000, 0.000000, 1.000000)")) scoped.push_back(line);
    std::vector<std::string> closed = scoped;
    closed.push_back("end_transparency_group()");
    EXPECT_EQ(Calls([&](IGraphicsPort& p) {
                  auto group = plain.ApplyScoped(p);
                  ASSERT_NE(group, nullptr);
                  // Both pointers share one group. Resetting the first must leave it open; it ends
                  // when the second goes out of scope at the end of the lambda, so a single end
                  // line is logged.
                  auto second = group;  // the group ends with the last holder
                  group.reset();
              }),
              closed);

    // Opaque styles still get their group.
    EXPECT_EQ(Calls([&](IGraphicsPort& p) { auto g = LineStyle(0, 0, 0, 1, 1, {}).ApplyScoped(p); }),
              (std::vector<std::string>{"begin_transparency_group (1.000000)",
                                        "set_source_rgba (0.000000, 0.000000, 0.000000, 1.000000)",
                                        "set_line_width (1.000000)", "set_dashes ({}, 0.000000)",
                                        "end_transparency_group()"}));

    // Three ways of having nothing to draw, each made from the same drawable style by one change.
    LineStyle thin = plain, clear = plain, hidden = plain;
    thin.SetWidth(0);
    clear.SetAlpha(0);
    hidden.SetVisible(false);
    const struct {
        const char* what;
        LineStyle style;
        bool apply, opaque, scoped;
    } cases[] = {
        {"width 0", thin, false, false, false},
        {"alpha 0", clear, false, true, false},
        {"hidden", hidden, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool result = true;
        auto lines = Calls([&](IGraphicsPort& p) { result = c.style.Apply(p); });
        EXPECT_EQ(result, c.apply);
        // An operation that reports nothing to draw must not have touched the port, so a caller
        // can skip the drawing without restoring any state.
        EXPECT_EQ(lines.empty(), !c.apply);
        lines = Calls([&](IGraphicsPort& p) { result = c.style.ApplyOpaque(p); });
        EXPECT_EQ(result, c.opaque);
        EXPECT_EQ(lines.empty(), !c.opaque);
        // The group returned here is a temporary. It ends with this statement, before Calls hands
        // back the lines.
        lines = Calls([&](IGraphicsPort& p) { result = c.style.ApplyScoped(p) != nullptr; });
        EXPECT_EQ(result, c.scoped);
        EXPECT_EQ(lines.empty(), !c.scoped);
    }
}

// Pins the record byte for byte. A round trip would still pass if Write and its reader changed
// together, but data stored earlier would no longer read. With just width and dashes set, both
// absent and present attributes are covered.
TEST(LineStyle, RecordLayoutIsByteExact) {
    LineStyle s;
    s.SetWidth(2);
    s.SetDashes({1.5f});
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        s.Write(out);
    }
    const std::vector<std::uint8_t> expected = {
        0x11, 0x00, 0x01, 0x00, 0x00, 0x03,  // version word 0x3000001
        0x0f, 0x00, 0x00,                    // visible absent
        0x0f, 0x00, 0x00, 0x0f, 0x00, 0x00, 0x0f, 0x00, 0x00, 0x0f, 0x00, 0x00,  // red, green, blue, alpha
        0x0f, 0x00, 0x01, 0x0d, 0x00, 0x00, 0x00, 0x00, 0x40,  // width 2.0
        0x0f, 0x00, 0x01,  // dashes present
        0x01, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x03, 0x0d, 0x00,  // vector, version, float elements
        0x01, 0, 0, 0, 0, 0, 0, 0, 0x00,  // one element, untagged
        0x00, 0x00, 0xc0, 0x3f,  // 1.5
    };
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.fBytes.begin(), buffer.fBytes.end()), expected);
}

// A table that differs from the built-in one in the ways that matter for storage: a partial style
// with an empty dash list, a spelling in lower case, a full style under a new name, and another
// default.
LineStyles EditedTable() {
    LineStyles table;
    LineStyle partial;
    partial.SetBlue(0.25f);
    partial.SetDashes({});
    table.Set(P("Metric line/Geodesic"), partial);
    LineStyle hidden;
    hidden.SetVisible(false);
    // "map" lies above the built-in "Map/Boundary", since case doesn't count, so that name now
    // resolves as hidden.
    table.Set(P("map"), hidden);
    table.Set(P("Coverage/Ocean/Coast"), LineStyle(0.1f, 0.2f, 0.3f, 4.5f, 0.4f, {1, 2, 3, 4}));
    // Unlike the built-in default this one has just a width, so the stored flags of a default are
    // exercised as well.
    LineStyle defaults;
    defaults.SetWidth(0.25f);
    table.SetDefault(defaults);
    return table;
}

TEST(LineStyles, RoundTripsOnTypedAndUntypedStreams) {
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "typed" : "untyped");
        for (const LineStyles& table : {LineStyles(), EditedTable()}) {
            const LineStyles back = Loaded(Stored(table, typed), typed);
            EXPECT_EQ(back, table);
            // Goes through a lookup too, so that the loaded entries are found by name and not
            // merely equal as a list.
            EXPECT_EQ(back.Resolve(P("Map/Boundary")), table.Resolve(P("Map/Boundary")));
        }
    }
    // Through the class registry, as documents store it.
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        // Puts the class ID ahead of the body, which lets ConstructFromStream choose the class
        // without being told. The pointer from the cast below is borrowed from object and must not
        // be deleted.
        EditedTable().WriteWithClassID(out);
    }
    PersistMemIStream in(buffer);
    std::unique_ptr<IPersistable> object(IPersistable::ConstructFromStream(in));
    const auto* table = dynamic_cast<const LineStyles*>(object.get());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(*table, EditedTable());
    EXPECT_EQ(table->GetClassID(), "LineStyles");
}

// Writes a table body by hand, so that tests can store what the program itself never writes.
struct BodyWriter {
    // Has to stay declared before out, which is built on it: members are initialised in the order
    // of their declaration.
    PersistMemIOBuffer buffer;
    PersistMemOStream out{buffer};

    // Writes everything up to the first entry: table version, an empty default style, then the
    // frame of the map. The caller must follow with as many entries as count says, tagged if flag
    // is 1 and untagged if it is 0. Nothing is checked, so a test can also announce entries that
    // never come.
    void Header(std::uint32_t version, PersistTypeID keyTag, std::uint64_t count, std::uint8_t flag) {
        out.WriteVersion(version);
        LineStyle().Write(out);
        out.WriteTypeTag(PersistTag::kMap);
        out.WriteVersion(0x3000000);
        out.WriteTypeTag(keyTag);
        out.WriteTypeTag(0);
        out.WriteBytes(&count, sizeof count);
        out.WriteBytes(&flag, 1);
    }
};

// In layout 0x3000001 the entries are keyed by numbers instead of names. They are read through to
// the end, so that the stream stands right for what follows, but then dropped: neither the yellow,
// 9 wide styles nor the empty default survive.
TEST(LineStyles, ThePreviousLayoutReadsAsTheBuiltInTable) {
    BodyWriter w;
    w.Header(0x3000001, PersistTag::kUInt32, 2, 1);
    for (std::uint32_t key : {7u, 9u}) {
        w.out.WriteUInt32(key);
        LineStyle(1, 1, 0, 9, 1).Write(w.out);
    }
    PersistMemIStream in(w.buffer);
    const LineStyles table(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(table, LineStyles());
}

// Names are compared without case, so both entries claim one place. The first keeps its spelling
// and its style, and the second is read and discarded.
TEST(LineStyles, OfTwoStoredNamesDifferingInCaseTheFirstWins) {
    BodyWriter w;
    w.Header(0x3000002, 0, 2, 1);
    Path::Intern("Graticule/Tick").Write(w.out);
    LineStyle(1, 0, 0, 1, 1).Write(w.out);
    Path::Intern("GRATICULE/TICK").Write(w.out);
    LineStyle(0, 1, 0, 1, 1).Write(w.out);
    PersistMemIStream in(w.buffer);
    const LineStyles table(in);
    // An assertion that stops the test, because the lines below dereference begin().
    ASSERT_EQ(table.GetEntries().size(), 1u);
    EXPECT_EQ(table.GetEntries().begin()->first.GetString().s, "Graticule/Tick");
    EXPECT_EQ(table.GetEntries().begin()->second.GetRed(), 1);
}

TEST(LineStyles, EntriesStoredWithoutTagsOnATypedStreamReadAndTagsComeBackAfterThem) {
    BodyWriter w;
    w.Header(0x3000002, 0, 1, 0);
    {
        // Only the entries go out without tags; the header before them was tagged. Tags return
        // when the guard leaves its scope, and the reader has to switch back at the same point or
        // the read of 0xABCD fails.
        PersistOStream::TypeTagGuard untagged(w.out, true);
        Path::Intern("Map/Boundary").Write(w.out);
        LineStyle(0, 0, 1, 3, 1).Write(w.out);
    }
    w.out.WriteUInt32(0xABCD);  // a tagged value after the table
    PersistMemIStream in(w.buffer);
    const LineStyles table(in);
    std::uint32_t after = 0;
    in.ReadUInt32(after);
    EXPECT_EQ(after, 0xABCDu);
    EXPECT_EQ(table.Resolve(P("Map/Boundary")).GetBlue(), 1);
}

TEST(LineStyles, ReadingRefusesUnknownVersionsWrongTagsAndShortStreams) {
    // The version word 0x3000003 appears byte by byte as 3.0.0.3. Table and style record share the
    // wording, so one string serves for both.
    const std::string version = "Found unexpected object version 3.0.0.3.  You may need a newer version of Lumora to read this data.";
    {
        BodyWriter w;
        // Announces no entries, so the version is the only thing that can be refused.
        w.Header(0x3000003, 0, 0, 1);
        PersistMemIStream in(w.buffer);
        EXPECT_EQ(Message([&] { LineStyles table(in); }), version);
    }
    {
        // A style record of an unknown version.
        PersistMemIOBuffer buffer;
        PersistMemOStream out(buffer);
        // The table's own version is accepted here; the refusal comes from the default style that
        // follows it.
        out.WriteVersion(0x3000002);
        out.WriteVersion(0x3000003);
        PersistMemIStream in(buffer);
        EXPECT_EQ(Message([&] { LineStyles table(in); }), version);
    }
    {
        // A width stored as a double where a float belongs.
        PersistMemIOBuffer buffer;
        PersistMemOStream out(buffer);
        out.WriteVersion(0x3000002);
        out.WriteVersion(0x3000001);
        // Marks visible, red, green, blue and alpha as absent, in the order of the record. The
        // next flag announces the width, so the double lands where the reader expects a float.
        for (int i = 0; i < 5; ++i) out.WriteBool(false);
        out.WriteBool(true);
        out.WriteDouble(1);
        PersistMemIStream in(buffer);
        EXPECT_EQ(Message([&] { LineStyles table(in); }),
                  "Error reading object stream.  Found type(double) but expected type(float).");
    }
    {
        // A count far beyond the stream: the read ends, nothing is allocated for it.
        BodyWriter w;
        // No entry follows the header, so reading the first one runs into the end of the stream.
        w.Header(0x3000002, 0, std::uint64_t(1) << 60, 1);
        PersistMemIStream in(w.buffer);
        EXPECT_THROW(LineStyles table(in), std::exception);
    }
}

TEST(LineStyles, StyleNamesAddsTheBuiltInNamesKeepingSpellingsAlreadyThere) {
    std::set<Path> names = {P("graticule"), P("Coverage/Ocean")};
    // Adds to the set it is given. Inserting a name that is already there, apart from case, leaves
    // the old element alone, which is why "graticule" keeps its lower case.
    LineStyles::StyleNames(names);
    EXPECT_EQ(names.size(), 22u);
    EXPECT_EQ(names.begin()->GetString().s, "Coverage/Ocean");
    EXPECT_EQ(names.find(P("Graticule"))->GetString().s, "graticule");
    for (const char* name : {"Graticule/Meridian/Additional", "Graticule/Parallel/Normal", "Map/Boundary",
                             "Metric line/Small circle", "Metric line/Scale isocol", "Metric line/Tissot ellipse"}) {
        EXPECT_EQ(names.count(P(name)), 1u) << name;
    }
    // Having an entry in the built-in table does not make something a style name:
    // "Coverage/Drainage" has one and is still not listed.
    EXPECT_EQ(names.count(P("Coverage/Drainage")), 0u);
}

TEST(LineStyles, EditingFindsSetsAndRemovesWithoutRegardToCase) {
    LineStyles table;
    LineStyle found;
    EXPECT_FALSE(table.Find(P("Graticule/Meridian"), found));
    // A failed Find leaves the output style untouched, so the result has to be tested before the
    // style is used.
    EXPECT_EQ(found, LineStyle());
    ASSERT_TRUE(table.Find(P("GRATICULE"), found));
    EXPECT_EQ(found.GetWidth(), 0.5f);
    EXPECT_FALSE(found.HasDashes());  // the entry as stored, not resolved

    // The name exists already, so its style is replaced while the key keeps its first spelling.
    table.Set(P("map/BOUNDARY"), LineStyle(0, 1, 0, 5, 1));
    EXPECT_EQ(table.GetEntries().find(P("Map/Boundary"))->first.GetString().s, "Map/Boundary");
    EXPECT_EQ(table.Resolve(P("Map/Boundary")).GetWidth(), 5);
    EXPECT_EQ(table.Remove(P("MAP/boundary")), 1u);
    EXPECT_EQ(table.Remove(P("Map/Boundary")), 0u);

    LineStyles pruned;
    // Removes the name itself, if it has an entry, and all entries below it. The rest come out
    // below in the order of the map.
    pruned.RemoveMatching(P("Graticule/Parallel"));
    std::vector<std::string> left;
    for (const auto& entry : pruned.GetEntries()) left.push_back(entry.first.GetString().s);
    EXPECT_EQ(left, (std::vector<std::string>{"Coverage/Drainage", "Coverage/Graticule", "Graticule",
                                              "Graticule/Meridian/Prime meridian", "Map/Boundary"}));
    // "Graticule/Parallels" is not below "Graticule/Parallel".
    pruned.Set(P("Graticule/Parallels"), LineStyle());
    pruned.RemoveMatching(P("Graticule/Parallel"));
    EXPECT_EQ(pruned.GetEntries().count(P("Graticule/Parallels")), 1u);

    auto clone = pruned.Clone();
    EXPECT_EQ(*clone, pruned);
    // Changing the clone must leave the original alone, or the two would still be equal.
    clone->Remove(P("Graticule"));
    EXPECT_FALSE(*clone == pruned);
}

// The question is whether one alpha would serve the whole graticule. The answer comes from
// resolved styles, so an entry counts only if it changes what a graticule name ends up with.
TEST(LineStyles, GraticuleAlphasDifferOnlyWhenGraticuleEntriesResolveDifferently) {
    LineStyles table;
    EXPECT_FALSE(table.GraticuleAlphasDiffer());
    // Outside the graticule: no effect.
    LineStyle other(0, 0, 0, 1, 0.2f);
    table.Set(P("Coverage/Graticule"), other);
    EXPECT_FALSE(table.GraticuleAlphasDiffer());
    LineStyle tropic;
    tropic.SetAlpha(0.5f);
    // 0.5 now stands against 225 / 255, about 0.88, for the rest of the graticule.
    table.Set(P("Graticule/Parallel/Tropic"), tropic);
    EXPECT_TRUE(table.GraticuleAlphasDiffer());
    // A new root alpha differs from the built-in entries below the root, which set their own.
    LineStyles same;
    // The constructor stores 128 / 255 for the root, while entries such as the prime meridian keep
    // their 225 / 255.
    LineStyle root(0.5f, 0.5f, 0.5f, 1, 0.5f);
    same.Set(P("Graticule"), root);
    EXPECT_TRUE(same.GraticuleAlphasDiffer());
}

}  // namespace

}  // namespace LineStylesTestFile
