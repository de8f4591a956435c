#pragma once
// A colour space: the model that the values of a colour or an image are expressed in, how many
// channels they have and what they are called, and the converter that takes values of the model
// to and from CIE XYZ. Spaces are made only by the ColorSpace makers, are immutable and are
// shared by pointer to const among any number of threads.

#include "imaging/color/CIEXYZConverter.h"
#include "imaging/color/ColorBase.h"
#include "imaging/color/ColorModel.h"
#include "runtime/iterator/IteratorBase.h"

#include <cstdint>
#include <memory>
#include <string>

class IColor;

// One channel of a space: its tag (0 for the built-in spaces) and its display name.
struct ChannelName {
    std::int32_t tag = 0;
    std::string name;

    friend bool operator==(const ChannelName&, const ChannelName&) = default;
};

// Walks a space's channel names: First, then CurrentItem and Next until IsDone. Past the last
// channel CurrentItem keeps answering the last name.
class IChannelNameIterator : public IteratorBase {
public:
    virtual ChannelName CurrentItem() const = 0;
};

class IColorSpace {
public:
    using Ptr = std::shared_ptr<const IColorSpace>;

    // A new colour of this space's model holding a copy of the record (code as it stands). Its
    // colour space is a new space equal to this one (a CIE XYZ colour has none).
    virtual std::shared_ptr<IColor> MakeColor(const ColorBase& record) const = 0;
    virtual ColorModel GetKind() const = 0;
    // Colour channels, alpha not counted.
    virtual std::uint8_t ChannelCount() const = 0;
    virtual std::shared_ptr<IChannelNameIterator> NewChannelNameIterator() const = 0;
    // The space's converter; empty for a space made with an empty converter.
    virtual CIEXYZConverter::Ptr GetConverter() const = 0;
    // Converts the XYZ value into `out`, replacing the whole record. `out` must already carry
    // this space's code, otherwise ColorSpace::Error 0 is raised; a space without a converter
    // raises ColorSpace::Error 1. Either way `out` is left as it was.
    virtual void FromXYZ(const ColorCIEXYZ& xyz, ColorBase& out) const = 0;
    // The record's XYZ value; the record must carry this space's code (ColorSpace::Error 0), and
    // the space must have a converter (ColorSpace::Error 1).
    virtual ColorCIEXYZ ToXYZ(const ColorBase& record) const = 0;
    // A new colour of this space's model made from the given colour's value in this model.
    // ColorSpace::Error 1 when this space or the colour lacks a converter the conversion needs.
    virtual std::shared_ptr<IColor> Convert(const IColor& color) const = 0;
    // Same code, same channel count and the very same converter object (two empty converters
    // count as the same).
    virtual bool Equals(const IColorSpace& other) const;
    virtual bool NotEquals(const IColorSpace& other) const { return !Equals(other); }
    virtual ~IColorSpace() = default;

protected:
    IColorSpace() = default;
    IColorSpace(const IColorSpace&) = default;
    IColorSpace& operator=(const IColorSpace&) = default;
};
