// The colour space classes, their channel-name iterators and the makers.

#include "imaging/color/ColorClasses.h"
#include "imaging/color/ColorManagement.h"
#include "imaging/color/ColorSpace.h"

#include <algorithm>
#include <string>

// Compares model, channel count and the address of the converter, not what the converter computes:
// two separately built converters with the same behaviour make unequal spaces. Two empty
// converters count as the same. Channel names are not looked at. Color::MakeConverter relies on
// this answer to choose a plain copy over a conversion.
bool IColorSpace::Equals(const IColorSpace& other) const {
    if (other.GetKind() != GetKind()) return false;
    if (other.ChannelCount() != ChannelCount()) return false;
    return other.GetConverter().get() == GetConverter().get();
}

namespace {

using ColorSpace::Error;

// Names of a built-in space: tag 0; past the last it keeps answering the last.
class FixedNameIterator : public IChannelNameIterator {
public:
    void First() override { fPosition = 0; }
    void Next() override { ++fPosition; }
    // A walk is First, then CurrentItem and Next until this turns true; for the three RGB names
    // that is after the third Next. The test is for equality, so it belongs after each Next.
    bool IsDone() const override { return fPosition == fCount; }
    std::uint64_t Count() const override { return fCount; }
    // With three names, position 3 is held to index 2. An array has at least one element, so
    // fCount - 1 cannot wrap below zero.
    ChannelName CurrentItem() const override { return {0, fNames[std::min(fPosition, fCount - 1)]}; }

protected:
    // Taking the array by reference lets the compiler deduce N, so the count follows the table.
    // Only the pointer is kept, so the table must outlive the iterator, as the constants below do.
    template <std::size_t N>
    explicit FixedNameIterator(const char* const (&names)[N]) noexcept : fNames(names), fCount(N) {}

private:
    const char* const* fNames;
    std::uint64_t fCount;
    std::uint64_t fPosition = 0;
};

// The length of each table becomes its iterator's Count, while ChannelCount comes from the
// template argument of the space class. Nothing ties the two together, so a change to one needs
// the same change to the other.
constexpr const char* kRGBNames[] = {"Red", "Green", "Blue"};
constexpr const char* kCMYKNames[] = {"Cyan", "Magneta", "Yellow", "Black"};
constexpr const char* kCIELabNames[] = {"L", "a", "b"};
constexpr const char* kGrayNames[] = {"Gray"};
constexpr const char* kCIEXYZNames[] = {"Luminosity", "a", "b"};

// Chooses the table and nothing else; the walk itself is inherited, as in the four iterators that
// follow.
class RGBNameIterator final : public FixedNameIterator {
public:
    RGBNameIterator() noexcept : FixedNameIterator(kRGBNames) {}
};
class CMYKNameIterator final : public FixedNameIterator {
public:
    CMYKNameIterator() noexcept : FixedNameIterator(kCMYKNames) {}
};
class CIELabNameIterator final : public FixedNameIterator {
public:
    CIELabNameIterator() noexcept : FixedNameIterator(kCIELabNames) {}
};
class GrayNameIterator final : public FixedNameIterator {
public:
    GrayNameIterator() noexcept : FixedNameIterator(kGrayNames) {}
};
class CIEXYZNameIterator final : public FixedNameIterator {
public:
    CIEXYZNameIterator() noexcept : FixedNameIterator(kCIEXYZNames) {}
};

// A space of one model around a converter of that model's class (which may be empty).
template <class Converter, class Record, std::int32_t Kind, std::uint8_t Channels>
class ConverterSpace : public IColorSpace {
public:
    // An empty converter is accepted here and is reported only when a conversion calls Required.
    explicit ConverterSpace(typename Converter::Ptr converter) noexcept : fConverter(std::move(converter)) {}

    ColorModel GetKind() const override { return Kind; }
    std::uint8_t ChannelCount() const override { return Channels; }
    // Shares ownership of the converter under its base class; Equals compares the address returned
    // here.
    CIEXYZConverter::Ptr GetConverter() const override { return fConverter; }

    // The caller prepares out with this model's code beforehand. The code is checked before the
    // converter, so a mismatched record raises kIncompatibleColor even in a space without a
    // converter.
    void FromXYZ(const ColorCIEXYZ& xyz, ColorBase& out) const override {
        if (out.GetKind() != Kind) throw Error(Error::kIncompatibleColor);
        // The conversion finishes before the assignment, so an exception from Required leaves out
        // as it was.
        out = Required().FromXYZ(xyz);
    }

    ColorCIEXYZ ToXYZ(const ColorBase& record) const override {
        if (record.GetKind() != Kind) throw Error(Error::kIncompatibleColor);
        return Required().ToXYZ(Record(record));
    }

protected:
    // The one gate to the converter for FromXYZ, ToXYZ and the Convert of each derived space. The
    // reference is valid while this space holds the pointer.
    const Converter& Required() const {
        if (!fConverter) throw Error(Error::kNullConverter);
        return *fConverter;
    }

