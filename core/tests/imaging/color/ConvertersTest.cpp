/*
 * Pins down the arithmetic of the default converters and of the 16-bit encodings beneath them.
 * Rows of a reference table are split into inputs and expected outputs, and ConvertRow runs the
 * operation each one names; the matrix rows of the same table are checked in a test of their own.
 * Hand-picked values then cover white, black, the clamps and NaN. Channel codes are compared
 * exactly, because the encodings cut fractions off and a change in rounding or in the order of
 * operations can shift a code by one. Tolerances appear just where matrix entries are compared
 * with values of limited precision.
 */
#include "ColorTestSupport.h"
#include "ReferenceTable.h"

#include "imaging/color/CIEXYZConverter.h"
#include "imaging/color/Color.h"
#include "imaging/color/ColorConverter.h"
#include "imaging/color/ColorEncoding.h"
#include "imaging/color/ColorManagement.h"
#include "imaging/color/ColorSpace.h"
#include "imaging/color/DefaultConverters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

using colortest::Rec;
using colortest::Show;

// The manager is looked up at each call from inside the tests, so nothing here depends on when
// gColorManagement is set during static initialisation.
const ColorManagement& CM() { return *gColorManagement; }

// ---- the reference table written by data/make_color_reference.py

struct Row {
    // The first cell of a row. It decides how the remaining cells are read, which stay text
    // because matrix rows hold decimals and the others 16-bit codes.
    std::string op;
    std::vector<std::string> fields;
};

std::vector<Row> LoadReference() {
    std::vector<Row> rows;
    // An empty row makes at(0) throw before begin() + 1 could step past its end.
    for (const ReferenceTable::Cells& cells : ReferenceTable::Read(LUM_TEST_DATA_DIR "/color_reference.csv"))
        rows.push_back({cells.at(0), ReferenceTable::Cells(cells.begin() + 1, cells.end())});
    return rows;
}

// Cells have to be whole numbers from 0 to 65535: stoul throws on text that does not start with a
// number, and the cast keeps the low 16 bits, so 65536 would read as 0.
std::vector<std::uint16_t> Numbers(const std::vector<std::string>& fields) {
    std::vector<std::uint16_t> v;
    for (const std::string& f : fields) v.push_back(static_cast<std::uint16_t>(std::stoul(f)));
    return v;
}

// The program's answer for one row, alpha 12345 on the way in and checked on the way out.
constexpr std::uint16_t kAlpha = 12345;

// Expects in to hold InputCount(op) values, since they are indexed without a check.
std::vector<std::uint16_t> ConvertRow(const std::string& op, const std::vector<std::uint16_t>& in) {
    // A lambda and not a value, so that in[1] and in[2] are read just for operations that start
    // from XYZ; gray2xyz passes a single number.
    const auto xyz = [&] { return ColorCIEXYZ(in[0], in[1], in[2], kAlpha); };
    const auto out = [](const ColorBase& r, std::size_t n) {
        // Alpha sits in the last channel of the form, after the n colour channels that are
        // returned, so it is checked here and left out of the comparison with the table.
        EXPECT_EQ(r.Channels()[r.ChannelCount() - 1], kAlpha) << "alpha";
        return std::vector<std::uint16_t>(r.Channels(), r.Channels() + n);
    };
    if (op == "rgb2xyz") return out(CM().GetRGBConverter()->ToXYZ(ColorRGB(in[0], in[1], in[2], kAlpha)), 3);
    if (op == "xyz2rgb") return out(CM().GetRGBConverter()->FromXYZ(xyz()), 3);
    if (op == "xyz2lab") return out(CM().GetCIELabConverter()->FromXYZ(xyz()), 3);
    if (op == "lab2xyz") return out(CM().GetCIELabConverter()->ToXYZ(ColorCIELab(in[0], in[1], in[2], kAlpha)), 3);
    if (op == "gray2xyz") return out(CM().GetGrayConverter()->ToXYZ(ColorGray(in[0], kAlpha)), 3);
    if (op == "xyz2gray") return out(CM().GetGrayConverter()->FromXYZ(xyz()), 1);
    if (op == "cmyk2xyz")
        return out(CM().GetCMYKConverter()->ToXYZ(ColorCMYK(in[0], in[1], in[2], in[3], kAlpha)), 3);
    if (op == "xyz2cmyk") return out(CM().GetCMYKConverter()->FromXYZ(xyz()), 4);
    if (op == "rgb2cmyk") return out(DefaultCMYKConverter::FromRGB(ColorRGB(in[0], in[1], in[2], kAlpha)), 4);
    // The CMYK converter's own step to RGB, which gives other values than the formula behind
    // cmyk2rgb below.
    if (op == "cmykstep") return out(DefaultCMYKConverter::ToRGB(ColorCMYK(in[0], in[1], in[2], in[3], kAlpha)), 3);
    if (op == "cmyk2rgb") {
        // Through a converter object between the default spaces, as the line styles do.
        const auto converter = Color::MakeConverter(ColorSpace::MakeCMYK(), ColorSpace::MakeRGB());
        ColorRGB rgb;
        converter->ConvertColorBase(ColorCMYK(in[0], in[1], in[2], in[3], kAlpha), rgb);
        return out(rgb, 3);
    }
    ADD_FAILURE() << "unknown operation " << op;
    return {};
}

