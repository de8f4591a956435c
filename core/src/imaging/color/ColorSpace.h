#pragma once
// The makers of colour spaces, the narrowing of a space's converter to its model's converter
// class, and the colour machinery's error.
//
//   code  model      channels  names                                converter
//   2     RGB        3         "Red", "Green", "Blue"               CIEXYZToRGB
//   3     CMYK       4         "Cyan", "Magneta", "Yellow", "Black" CIEXYZToCMYK
//   4     Gray       1         "Gray"                               CIEXYZToGray
//   5     CIELab     3         "L", "a", "b"                        CIEXYZToCIELab
//   6     CIEXYZ     3         "Luminosity", "a", "b"               the shared NullConverter
//   7     Spot       1         the space's own                      CIEXYZToSpot (none exists)
// The names are the ones the program has always shown, spelling included.

#include "runtime/exceptions/CodedError.h"
#include "imaging/color/CIEXYZConverter.h"
#include "imaging/color/IColorSpace.h"

#include <cstdint>
#include <exception>
#include <memory>

namespace ColorSpace {

class Error : public lum::CodedError<Error> {
public:
    enum : std::int32_t { kIncompatibleColor = 0, kNullConverter = 1, kUnimplementedSpace = 2 };
    explicit Error(std::int32_t code = kIncompatibleColor) noexcept : CodedError(code) {}
    static constexpr lum::CodeText kTexts[] = {
        {kIncompatibleColor, "ColorSpace: The supplied color is incompatible with the color space."},
        {kNullConverter, "ColorSpace: The converter is null."},
        {kUnimplementedSpace, "ColorSpace: Conversion to or from an unimplemented color space."},
    };
    static constexpr const char* kUnknownText = "ColorSpace: unknown error";
};

// Spaces bound to the default converters of ColorManagement: any two made by the same maker
// are equal.
IColorSpace::Ptr MakeRGB();
IColorSpace::Ptr MakeCMYK();
IColorSpace::Ptr MakeCIELab();
IColorSpace::Ptr MakeGray();
// Spaces holding the given converter (which may be empty); equal to every other space of the
// model holding the same converter object.
IColorSpace::Ptr MakeRGB(CIEXYZToRGB::Ptr converter);
IColorSpace::Ptr MakeCMYK(CIEXYZToCMYK::Ptr converter);
IColorSpace::Ptr MakeCIELab(CIEXYZToCIELab::Ptr converter);
IColorSpace::Ptr MakeGray(CIEXYZToGray::Ptr converter);
// A CIE XYZ space; all are equal.
IColorSpace::Ptr MakeCIEXYZ();
// A spot space with one channel of the given name. Spot spaces with empty converters are all
// equal, whatever their names.
IColorSpace::Ptr MakeSpot(const ChannelName& channel, CIEXYZToSpot::Ptr converter);
// The default space of a model code: RGB, CMYK, Gray and CIELab, and CIEXYZ answered with the
// default CIELab space; any other code (None, AlphaOnly, Spot, …) gives an empty pointer.
IColorSpace::Ptr MakeForKind(ColorModel kind);

// A space's converter as its model's converter class, sharing ownership; empty when the
// converter is of another class or empty itself (so always empty for spot).
template <class Converter>
std::shared_ptr<const Converter> FindConverter(const CIEXYZConverter::Ptr& converter) {
    return std::dynamic_pointer_cast<const Converter>(converter);
}
CIEXYZToRGB::Ptr FindToRGBConverter(const CIEXYZConverter::Ptr& converter);
CIEXYZToCMYK::Ptr FindToCMYKConverter(const CIEXYZConverter::Ptr& converter);
CIEXYZToGray::Ptr FindToGrayConverter(const CIEXYZConverter::Ptr& converter);
CIEXYZToCIELab::Ptr FindToCIELabConverter(const CIEXYZConverter::Ptr& converter);
CIEXYZToSpot::Ptr FindToSpotConverter(const CIEXYZConverter::Ptr& converter);

}  // namespace ColorSpace
