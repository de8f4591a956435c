// The WKT reader against the rules of its grammar: what it accepts and refuses (white space,
// brackets, keywords, numbers, the order of parts), the values it keeps, the trees of every kind
// of element and the nesting limit.

#include "mapdata/wkt/WKTParser.h"

#include "RegisteredSelfTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// kGeog is built from kDatum, so kDatum has to stay above it: globals of one source file are
// initialised in the order of their definition.
const std::string kDatum = "DATUM[\"d\",SPHEROID[\"s\",6378137,298.257223563]]";
const std::string kGeog = "GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"u\",0.0174532925199433]]";

// Casts to the expected kind and gives null both for a refused text and for a tree of another
// kind, so one ASSERT_TRUE on the result covers both. The returned pointer shares ownership and
// keeps the whole tree alive.
template <class T>
std::shared_ptr<const T> As(const std::shared_ptr<WKTCoordinateSystem>& cs) {
    return std::dynamic_pointer_cast<const T>(cs);
}

TEST(WKT, RegisteredSelfTestPasses) { ExpectRegisteredSelfTestsPass({"TestWKT"}); }

// Most refused texts differ in one detail from an accepted one, so a failure points at a single
// rule. White space passes after an opening bracket and around commas, but before a closing
// bracket it depends on the element. GEOGCS, AUTHORITY, EXTENSION, CONCAT_MT and a DATUM or
// PROJECTION without optional clauses take it; SPHEROID, PRIMEM, UNIT, LINUNIT, TOWGS84, PARAMETER
// and VERT_DATUM do not. Whoever loosens the reader here has to change these expectations too.
TEST(WKT, AcceptsExactlyTheLanguageOfTheGrammar) {
    // `accepted` says only whether a tree comes back. What the tree holds is left to the tests
    // further down.
    struct Case { std::string text; bool accepted; };
    const Case cases[] = {
        {kGeog, true},
        {" \t\r\n\v\f" + kGeog, true},                                           // white space before the first keyword
        {kGeog + " trailing text, GEOGCS[", true},                               // text after the element is not read
        {"GEOGCS [\"g\"," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"u\",1]]", false}, // space between keyword and bracket
        {"GEOGCS[ \"g\" , " + kDatum + " , PRIMEM[ \"p\" , 0] , UNIT[ \"u\" ,1]]", true},
        {"GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"u\",1] ]", true},  // space before GEOGCS's bracket
        {"GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"u\",1 ]]", false}, // ... but not before UNIT's
        {"GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",0 ],UNIT[\"u\",1]]", false},
        {"GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",1,2 ]],PRIMEM[\"p\",0],UNIT[\"u\",1]]", false},
        {"GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",1,2] ],PRIMEM[\"p\",0],UNIT[\"u\",1]]", true},  // DATUM alone
        {"GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",1,2],TOWGS84[1,2,3,4,5,6,7] ],PRIMEM[\"p\",0],UNIT[\"u\",1]]", false},
        {"GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",1,2],TOWGS84[1,2,3,4,5,6,7 ]],PRIMEM[\"p\",0],UNIT[\"u\",1]]", false},
        {"GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",1,2],AUTHORITY[\"E\",\"1\" ] ],PRIMEM[\"p\",0],UNIT[\"u\",1]]", false},
        {"GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",1,2],AUTHORITY[\"E\",\"1\" ]],PRIMEM[\"p\",0],UNIT[\"u\",1]]", true},
        {"GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",1,2],AUTHORITY[\"E\",\"1\"],TOWGS84[1,2,3,4,5,6,7]],PRIMEM[\"p\",0],"
         "UNIT[\"u\",1]]", false},                                                // AUTHORITY before TOWGS84
        {"GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",1,2],TOWGS84[1,2,3,4,5,6]],PRIMEM[\"p\",0],UNIT[\"u\",1]]", false},
        {"geogcs[\"g\"," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"u\",1]]", false},  // lower-case keywords
        {"GEOGCS[\"g\"," + kDatum + ",primem[\"p\",0],UNIT[\"u\",1]]", false},
        {"\xEF\xBB\xBF" + kGeog, false},                                          // a byte-order mark is no white space
        {"GEOGCS(\"g\"," + kDatum + ",PRIMEM(\"p\",0),UNIT(\"u\",1))", true},    // parentheses
        {"GEOGCS(\"g\"," + kDatum + ",PRIMEM[\"p\",0),UNIT(\"u\",1)]", true},    // mixed brackets
        {"GEOGCS{\"g\"," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"u\",1]}", false},
        {"GEOGCS[g," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"u\",1]]", false},       // unquoted name
        {"GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"u\",1]", false},    // unclosed
        {"GEOGCS[\"g," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"u\",1]]", false},     // unterminated name swallows the rest
        {"GEOGCS[\"g\"," + kDatum + ",UNIT[\"u\",1],PRIMEM[\"p\",0]]", false},   // parts out of order
        {"GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"u\",1],AXIS[\"a\",NORTH]]", false},  // one AXIS of two
        {"GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"u\",1],AXIS[\"a\",NORTH],AXIS[\"b\",EAST]]", true},
        {"GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"u\",1],AXIS[\"a\",NORTHEAST],AXIS[\"b\",EAST]]", false},
        {"GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"u\",1],AXIS[\"a\",north],AXIS[\"b\",EAST]]", false},
        {"GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"u\",1],AUTHORITY[\"EPSG\",4326]]", false},  // code unquoted
        {"GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"u\",1],AUTHORITY[\"EPSG\",\"4326\"],AXIS[\"a\",NORTH],"
         "AXIS[\"b\",EAST]]", false},                                              // AXIS after AUTHORITY
        // Numbers: signs, a point with digits on one side, exponents with digits, no infinity.
        {"GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",+.5],UNIT[\"u\",1.]]", true},
        {"GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",-1.5E-3],UNIT[\"u\",1e+0]]", true},
        {"GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",.],UNIT[\"u\",1]]", false},
        {"GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",1e],UNIT[\"u\",1]]", false},
        {"GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",- 1],UNIT[\"u\",1]]", false},
        {"GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",inf],UNIT[\"u\",1]]", false},
        {"GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",nan],UNIT[\"u\",1]]", false},
        {"GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",1e999],UNIT[\"u\",1]]", false},
        {"GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",0x10],UNIT[\"u\",1]]", false},
        {"PROJCS[\"p\"," + kGeog + ",PROJECTION[\"t\"],UNIT[\"m\",1]]", true},
        {"PROJCS[\"p\"," + kGeog + ",PROJECTION[\"t\" ],UNIT[\"m\",1]]", true},  // PROJECTION alone
        {"PROJCS[\"p\"," + kGeog + ",PROJECTION[\"t\",AUTHORITY[\"E\",\"1\"] ],UNIT[\"m\",1]]", false},
        {"PROJCS[\"p\"," + kGeog + ",PROJECTION[\"t\"],PARAMETER[\"a\",1],PARAMETER[\"b\",2],UNIT[\"m\",1]]", true},
        {"PROJCS[\"p\"," + kGeog + ",PROJECTION[\"t\"],UNIT[\"m\",1],PARAMETER[\"a\",1]]", false},  // PARAMETER after UNIT
        {"PROJCS[\"p\"," + kGeog + ",PROJECTION[\"t\"],PARAMETER[\"a\",1 ],UNIT[\"m\",1]]", false},
        {"GEOCCS[\"c\"," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"m\",1]]", true},
        {"GEOCCS[\"c\"," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"m\",1],AXIS[\"x\",OTHER],AXIS[\"y\",OTHER]]", false},
        {"GEOCCS[\"c\"," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"m\",1],AXIS[\"x\",OTHER],AXIS[\"y\",EAST],"
         "AXIS[\"z\",NORTH]]", true},
        {"VERT_CS[\"v\",VERT_DATUM[\"d\",2005],UNIT[\"m\",1]]", true},
        {"VERT_CS[\"v\",VERT_DATUM[\"d\",2005 ],UNIT[\"m\",1]]", false},
        {"LOCAL_CS[\"l\",LOCAL_DATUM[\"d\",0],UNIT[\"m\",1]]", false},             // at least one axis
        {"LOCAL_CS[\"l\",LOCAL_DATUM[\"d\",0],UNIT[\"m\",1],AXIS[\"a\",UP],AXIS[\"b\",DOWN],AXIS[\"c\",OTHER]]", true},
        {"COMPD_CS[\"c\"," + kGeog + "]", false},                                 // two members
        {"COMPD_CS[\"c\"," + kGeog + "," + kGeog + "]", true},
        {"FITTED_CS[\"f\",PARAM_MT[\"m\"]," + kGeog + "]", true},
        {"FITTED_CS[\"f\",PASSTHROUGH_MT[2147483648,PARAM_MT[\"m\"]]," + kGeog + "]", false},
        {"FITTED_CS[\"f\",PASSTHROUGH_MT[1.5,PARAM_MT[\"m\"]]," + kGeog + "]", false},
        {"FITTED_CS[\"f\",CONCAT_MT[]," + kGeog + "]", false},                    // at least one member
        {"FITTED_CS[\"f\",CONCAT_MT[PARAM_MT[\"a\"],PARAM_MT[\"b\"] ]," + kGeog + "]", true},
        // ESRI's LINUNIT (right after UNIT) and GDAL's EXTENSION (after the axes, before AUTHORITY).
        {"GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"u\",1],LINUNIT[\"Meter\",1.0]]", true},
        {"GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"u\",1],LINUNIT[\"m\",1,AUTHORITY[\"EPSG\",\"9001\"]],"
         "AXIS[\"a\",NORTH],AXIS[\"b\",EAST],AUTHORITY[\"EPSG\",\"4979\"]]", true},
        {"GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",0],LINUNIT[\"m\",1],UNIT[\"u\",1]]", false},  // before UNIT
        {"GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"u\",1],LINUNIT[\"m\"]]", false},
        {"GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"u\",1],LINUNIT[\"m\",1 ]]", false},
        {"PROJCS[\"p\"," + kGeog + ",PROJECTION[\"t\"],UNIT[\"m\",1],AXIS[\"x\",EAST],AXIS[\"y\",NORTH],"
         "EXTENSION[\"PROJ4\",\"+proj=merc +a=6378137 +b=6378137\"],AUTHORITY[\"EPSG\",\"3857\"]]", true},
        {"PROJCS[\"p\"," + kGeog + ",PROJECTION[\"t\"],UNIT[\"m\",1],EXTENSION[\"PROJ4\",\"x\" ] ]", true},
        {"PROJCS[\"p\"," + kGeog + ",PROJECTION[\"t\"],UNIT[\"m\",1],EXTENSION[\"PROJ4\"]]", false},
        {"PROJCS[\"p\"," + kGeog + ",PROJECTION[\"t\"],UNIT[\"m\",1],EXTENSION[\"PROJ4\",1]]", false},
        {"PROJCS[\"p\"," + kGeog + ",PROJECTION[\"t\"],UNIT[\"m\",1],AUTHORITY[\"E\",\"1\"],EXTENSION[\"a\",\"b\"]]",
         false},                                                                   // EXTENSION after AUTHORITY
        {"GEOGCS[\"g\"," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"u\",1],EXTENSION[\"a\",\"b\"]]", true},
        {"GEOGCSX[\"g\"," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"u\",1]]", false},
        {"GEOGCSPROJCS[\"p\"," + kGeog + ",PROJECTION[\"t\"],UNIT[\"m\",1]]", false},
        {"", false},
        {"\"GEOGCS\"", false},
    };
    // EXPECT rather than ASSERT, so that one wrong case does not hide those after it; the text is
    // printed because the cases have no names.
    for (const Case& c : cases) EXPECT_EQ(ParseWKT(c.text) != nullptr, c.accepted) << c.text;
}

