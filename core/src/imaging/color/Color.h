#pragma once
// Making colours, and moving a colour or a record from one colour space into another.
//
// The factories given channel values build the model's record from them in storage order. A
// colour made around a converter gets a new space of its model holding that converter, equal to
// every other such space holding the same converter object; a CIE XYZ or alpha-only colour has
// no space.

#include "imaging/color/CIEXYZConverter.h"
#include "imaging/color/ColorBase.h"
#include "imaging/color/IColor.h"
#include "imaging/color/IColorSpace.h"

#include <cstdint>
#include <memory>

class IColorConverter;

namespace Color {

// An RGB colour in a new default RGB space.
IColor::Ptr MakeRGB(std::uint16_t red, std::uint16_t green, std::uint16_t blue, std::uint16_t alpha);
IColor::Ptr MakeRGBInSpace(std::uint16_t red, std::uint16_t green, std::uint16_t blue, std::uint16_t alpha,
                           CIEXYZToRGB::Ptr converter);
IColor::Ptr MakeRGBInSpace(const ColorRGB& record, CIEXYZToRGB::Ptr converter);
IColor::Ptr MakeCMYK(std::uint16_t cyan, std::uint16_t magenta, std::uint16_t yellow, std::uint16_t black,
                     std::uint16_t alpha, CIEXYZToCMYK::Ptr converter);
IColor::Ptr MakeCMYK(const ColorCMYK& record, CIEXYZToCMYK::Ptr converter);
IColor::Ptr MakeGray(std::uint16_t gray, std::uint16_t alpha, CIEXYZToGray::Ptr converter);
IColor::Ptr MakeGray(const ColorGray& record, CIEXYZToGray::Ptr converter);
IColor::Ptr MakeCIELab(std::uint16_t l, std::uint16_t a, std::uint16_t b, std::uint16_t alpha,
                       CIEXYZToCIELab::Ptr converter);
IColor::Ptr MakeCIELab(const ColorCIELab& record, CIEXYZToCIELab::Ptr converter);
// Every channel 0, alpha 0, in a new default CIELab space.
IColor::Ptr MakeCIELab();
IColor::Ptr MakeCIEXYZ(std::uint16_t x, std::uint16_t y, std::uint16_t z, std::uint16_t alpha);
IColor::Ptr MakeCIEXYZ(const ColorCIEXYZ& record);
// In the given spot space (not empty: ColorSpace::Error 2) with the given converter.
IColor::Ptr MakeSpot(IColorSpace::Ptr space, std::uint16_t tint, std::uint16_t alpha, CIEXYZToSpot::Ptr converter);
// In the given spot space, its converter narrowed.
IColor::Ptr MakeSpot(IColorSpace::Ptr space, const ColorSpot& record);
// In a new spot space with an empty name around the converter.
IColor::Ptr MakeSpot(const ColorSpot& record, CIEXYZToSpot::Ptr converter);
IColor::Ptr MakeAlphaOnly(std::uint16_t alpha);

// A colour of the record's model around the converter narrowed to that model's class (the
// converter is not used for CIE XYZ and alpha-only records). A record code outside 1..7 throws
// ColorBaseError (code 0).
IColor::Ptr MakeFromColorBase(const ColorBase& record, const CIEXYZConverter::Ptr& converter);

// A new colour of the target space's model: empty for a target of model None, an alpha-only
// colour of the colour's alpha for AlphaOnly or a code above Spot, and otherwise the colour's
// value in the target model in a new space around the target's converter (equal to the target
// space). Raises ColorSpace::Error 2 for an empty target, and 1 when the target's converter is
// not of its model's class (always so for spot) or the colour has no converter to go through
// CIE XYZ with.
IColor::Ptr Convert(const IColor& color, const IColorSpace::Ptr& target);

// A NullColorConverter when the spaces are equal, otherwise a ColorConverter. Neither may be
// empty (ColorSpace::Error 2).
std::shared_ptr<const IColorConverter> MakeConverter(const IColorSpace::Ptr& source, const IColorSpace::Ptr& target);

}  // namespace Color
