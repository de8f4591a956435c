#pragma once
// The process-wide default converters of the four common models. Every colour space made by a
// maker without arguments is bound to one of them, so two such spaces of one model are equal.
//
// The one ColorManagement object is built on first use (ColorManagement::Default(), safe from
// any thread and from other static initialisers) and at the latest before main runs; it is never
// destroyed and only read, so no lock guards it.

#include "imaging/color/CIEXYZConverter.h"

class ColorManagement {
public:
    static const ColorManagement& Default();

    // Shared copies of the default converters: each call returns the same object.
    CIEXYZToRGB::Ptr GetRGBConverter() const { return fRGB; }
    CIEXYZToCMYK::Ptr GetCMYKConverter() const { return fCMYK; }
    CIEXYZToGray::Ptr GetGrayConverter() const { return fGray; }
    CIEXYZToCIELab::Ptr GetCIELabConverter() const { return fCIELab; }

    ColorManagement(const ColorManagement&) = delete;
    ColorManagement& operator=(const ColorManagement&) = delete;

private:
    // Builds the RGB, CMYK, grey and CIELab converters in that order.
    ColorManagement();
    ~ColorManagement() = default;

    CIEXYZToRGB::Ptr fRGB;
    CIEXYZToCMYK::Ptr fCMYK;
    CIEXYZToGray::Ptr fGray;
    CIEXYZToCIELab::Ptr fCIELab;
};

// The default colour management, set before main; code that may run during static
// initialisation uses ColorManagement::Default() instead.
extern const ColorManagement* const gColorManagement;