// A name ends only at the next double quote, so commas, brackets, tabs and line breaks inside it
// are data, and an empty name is legal. The last check passes the length 12 by hand, because a
// string_view made from the bare literal would already stop before the NUL and never show it to
// the reader.
TEST(WKT, NamesKeepEveryByteBetweenTheQuotes) {
    // The meridian's name holds what would otherwise end the element and start another one. A
    // reader that looked for brackets before quotes would split it.
    const auto g = As<WKTGeographicCS>(ParseWKT("GEOGCS[\"\"," + kDatum + ",PRIMEM[\"a,b]) [\t\n\",0],UNIT[\"u\",1]]"));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->name, "");
    EXPECT_EQ(g->primeMeridian.name, "a,b]) [\t\n");
    EXPECT_EQ(g->name.header, 0u);
    // The text ends at its first NUL byte.
    EXPECT_FALSE(ParseWKT(std::string_view("GEOGCS[\"g\0\"," , 12)));
}

// Numbers are compared with EXPECT_EQ, so the reader has to produce the very double the compiler
// makes of the same digits. Rounding through float or adding up digits one by one would show here.
TEST(WKT, RecordsHoldExactlyWhatTheTextSays) {
    const auto cs = ParseWKT(
        "PROJCS[\"p\",GEOGCS[\"g\",DATUM[\"a\",SPHEROID[\"s\",6378137,298.257223563,AUTHORITY[\"EPSG\",\"007030\"]],"
        "TOWGS84[375,-111,431,0,0,0,0],AUTHORITY[\"EPSG\",\"6326\"]],PRIMEM[\"Paris\",2.33722917],UNIT[\"grad\","
        "0.01570796326794897]],PROJECTION[\"Lambert_Conformal_Conic_1SP\"],UNIT[\"m\",-1]]");
    // Stops before the dereferences below if the text is refused.
    ASSERT_TRUE(cs);
    EXPECT_EQ(cs->Kind(), WKTCoordinateSystem::eProjectedCS);
    const auto p = As<WKTProjectedCS>(cs);
    // A reference into the tree that `p` owns. The geographic system is stored within the
    // projected one, not behind a pointer that could be null.
    const WKTGeographicCS& g = p->geographicCS;
    EXPECT_EQ(g.Kind(), WKTCoordinateSystem::eGeographicCS);
    EXPECT_EQ(g.datum.spheroid.a, 6378137.0);
    EXPECT_EQ(g.datum.spheroid.invF, 298.257223563);
    EXPECT_EQ(g.datum.spheroid.authority->code, "007030");  // codes stay text
    // The seven values stay in the order of the text, and the zeros are kept as stated values; a
    // missing clause looks different, namely NaN.
    EXPECT_EQ(g.datum.toWGS84.x, (std::array<double, 7>{375, -111, 431, 0, 0, 0, 0}));
    EXPECT_EQ(g.primeMeridian.longitude, 2.33722917);
    EXPECT_EQ(g.unit.conversionFactor, 0.01570796326794897);
    // Optional clauses the text leaves out test false, so they can be told from clauses that are
    // present with empty or zero contents.
    EXPECT_FALSE(g.axes);
    EXPECT_FALSE(g.authority);
    EXPECT_TRUE(p->parameters.empty());
    EXPECT_EQ(p->unit.conversionFactor, -1.0);  // values are not judged
    EXPECT_FALSE(p->axes);
}

