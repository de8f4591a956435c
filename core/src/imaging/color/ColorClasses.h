#pragma once
// The seven colour classes and their channel iterators.
//
//   class            code  colour channels  walked  holds
//   RGBClass         2     3                4       record, space, CIEXYZToRGB converter
//   CMYKClass        3     4                5       record, space, CIEXYZToCMYK converter
//   GrayClass        4     1                2       record, space, CIEXYZToGray converter
//   CIELabClass      5     3                4       record, space, CIEXYZToCIELab converter
//   CIEXYZClass      6     3                4       record
//   SpotColorClass   7     1                2       record, space, CIEXYZToSpot converter
//   AlphaOnlyClass   1     0                1       record
//
// A colour's converter is its space's converter narrowed to the model's converter class, and is
// empty when the space's converter is of another class. Converting a colour goes through CIE XYZ
// (its own converter's ToXYZ, then the target's FromXYZ) except where a class says otherwise.

#include "imaging/color/CIEXYZConverter.h"
#include "imaging/color/ColorBase.h"
#include "imaging/color/ColorSpace.h"
#include "imaging/color/IColor.h"
#include "imaging/color/IColorSpace.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The iterator over a colour of the given model's class: Count() channels, alpha last; every
// position at or past the last stands for alpha. It holds a plain pointer to its colour.
template <std::int32_t Kind>
class ChannelIteratorOf final : public IChannelIterator {
public:
    explicit ChannelIteratorOf(IColor* color) noexcept : fColor(color) {}

    void First() override { fPosition = 0; }
    void Next() override { ++fPosition; }
    bool IsDone() const override { return fPosition == kCount; }
    std::uint64_t Count() const override { return kCount; }
    std::uint16_t CurrentItem() const override {
        return static_cast<const IColor*>(fColor)->GetColorBase().Channels()[Index()];
    }
    void SetCurrentItem(std::uint16_t value) override { fColor->GetColorBase().Channels()[Index()] = value; }

private:
    static constexpr std::uint64_t kCount = ColorBase::ChannelCountOf(Kind);
    std::size_t Index() const noexcept { return static_cast<std::size_t>(fPosition < kCount ? fPosition : kCount - 1); }

    IColor* fColor;
    std::uint64_t fPosition = 0;
};

using RGBIterator = ChannelIteratorOf<ColorModel::RGB>;
using CMYKIterator = ChannelIteratorOf<ColorModel::CMYK>;
using GrayIterator = ChannelIteratorOf<ColorModel::Gray>;
using CIELabIterator = ChannelIteratorOf<ColorModel::CIELab>;
using CIEXYZIterator = ChannelIteratorOf<ColorModel::CIEXYZ>;
using SpotIterator = ChannelIteratorOf<ColorModel::Spot>;
using AlphaOnlyIterator = ChannelIteratorOf<ColorModel::AlphaOnly>;

// What every class does with its record alone.
template <class Record, std::int32_t Kind>
class RecordColor : public IColor {
public:
    ColorBase& GetColorBase() override { return fRecord; }
    const ColorBase& GetColorBase() const override { return fRecord; }
    ColorModel GetKind() const override { return Kind; }
    void SetColorBase(const ColorBase& record) override {
        if (record.GetKind() == Kind) fRecord = Record(record);
    }
    std::uint16_t GetAlpha() const override { return fRecord.Alpha(); }
    std::uint8_t ColorChannelCount() const override {
        return static_cast<std::uint8_t>(ColorBase::ChannelCountOf(Kind) - 1);
    }
    std::shared_ptr<IChannelIterator> NewChannelIterator() override {
        return std::make_shared<ChannelIteratorOf<Kind>>(this);
    }
    const std::uint16_t* GetChannels() const override { return fRecord.Channels(); }
    void Scale(double factor) override { fRecord.Scale(factor); }
    void AddWeighted(const IColor& other, double factor, bool weightAlpha) override {
        if (other.GetKind() != Kind) return;
        fRecord.AddWeighted(Record(other.GetColorBase()), factor, weightAlpha);
    }

protected:
    explicit RecordColor(const Record& record) noexcept : fRecord(record) {}

