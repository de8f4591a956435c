/*
 * Covers the colour spaces, which pair a colour model and its channel names with a converter to
 * and from CIE XYZ. A conversion first compares the record's code with the space's and then needs
 * a converter; either failure raises ColorSpace::Error and leaves the output record alone. Spaces
 * made without an argument share the converters held by gColorManagement, and equality depends on
 * that sharing because it compares converters by identity. The remaining tests cover colours made
 * from records, conversion between models, and narrowing a converter to its class.
 */
#include "ColorTestSupport.h"

#include "imaging/color/Color.h"
#include "imaging/color/ColorManagement.h"
#include "imaging/color/ColorSpace.h"
#include "imaging/color/DefaultConverters.h"
#include "imaging/color/IColor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using colortest::Rec;
using colortest::Show;

// Made while statics are being built, before the test program's main: the default converters
// must already be there.
const IColorSpace::Ptr kStaticRGB = ColorSpace::MakeRGB();

// Shows the order the iterator needs: First, then IsDone before each CurrentItem. CurrentItem
// alone does not reveal the end, because it keeps returning the last name.
std::vector<ChannelName> Names(const IColorSpace& space) {
    std::vector<ChannelName> names;
    const auto it = space.NewChannelNameIterator();
    for (it->First(); !it->IsDone(); it->Next()) names.push_back(it->CurrentItem());
    return names;
}

// Also checks that each name carries tag 0, so it suits the built-in spaces but not spot names,
// which bring their own tag.
std::vector<std::string> Texts(const std::vector<ChannelName>& names) {
    std::vector<std::string> texts;
    for (const ChannelName& n : names) {
        EXPECT_EQ(n.tag, 0) << n.name;
        texts.push_back(n.name);
    }
    return texts;
}

// Passes only if f throws ColorSpace::Error with this code and text. An exception of another type
// is not caught here and fails the test that called it.
void ExpectError(const std::function<void()>& f, std::int32_t code, const char* what) {
    try {
        f();
        ADD_FAILURE() << "no error, expected code " << code;
    } catch (const ColorSpace::Error& e) {
        EXPECT_EQ(e.GetCode(), code);
        EXPECT_STREQ(e.what(), what);
    }
}

constexpr const char* kIncompatible = "ColorSpace: The supplied color is incompatible with the color space.";
constexpr const char* kNullConverter = "ColorSpace: The converter is null.";

TEST(ColorSpace, StaticInitialisersFindTheDefaultConverters) {
    ASSERT_TRUE(kStaticRGB);
    // Compares addresses, not behaviour: the space built during static initialisation has to hold
    // the very converter that is handed out later.
    EXPECT_EQ(kStaticRGB->GetConverter().get(), gColorManagement->GetRGBConverter().get());
    EXPECT_TRUE(kStaticRGB->Equals(*ColorSpace::MakeRGB()));
}

TEST(ColorSpace, KindsCountsAndNames) {
    const struct {
        IColorSpace::Ptr space;
        std::int32_t kind;
        int count;
        std::vector<std::string> names;
    } cases[] = {
        {ColorSpace::MakeRGB(), 2, 3, {"Red", "Green", "Blue"}},
        {ColorSpace::MakeCMYK(), 3, 4, {"Cyan", "Magneta", "Yellow", "Black"}},
        {ColorSpace::MakeCIELab(), 5, 3, {"L", "a", "b"}},
        {ColorSpace::MakeGray(), 4, 1, {"Gray"}},
        {ColorSpace::MakeCIEXYZ(), 6, 3, {"Luminosity", "a", "b"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.space->GetKind().Code(), c.kind);
        EXPECT_EQ(c.space->ChannelCount(), c.count) << c.kind;
        EXPECT_EQ(Texts(Names(*c.space)), c.names) << c.kind;
        EXPECT_EQ(c.space->NewChannelNameIterator()->Count(), c.names.size());
    }
    // A spot space without a converter still knows its kind, its single channel and its name; only
    // conversion needs the converter.
    const auto spot = ColorSpace::MakeSpot({5, "Pantone 286"}, nullptr);
    EXPECT_EQ(spot->GetKind(), ColorModel::Spot);
    EXPECT_EQ(spot->ChannelCount(), 1);
    const std::vector<ChannelName> names = Names(*spot);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], (ChannelName{5, "Pantone 286"}));
}