// LINUNIT goes to its own field and does not replace the angular unit of the geographic system.
// The EXTENSION text is kept word for word, without its quotes, and is not interpreted.
TEST(WKT, TheWritersClausesAreKept) {
    const auto g = As<WKTGeographicCS>(ParseWKT("GEOGCS[\"WGS_1984_3D\"," + kDatum +
                                                ",PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433],"
                                                "LINUNIT[\"Meter\",1.0]]"));
    // Checks the system and its optional clause together, since both are dereferenced next.
    ASSERT_TRUE(g && g->linearUnit);
    EXPECT_EQ(g->linearUnit->name, "Meter");
    EXPECT_EQ(g->linearUnit->conversionFactor, 1.0);
    EXPECT_FALSE(g->extension);
    const auto p = As<WKTProjectedCS>(ParseWKT("PROJCS[\"p\"," + kGeog +
                                               ",PROJECTION[\"t\"],UNIT[\"m\",1],EXTENSION[\"PROJ4\",\"+proj=merc\"]]"));
    ASSERT_TRUE(p && p->extension);
    EXPECT_EQ(p->extension->name, "PROJ4");
    EXPECT_EQ(p->extension->text, "+proj=merc");
    // The projected system's own UNIT in metres must not turn up as the linear unit of the
    // geographic system inside it.
    EXPECT_FALSE(p->geographicCS.linearUnit);
}

