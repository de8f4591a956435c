#pragma once
// Converters between one colour model's records and CIE XYZ records. A colour converts into
// another model by asking its own converter for XYZ and the target model's converter for the
// target record. Converters are immutable once built and are shared (by pointer to const) among
// every colour space and colour made from them, across threads. They are compared by identity
// only: two converters built alike are still two converters.
//
// Every conversion takes and returns records by value, passes alpha through unchanged, sets the
// result's code to its own model and does not look at the code of the record it is given.

#include "imaging/color/ColorBase.h"

#include <cstdint>
#include <memory>

class CIEXYZConverter {
public:
    using Ptr = std::shared_ptr<const CIEXYZConverter>;

    // True exactly when other is this very object.
    virtual bool Equals(const CIEXYZConverter& other) const { return this == &other; }
    virtual bool NotEquals(const CIEXYZConverter& other) const { return !Equals(other); }
    // The converter's ColorModel code.
    virtual std::int32_t GetKind() const = 0;
    virtual ~CIEXYZConverter() = default;

protected:
    CIEXYZConverter() = default;
    CIEXYZConverter(const CIEXYZConverter&) = default;
    CIEXYZConverter& operator=(const CIEXYZConverter&) = default;
};

// The converter class of each model, typed on that model's record form.
class CIEXYZToRGB : public CIEXYZConverter {
public:
    using Ptr = std::shared_ptr<const CIEXYZToRGB>;
    std::int32_t GetKind() const final { return ColorModel::RGB; }
    virtual ColorRGB FromXYZ(const ColorCIEXYZ& xyz) const = 0;
    virtual ColorCIEXYZ ToXYZ(const ColorRGB& rgb) const = 0;
};

class CIEXYZToCMYK : public CIEXYZConverter {
public:
    using Ptr = std::shared_ptr<const CIEXYZToCMYK>;
    std::int32_t GetKind() const final { return ColorModel::CMYK; }
    virtual ColorCMYK FromXYZ(const ColorCIEXYZ& xyz) const = 0;
    virtual ColorCIEXYZ ToXYZ(const ColorCMYK& cmyk) const = 0;
};

class CIEXYZToGray : public CIEXYZConverter {
public:
    using Ptr = std::shared_ptr<const CIEXYZToGray>;
    std::int32_t GetKind() const final { return ColorModel::Gray; }
    virtual ColorGray FromXYZ(const ColorCIEXYZ& xyz) const = 0;
    virtual ColorCIEXYZ ToXYZ(const ColorGray& gray) const = 0;
};

class CIEXYZToCIELab : public CIEXYZConverter {
public:
    using Ptr = std::shared_ptr<const CIEXYZToCIELab>;
    std::int32_t GetKind() const final { return ColorModel::CIELab; }
    virtual ColorCIELab FromXYZ(const ColorCIEXYZ& xyz) const = 0;
    virtual ColorCIEXYZ ToXYZ(const ColorCIELab& lab) const = 0;
};

// The spot model's converter class. No converter of the program implements it, so spot colours
// and spot spaces carry no converter and cannot be converted.
class CIEXYZToSpot : public CIEXYZConverter {
public:
    using Ptr = std::shared_ptr<const CIEXYZToSpot>;
    std::int32_t GetKind() const final { return ColorModel::Spot; }
    virtual ColorSpot FromXYZ(const ColorCIEXYZ& xyz) const = 0;
    virtual ColorCIEXYZ ToXYZ(const ColorSpot& spot) const = 0;
};

// The converter of the CIE XYZ spaces, whose records need none: kind None, no conversions.
class NullConverter final : public CIEXYZConverter {
public:
    std::int32_t GetKind() const override { return ColorModel::None; }

    // The one instance that every CIE XYZ space shares: built on the first call, from any
    // thread, and kept until the process ends.
    static const std::shared_ptr<const NullConverter>& Shared();
};
