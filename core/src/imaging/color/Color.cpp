/*
 * Builds shared colour objects from channel values or records, and carries a colour over into
 * another space. Overloads that take channel values for a model with a converter pack them into a
 * record, which is then paired with a space. MakeFromColorBase and Convert both pick a factory by
 * model code: the first passes the record's channels on unchanged, while the second has the colour
 * work out its value with the target's converter and wraps the result around that same converter.
 * Nothing is kept between calls.
 */
#include "imaging/color/Color.h"

#include "imaging/color/ColorClasses.h"
#include "imaging/color/ColorSpace.h"

namespace {

using ColorSpace::Error;

// A target converter that the conversion cannot do without.
template <class ConverterPtr>
ConverterPtr Required(ConverterPtr converter) {
    // Convert dereferences the pointer right after this check, so an empty one, which is what
    // narrowing to another converter class gives, has to stop here.
    if (!converter) throw Error(Error::kNullConverter);
    return converter;
}

}  // namespace

namespace Color {

IColor::Ptr MakeRGB(std::uint16_t red, std::uint16_t green, std::uint16_t blue, std::uint16_t alpha) {
    return std::make_shared<RGBClass>(ColorSpace::MakeRGB(), ColorRGB(red, green, blue, alpha));
}

IColor::Ptr MakeRGBInSpace(std::uint16_t red, std::uint16_t green, std::uint16_t blue, std::uint16_t alpha,
                           CIEXYZToRGB::Ptr converter) {
    return MakeRGBInSpace(ColorRGB(red, green, blue, alpha), std::move(converter));
}

IColor::Ptr MakeRGBInSpace(const ColorRGB& record, CIEXYZToRGB::Ptr converter) {
    // RGBClass is handed no converter: it takes it back from the new space, narrowed to
    // CIEXYZToRGB, so colour and space agree. The record overloads for CMYK, grey and CIELab work
    // the same way.
    return std::make_shared<RGBClass>(ColorSpace::MakeRGB(std::move(converter)), record);
}

IColor::Ptr MakeCMYK(std::uint16_t cyan, std::uint16_t magenta, std::uint16_t yellow, std::uint16_t black,
                     std::uint16_t alpha, CIEXYZToCMYK::Ptr converter) {
    return MakeCMYK(ColorCMYK(cyan, magenta, yellow, black, alpha), std::move(converter));
}

IColor::Ptr MakeCMYK(const ColorCMYK& record, CIEXYZToCMYK::Ptr converter) {
    return std::make_shared<CMYKClass>(ColorSpace::MakeCMYK(std::move(converter)), record);
}

IColor::Ptr MakeGray(std::uint16_t gray, std::uint16_t alpha, CIEXYZToGray::Ptr converter) {
    return MakeGray(ColorGray(gray, alpha), std::move(converter));
}

IColor::Ptr MakeGray(const ColorGray& record, CIEXYZToGray::Ptr converter) {
    return std::make_shared<GrayClass>(ColorSpace::MakeGray(std::move(converter)), record);
}

IColor::Ptr MakeCIELab(std::uint16_t l, std::uint16_t a, std::uint16_t b, std::uint16_t alpha,
                       CIEXYZToCIELab::Ptr converter) {
    return MakeCIELab(ColorCIELab(l, a, b, alpha), std::move(converter));
}

IColor::Ptr MakeCIELab(const ColorCIELab& record, CIEXYZToCIELab::Ptr converter) {
    return std::make_shared<CIELabClass>(ColorSpace::MakeCIELab(std::move(converter)), record);
}

IColor::Ptr MakeCIELab() { return std::make_shared<CIELabClass>(ColorSpace::MakeCIELab(), ColorCIELab()); }

IColor::Ptr MakeCIEXYZ(std::uint16_t x, std::uint16_t y, std::uint16_t z, std::uint16_t alpha) {
    return MakeCIEXYZ(ColorCIEXYZ(x, y, z, alpha));
}

IColor::Ptr MakeCIEXYZ(const ColorCIEXYZ& record) { return std::make_shared<CIEXYZClass>(record); }

IColor::Ptr MakeSpot(IColorSpace::Ptr space, std::uint16_t tint, std::uint16_t alpha, CIEXYZToSpot::Ptr converter) {
    // Here the converter is stored as passed instead of being read from the space: ToCIEXYZ goes
    // by this one, while GetColorSpace returns the space as given.
    return std::make_shared<SpotColorClass>(std::move(space), tint, alpha, std::move(converter));
}

IColor::Ptr MakeSpot(IColorSpace::Ptr space, const ColorSpot& record) {
    return std::make_shared<SpotColorClass>(std::move(space), record);
}

IColor::Ptr MakeSpot(const ColorSpot& record, CIEXYZToSpot::Ptr converter) {
    return std::make_shared<SpotColorClass>(record, std::move(converter));
}

IColor::Ptr MakeAlphaOnly(std::uint16_t alpha) { return std::make_shared<AlphaOnlyClass>(ColorAlphaOnly(alpha)); }

IColor::Ptr MakeFromColorBase(const ColorBase& record, const CIEXYZConverter::Ptr& converter) {
    // Points into the record's own five slots, so the highest index used below, c[4] for CMYK
    // alpha, stays inside them. A grey record holding {30000, 65535} becomes MakeGray(30000,
    // 65535, ...).
    const std::uint16_t* c = record.Channels();
    switch (record.GetKind().Code()) {
        case ColorModel::AlphaOnly: return MakeAlphaOnly(c[0]);
        case ColorModel::RGB: return MakeRGBInSpace(c[0], c[1], c[2], c[3], ColorSpace::FindToRGBConverter(converter));
        case ColorModel::CMYK:
            return MakeCMYK(c[0], c[1], c[2], c[3], c[4], ColorSpace::FindToCMYKConverter(converter));
        case ColorModel::Gray: return MakeGray(c[0], c[1], ColorSpace::FindToGrayConverter(converter));
        case ColorModel::CIELab:
            return MakeCIELab(c[0], c[1], c[2], c[3], ColorSpace::FindToCIELabConverter(converter));
        case ColorModel::CIEXYZ: return MakeCIEXYZ(c[0], c[1], c[2], c[3]);
        case ColorModel::Spot: {
            // Kept in a variable because both the new space and the colour need the same
            // converter.
            const CIEXYZToSpot::Ptr spot = ColorSpace::FindToSpotConverter(converter);
            return MakeSpot(ColorSpace::MakeSpot(ChannelName{}, spot), c[0], c[1], spot);
        }
        // Reached by None and by codes above Spot, including 8, which ColorBase::Create does
        // accept as alpha-only.
        default: throw ColorBaseError(0);
    }
}

IColor::Ptr Convert(const IColor& color, const IColorSpace::Ptr& target) {
    if (!target) throw Error(Error::kUnimplementedSpace);
    const CIEXYZConverter::Ptr converter = target->GetConverter();
    switch (target->GetKind().Code()) {
        // Decided before any converter is narrowed, so a target of model None yields an empty
        // pointer whatever its converter is.
        case ColorModel::None: return nullptr;
        case ColorModel::RGB: {
            const auto rgb = Required(ColorSpace::FindToRGBConverter(converter));
            // The pointer is copied, not moved, because the other argument dereferences it and the
            // order in which arguments are evaluated is unspecified.
            return MakeRGBInSpace(color.ToRGB(*rgb), rgb);
        }
        case ColorModel::CMYK: {
            const auto cmyk = Required(ColorSpace::FindToCMYKConverter(converter));
            // A grey colour gets here through its own converter's ToXYZ and then this converter's
            // FromXYZ. A CMYK colour whose space has an equal converter returns its record
            // directly, with no rounding on the way.
            return MakeCMYK(color.ToCMYK(*cmyk), cmyk);
        }
        case ColorModel::Gray: {
            const auto gray = Required(ColorSpace::FindToGrayConverter(converter));
            return MakeGray(color.ToGray(*gray), gray);
        }
        case ColorModel::CIELab: {
            const auto lab = Required(ColorSpace::FindToCIELabConverter(converter));
            return MakeCIELab(color.ToCIELab(*lab), lab);
        }
        // CIE XYZ is the common middle form, so the target's converter plays no part.
        case ColorModel::CIEXYZ: return MakeCIEXYZ(color.ToCIEXYZ());
        case ColorModel::Spot: {
            const auto spot = Required(ColorSpace::FindToSpotConverter(converter));
            const auto names = target->NewChannelNameIterator();
            names->First();
            const IColorSpace::Ptr space = ColorSpace::MakeSpot(names->CurrentItem(), spot);
            return MakeSpot(space, color.ToSpot(*spot));
        }
        default:  // AlphaOnly, and codes no space of the program has
            return MakeAlphaOnly(color.GetAlpha());
    }
}

}  // namespace Color