// The first member has TOWGS84 and AUTHORITY clauses, the second has neither. If the reader reused
// a record or a buffer without clearing it, values of the first would show up in the second.
TEST(WKT, AnElementWithoutAClauseHasNoneWhateverAnEarlierOneHad) {
    const auto c = As<WKTCompdCS>(ParseWKT(
        "COMPD_CS[\"c\",GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",1,2],TOWGS84[1,2,3,4,5,6,7],AUTHORITY[\"E\",\"1\"]],"
        "PRIMEM[\"p\",0,AUTHORITY[\"E\",\"2\"]],UNIT[\"u\",1]],GEOGCS[\"h\"," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"u\",1]]]"));
    ASSERT_TRUE(c);
    // The head is the first member in the text and the tail the second; swapping them would turn
    // the checks below around.
    const auto head = As<WKTGeographicCS>(c->head), tail = As<WKTGeographicCS>(c->tail);
    ASSERT_TRUE(head && tail);
    // The last of the seven numbers shows that the clause was read to its end.
    EXPECT_EQ(head->datum.toWGS84.x[6], 7.0);
    EXPECT_TRUE(head->datum.authority && head->primeMeridian.authority);
    // A datum without TOWGS84 holds seven NaNs rather than zeros, because seven zeros are a legal
    // statement that no shift is needed. Code that uses the values has to test for NaN first.
    for (double x : tail->datum.toWGS84.x) EXPECT_TRUE(std::isnan(x));
    EXPECT_FALSE(tail->datum.authority);
    EXPECT_FALSE(tail->primeMeridian.authority);
}

