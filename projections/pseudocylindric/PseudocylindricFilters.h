#pragma once
// The parameter filters of the pseudocylindric family, stored in documents under their
// identifiers, each holding its projection's range.

#include "projection/parameters/FamilyFilter.h"
#include "runtime/math/Elementary.h"

// The Foucaut projection's weight of the sinusoidal: 0 to 1 (both included), else 0.5; NaN is
// refused. Body: the version word 0x3000000.
class FoucautFilter : public FamilyFilter<FoucautFilter, RealFilter> {
public:
    static constexpr const char* kClassID = "FoucautFilter";
    FoucautFilter() = default;
    explicit FoucautFilter(PersistIStream& stream) : FamilyFilter(stream) {}

    bool IsValid(const double& proposed) const override { return proposed >= 0 && proposed <= 1; }
    bool Filter(const double& proposed, double& stored) const override {
        const bool valid = IsValid(proposed);
        stored = valid ? proposed : 0.5;
        return valid;
    }
};

// The Urmayev projections' parameters: 0 to 1 (both included), else the filter's fallback; NaN
// is refused.
template <class Self, class Base>
class UrmayevRangeFilter : public Base {
public:
    bool IsValid(const double& proposed) const override { return proposed >= 0 && proposed <= 1; }
    bool Filter(const double& proposed, double& stored) const override {
        const bool valid = IsValid(proposed);
        stored = valid ? proposed : Self::kFallback;
        return valid;
    }

protected:
    using Base::Base;
};

// The two Urmayev filters whose parameter changed meaning: a document written with the older
// form stores the version word 0x3000000, and a filter read from one is marked as old-form, and
// converts the number read with it from the older meaning x to today's sqrt(1 - x^2) (filtered
// again: a number above 1 gives the fallback). Body: the version word 0x3000001; reading takes
// 0x3000001 (not old-form) and 0x3000000 (old-form) and refuses every other word. A filter made
// in code, or copied, is not old-form.
template <class Self>
class UrmayevVersionedFilter : public UrmayevRangeFilter<Self, FamilyFilter<Self, RealFilter>> {
    using Frame = FamilyFilter<Self, RealFilter>;

public:
    static constexpr PersistObjectVersion kVersion = 0x3000001;

    void Persist(PersistOStream& stream) const override { stream.WriteVersion(kVersion); }
    std::shared_ptr<RealFilter> Clone() const override { return std::make_shared<Self>(); }
    void AfterRead(double& value) const override {
        if (!fOldForm) return;
        const double converted = lum::Sqrt(1 - value * value);
        this->Filter(converted, value);
    }
    bool IsOldForm() const { return fOldForm; }

protected:
    UrmayevVersionedFilter() = default;
    explicit UrmayevVersionedFilter(PersistIStream& stream) : UrmayevRangeFilter<Self, Frame>(typename Frame::NoBody{}) {
        const PersistObjectVersion version = stream.ReadVersion();
        if (version == kPersistVersion)
            fOldForm = true;
        else if (version != kVersion)
            PersistIStream::RaiseUnexpectedVersion(version);
    }

private:
    bool fOldForm = false;
};

// Urmayev I's pole-line stretch; fallback 0.5.
class UrmayevIFilter : public UrmayevVersionedFilter<UrmayevIFilter> {
public:
    static constexpr const char* kClassID = "UrmayevIFilter";
    static constexpr double kFallback = 0.5;
    UrmayevIFilter() = default;
    explicit UrmayevIFilter(PersistIStream& stream) : UrmayevVersionedFilter(stream) {}
};

// Urmayev II's pole-line stretch; fallback 0.8. Body: the version word 0x3000000.
class UrmayevIIPoleFilter : public UrmayevRangeFilter<UrmayevIIPoleFilter, FamilyFilter<UrmayevIIPoleFilter, RealFilter>> {
public:
    static constexpr const char* kClassID = "UrmayevIIPoleFilter";
    static constexpr double kFallback = 0.8;
    UrmayevIIPoleFilter() = default;
    explicit UrmayevIIPoleFilter(PersistIStream& stream) : UrmayevRangeFilter(stream) {}
};

// Urmayev II's area scale; fallback sqrt 2 - 1.
class UrmayevIIFilter : public UrmayevVersionedFilter<UrmayevIIFilter> {
public:
    static constexpr const char* kClassID = "UrmayevIIFilter";
    static constexpr double kFallback = 0.41421356237309515;
    UrmayevIIFilter() = default;
    explicit UrmayevIIFilter(PersistIStream& stream) : UrmayevVersionedFilter(stream) {}
};

// The HEALPix projection's number of peaks: 1 to 12, else 4. Body: the version word 0x3000000.
class HEALPixFilter : public FamilyFilter<HEALPixFilter, WholeFilter> {
public:
    static constexpr const char* kClassID = "HEALPixFilter";
    HEALPixFilter() = default;
    explicit HEALPixFilter(PersistIStream& stream) : FamilyFilter(stream) {}

    bool IsValid(const std::uint32_t& proposed) const override { return proposed - 1u <= 11u; }
    bool Filter(const std::uint32_t& proposed, std::uint32_t& stored) const override {
        const bool valid = IsValid(proposed);
        stored = valid ? proposed : 4u;
        return valid;
    }
};
