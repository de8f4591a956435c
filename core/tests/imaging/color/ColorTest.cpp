/*
 * Exercises colour objects, their spaces and the converter objects between spaces, mostly by
 * comparing whole records as text, so a wrong model code or a write past a form's channels fails
 * as well as a wrong value. Much of what is expected rests on identity: RGB and CMYK colours are
 * copied exactly when the target has the very converter object they hold, while an equal but
 * separate converter sends them through the 16-bit XYZ encoding and changes them. Refusals are
 * checked by error code through ExpectError. OddSpace and TintFromY supply cases that the
 * program's own spaces and converters do not produce.
 */
#include "ColorTestSupport.h"

#include "imaging/color/Color.h"
#include "imaging/color/ColorClasses.h"
#include "imaging/color/ColorConverter.h"
#include "imaging/color/ColorManagement.h"
#include "imaging/color/ColorSpace.h"
#include "imaging/color/DefaultConverters.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using colortest::Rec;
using colortest::Show;

// Fails unless f raises a ColorSpace::Error with this code. The tests below expect 0 for a record
// of the wrong model, 1 for a converter that is absent or of the wrong class, and 2 for an empty
// space pointer. Another exception type is not caught here and, by gtest's default, fails the
// calling test at that point.
void ExpectError(const std::function<void()>& f, std::int32_t code) {
    try {
        f();
        ADD_FAILURE() << "no error, expected ColorSpace code " << code;
    } catch (const ColorSpace::Error& e) {
        EXPECT_EQ(e.GetCode(), code) << e.what();
    }
}

// A space of any code around any converter, for the cases no space of the program reaches.
class OddSpace final : public IColorSpace {
public:
    // Kind and converter are not checked against each other, so a test can pair the RGB code with
    // a grey converter.
    OddSpace(ColorModel kind, CIEXYZConverter::Ptr converter)
        : fKind(kind), fConverter(std::move(converter)), fNames(ColorSpace::MakeSpot({42, "Odd"}, nullptr)) {}
    // Null here and in Convert below, so a colour that Color::Convert returns for such a target
    // cannot have been made by the space itself.
    IColor::Ptr MakeColor(const ColorBase&) const override { return nullptr; }
    ColorModel GetKind() const override { return fKind; }
    std::uint8_t ChannelCount() const override { return 1; }
    std::shared_ptr<IChannelNameIterator> NewChannelNameIterator() const override {
        return fNames->NewChannelNameIterator();
    }
    CIEXYZConverter::Ptr GetConverter() const override { return fConverter; }
    void FromXYZ(const ColorCIEXYZ&, ColorBase&) const override {}
    ColorCIEXYZ ToXYZ(const ColorBase&) const override { return {}; }
    IColor::Ptr Convert(const IColor&) const override { return nullptr; }

private:
    ColorModel fKind;
    CIEXYZConverter::Ptr fConverter;
    IColorSpace::Ptr fNames;  // a spot space's name iterator refers to its space, so it is kept
};

// A spot converter, which the program has none of: the tint is Y's code and back.
class TintFromY final : public CIEXYZToSpot {
public:
    // Codes are copied without decoding: XYZ (1, 2, 3) with alpha 4 gives tint 2 and alpha 4.
    ColorSpot FromXYZ(const ColorCIEXYZ& xyz) const override { return {xyz.Y(), xyz.Alpha()}; }
    // X and Z are lost, so tint 2 comes back as (2, 2, 2) and a round trip can be told from a
    // copied record.
    ColorCIEXYZ ToXYZ(const ColorSpot& spot) const override {
        return {spot.Tint(), spot.Tint(), spot.Tint(), spot.Alpha()};
    }
};

// Makes new colours on each call, so a test may change them. The order is tied to the arrays in
// ChannelCountsAndIteratorLengths: model codes 2 to 7, then alpha-only with code 1. The first
// channel is 1 throughout, which the clone test needs to differ from the 777 it writes.
std::vector<IColor::Ptr> OneOfEach() {
    return {Color::MakeRGB(1, 2, 3, 4),
            Color::MakeCMYK(1, 2, 3, 4, 5, gColorManagement->GetCMYKConverter()),
            Color::MakeGray(1, 2, gColorManagement->GetGrayConverter()),
            Color::MakeCIELab(1, 2, 3, 4, gColorManagement->GetCIELabConverter()),
            Color::MakeCIEXYZ(1, 2, 3, 4),
            Color::MakeSpot(ColorSpot(1, 2), nullptr),
            Color::MakeAlphaOnly(1)};
}

// ---- colour objects