// Walks down each tree by casts, so the type of every node on the way is checked as well as its
// values. Between them the three larger texts hold fitted, local, vertical and geocentric systems
// and the inverse, parameter, concatenated and pass-through transforms.
TEST(WKT, EveryKindOfSystemAndTransform) {
    const auto fitted = As<WKTFittedCS>(ParseWKT(
        "FITTED_CS[\"f\",INVERSE_MT[PARAM_MT[\"Affine\",PARAMETER[\"elt_0_0\",2]]],LOCAL_CS[\"l\",LOCAL_DATUM[\"d\",10000],"
        "UNIT[\"m\",1],AXIS[\"x\",EAST],AXIS[\"y\",NORTH]]]"));
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->Kind(), WKTCoordinateSystem::eFittedCS);
    ASSERT_TRUE(fitted->toBase);
    // The transform comes first in the text and is kept in `toBase`; the system it leads to
    // follows and is kept in `base`.
    EXPECT_EQ(fitted->toBase->Kind(), WKTMathTransform::eInvMT);
    const auto inverse = std::dynamic_pointer_cast<const WKTInvMT>(fitted->toBase);
    const auto param = std::dynamic_pointer_cast<const WKTParameterMT>(inverse->transform);
    // The parameter transform sits one level down, inside the inverse, which holds exactly one
    // transform.
    ASSERT_TRUE(param);
    EXPECT_EQ(param->className, "Affine");
    ASSERT_EQ(param->parameters.size(), 1u);
    EXPECT_EQ(param->parameters[0].name, "elt_0_0");
    const auto local = As<WKTLocalCS>(fitted->base);
    ASSERT_TRUE(local);
    // The datum type is kept as a floating-point number and is not checked against a list of known
    // types.
    EXPECT_EQ(local->datum.datumType, 10000.0);
    ASSERT_EQ(local->axes.size(), 2u);
    // Axes keep the order of the text: the first is EAST, the second NORTH.
    EXPECT_EQ(local->axes[1].direction, WKTAxis::NORTH);

    // The pass-through transform is a member of the concatenation, so this covers a transform
    // nested in a list as well as the list itself.
    const auto concat = As<WKTFittedCS>(ParseWKT(
        "FITTED_CS[\"f\",CONCAT_MT[PASSTHROUGH_MT[-1,PARAM_MT[\"a\"]],PARAM_MT[\"b\"]],VERT_CS[\"v\",VERT_DATUM[\"d\",2005],"
        "UNIT[\"m\",1],AXIS[\"h\",UP]]]"));
    ASSERT_TRUE(concat);
    const auto members = std::dynamic_pointer_cast<const WKTConcatMT>(concat->toBase);
    ASSERT_TRUE(members);
    // Both members must be there, in the order of the text: the next cast relies on the
    // pass-through transform being the first.
    ASSERT_EQ(members->transforms.size(), 2u);
    const auto passthrough = std::dynamic_pointer_cast<const WKTPassthroughMT>(members->transforms[0]);
    ASSERT_TRUE(passthrough);
    // The index is a signed integer and a negative one is accepted. The grammar cases above refuse
    // 2147483648, one more than a signed 32-bit integer can hold, and the fraction 1.5.
    EXPECT_EQ(passthrough->index, -1);
    EXPECT_EQ(passthrough->Kind(), WKTMathTransform::ePassthroughMT);
    const auto vertical = As<WKTVertCS>(concat->base);
    ASSERT_TRUE(vertical && vertical->axis);
    // A vertical system has at most one axis and holds it as an optional, so it is tested before
    // it is read.
    EXPECT_EQ(vertical->axis->direction, WKTAxis::UP);

    const auto geocentric = As<WKTGeocentricCS>(ParseWKT("GEOCCS[\"c\"," + kDatum + ",PRIMEM[\"p\",0],UNIT[\"m\",1]]"));
    ASSERT_TRUE(geocentric);
    // Missing axes show differently here than in a geographic system: there `axes` itself tests
    // false, here an axis that was not given has an empty name.
    for (const WKTAxis& axis : geocentric->axes) EXPECT_TRUE(axis.name.empty());
    const auto vertNoAxis = As<WKTVertCS>(ParseWKT("VERT_CS[\"v\",VERT_DATUM[\"d\",2005],UNIT[\"m\",1]]"));
    ASSERT_TRUE(vertNoAxis);
    EXPECT_FALSE(vertNoAxis->axis);
}