    // Protected rather than private because the derived MakeColor methods hand it on to the
    // colours they build.
    typename Converter::Ptr fConverter;
};

class RGBColorSpace final : public ConverterSpace<CIEXYZToRGB, ColorRGB, ColorModel::RGB, 3> {
public:
    using ConverterSpace::ConverterSpace;

    // The colour receives a new space around the same converter, not this object. The two still
    // compare equal, because Equals goes by the converter's address.
    IColor::Ptr MakeColor(const ColorBase& record) const override {
        return std::make_shared<RGBClass>(ColorSpace::MakeRGB(fConverter), ColorRGB(record));
    }
    std::shared_ptr<IChannelNameIterator> NewChannelNameIterator() const override {
        return std::make_shared<RGBNameIterator>();
    }
    // Required runs before ToRGB is entered, so an empty converter raises kNullConverter without
    // the colour being asked for anything. The resulting record is then wrapped by MakeColor. The
    // CMYK, grey, CIELab and spot spaces work the same way.
    IColor::Ptr Convert(const IColor& color) const override { return MakeColor(color.ToRGB(Required())); }
};

class CMYKColorSpace final : public ConverterSpace<CIEXYZToCMYK, ColorCMYK, ColorModel::CMYK, 4> {
public:
    using ConverterSpace::ConverterSpace;

    // Works even with an empty converter, since wrapping a record converts nothing; only Convert,
    // FromXYZ and ToXYZ need one.
    IColor::Ptr MakeColor(const ColorBase& record) const override {
        return std::make_shared<CMYKClass>(ColorSpace::MakeCMYK(fConverter), ColorCMYK(record));
    }
    std::shared_ptr<IChannelNameIterator> NewChannelNameIterator() const override {
        return std::make_shared<CMYKNameIterator>();
    }
    IColor::Ptr Convert(const IColor& color) const override { return MakeColor(color.ToCMYK(Required())); }
};

class GrayColorSpace final : public ConverterSpace<CIEXYZToGray, ColorGray, ColorModel::Gray, 1> {
public:
    using ConverterSpace::ConverterSpace;

    IColor::Ptr MakeColor(const ColorBase& record) const override {
        return std::make_shared<GrayClass>(ColorSpace::MakeGray(fConverter), ColorGray(record));
    }
    std::shared_ptr<IChannelNameIterator> NewChannelNameIterator() const override {
        return std::make_shared<GrayNameIterator>();
    }
    IColor::Ptr Convert(const IColor& color) const override { return MakeColor(color.ToGray(Required())); }
};

class CIELabColorSpace final : public ConverterSpace<CIEXYZToCIELab, ColorCIELab, ColorModel::CIELab, 3> {
public:
    using ConverterSpace::ConverterSpace;

    IColor::Ptr MakeColor(const ColorBase& record) const override {
        return std::make_shared<CIELabClass>(ColorSpace::MakeCIELab(fConverter), ColorCIELab(record));
    }
    std::shared_ptr<IChannelNameIterator> NewChannelNameIterator() const override {
        return std::make_shared<CIELabNameIterator>();
    }
    IColor::Ptr Convert(const IColor& color) const override { return MakeColor(color.ToCIELab(Required())); }
};

class SpotColorSpace final : public ConverterSpace<CIEXYZToSpot, ColorSpot, ColorModel::Spot, 1> {
public:
    SpotColorSpace(ChannelName channel, CIEXYZToSpot::Ptr converter)
        : ConverterSpace(std::move(converter)), fChannel(std::move(channel)) {}

    // A spot colour around this space's converter, in a new space of its own (tag 0, no name).
    IColor::Ptr MakeColor(const ColorBase& record) const override {
        return std::make_shared<SpotColorClass>(ColorSpot(record), fConverter);
    }
    // Defined further down, because it builds a SpotNameIterator, which in turn needs this class
    // to be complete.
    std::shared_ptr<IChannelNameIterator> NewChannelNameIterator() const override;
    IColor::Ptr Convert(const IColor& color) const override { return MakeColor(color.ToSpot(Required())); }

    const ChannelName& Channel() const noexcept { return fChannel; }

private:
    // Plays no part in Equals, so it cannot be used to tell two spot spaces apart.
    ChannelName fChannel;
};

// The spot space's one name; refers to the space, which must outlive it.
class SpotNameIterator final : public IChannelNameIterator {
public:
    explicit SpotNameIterator(const SpotColorSpace* space) noexcept : fSpace(space) {}