TEST(Color, ChannelCountsAndIteratorLengths) {
    // This array and the next two run parallel to OneOfEach and have to change with it.
    const std::int32_t kinds[] = {2, 3, 4, 5, 6, 7, 1};
    const int colourChannels[] = {3, 4, 1, 3, 3, 1, 0};
    // The iterator walks the alpha too, hence one more than the colour channels: CMYK has 4 and
    // walks 5, alpha-only has 0 and walks 1.
    const std::uint64_t walked[] = {4, 5, 2, 4, 4, 2, 1};
    const std::vector<IColor::Ptr> colors = OneOfEach();
    for (std::size_t k = 0; k < colors.size(); ++k) {
        IColor& color = *colors[k];
        EXPECT_EQ(color.GetKind().Code(), kinds[k]);
        EXPECT_EQ(color.ColorChannelCount(), colourChannels[k]) << kinds[k];
        const auto it = color.NewChannelIterator();
        EXPECT_EQ(it->Count(), walked[k]);
        it->First();
        std::vector<std::uint16_t> seen;
        for (std::uint64_t i = 0; i < walked[k]; ++i) {
            // IsDone has to stay false up to and including the alpha, and turn true after one more
            // Next.
            EXPECT_FALSE(it->IsDone()) << kinds[k] << " at " << i;
            seen.push_back(it->CurrentItem());
            it->Next();
        }
        EXPECT_TRUE(it->IsDone()) << kinds[k];
        // The record's raw slots give the expected sequence, so the iterator must follow storage
        // order.
        const std::vector<std::uint16_t> expected(color.GetChannels(), color.GetChannels() + walked[k]);
        EXPECT_EQ(seen, expected) << kinds[k];
        EXPECT_EQ(seen.back(), color.GetAlpha()) << "alpha last, " << kinds[k];
        EXPECT_EQ(it->CurrentItem(), color.GetAlpha()) << "past the end reads alpha, " << kinds[k];
    }
}

// Writes 99 at a given number of steps and compares the whole record. Positions beyond the last
// channel land on the alpha, as reads do: six steps on RGB change slot 3, and four steps on grey
// change slot 1, not the unused slots behind it.
TEST(Color, SetCurrentItemWritesExactlyTheChannelAtThePosition) {
    const struct {
        IColor::Ptr color;
        int position;
        ColorBase expected;
    } cases[] = {
        {Color::MakeRGB(1, 2, 3, 4), 1, Rec(2, {1, 99, 3, 4})},
        {Color::MakeRGB(1, 2, 3, 4), 3, Rec(2, {1, 2, 3, 99})},
        {Color::MakeRGB(1, 2, 3, 4), 6, Rec(2, {1, 2, 3, 99})},
        {Color::MakeSpot(ColorSpot(1, 2), nullptr), 0, Rec(7, {99, 2})},
        {Color::MakeSpot(ColorSpot(1, 2), nullptr), 1, Rec(7, {1, 99})},
        {Color::MakeGray(1, 2, nullptr), 4, Rec(4, {1, 99})},
        {Color::MakeAlphaOnly(1), 0, Rec(1, {99})},
        {Color::MakeAlphaOnly(1), 3, Rec(1, {99})},
        {Color::MakeCMYK(1, 2, 3, 4, 5, nullptr), 3, Rec(3, {1, 2, 3, 99, 5})},
        {Color::MakeCMYK(1, 2, 3, 4, 5, nullptr), 9, Rec(3, {1, 2, 3, 4, 99})},
        {Color::MakeCIEXYZ(1, 2, 3, 4), 2, Rec(6, {1, 2, 99, 4})},
        {Color::MakeCIELab(1, 2, 3, 4, nullptr), 0, Rec(5, {99, 2, 3, 4})},
    };
    for (const auto& c : cases) {
        // The iterator has to write into the colour's own record, because the result is read back
        // from the colour.
        const auto it = c.color->NewChannelIterator();
        it->First();
        for (int i = 0; i < c.position; ++i) it->Next();
        it->SetCurrentItem(99);
        EXPECT_EQ(Show(c.color->GetColorBase()), Show(c.expected)) << "position " << c.position;
    }
}

TEST(Color, SetColorBaseTakesOnlyRecordsOfItsClass) {
    const auto rgb = Color::MakeRGB(1, 2, 3, 4);
    // A grey record is ignored without an error, and the RGB colour keeps its channels and its
    // code.
    rgb->SetColorBase(ColorGray(7, 8));
    EXPECT_EQ(Show(rgb->GetColorBase()), Show(Rec(2, {1, 2, 3, 4})));
    rgb->SetColorBase(ColorRGB(5, 6, 7, 8));
    EXPECT_EQ(Show(rgb->GetColorBase()), Show(Rec(2, {5, 6, 7, 8})));
    const auto alpha = Color::MakeAlphaOnly(1);
    // The alpha of a spot record is not picked out either: the colour stays at 1 instead of taking
    // 9.
    alpha->SetColorBase(ColorSpot(9, 9));
    EXPECT_EQ(alpha->GetAlpha(), 1);
}