TEST(ColorSpace, NameIteratorsStayOnTheLastName) {
    const auto it = ColorSpace::MakeCMYK()->NewChannelNameIterator();
    EXPECT_FALSE(it->IsDone());
    EXPECT_EQ(it->CurrentItem().name, "Cyan");
    // Four steps take the iterator from the first of the four names to one past the last, where
    // IsDone turns true.
    for (int i = 0; i < 4; ++i) it->Next();
    EXPECT_TRUE(it->IsDone());
    EXPECT_EQ(it->CurrentItem().name, "Black");
    it->Next();  // no bound
    // IsDone holds only at the exact end position: it is true after four steps and false again
    // after the fifth. A loop therefore has to test it after every Next.
    EXPECT_FALSE(it->IsDone());
    EXPECT_EQ(it->CurrentItem().name, "Black");
    it->First();
    EXPECT_EQ(it->CurrentItem().name, "Cyan");

    const auto spot = ColorSpace::MakeSpot({3, "Gold"}, nullptr);
    const auto si = spot->NewChannelNameIterator();
    si->Next();
    EXPECT_TRUE(si->IsDone());
    EXPECT_EQ(si->CurrentItem(), (ChannelName{3, "Gold"}));
}

TEST(ColorSpace, EqualityIsModelCountAndConverterIdentity) {
    const auto rgb1 = ColorSpace::MakeRGB();
    const auto rgb2 = ColorSpace::MakeRGB();
    EXPECT_NE(rgb1.get(), rgb2.get());
    EXPECT_TRUE(rgb1->Equals(*rgb2));
    EXPECT_FALSE(rgb1->NotEquals(*rgb2));
    // The same converter class with the same behaviour, yet a different object, so the spaces are
    // not equal.
    const auto separate = ColorSpace::MakeRGB(std::make_shared<DefaultRGBConverter>());
    EXPECT_FALSE(rgb1->Equals(*separate));
    EXPECT_TRUE(rgb1->NotEquals(*separate));
    // Passing the shared converter explicitly gives the same result as passing none.
    EXPECT_TRUE(rgb1->Equals(*ColorSpace::MakeRGB(gColorManagement->GetRGBConverter())));
    // Three channels each, but other models.
    EXPECT_FALSE(rgb1->Equals(*ColorSpace::MakeCIELab()));
    EXPECT_FALSE(ColorSpace::MakeCIELab()->Equals(*rgb1));
    EXPECT_FALSE(ColorSpace::MakeCIEXYZ()->Equals(*ColorSpace::MakeCIELab()));
    EXPECT_TRUE(ColorSpace::MakeCMYK()->Equals(*ColorSpace::MakeCMYK()));
    EXPECT_TRUE(ColorSpace::MakeGray()->Equals(*ColorSpace::MakeGray()));
    EXPECT_TRUE(ColorSpace::MakeCIELab()->Equals(*ColorSpace::MakeCIELab()));
    EXPECT_TRUE(ColorSpace::MakeCIEXYZ()->Equals(*ColorSpace::MakeCIEXYZ()));
    // Spot spaces with empty converters, whatever their names; and empty-converter spaces of one
    // model.
    EXPECT_TRUE(ColorSpace::MakeSpot({1, "A"}, nullptr)->Equals(*ColorSpace::MakeSpot({2, "B"}, nullptr)));
    EXPECT_TRUE(ColorSpace::MakeRGB(nullptr)->Equals(*ColorSpace::MakeRGB(nullptr)));
    EXPECT_FALSE(ColorSpace::MakeRGB(nullptr)->Equals(*rgb1));
}

TEST(ColorSpace, MakeForKind) {
    const struct {
        std::int32_t code;
        IColorSpace::Ptr expected;
    } cases[] = {
        {0, nullptr}, {1, nullptr}, {2, ColorSpace::MakeRGB()}, {3, ColorSpace::MakeCMYK()},
        {4, ColorSpace::MakeGray()}, {5, ColorSpace::MakeCIELab()},
        {6, ColorSpace::MakeCIELab()},  // the raster callers read CIE XYZ images as CIELab
        {7, nullptr}, {8, nullptr}, {-1, nullptr}, {99, nullptr},
    };
    for (const auto& c : cases) {
        const IColorSpace::Ptr got = ColorSpace::MakeForKind(c.code);
        // A null expectation means that the code has no space: neither alpha-only code, 1 or 8,
        // gives one, and neither does spot, 7, which would need a name. The ASSERT below protects
        // the dereference for the other codes.
        if (!c.expected) {
            EXPECT_FALSE(got) << c.code;
            continue;
        }
        ASSERT_TRUE(got) << c.code;
        EXPECT_TRUE(got->Equals(*c.expected)) << c.code;
    }
}