    Record fRecord;
};

// What the classes bound to a colour space share: the space and its narrowed converter, and
// conversion through CIE XYZ.
template <class Record, class Converter, std::int32_t Kind>
class SpaceBoundColor : public RecordColor<Record, Kind> {
public:
    IColorSpace::Ptr GetColorSpace() const override { return fSpace; }

    // Through CIE XYZ with the colour's own converter (ColorSpace::Error 1 without one).
    ColorCIEXYZ ToCIEXYZ() const override {
        if (!fConverter) throw ColorSpace::Error(ColorSpace::Error::kNullConverter);
        return fConverter->ToXYZ(this->fRecord);
    }
    ColorRGB ToRGB(const CIEXYZToRGB& target) const override { return target.FromXYZ(ToCIEXYZ()); }
    ColorCMYK ToCMYK(const CIEXYZToCMYK& target) const override { return target.FromXYZ(ToCIEXYZ()); }
    ColorCIELab ToCIELab(const CIEXYZToCIELab& target) const override { return target.FromXYZ(ToCIEXYZ()); }
    ColorGray ToGray(const CIEXYZToGray& target) const override { return target.FromXYZ(ToCIEXYZ()); }
    ColorSpot ToSpot(const CIEXYZToSpot& target) const override { return target.FromXYZ(ToCIEXYZ()); }

    const typename Converter::Ptr& GetConverter() const noexcept { return fConverter; }

protected:
    // The record is copied as it stands; the converter is the space's, narrowed. An empty space
    // raises ColorSpace::Error 2.
    SpaceBoundColor(IColorSpace::Ptr space, const Record& record)
        : RecordColor<Record, Kind>(record), fSpace(Checked(std::move(space))),
          fConverter(ColorSpace::FindConverter<Converter>(fSpace->GetConverter())) {}
    // With a converter of the caller's choosing.
    SpaceBoundColor(IColorSpace::Ptr space, const Record& record, typename Converter::Ptr converter)
        : RecordColor<Record, Kind>(record), fSpace(Checked(std::move(space))), fConverter(std::move(converter)) {}

    // True when the target is the very converter of the colour's space, so the colour's own
    // record is already the answer.
    bool IsOwnConverter(const CIEXYZConverter& target) const {
        const CIEXYZConverter::Ptr own = fSpace->GetConverter();
        return own && own->Equals(target);
    }

private:
    static IColorSpace::Ptr Checked(IColorSpace::Ptr space) {
        if (!space) throw ColorSpace::Error(ColorSpace::Error::kUnimplementedSpace);
        return space;
    }

    // Released in reverse order: the converter, then the space.
    IColorSpace::Ptr fSpace;
    typename Converter::Ptr fConverter;
};

class RGBClass final : public SpaceBoundColor<ColorRGB, CIEXYZToRGB, ColorModel::RGB> {
public:
    RGBClass(IColorSpace::Ptr space, const ColorRGB& record) : SpaceBoundColor(std::move(space), record) {}

    Ptr Clone() const override;
    // The own record, bit for bit, when the target is the space's converter.
    ColorRGB ToRGB(const CIEXYZToRGB& target) const override;
};

class CMYKClass final : public SpaceBoundColor<ColorCMYK, CIEXYZToCMYK, ColorModel::CMYK> {
public:
    CMYKClass(IColorSpace::Ptr space, const ColorCMYK& record) : SpaceBoundColor(std::move(space), record) {}

    Ptr Clone() const override;
    // The own record, bit for bit, when the target is the space's converter.
    ColorCMYK ToCMYK(const CIEXYZToCMYK& target) const override;
};

class GrayClass final : public SpaceBoundColor<ColorGray, CIEXYZToGray, ColorModel::Gray> {
public:
    GrayClass(IColorSpace::Ptr space, const ColorGray& record) : SpaceBoundColor(std::move(space), record) {}