TEST(Color, AlphaOnlyColoursConvertToTheirAlphaAlone) {
    AlphaOnlyClass fresh;
    EXPECT_EQ(fresh.GetAlpha(), 65535);  // opaque until set
    const auto color = Color::MakeAlphaOnly(40000);
    const auto& cm = *gColorManagement;
    // Colour slots come out as plain zeros, not as one colour expressed in several models: zeros
    // are black in RGB but no ink in CMYK.
    EXPECT_EQ(Show(color->ToCMYK(*cm.GetCMYKConverter())), Show(Rec(3, {0, 0, 0, 0, 40000})));
    EXPECT_EQ(Show(color->ToRGB(*cm.GetRGBConverter())), Show(Rec(2, {0, 0, 0, 40000})));
    EXPECT_EQ(Show(color->ToGray(*cm.GetGrayConverter())), Show(Rec(4, {0, 40000})));
    EXPECT_EQ(Show(color->ToCIELab(*cm.GetCIELabConverter())), Show(Rec(5, {0, 0, 0, 40000})));
    // Zero is the bottom of the XYZ range, the code for -1024. A black converted from RGB would
    // have 32767 here.
    EXPECT_EQ(Show(color->ToCIEXYZ()), Show(Rec(6, {0, 0, 0, 40000})));
    EXPECT_EQ(Show(color->ToSpot(TintFromY())), Show(Rec(7, {0, 40000})));
    EXPECT_FALSE(color->GetColorSpace());
    const auto cmyk = Color::Convert(*color, ColorSpace::MakeCMYK());
    EXPECT_EQ(Show(cmyk->GetColorBase()), Show(Rec(3, {0, 0, 0, 0, 40000})));
}

TEST(Color, CIELabColoursKeepTheirRecordWhateverTheTarget) {
    const auto lab = Color::MakeCIELab(100, 200, 300, 400, gColorManagement->GetCIELabConverter());
    const DefaultCIELabConverter other;
    // Unlike RGB and CMYK, Lab returns its record unchanged even for a converter object the colour
    // was not made with, so no XYZ rounding enters.
    EXPECT_EQ(Show(lab->ToCIELab(other)), Show(Rec(5, {100, 200, 300, 400})));
    EXPECT_EQ(Show(lab->ToCIELab(*gColorManagement->GetCIELabConverter())), Show(Rec(5, {100, 200, 300, 400})));
}

TEST(Color, SameConverterShortcutIsBitForBit) {
    // (1, 2, 3) does not survive the trip through the XYZ encoding.
    const auto rgb = Color::MakeRGB(1, 2, 3, 4);
    EXPECT_EQ(Show(rgb->ToRGB(*gColorManagement->GetRGBConverter())), Show(Rec(2, {1, 2, 3, 4})));
    const DefaultRGBConverter separate;
    // A separate DefaultRGBConverter has the same matrices but is another object, so the long way
    // applies: the colour's own converter to XYZ, then the target's converter back.
    EXPECT_EQ(Show(rgb->ToRGB(separate)), Show(separate.FromXYZ(gColorManagement->GetRGBConverter()->ToXYZ({1, 2, 3, 4}))));
    // One XYZ code spans 2048 / 65535, about 0.031 where white is 100. That is some 20 of the
    // 65535 steps of a grey, far coarser than the values 1 to 3.
    EXPECT_NE(Show(rgb->ToRGB(separate)), Show(Rec(2, {1, 2, 3, 4})));

    const auto cmyk = Color::MakeCMYK(1, 2, 3, 4, 5, gColorManagement->GetCMYKConverter());
    EXPECT_EQ(Show(cmyk->ToCMYK(*gColorManagement->GetCMYKConverter())), Show(Rec(3, {1, 2, 3, 4, 5})));
    EXPECT_NE(Show(cmyk->ToCMYK(DefaultCMYKConverter())), Show(Rec(3, {1, 2, 3, 4, 5})));

    // Grey has no shortcut: white goes through XYZ and loses ten steps.
    const auto gray = Color::MakeGray(65535, 6, gColorManagement->GetGrayConverter());
    // White is 100, encoded as (100 + 1024) / 2048 * 65535 = 35967.45 and cut to 35967. That reads
    // back as about 99.986, and 0.99986 * 65535 is cut to 65525.
    EXPECT_EQ(Show(gray->ToGray(*gColorManagement->GetGrayConverter())), Show(Rec(4, {65525, 6})));

    // Through Color::Convert into a space holding the colour's own converter.
    const auto copy = Color::Convert(*rgb, ColorSpace::MakeRGB());
    EXPECT_EQ(Show(copy->GetColorBase()), Show(rgb->GetColorBase()));
    // Even when the channels are merely copied, the caller gets a separate colour object.
    EXPECT_NE(copy.get(), rgb.get());
}