    void First() override { fPosition = 0; }
    void Next() override { ++fPosition; }
    bool IsDone() const override { return fPosition == 1; }
    std::uint64_t Count() const override { return 1; }
    // Ignores the position: the one name is answered before and after the end alike, in line with
    // FixedNameIterator, which repeats its last name.
    ChannelName CurrentItem() const override { return fSpace->Channel(); }

private:
    const SpotColorSpace* fSpace;
    std::uint64_t fPosition = 0;
};

// Passes a bare this, which does not keep the space alive. Hold the space's pointer for as long as
// the iterator is used; calling this on a temporary space leaves the iterator dangling.
std::shared_ptr<IChannelNameIterator> SpotColorSpace::NewChannelNameIterator() const {
    return std::make_shared<SpotNameIterator>(this);
}

// CIE XYZ records need no conversion: the space copies them, and shares the one NullConverter.
class CIEXYZColorSpace final : public IColorSpace {
public:
    IColor::Ptr MakeColor(const ColorBase& record) const override {
        return std::make_shared<CIEXYZClass>(ColorCIEXYZ(record));
    }
    ColorModel GetKind() const override { return ColorModel::CIEXYZ; }
    std::uint8_t ChannelCount() const override { return 3; }
    std::shared_ptr<IChannelNameIterator> NewChannelNameIterator() const override {
        return std::make_shared<CIEXYZNameIterator>();
    }
    // Equality of CIE XYZ spaces rests on this being one shared object; a fresh converter for each
    // call would make even a space and itself unequal.
    CIEXYZConverter::Ptr GetConverter() const override { return NullConverter::Shared(); }
    void FromXYZ(const ColorCIEXYZ& xyz, ColorBase& out) const override {
        if (out.GetKind() != ColorModel::CIEXYZ) throw Error(Error::kIncompatibleColor);
        out = xyz;
    }
    ColorCIEXYZ ToXYZ(const ColorBase& record) const override {
        if (record.GetKind() != ColorModel::CIEXYZ) throw Error(Error::kIncompatibleColor);
        return ColorCIEXYZ(record);
    }
    // No call to Required here: the colour gives its XYZ record directly, so this space has no
    // missing-converter case.
    IColor::Ptr Convert(const IColor& color) const override { return MakeColor(color.ToCIEXYZ()); }
};

}  // namespace

namespace ColorSpace {

// Goes through Default() rather than gColorManagement, which may still be null while other static
// objects are being initialised. Each call makes a new space, but around the same converter, so
// the results compare equal.
IColorSpace::Ptr MakeRGB() { return MakeRGB(ColorManagement::Default().GetRGBConverter()); }
IColorSpace::Ptr MakeCMYK() { return MakeCMYK(ColorManagement::Default().GetCMYKConverter()); }
IColorSpace::Ptr MakeCIELab() { return MakeCIELab(ColorManagement::Default().GetCIELabConverter()); }
IColorSpace::Ptr MakeGray() { return MakeGray(ColorManagement::Default().GetGrayConverter()); }

IColorSpace::Ptr MakeRGB(CIEXYZToRGB::Ptr converter) { return std::make_shared<RGBColorSpace>(std::move(converter)); }
IColorSpace::Ptr MakeCMYK(CIEXYZToCMYK::Ptr converter) {
    return std::make_shared<CMYKColorSpace>(std::move(converter));
}
IColorSpace::Ptr MakeCIELab(CIEXYZToCIELab::Ptr converter) {
    return std::make_shared<CIELabColorSpace>(std::move(converter));
}
IColorSpace::Ptr MakeGray(CIEXYZToGray::Ptr converter) {
    return std::make_shared<GrayColorSpace>(std::move(converter));
}

IColorSpace::Ptr MakeCIEXYZ() { return std::make_shared<CIEXYZColorSpace>(); }

// The space keeps its own copy of the channel name, so the caller's may go away afterwards.
IColorSpace::Ptr MakeSpot(const ChannelName& channel, CIEXYZToSpot::Ptr converter) {
    return std::make_shared<SpotColorSpace>(channel, std::move(converter));
}

// Callers must test for the empty pointer before using the result; Color::MakeConverter turns one
// into kUnimplementedSpace.
IColorSpace::Ptr MakeForKind(ColorModel kind) {
    switch (kind.Code()) {
        case ColorModel::RGB: return MakeRGB();
        case ColorModel::CMYK: return MakeCMYK();
        case ColorModel::Gray: return MakeGray();
        // The raster callers treat a CIE XYZ image as a CIELab one.
        case ColorModel::CIELab:
        // For CIEXYZ the space returned reports CIELab as its kind, so its FromXYZ and ToXYZ
        // refuse records that carry the CIEXYZ code.
        case ColorModel::CIEXYZ: return MakeCIELab();
        default: return nullptr;
    }
}

// A checked downcast, not a conversion: given the converter of a default CMYK space it answers
// empty, so test the result before use. When it succeeds, the result keeps the converter alive
// independently of the space it came from.
CIEXYZToRGB::Ptr FindToRGBConverter(const CIEXYZConverter::Ptr& converter) {
    return FindConverter<CIEXYZToRGB>(converter);
}
CIEXYZToCMYK::Ptr FindToCMYKConverter(const CIEXYZConverter::Ptr& converter) {
    return FindConverter<CIEXYZToCMYK>(converter);
}
CIEXYZToGray::Ptr FindToGrayConverter(const CIEXYZConverter::Ptr& converter) {
    return FindConverter<CIEXYZToGray>(converter);
}
CIEXYZToCIELab::Ptr FindToCIELabConverter(const CIEXYZConverter::Ptr& converter) {
    return FindConverter<CIEXYZToCIELab>(converter);
}
CIEXYZToSpot::Ptr FindToSpotConverter(const CIEXYZConverter::Ptr& converter) {
    return FindConverter<CIEXYZToSpot>(converter);
}

}  // namespace ColorSpace