    Ptr Clone() const override;
};

class CIELabClass final : public SpaceBoundColor<ColorCIELab, CIEXYZToCIELab, ColorModel::CIELab> {
public:
    CIELabClass(IColorSpace::Ptr space, const ColorCIELab& record) : SpaceBoundColor(std::move(space), record) {}

    Ptr Clone() const override;
    // The own record, whatever the target.
    ColorCIELab ToCIELab(const CIEXYZToCIELab& target) const override;
    // A new CIELab space around the colour's own converter (equal to, not the same as, the
    // space it was made in).
    IColorSpace::Ptr GetColorSpace() const override;
};

class SpotColorClass final : public SpaceBoundColor<ColorSpot, CIEXYZToSpot, ColorModel::Spot> {
public:
    // In the given space with the given converter; the code is forced to Spot.
    SpotColorClass(IColorSpace::Ptr space, std::uint16_t tint, std::uint16_t alpha, CIEXYZToSpot::Ptr converter);
    // In the given space, its converter narrowed.
    SpotColorClass(IColorSpace::Ptr space, const ColorSpot& record) : SpaceBoundColor(std::move(space), record) {}
    // In a new spot space of tag 0 and empty name around the converter.
    SpotColorClass(const ColorSpot& record, CIEXYZToSpot::Ptr converter);

    Ptr Clone() const override;
};

// A colour without a space: its value is its record, and every target converts it.
class CIEXYZClass final : public RecordColor<ColorCIEXYZ, ColorModel::CIEXYZ> {
public:
    explicit CIEXYZClass(const ColorCIEXYZ& record) noexcept : RecordColor(record) {}

    Ptr Clone() const override;
    ColorRGB ToRGB(const CIEXYZToRGB& target) const override { return target.FromXYZ(fRecord); }
    ColorCMYK ToCMYK(const CIEXYZToCMYK& target) const override { return target.FromXYZ(fRecord); }
    ColorCIELab ToCIELab(const CIEXYZToCIELab& target) const override { return target.FromXYZ(fRecord); }
    ColorCIEXYZ ToCIEXYZ() const override { return fRecord; }
    ColorGray ToGray(const CIEXYZToGray& target) const override { return target.FromXYZ(fRecord); }
    ColorSpot ToSpot(const CIEXYZToSpot& target) const override { return target.FromXYZ(fRecord); }
    // A new CIE XYZ space on every call.
    IColorSpace::Ptr GetColorSpace() const override;
};

// Alpha alone: every conversion gives the target form with colour channels 0 and this alpha.
class AlphaOnlyClass final : public RecordColor<ColorAlphaOnly, ColorModel::AlphaOnly> {
public:
    // Opaque.
    AlphaOnlyClass() noexcept : RecordColor(ColorAlphaOnly(65535)) {}
    explicit AlphaOnlyClass(const ColorAlphaOnly& record) noexcept : RecordColor(record) {}

    Ptr Clone() const override;
    ColorRGB ToRGB(const CIEXYZToRGB&) const override { return {0, 0, 0, fRecord.Alpha()}; }
    ColorCMYK ToCMYK(const CIEXYZToCMYK&) const override { return {0, 0, 0, 0, fRecord.Alpha()}; }
    ColorCIELab ToCIELab(const CIEXYZToCIELab&) const override { return {0, 0, 0, fRecord.Alpha()}; }
    ColorCIEXYZ ToCIEXYZ() const override { return {0, 0, 0, fRecord.Alpha()}; }
    ColorGray ToGray(const CIEXYZToGray&) const override { return {0, fRecord.Alpha()}; }
    ColorSpot ToSpot(const CIEXYZToSpot&) const override { return {0, fRecord.Alpha()}; }
    // None: empty.
    IColorSpace::Ptr GetColorSpace() const override { return nullptr; }
};