// Says where a row's inputs end and its expected values begin. The rfind call with position 0
// tests for a prefix: cmyk2xyz, cmyk2rgb and cmykstep take four inks, while xyz2cmyk and rgb2cmyk
// merely end in the word and take three.
std::size_t InputCount(const std::string& op) {
    if (op == "gray2xyz") return 1;
    if (op.rfind("cmyk", 0) == 0) return 4;
    return 3;
}

TEST(ColorConverters, MatchTheReferenceTableExactly) {
    const std::vector<Row> rows = LoadReference();
    // Without this an empty or truncated table would run the loop below for few rows or none.
    ASSERT_GT(rows.size(), 2000u);
    std::map<std::string, int> seen;
    for (const Row& r : rows) {
        if (r.op == "M" || r.op == "Minv") continue;
        const std::vector<std::uint16_t> all = Numbers(r.fields);
        const std::size_t n = InputCount(r.op);
        const std::vector<std::uint16_t> in(all.begin(), all.begin() + n);
        // The rest of the row is the expected output, so its length has to match the channel count
        // ConvertRow returns: 1 for xyz2gray, 4 for xyz2cmyk.
        const std::vector<std::uint16_t> expected(all.begin() + n, all.end());
        EXPECT_EQ(ConvertRow(r.op, in), expected) << r.op << " of row " << ::testing::PrintToString(in);
        ++seen[r.op];
    }
    // An operation absent from the table reads as 0 from the map and fails, so none can drop out
    // unnoticed.
    for (const char* op : {"rgb2xyz", "xyz2rgb", "xyz2lab", "lab2xyz", "gray2xyz", "xyz2gray", "cmyk2xyz",
                           "xyz2cmyk", "cmyk2rgb", "rgb2cmyk", "cmykstep"})
        EXPECT_GE(seen[op], 90) << op;
}

// M and its inverse: bit for bit what the reference script computes in the same order, within
// 1e-14 of numpy's solution, and equal to the documented twelve-decimal values.
TEST(ColorConverters, RGBMatricesAgreeWithLinearAlgebra) {
    // Row-major, with the RGB to XYZ matrix first and its inverse second.
    const double published[2][9] = {
        {0.488717965481, 0.310680343267, 0.200601691252, 0.176204436534, 0.812984693878, 0.010810869588,
         0.000000000000, 0.010204828793, 0.989795171207},
        {2.370674329102, -0.900040532785, -0.470633796317, -0.513884966582, 1.425303586557, 0.088581380024,
         0.005298175073, -0.014694938410, 1.009396763337}};
    const DefaultRGBConverter converter;
    int checked = 0;
    for (const Row& r : LoadReference()) {
        if (r.op != "M" && r.op != "Minv") continue;
        const int which = r.op == "M" ? 0 : 1;
        const int i = std::stoi(r.fields[0]), j = std::stoi(r.fields[1]);
        // Row i and column j are found at 3 * i + j: row 1, column 2 is element 5, 0.010810869588
        // in the first matrix.
        const double ours = (which == 0 ? converter.RGBToXYZ() : converter.XYZToRGB())[3 * i + j];
        EXPECT_EQ(ours, std::strtod(r.fields[2].c_str(), nullptr)) << r.op << i << j;
        EXPECT_NEAR(ours, std::strtod(r.fields[3].c_str(), nullptr), 1e-14) << r.op << i << j;
        // 5e-13 is half a unit in the twelfth decimal, the rounding error of the values above.
        EXPECT_NEAR(ours, published[which][3 * i + j], 5e-13) << r.op << i << j;
        ++checked;
    }
    // Nine elements for each of the two matrices; fewer would mean that rows are absent from the
    // table.
    EXPECT_EQ(checked, 18);
}

