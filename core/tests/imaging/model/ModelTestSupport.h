/*
 * Builds the small objects that image-model tests need, and checks that a call fails with the
 * expected model error code. A space from Spot can be handed to Colour or to Model, which fixes
 * the last two constructor arguments at Vector2(1, 1) and Kilometers(1).
 */
#pragma once
// Helpers of the image-model tests: units, spaces, colours and models in one line each.

#include "imaging/color/ColorSpace.h"
#include "imaging/color/IColor.h"
#include "imaging/model/ImageModelRaster.h"
#include "numerics/units/DistanceUnitClasses.h"
#include "numerics/units/DistanceUnits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace modeltest {

inline DistanceUnits Kilometers(double value) { return {std::make_shared<KilometerClass>(), value}; }

inline IColorSpace::Ptr Spot() { return ColorSpace::MakeSpot({0, "Gold"}, nullptr); }

// A colour of the space holding exactly this record.
inline IColor::Ptr Colour(const IColorSpace::Ptr& space, const ColorBase& record) { return space->MakeColor(record); }

template <unsigned Bits, unsigned Alpha>
std::shared_ptr<ImageModelRaster<Bits, Alpha>> Model(std::uint32_t width, std::uint32_t height,
                                                     IColorSpace::Ptr space, std::uint8_t bitsPerSample) {
    // The space arrives by value, so the move empties only this function's own pointer.
    return std::make_shared<ImageModelRaster<Bits, Alpha>>(width, height, std::move(space), bitsPerSample,
                                                           Vector2(1, 1), Kilometers(1));
}

template <class F>
void ExpectModelError(F make, std::int32_t code) {
    try {
        make();
        // Reached only when make returns normally. An exception of another type is not caught here
        // and leaves the function.
        ADD_FAILURE() << "no error";
    } catch (const IImageModel::ImageModelError& e) {
        EXPECT_EQ(e.Code(), code);
    }
}

}  // namespace modeltest