// `depth` compound systems, each holding the next as its first member.
std::string NestedCompound(int depth) {
    // For depth 2 this gives COMPD_CS["c",COMPD_CS["c",G,G],G] with G for kGeog. Each closing step
    // adds the second member as well as the bracket, so the text is valid at any depth and only
    // the limit can refuse it.
    std::string text;
    for (int i = 0; i < depth; ++i) text += "COMPD_CS[\"c\",";
    text += kGeog;
    for (int i = 0; i < depth; ++i) text += "," + kGeog + "]";
    return text;
}

// `depth` inverse transforms around one PARAM_MT, inside a fitted system. Depth 2 gives
// INVERSE_MT[INVERSE_MT[PARAM_MT["m"]]], then the base system, so the nesting here runs through
// transforms instead of coordinate systems.
std::string NestedInverse(int depth) {
    std::string text = "FITTED_CS[\"f\",";
    for (int i = 0; i < depth; ++i) text += "INVERSE_MT[";
    text += "PARAM_MT[\"m\"]";
    text += std::string(static_cast<std::size_t>(depth), ']');
    return text + "," + kGeog + "]";
}

// Tests the limit from both sides and then far beyond it. In the last two checks it matters as
// much that the call returns at all as that it returns null: a recursive reader without a limit
// could overflow the stack.
TEST(WKT, NestingBeyondTheLimitIsRefusedWithoutExhaustingTheStack) {
    EXPECT_TRUE(ParseWKT(NestedCompound(kMaxWKTNesting - 1)));  // the innermost members make the last level
    // One more level than the line above puts the innermost kGeog past the limit, so the two lines
    // together fix the limit exactly.
    EXPECT_FALSE(ParseWKT(NestedCompound(kMaxWKTNesting)));
    // The fitted system outside and PARAM_MT inside add two elements to the inverse transforms, so
    // this depth makes kMaxWKTNesting elements in all.
    EXPECT_TRUE(ParseWKT(NestedInverse(kMaxWKTNesting - 2)));
    EXPECT_FALSE(ParseWKT(NestedInverse(kMaxWKTNesting)));
    // A .prj at its largest can nest thousands of levels.
    EXPECT_FALSE(ParseWKT(std::string(99999 / 14 * 14, ' ').replace(0, std::string::npos, [] {
        // Each round adds 13 characters and the loop stops once fewer than 14 are left: 7692
        // openings, 99996 characters. They replace the blanks completely. None of the elements is
        // ever closed.
        std::string s;
        while (s.size() + 14 <= 99999) s += "COMPD_CS[\"c\",";
        return s;
    }())));
    // Unlike the text before, this one closes every bracket and is complete, so its depth is the
    // only reason to refuse it.
    EXPECT_FALSE(ParseWKT(NestedInverse(50000)));
}

// Code 0 has a text of its own, while code 1 gets the general one. Both carry the type name as a
// prefix, so a change to either part shows here.
TEST(WKT, ErrorTexts) {
    EXPECT_STREQ(WKTError(0).what(), "WKTError: WKT name string is not quoted");
    EXPECT_STREQ(WKTError(1).what(), "WKTError: unknown error");
    // A copy has to keep its code, since exceptions may be copied when they are thrown or caught
    // by value.
    const WKTError copy = WKTError(0);
    EXPECT_EQ(copy.code, 0);
}

}  // namespace
