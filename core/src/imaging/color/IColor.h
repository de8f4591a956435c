#pragma once
// A colour: a value record coupled with the colour space it belongs to and that space's
// converter, so that it can give its value in any other model. Colours are mutable values held
// by shared pointer; one must not be changed by two threads at once, nor read while another
// thread changes it.

#include "imaging/color/CIEXYZConverter.h"
#include "imaging/color/ColorBase.h"
#include "imaging/color/IColorSpace.h"
#include "runtime/iterator/IteratorBase.h"

#include <cstdint>
#include <memory>

// Walks every channel of a colour, alpha last. A position at or past the last channel stands
// for alpha, for reading and for writing.
class IChannelIterator : public IteratorBase {
public:
    virtual std::uint16_t CurrentItem() const = 0;
    // Stores the value into exactly the channel at the position.
    virtual void SetCurrentItem(std::uint16_t value) = 0;
};

class IColor {
public:
    using Ptr = std::shared_ptr<IColor>;

    // The colour's own record, which the caller may change in place.
    virtual ColorBase& GetColorBase() = 0;
    virtual const ColorBase& GetColorBase() const = 0;
    // A new colour of the same class, space and record.
    virtual Ptr Clone() const = 0;
    // The class's model code.
    virtual ColorModel GetKind() const = 0;
    // Copies the record in when its code is the class's code; otherwise does nothing.
    virtual void SetColorBase(const ColorBase& record) = 0;

    // The colour's value in another model. The target converter is used, not kept. A value
    // that has to go through CIE XYZ needs the colour's own converter; without it (every spot
    // colour, or a colour whose space's converter is of another class) ColorSpace::Error 1 is
    // raised.
    virtual ColorRGB ToRGB(const CIEXYZToRGB& target) const = 0;
    virtual ColorCMYK ToCMYK(const CIEXYZToCMYK& target) const = 0;
    virtual ColorCIELab ToCIELab(const CIEXYZToCIELab& target) const = 0;
    virtual ColorCIEXYZ ToCIEXYZ() const = 0;
    virtual ColorGray ToGray(const CIEXYZToGray& target) const = 0;
    virtual ColorSpot ToSpot(const CIEXYZToSpot& target) const = 0;

    virtual std::uint16_t GetAlpha() const = 0;
    // Colour channels, alpha not counted.
    virtual std::uint8_t ColorChannelCount() const = 0;
    // A new iterator over all channels, alpha last; it refers to this colour, which must
    // outlive it.
    virtual std::shared_ptr<IChannelIterator> NewChannelIterator() = 0;
    virtual IColorSpace::Ptr GetColorSpace() const = 0;
    // The record's channel array.
    virtual const std::uint16_t* GetChannels() const = 0;
    // Scales every channel, alpha included (ColorBase::Scale).
    virtual void Scale(double factor) = 0;
    // Adds another colour of the same class by ColorBase::AddWeighted; a colour of another
    // class changes nothing.
    virtual void AddWeighted(const IColor& other, double factor, bool weightAlpha) = 0;
    virtual ~IColor() = default;

protected:
    IColor() = default;
    IColor(const IColor&) = default;
    IColor& operator=(const IColor&) = default;
};