TEST(ColorSpace, FromXYZNeedsAnOutputOfTheSpacesCode) {
    const auto rgb = ColorSpace::MakeRGB();
    const ColorCIEXYZ xyz(35967, 35967, 35967, 77);
    // Holds the CMYK values as a plain record, so the mismatch is found from the code at run time
    // and not from the C++ type.
    ColorBase cmyk = ColorCMYK(1, 2, 3, 4, 5);
    ExpectError([&] { rgb->FromXYZ(xyz, cmyk); }, 0, kIncompatible);
    EXPECT_EQ(Show(cmyk), Show(Rec(3, {1, 2, 3, 4, 5})));
    ColorBase out = ColorRGB(1, 2, 3, 4);
    rgb->FromXYZ(xyz, out);
    // The old values 1, 2 and 3 are replaced, while alpha 77 comes from the XYZ record unchanged.
    EXPECT_EQ(Show(out), Show(Rec(2, {65525, 65525, 65525, 77})));

    const auto gray = ColorSpace::MakeGray();
    ColorBase g = ColorGray();
    gray->FromXYZ(xyz, g);
    EXPECT_EQ(Show(g), Show(Rec(4, {65525, 77})));
    // The input of ToXYZ is checked by the same rule as the output of FromXYZ.
    ExpectError([&] { gray->ToXYZ(ColorRGB()); }, 0, kIncompatible);
    // 32767 is the neutral middle for a and b: with L at 0 the three results are all 32767, and
    // alpha 3 is carried over.
    EXPECT_EQ(Show(ColorSpace::MakeCIELab()->ToXYZ(ColorCIELab(0, 32767, 32767, 3))),
              Show(Rec(6, {32767, 32767, 32767, 3})));
}

TEST(ColorSpace, CIEXYZSpaceCopiesRecordsOfItsCode) {
    const auto space = ColorSpace::MakeCIEXYZ();
    const ColorCIEXYZ xyz(1, 2, 3, 4);
    EXPECT_EQ(Show(space->ToXYZ(xyz)), Show(xyz));
    ExpectError([&] { space->ToXYZ(ColorRGB(1, 2, 3, 4)); }, 0, kIncompatible);
    ColorBase out = ColorCIEXYZ();
    space->FromXYZ(xyz, out);
    EXPECT_EQ(Show(out), Show(xyz));
    ColorBase lab = ColorCIELab(9, 9, 9, 9);
    ExpectError([&] { space->FromXYZ(xyz, lab); }, 0, kIncompatible);
    EXPECT_EQ(Show(lab), Show(Rec(5, {9, 9, 9, 9})));
    // Its converter is the shared NullConverter of kind 0, yet both directions work, because this
    // space copies the record.
    EXPECT_EQ(space->GetConverter().get(), NullConverter::Shared().get());
    EXPECT_EQ(space->GetConverter()->GetKind(), 0);
}

// A space without a converter refuses to convert instead of going on silently.
TEST(ColorSpace, SpacesWithoutAConverterRefuseToConvert) {
    const auto spot = ColorSpace::MakeSpot({0, "Ink"}, nullptr);
    ColorBase out = ColorSpot();
    ExpectError([&] { spot->FromXYZ(ColorCIEXYZ(), out); }, 1, kNullConverter);
    ExpectError([&] { spot->ToXYZ(ColorSpot(1, 2)); }, 1, kNullConverter);
    ExpectError([&] { spot->Convert(*Color::MakeRGB(1, 2, 3, 4)); }, 1, kNullConverter);
    // An explicit null is kept and not replaced by the default, unlike the call without an
    // argument.
    const auto rgb = ColorSpace::MakeRGB(nullptr);
    ColorBase rgbOut = ColorRGB(1, 2, 3, 4);
    ExpectError([&] { rgb->FromXYZ(ColorCIEXYZ(), rgbOut); }, 1, kNullConverter);
    // The output has the right code here, so this shows that a missing converter is also noticed
    // before anything is written.
    EXPECT_EQ(Show(rgbOut), Show(Rec(2, {1, 2, 3, 4})));
    ExpectError([&] { rgb->Convert(*Color::MakeCIEXYZ(1, 2, 3, 4)); }, 1, kNullConverter);
    // The code is compared first.
    ExpectError([&] { rgb->ToXYZ(ColorGray()); }, 0, kIncompatible);
}

