/*
 * Holds the copying, own-converter shortcuts and space creation of the colour classes. Clones of
 * space-bound colours share the space pointer but copy the record, so changing channels in one
 * leaves the other alone.
 */
#include "imaging/color/ColorClasses.h"

IColor::Ptr RGBClass::Clone() const { return std::make_shared<RGBClass>(GetColorSpace(), fRecord); }

ColorRGB RGBClass::ToRGB(const CIEXYZToRGB& target) const {
    // Skips the trip through CIE XYZ, whose 16-bit steps could alter the channels.
    if (IsOwnConverter(target)) return fRecord;
    return SpaceBoundColor::ToRGB(target);
}

IColor::Ptr CMYKClass::Clone() const { return std::make_shared<CMYKClass>(GetColorSpace(), fRecord); }

ColorCMYK CMYKClass::ToCMYK(const CIEXYZToCMYK& target) const {
    if (IsOwnConverter(target)) return fRecord;
    return SpaceBoundColor::ToCMYK(target);
}

IColor::Ptr GrayClass::Clone() const { return std::make_shared<GrayClass>(GetColorSpace(), fRecord); }

IColor::Ptr CIELabClass::Clone() const {
    // Qualified to reach the stored space, because this class's own GetColorSpace makes a new one
    // each time.
    return std::make_shared<CIELabClass>(SpaceBoundColor::GetColorSpace(), fRecord);
}

ColorCIELab CIELabClass::ToCIELab(const CIEXYZToCIELab&) const { return fRecord; }

IColorSpace::Ptr CIELabClass::GetColorSpace() const { return ColorSpace::MakeCIELab(GetConverter()); }

SpotColorClass::SpotColorClass(IColorSpace::Ptr space, std::uint16_t tint, std::uint16_t alpha,
                               CIEXYZToSpot::Ptr converter)
    : SpaceBoundColor(std::move(space), ColorSpot(tint, alpha), std::move(converter)) {}

SpotColorClass::SpotColorClass(const ColorSpot& record, CIEXYZToSpot::Ptr converter)
    : SpaceBoundColor(ColorSpace::MakeSpot(ChannelName{}, converter), record, converter) {}

IColor::Ptr SpotColorClass::Clone() const { return std::make_shared<SpotColorClass>(GetColorSpace(), fRecord); }

IColor::Ptr CIEXYZClass::Clone() const { return std::make_shared<CIEXYZClass>(fRecord); }

IColorSpace::Ptr CIEXYZClass::GetColorSpace() const { return ColorSpace::MakeCIEXYZ(); }

IColor::Ptr AlphaOnlyClass::Clone() const { return std::make_shared<AlphaOnlyClass>(fRecord); }