TEST(ColorConverters, SetChromaticitiesRecomputesBothMatrices) {
    // sRGB's primaries with D65: a well-known matrix, to four decimals.
    DefaultRGBConverter converter;
    converter.SetChromaticities(0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290);
    const double srgb[9] = {0.4124, 0.3576, 0.1805, 0.2126, 0.7152, 0.0722, 0.0193, 0.1192, 0.9505};
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(converter.RGBToXYZ()[k], srgb[k], 1e-4) << k;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The product of the two matrices has to be the identity, which fails if one of them
            // still belongs to the old primaries.
            double sum = 0;
            for (int k = 0; k < 3; ++k) sum += converter.RGBToXYZ()[3 * i + k] * converter.XYZToRGB()[3 * k + j];
            EXPECT_NEAR(sum, i == j ? 1 : 0, 1e-15) << i << j;
        }
}

// The documented values, each through the default converters.
TEST(ColorConverters, DocumentedValues) {
    const auto& rgb = *CM().GetRGBConverter();
    const auto& cmyk = *CM().GetCMYKConverter();
    const auto& gray = *CM().GetGrayConverter();
    const auto& lab = *CM().GetCIELabConverter();
    // The out-of-range rows decode to values far from any real colour: Y code 38000 is about 163.5
    // where white is 100, so L* is held at 65535, and Y code 0 is -1024, so L* is held at 0.
    const struct {
        const char* name;
        ColorBase got;
        ColorBase expected;
    } cases[] = {
        {"white to XYZ", rgb.ToXYZ({65535, 65535, 65535, 1}), Rec(6, {35967, 35967, 35967, 1})},
        {"white back", rgb.FromXYZ({35967, 35967, 35967, 1}), Rec(2, {65525, 65525, 65525, 1})},
        {"black to XYZ", rgb.ToXYZ({0, 0, 0, 1}), Rec(6, {32767, 32767, 32767, 1})},
        {"red to XYZ", rgb.ToXYZ({65535, 0, 0, 1}), Rec(6, {34331, 33331, 32767, 1})},
        {"grey white to XYZ", gray.ToXYZ({65535, 1}), Rec(6, {35967, 35967, 35967, 1})},
        {"grey white back", gray.FromXYZ({35967, 35967, 35967, 1}), Rec(4, {65525, 1})},
        {"grey black to XYZ", gray.ToXYZ({0, 1}), Rec(6, {32767, 32767, 32767, 1})},
        {"grey black back", gray.FromXYZ({32767, 32767, 32767, 1}), Rec(4, {0, 1})},
        {"white to Lab", lab.FromXYZ({35967, 35967, 35967, 1}), Rec(5, {65531, 32767, 32767, 1})},
        {"red to Lab, a* held at 100", lab.FromXYZ({34331, 33331, 32767, 1}), Rec(5, {32124, 65535, 60540, 1})},
        {"black XYZ to CMYK", cmyk.FromXYZ({32767, 32767, 32767, 1}), Rec(3, {65535, 65535, 65535, 65535, 1})},
        {"black ink to XYZ", cmyk.ToXYZ({0, 0, 0, 65535, 1}), Rec(6, {32767, 32767, 32767, 1})},
        {"all inks to XYZ", cmyk.ToXYZ({65535, 65535, 65535, 65535, 1}), Rec(6, {32767, 32767, 32767, 1})},
        // Lab white and the bounds of a* and b*.
        {"L* above 100", lab.FromXYZ({38000, 38000, 38000, 1}), Rec(5, {65535, 32767, 32767, 1})},
        {"a* below -100, b* above 100", lab.FromXYZ({32767, 36000, 32767, 1}), Rec(5, {65535, 0, 65535, 1})},
        {"negative L*", lab.FromXYZ({32767, 0, 32767, 1}), Rec(5, {0, 65535, 0, 1})},
    };
    for (const auto& c : cases) EXPECT_EQ(Show(c.got), Show(c.expected)) << c.name;
}