TEST(ColorSpace, MakeColorCopiesTheRecordIntoAnEqualNewSpace) {
    const auto rgb = ColorSpace::MakeRGB();
    const auto color = rgb->MakeColor(ColorRGB(1, 2, 3, 4));
    EXPECT_EQ(color->GetKind(), ColorModel::RGB);
    EXPECT_EQ(Show(color->GetColorBase()), Show(Rec(2, {1, 2, 3, 4})));
    // The colour gets a space object of its own, equal to the first because both hold the same
    // converter.
    EXPECT_NE(color->GetColorSpace().get(), rgb.get());
    EXPECT_TRUE(color->GetColorSpace()->Equals(*rgb));
    // The record's code is copied as it stands.
    EXPECT_EQ(rgb->MakeColor(ColorGray(7, 8))->GetColorBase().GetKind(), ColorModel::Gray);

    const auto xyz = ColorSpace::MakeCIEXYZ()->MakeColor(ColorCIEXYZ(1, 2, 3, 4));
    EXPECT_EQ(xyz->GetKind(), ColorModel::CIEXYZ);
    const auto spot = ColorSpace::MakeSpot({4, "Silver"}, nullptr)->MakeColor(ColorSpot(5, 6));
    EXPECT_EQ(spot->GetKind(), ColorModel::Spot);
    EXPECT_EQ(Show(spot->GetColorBase()), Show(Rec(7, {5, 6})));
    // The spot colour makes itself a space with an empty name.
    EXPECT_EQ(Names(*spot->GetColorSpace()), (std::vector<ChannelName>{{0, ""}}));
}

TEST(ColorSpace, ConvertMakesAColourOfTheSpacesModel) {
    const auto red = Color::MakeRGB(65535, 0, 0, 500);
    const auto lab = ColorSpace::MakeCIELab()->Convert(*red);
    EXPECT_EQ(lab->GetKind(), ColorModel::CIELab);
    // The values go through XYZ, and alpha 500 passes both steps untouched.
    EXPECT_EQ(Show(lab->GetColorBase()), Show(Rec(5, {32124, 65535, 60540, 500})));
    const auto xyz = ColorSpace::MakeCIEXYZ()->Convert(*red);
    EXPECT_EQ(Show(xyz->GetColorBase()), Show(Rec(6, {34331, 33331, 32767, 500})));
    // Same converter: the record itself.
    const auto same = ColorSpace::MakeRGB()->Convert(*red);
    // No trip through XYZ takes place, so the channels come back exactly, without rounding.
    EXPECT_EQ(Show(same->GetColorBase()), Show(red->GetColorBase()));
}

TEST(ColorSpace, NarrowingByConverterClass) {
    const CIEXYZConverter::Ptr rgb = gColorManagement->GetRGBConverter();
    // Narrowing returns the same object under its more specific type, or an empty pointer when the
    // class does not match. The other Find functions below therefore all give nothing for an RGB
    // converter.
    const CIEXYZToRGB::Ptr narrowed = ColorSpace::FindToRGBConverter(rgb);
    EXPECT_EQ(narrowed.get(), rgb.get());
    // Equal counts show that both pointers share one reference count. A second, separate count
    // would destroy the converter twice.
    EXPECT_EQ(narrowed.use_count(), rgb.use_count());  // one owner group
    EXPECT_FALSE(ColorSpace::FindToCMYKConverter(rgb));
    EXPECT_FALSE(ColorSpace::FindToGrayConverter(rgb));
    EXPECT_FALSE(ColorSpace::FindToCIELabConverter(rgb));
    EXPECT_FALSE(ColorSpace::FindToSpotConverter(rgb));
    EXPECT_TRUE(ColorSpace::FindToCMYKConverter(gColorManagement->GetCMYKConverter()));
    EXPECT_TRUE(ColorSpace::FindToGrayConverter(gColorManagement->GetGrayConverter()));
    EXPECT_TRUE(ColorSpace::FindToCIELabConverter(gColorManagement->GetCIELabConverter()));
    EXPECT_FALSE(ColorSpace::FindToRGBConverter(nullptr));
    // NullConverter is a real object but not an RGB converter, so it narrows to empty just as a
    // null pointer does.
    EXPECT_FALSE(ColorSpace::FindToRGBConverter(NullConverter::Shared()));
}

TEST(ColorSpace, ErrorTexts) {
    const struct {
        std::int32_t code;
        const char* text;
    } cases[] = {
        {0, kIncompatible},
        {1, kNullConverter},
        {2, "ColorSpace: Conversion to or from an unimplemented color space."},
        {9, "ColorSpace: unknown error"},
        {-1, "ColorSpace: unknown error"},
    };
    for (const auto& c : cases) {
        const ColorSpace::Error error(c.code);
        // The text is read from the copy, so it has to survive copying along with the code.
        const ColorSpace::Error copy = error;
        EXPECT_EQ(copy.GetCode(), c.code);
        EXPECT_STREQ(copy.what(), c.text);
    }
    EXPECT_EQ(ColorSpace::Error().GetCode(), 0);
}

}  // namespace