TEST(Color, ColourSpacesOfTheClasses) {
    EXPECT_FALSE(Color::MakeAlphaOnly(5)->GetColorSpace());
    const auto xyz = Color::MakeCIEXYZ(1, 2, 3, 4);
    // An XYZ colour makes a new space per call, so its spaces have to be compared with Equals and
    // not by pointer.
    const auto s1 = xyz->GetColorSpace(), s2 = xyz->GetColorSpace();
    ASSERT_TRUE(s1 && s2);
    EXPECT_NE(s1.get(), s2.get());
    EXPECT_EQ(s1->GetKind(), ColorModel::CIEXYZ);
    EXPECT_TRUE(s1->Equals(*s2));
    const auto labSpace = ColorSpace::MakeCIELab();
    const auto lab = labSpace->MakeColor(ColorCIELab(1, 2, 3, 4));
    const auto l1 = lab->GetColorSpace(), l2 = lab->GetColorSpace();
    // Lab does the same, even for a colour that was made by a space: it hands out new spaces that
    // equal labSpace.
    EXPECT_NE(l1.get(), l2.get());
    EXPECT_TRUE(l1->Equals(*l2));
    EXPECT_TRUE(l1->Equals(*labSpace));
    const auto rgbSpace = ColorSpace::MakeRGB();
    const auto rgb = std::make_shared<RGBClass>(rgbSpace, ColorRGB(1, 2, 3, 4));
    // RGBClass, in contrast, keeps the space it was built with and returns that same pointer.
    EXPECT_EQ(rgb->GetColorSpace().get(), rgbSpace.get());
}

TEST(Color, CloneCopiesClassSpaceAndRecord) {
    for (const IColor::Ptr& color : OneOfEach()) {
        const IColor::Ptr clone = color->Clone();
        ASSERT_TRUE(clone);
        EXPECT_NE(clone.get(), color.get());
        EXPECT_EQ(clone->GetKind(), color->GetKind());
        EXPECT_EQ(Show(clone->GetColorBase()), Show(color->GetColorBase()));
        const auto a = color->GetColorSpace(), b = clone->GetColorSpace();
        // The alpha-only colour has no space, so null on both sides counts as a match.
        EXPECT_EQ(a == nullptr, b == nullptr);
        if (a && b) {
            EXPECT_TRUE(a->Equals(*b));
        }
        // Writing to the clone shows that the record was copied and is not shared with the
        // original.
        clone->GetColorBase().Channels()[0] = 777;
        EXPECT_NE(color->GetChannels()[0], 777);
    }
}

TEST(Color, ScaleAndAddWeightedActOnTheRecord) {
    const auto a = Color::MakeRGB(1000, 2000, 3000, 4000);
    // Alpha is scaled along with the colour channels: 4000 becomes 2000.
    a->Scale(0.5);
    EXPECT_EQ(Show(a->GetColorBase()), Show(Rec(2, {500, 1000, 1500, 2000})));
    // With the flag false the alpha is added without the weight: red is 500 + 2 * 100 = 700, but
    // alpha is 2000 + 100 = 2100, not 2200.
    a->AddWeighted(*Color::MakeRGB(100, 100, 100, 100), 2.0, false);
    EXPECT_EQ(Show(a->GetColorBase()), Show(Rec(2, {700, 1200, 1700, 2100})));
    // Another class changes nothing, even one whose record is as long.
    a->AddWeighted(*Color::MakeCIELab(100, 100, 100, 100, nullptr), 1.0, true);
    a->AddWeighted(*Color::MakeGray(100, 100, nullptr), 1.0, true);
    EXPECT_EQ(Show(a->GetColorBase()), Show(Rec(2, {700, 1200, 1700, 2100})));
}

// ---- factories

