#include "imaging/color/ColorManagement.h"

#include "imaging/color/DefaultConverters.h"

ColorManagement::ColorManagement() {
    fRGB = std::make_shared<DefaultRGBConverter>();
    fCMYK = std::make_shared<DefaultCMYKConverter>();
    fGray = std::make_shared<DefaultGrayConverter>();
    fCIELab = std::make_shared<DefaultCIELabConverter>();
}

const ColorManagement& ColorManagement::Default() {
    // Built under the language's guard for local statics; deliberately never destroyed, so the
    // default converters outlive every colour that static destructors may still release.
    static const ColorManagement* const instance = new ColorManagement();
    return *instance;
}

const ColorManagement* const gColorManagement = &ColorManagement::Default();