// The CMYK converter's two steps on the RGB side.
TEST(ColorConverters, CMYKStepsThroughRGB) {
    // Black is the smallest of the three complements: for 32768 that is 65535 - 32768 = 32767,
    // which leaves no coloured ink, and for red it is 0. Pure black is the special case, with all
    // four inks full.
    const struct {
        ColorRGB rgb;
        ColorBase cmyk;
    } from[] = {
        {{0, 0, 0, 9}, Rec(3, {65535, 65535, 65535, 65535, 9})},
        {{65535, 65535, 65535, 9}, Rec(3, {0, 0, 0, 0, 9})},
        {{65535, 0, 0, 9}, Rec(3, {0, 65535, 65535, 0, 9})},
        {{0, 0, 65535, 9}, Rec(3, {65535, 65535, 0, 0, 9})},
        {{32768, 32768, 32768, 9}, Rec(3, {0, 0, 0, 32767, 9})},
    };
    for (const auto& c : from) EXPECT_EQ(Show(DefaultCMYKConverter::FromRGB(c.rgb)), Show(c.cmyk)) << Show(c.rgb);
    // Full black ink gives RGB 0 whether the other inks are 0 or full.
    const struct {
        ColorCMYK cmyk;
        ColorBase rgb;
    } to[] = {
        {{0, 0, 0, 65535, 9}, Rec(2, {0, 0, 0, 9})},
        {{65535, 65535, 65535, 65535, 9}, Rec(2, {0, 0, 0, 9})},
        {{0, 0, 0, 0, 9}, Rec(2, {65535, 65535, 65535, 9})},
        {{65535, 0, 0, 0, 9}, Rec(2, {0, 65535, 65535, 9})},
    };
    for (const auto& c : to) EXPECT_EQ(Show(DefaultCMYKConverter::ToRGB(c.cmyk)), Show(c.rgb)) << Show(c.cmyk);
    // End to end: white comes back from XYZ as 65525, so its black is 9 steps.
    const auto& cmyk = *CM().GetCMYKConverter();
    EXPECT_EQ(Show(cmyk.FromXYZ({35967, 35967, 35967, 9})), Show(Rec(3, {0, 0, 0, 9, 9})));
    EXPECT_EQ(Show(cmyk.FromXYZ({32767, 32767, 32767, 9})), Show(Rec(3, {65535, 65535, 65535, 65535, 9})));
}

TEST(ColorConverters, AlphaPassesThroughEveryConverter) {
    // The alpha differs from the colour channels here and in the inputs below, so a converter that
    // took the wrong slot would be noticed.
    const ColorCIEXYZ xyz(34000, 34500, 33000, 12345);
    EXPECT_EQ(CM().GetRGBConverter()->FromXYZ(xyz).Alpha(), 12345);
    EXPECT_EQ(CM().GetCMYKConverter()->FromXYZ(xyz).Alpha(), 12345);
    EXPECT_EQ(CM().GetGrayConverter()->FromXYZ(xyz).Alpha(), 12345);
    EXPECT_EQ(CM().GetCIELabConverter()->FromXYZ(xyz).Alpha(), 12345);
    EXPECT_EQ(CM().GetRGBConverter()->ToXYZ({1, 2, 3, 12345}).Alpha(), 12345);
    EXPECT_EQ(CM().GetCMYKConverter()->ToXYZ({1, 2, 3, 4, 12345}).Alpha(), 12345);
    EXPECT_EQ(CM().GetGrayConverter()->ToXYZ({1, 12345}).Alpha(), 12345);
    EXPECT_EQ(CM().GetCIELabConverter()->ToXYZ({1, 2, 3, 12345}).Alpha(), 12345);
}