TEST(Color, FactoriesBuildTheRecordAndTheSpace) {
    const auto rgb = Color::MakeRGB(1, 2, 3, 4);
    EXPECT_TRUE(rgb->GetColorSpace()->Equals(*ColorSpace::MakeRGB()));
    const auto lab = Color::MakeCIELab();
    EXPECT_EQ(Show(lab->GetColorBase()), Show(Rec(5, {0, 0, 0, 0})));
    EXPECT_TRUE(lab->GetColorSpace()->Equals(*ColorSpace::MakeCIELab()));
    // Equality of spaces depends on which converter object they hold, not on its values. This one
    // has the default matrices, yet its space differs from the default space and equals another
    // space built around the same object.
    const auto separate = std::make_shared<DefaultRGBConverter>();
    const auto inSpace = Color::MakeRGBInSpace(5, 6, 7, 8, separate);
    EXPECT_EQ(inSpace->GetColorSpace()->GetConverter().get(), separate.get());
    EXPECT_FALSE(inSpace->GetColorSpace()->Equals(*ColorSpace::MakeRGB()));
    EXPECT_TRUE(inSpace->GetColorSpace()->Equals(*Color::MakeRGBInSpace(ColorRGB(), separate)->GetColorSpace()));
    const auto spotSpace = ColorSpace::MakeSpot({3, "Gold"}, nullptr);
    const auto spot = Color::MakeSpot(spotSpace, 10, 20, nullptr);
    EXPECT_EQ(Show(spot->GetColorBase()), Show(Rec(7, {10, 20})));
    EXPECT_EQ(spot->GetColorSpace().get(), spotSpace.get());
    EXPECT_EQ(Color::MakeSpot(spotSpace, ColorSpot(1, 2))->GetColorSpace().get(), spotSpace.get());
    EXPECT_EQ(Color::MakeAlphaOnly(9)->GetAlpha(), 9);
}

TEST(Color, MakeFromColorBase) {
    const auto cmyk = Color::MakeFromColorBase(ColorCMYK(1, 2, 3, 4, 5), gColorManagement->GetCMYKConverter());
    EXPECT_EQ(cmyk->GetKind(), ColorModel::CMYK);
    EXPECT_EQ(ColorCMYK(cmyk->GetColorBase()).Black(), 4);
    EXPECT_EQ(cmyk->GetAlpha(), 5);
    EXPECT_TRUE(cmyk->GetColorSpace()->Equals(*ColorSpace::MakeCMYK()));
    // Alpha-only, XYZ and spot records are accepted without a converter; the record's code decides
    // the class.
    const struct {
        ColorBase record;
        CIEXYZConverter::Ptr converter;
    } cases[] = {
        {ColorAlphaOnly(7), nullptr},
        {ColorRGB(1, 2, 3, 4), gColorManagement->GetRGBConverter()},
        {ColorGray(1, 2), gColorManagement->GetGrayConverter()},
        {ColorCIELab(1, 2, 3, 4), gColorManagement->GetCIELabConverter()},
        {ColorCIEXYZ(1, 2, 3, 4), nullptr},
        {ColorSpot(1, 2), nullptr},
    };
    for (const auto& c : cases) {
        const auto color = Color::MakeFromColorBase(c.record, c.converter);
        EXPECT_EQ(color->GetKind(), c.record.GetKind());
        EXPECT_EQ(Show(color->GetColorBase()), Show(c.record));
    }
    // A converter of another class is narrowed to nothing.
    const auto unbound = Color::MakeFromColorBase(ColorRGB(1, 2, 3, 4), gColorManagement->GetGrayConverter());
    // The mismatch raises nothing at this point. The colour gets a space without a converter, and
    // such a colour is refused later, when it is converted.
    EXPECT_FALSE(unbound->GetColorSpace()->GetConverter());
    // Codes outside 1 to 7 name no class. They raise ColorBaseError and not ColorSpace::Error, so
    // ExpectError does not fit and the message is compared.
    for (std::int32_t code : {0, 8, 9, -1}) {
        try {
            Color::MakeFromColorBase(Rec(code, {1, 2}), gColorManagement->GetRGBConverter());
            ADD_FAILURE() << code;
        } catch (const ColorBaseError& e) {
            EXPECT_STREQ(e.what(), "ColorBaseError: Trying to construct an unknown or no ColorBase.");
        }
    }
}

// ---- Color::Convert

TEST(Color, ConvertIntoEachModel) {
    const auto red = Color::MakeRGB(65535, 0, 0, 321);
    const auto xyz = Color::Convert(*red, ColorSpace::MakeCIEXYZ());
    EXPECT_TRUE(dynamic_cast<const CIEXYZClass*>(xyz.get()));
    // Full red is the first column of the RGB to XYZ matrix times 100, about (48.87, 17.62, 0). X
    // is encoded as (48.87 + 1024) / 2048 * 65535, cut to 34331, and a zero Z becomes 32767.
    EXPECT_EQ(Show(xyz->GetColorBase()), Show(Rec(6, {34331, 33331, 32767, 321})));
    EXPECT_EQ(xyz->GetColorSpace()->GetKind(), ColorModel::CIEXYZ);
    const auto lab = Color::Convert(*red, ColorSpace::MakeCIELab());
    // The second channel is a* held at its upper bound of 100, so this red cannot be fully
    // recovered from Lab.
    EXPECT_EQ(Show(lab->GetColorBase()), Show(Rec(5, {32124, 65535, 60540, 321})));
    const auto back = Color::Convert(*xyz, ColorSpace::MakeRGB());
    EXPECT_EQ(Show(back->GetColorBase()), Show(Rec(2, {65528, 0, 0, 321})));
    const auto gray = Color::Convert(*Color::MakeCIEXYZ(35967, 35967, 35967, 1), ColorSpace::MakeGray());
    EXPECT_EQ(Show(gray->GetColorBase()), Show(Rec(4, {65525, 1})));
    const auto black = Color::Convert(*Color::MakeRGB(0, 0, 0, 1), ColorSpace::MakeCMYK());
    // Black becomes full cyan, magenta and yellow as well as full black, not black ink alone.
    EXPECT_EQ(Show(black->GetColorBase()), Show(Rec(3, {65535, 65535, 65535, 65535, 1})));

    // The result's space is a new one, equal to the target.
    const auto target = ColorSpace::MakeRGB();
    const auto result = Color::Convert(*lab, target);
    EXPECT_NE(result->GetColorSpace().get(), target.get());
    EXPECT_TRUE(result->GetColorSpace()->Equals(*target));
}

TEST(Color, ConvertIntoSpacesOfNoModel) {
    const auto color = Color::MakeRGB(1, 2, 3, 4321);
    // Code 0 gives a null colour and no error, so a caller with such a space has to check the
    // result.
    EXPECT_FALSE(Color::Convert(*color, std::make_shared<OddSpace>(0, nullptr)));
    // Code 1 and codes beyond the known models give an alpha-only colour that carries the source's
    // alpha.
    for (std::int32_t code : {1, 8, 9, -4}) {
        const auto alpha = Color::Convert(*color, std::make_shared<OddSpace>(code, nullptr));
        ASSERT_TRUE(alpha) << code;
        EXPECT_EQ(alpha->GetKind(), ColorModel::AlphaOnly);
        EXPECT_EQ(alpha->GetAlpha(), 4321) << code;
    }
}

// What no converter can do is refused instead of going on silently.
TEST(Color, ConversionsWithoutAConverterRaise) {
    const auto rgb = Color::MakeRGB(1, 2, 3, 4);
    // Into spot: no spot converter exists.
    ExpectError([&] { Color::Convert(*rgb, ColorSpace::MakeSpot({0, "Ink"}, nullptr)); }, 1);
    // Out of spot: a spot colour has no converter.
    const auto spot = Color::MakeSpot(ColorSpot(1, 2), nullptr);
    ExpectError([&] { Color::Convert(*spot, ColorSpace::MakeRGB()); }, 1);
    ExpectError([&] { spot->ToCIEXYZ(); }, 1);
    // A valid grey target does not help, because the way to XYZ needs the spot colour's own
    // converter first.
    ExpectError([&] { spot->ToGray(*gColorManagement->GetGrayConverter()); }, 1);
    // A colour in a space without a converter.
    const auto unbound = Color::MakeRGBInSpace(1, 2, 3, 4, nullptr);
    ExpectError([&] { Color::Convert(*unbound, ColorSpace::MakeCIELab()); }, 1);
    // Even RGB to RGB is refused: the colour's null converter is not the target object, so the
    // copying shortcut does not apply.
    ExpectError([&] { unbound->ToRGB(*gColorManagement->GetRGBConverter()); }, 1);
    // A target whose converter is not of its model's class.
    const auto odd = std::make_shared<OddSpace>(ColorModel::RGB, gColorManagement->GetGrayConverter());
    ExpectError([&] { Color::Convert(*rgb, odd); }, 1);
    // An explicit null makes a space without a converter, whereas MakeGray() without arguments
    // takes the default one.
    ExpectError([&] { Color::Convert(*rgb, ColorSpace::MakeGray(nullptr)); }, 1);
    // The alpha-only colour needs no converter of its own, but the target still needs one.
    ExpectError([&] { Color::Convert(*Color::MakeAlphaOnly(3), ColorSpace::MakeRGB(nullptr)); }, 1);
}

TEST(Color, EmptySpacesAreRefused) {
    ExpectError([] { Color::Convert(*Color::MakeRGB(1, 2, 3, 4), nullptr); }, 2);
    ExpectError([] { Color::MakeConverter(nullptr, ColorSpace::MakeRGB()); }, 2);
    ExpectError([] { Color::MakeConverter(ColorSpace::MakeRGB(), nullptr); }, 2);
    // These class constructors check the pointer themselves, so the rule also holds for colours
    // made without the factories.
    ExpectError([] { RGBClass(nullptr, ColorRGB()); }, 2);
    ExpectError([] { CMYKClass(nullptr, ColorCMYK()); }, 2);
    ExpectError([] { GrayClass(nullptr, ColorGray()); }, 2);
    ExpectError([] { CIELabClass(nullptr, ColorCIELab()); }, 2);
    ExpectError([] { Color::MakeSpot(nullptr, 1, 2, nullptr); }, 2);
    ExpectError([] { Color::MakeSpot(nullptr, ColorSpot()); }, 2);
    ExpectError([] { ColorConverter(nullptr, ColorSpace::MakeRGB()); }, 2);
    ExpectError([] { NullColorConverter(ColorSpace::MakeRGB(), nullptr); }, 2);
}