TEST(ColorConverters, ResultsCarryTheConvertersCodeWhateverTheInputCode) {
    // The input's code is not looked at.
    const ColorCIEXYZ xyz(ColorRGB(34000, 34500, 33000, 1));
    EXPECT_EQ(CM().GetRGBConverter()->FromXYZ(xyz).GetKind(), ColorModel::RGB);
    EXPECT_EQ(CM().GetCMYKConverter()->FromXYZ(xyz).GetKind(), ColorModel::CMYK);
    EXPECT_EQ(CM().GetGrayConverter()->FromXYZ(xyz).GetKind(), ColorModel::Gray);
    EXPECT_EQ(CM().GetCIELabConverter()->FromXYZ(xyz).GetKind(), ColorModel::CIELab);
    EXPECT_EQ(CM().GetRGBConverter()->ToXYZ(ColorRGB(ColorGray(1, 2))).GetKind(), ColorModel::CIEXYZ);
}

TEST(ColorConverters, KindsAndIdentity) {
    EXPECT_EQ(CM().GetRGBConverter()->GetKind(), 2);
    EXPECT_EQ(CM().GetCMYKConverter()->GetKind(), 3);
    EXPECT_EQ(CM().GetGrayConverter()->GetKind(), 4);
    EXPECT_EQ(CM().GetCIELabConverter()->GetKind(), 5);
    // The null converter belongs to no colour model and reports 0.
    EXPECT_EQ(NullConverter::Shared()->GetKind(), 0);
    EXPECT_EQ(NullConverter().GetKind(), 0);

    const auto first = CM().GetRGBConverter();
    const auto second = CM().GetRGBConverter();
    // Repeated calls have to give the same object, because the copying shortcut of RGB and CMYK
    // colours and the equality of spaces go by converter identity.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_TRUE(first->Equals(*second));
    EXPECT_FALSE(first->NotEquals(*second));
    const DefaultRGBConverter separate;
    EXPECT_FALSE(first->Equals(separate));
    EXPECT_TRUE(first->NotEquals(separate));
    // The matrices are equal although Equals says no, which shows that Equals compares objects and
    // not contents.
    EXPECT_EQ(separate.RGBToXYZ(), dynamic_cast<const DefaultRGBConverter&>(*first).RGBToXYZ());
    EXPECT_EQ(&ColorManagement::Default(), gColorManagement);
    EXPECT_EQ(CM().GetCMYKConverter().get(), CM().GetCMYKConverter().get());
    EXPECT_EQ(NullConverter::Shared().get(), NullConverter::Shared().get());
}

// Every clamp of the encodings, NaN and infinities included; none is an undefined conversion.
TEST(ColorEncoding, ClampsAndNaN) {
    using namespace ColorEncoding;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        std::uint16_t got, expected;
    } cases[] = {
        {"fraction NaN", EncodeFraction(nan), 65535}, {"fraction -inf", EncodeFraction(-inf), 0},
        {"fraction 1", EncodeFraction(1), 65535},     {"fraction 2", EncodeFraction(2), 65535},
        {"fraction 0", EncodeFraction(0), 0},         {"fraction -1", EncodeFraction(-1), 0},
        {"fraction 0.5", EncodeFraction(0.5), 32767},
        {"L NaN", EncodeL(nan), 0},                   {"L 100", EncodeL(100), 65535},
        {"L 250", EncodeL(250), 65535},               {"L -3", EncodeL(-3), 0},
        {"L inf", EncodeL(inf), 65535},
        {"a NaN", EncodeAB(nan), 0},                  {"a -100", EncodeAB(-100), 0},
        {"a 100", EncodeAB(100), 65535},              {"a 0", EncodeAB(0), 32767},
        {"a 1e308", EncodeAB(1e308), 65535},          {"a -inf", EncodeAB(-inf), 0},
        {"XYZ NaN", EncodeXYZ(nan), 65535},           {"XYZ 1024", EncodeXYZ(1024), 65535},
        {"XYZ -1024", EncodeXYZ(-1024), 0},           {"XYZ 0", EncodeXYZ(0), 32767},
        {"XYZ 100", EncodeXYZ(100), 35967},           {"XYZ -inf", EncodeXYZ(-inf), 0},
        {"XYZ 5000", EncodeXYZ(5000), 65535},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
    EXPECT_EQ(kInv65535, 1.0 / 65535);
    // The ends of the ranges decode exactly. Values in between are cut down on encoding: XYZ 0 is
    // 0.5 * 65535 = 32767.5, stored as 32767.
    EXPECT_EQ(DecodeXYZ(65535), 1024.0);
    EXPECT_EQ(DecodeAB(0), -100.0);
    EXPECT_EQ(DecodeL(65535), 100.0);
}

}  // namespace