// With a spot converter (the program has none) the spot paths carry the target's name and
// converter through.
TEST(Color, SpotConversionWithAConverter) {
    const auto tint = std::make_shared<TintFromY>();
    const auto target = ColorSpace::MakeSpot({6, "Copper"}, tint);
    const auto spot = Color::Convert(*Color::MakeCIEXYZ(1, 2, 3, 4), target);
    EXPECT_EQ(Show(spot->GetColorBase()), Show(Rec(7, {2, 4})));
    const auto it = spot->GetColorSpace()->NewChannelNameIterator();
    EXPECT_EQ(it->CurrentItem(), (ChannelName{6, "Copper"}));
    EXPECT_TRUE(spot->GetColorSpace()->Equals(*target));
    // Going back works because the new colour's space holds the same TintFromY. The result (2, 2,
    // 2) shows that the tint was used and the original XYZ not remembered.
    EXPECT_EQ(Show(spot->ToCIEXYZ()), Show(Rec(6, {2, 2, 2, 4})));
    const auto fromRecord = Color::MakeFromColorBase(ColorSpot(9, 10), tint);
    EXPECT_EQ(Show(fromRecord->ToCIEXYZ()), Show(Rec(6, {9, 9, 9, 10})));
    EXPECT_EQ(Show(target->Convert(*Color::MakeCIEXYZ(5, 6, 7, 8))->GetColorBase()), Show(Rec(7, {6, 8})));
}

// ---- converter objects

TEST(ColorConverterObjects, EqualSpacesGetANullConverterThatCopiesTheChannels) {
    // Source and target are separate space objects around the same default converter, so they
    // compare equal and the channels can be copied without arithmetic.
    const struct {
        IColorSpace::Ptr source, target;
        ColorBase from, into, expected;
    } cases[] = {
        {ColorSpace::MakeRGB(), ColorSpace::MakeRGB(), ColorRGB(1, 2, 3, 4), ColorRGB(), Rec(2, {1, 2, 3, 4})},
        {ColorSpace::MakeCMYK(), ColorSpace::MakeCMYK(), ColorCMYK(1, 2, 3, 4, 5), ColorCMYK(), Rec(3, {1, 2, 3, 4, 5})},
        {ColorSpace::MakeGray(), ColorSpace::MakeGray(), ColorGray(1, 2), ColorGray(), Rec(4, {1, 2})},
        {ColorSpace::MakeCIEXYZ(), ColorSpace::MakeCIEXYZ(), ColorCIEXYZ(1, 2, 3, 4), ColorCIEXYZ(), Rec(6, {1, 2, 3, 4})},
    };
    for (const auto& c : cases) {
        const auto converter = Color::MakeConverter(c.source, c.target);
        const auto* null = dynamic_cast<const NullColorConverter*>(converter.get());
        ASSERT_TRUE(null) << Show(c.from);
        // The count includes the alpha: 4 for RGB, 2 for grey.
        EXPECT_EQ(null->ChannelCount(), c.from.ChannelCount());
        ColorBase into = c.into;
        converter->ConvertColorBase(c.from, into);
        EXPECT_EQ(Show(into), Show(c.expected));
        EXPECT_EQ(converter->GetSourceColorSpace().get(), c.source.get());
        EXPECT_EQ(converter->GetTargetColorSpace().get(), c.target.get());
    }
    const auto rgb = Color::MakeRGB(1, 2, 3, 4);
    // The converter object is a temporary, and the colour it returns has to stay usable after it.
    const auto same = Color::MakeConverter(ColorSpace::MakeRGB(), ColorSpace::MakeRGB())->Convert(*rgb);
    EXPECT_NE(same.get(), rgb.get());
    EXPECT_EQ(Show(same->GetColorBase()), Show(rgb->GetColorBase()));
}

// Records of another model are refused by the null converter too; it would otherwise copy four
// channels into a two-channel grey record.
TEST(ColorConverterObjects, NullConverterRefusesRecordsOfAnotherModel) {
    const auto converter = Color::MakeConverter(ColorSpace::MakeRGB(), ColorSpace::MakeRGB());
    ColorBase gray = ColorGray(7, 8);
    ExpectError([&] { converter->ConvertColorBase(ColorRGB(1, 2, 3, 4), gray); }, 0);
    // The codes are checked before the first write, so a refused target keeps its channels.
    EXPECT_EQ(Show(gray), Show(Rec(4, {7, 8})));
    ColorBase rgb = ColorRGB();
    // Here the target is right and the source is wrong; both sides are checked.
    ExpectError([&] { converter->ConvertColorBase(ColorCMYK(1, 2, 3, 4, 5), rgb); }, 0);
    EXPECT_EQ(Show(rgb), Show(Rec(2, {0, 0, 0, 0})));
}

TEST(ColorConverterObjects, DifferentConvertersMakeDifferentSpaces) {
    const auto a = ColorSpace::MakeCMYK(std::make_shared<DefaultCMYKConverter>());
    const auto b = ColorSpace::MakeCMYK(std::make_shared<DefaultCMYKConverter>());
    const auto converter = Color::MakeConverter(a, b);
    EXPECT_TRUE(dynamic_cast<const ColorConverter*>(converter.get()));
    ColorBase out = ColorCMYK();
    converter->ConvertColorBase(ColorCMYK(0, 0, 0, 65535, 9), out);
    // Black ink alone comes back as four full inks, because the colour passes through XYZ black. A
    // copy would have kept the three zeros.
    EXPECT_EQ(Show(out), Show(Rec(3, {65535, 65535, 65535, 65535, 9})));
}

TEST(ColorConverterObjects, CMYKToRGBFormula) {
    // This formula is not DefaultCMYKConverter::ToRGB: no ink gives blue 65453 here and 65535
    // there, and full cyan gives (0, 41203, 58542) instead of (0, 65535, 65535).
    const struct {
        ColorCMYK cmyk;
        ColorBase rgb;
    } cases[] = {
        {{0, 0, 0, 0, 11}, Rec(2, {65535, 65535, 65453, 11})},
        {{0, 0, 0, 65535, 12}, Rec(2, {0, 0, 0, 12})},
        {{65535, 0, 0, 0, 13}, Rec(2, {0, 41203, 58542, 13})},
        {{65535, 65535, 65535, 0, 14}, Rec(2, {20560, 16962, 22102, 14})},
    };
    // Whatever the spaces: the formula decides by the records' codes alone.
    const IColorSpace::Ptr sources[] = {ColorSpace::MakeCMYK(), ColorSpace::MakeGray()};
    for (const auto& source : sources) {
        const auto converter = Color::MakeConverter(source, ColorSpace::MakeRGB());
        for (const auto& c : cases) {
            // Filled with 9s so that a slot the formula leaves unwritten would show.
            ColorBase rgb = ColorRGB(9, 9, 9, 9);
            converter->ConvertColorBase(c.cmyk, rgb);
            EXPECT_EQ(Show(rgb), Show(c.rgb)) << Show(c.cmyk);
        }
    }
    EXPECT_EQ(Show(ColorConverter::CMYKToRGB({0, 0, 0, 0, 1})), Show(Rec(2, {65535, 65535, 65453, 1})));
}

TEST(ColorConverterObjects, OtherPairsGoThroughXYZAndCheckCodes) {
    const auto converter = Color::MakeConverter(ColorSpace::MakeRGB(), ColorSpace::MakeCIELab());
    ColorBase lab = ColorCIELab();
    converter->ConvertColorBase(ColorRGB(65535, 0, 0, 5), lab);
    EXPECT_EQ(Show(lab), Show(Rec(5, {32124, 65535, 60540, 5})));
    ColorBase wrong = ColorGray(1, 1);
    ExpectError([&] { converter->ConvertColorBase(ColorRGB(1, 2, 3, 4), wrong); }, 0);
    ExpectError([&] { converter->ConvertColorBase(ColorGray(1, 2), lab); }, 0);
    // CMYK into a space other than RGB does not use the formula but goes by XYZ, where full black
    // ink is 32767 in each colour channel.
    const auto toXYZ = Color::MakeConverter(ColorSpace::MakeCMYK(), ColorSpace::MakeCIEXYZ());
    ColorBase xyz = ColorCIEXYZ();
    toXYZ->ConvertColorBase(ColorCMYK(0, 0, 0, 65535, 6), xyz);
    EXPECT_EQ(Show(xyz), Show(Rec(6, {32767, 32767, 32767, 6})));
    // A converter object can be made from a space that has no converter; the error waits until a
    // record is converted.
    const auto viaSpot = Color::MakeConverter(ColorSpace::MakeSpot({}, nullptr), ColorSpace::MakeRGB());
    ColorBase rgb = ColorRGB();
    ExpectError([&] { viaSpot->ConvertColorBase(ColorSpot(1, 2), rgb); }, 1);
    const auto converted = converter->Convert(*Color::MakeRGB(65535, 0, 0, 5));
    EXPECT_EQ(Show(converted->GetColorBase()), Show(Rec(5, {32124, 65535, 60540, 5})));
}

}  // namespace
