#pragma once
// The parameter filters of the pseudocylindric family, stored in documents under their
// identifiers. Foucaut's and HEALPix's hold their projections' ranges; the Urmayev filters
// accept and store as their base filter does until their projections give them theirs.

#include "projection/parameters/FamilyFilter.h"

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

// The two Urmayev filters whose parameter changed meaning: a document written with the older
// form stores the version word 0x3000000, and a filter read from one is marked as old-form so
// that the family can convert the stored number. Body: the version word 0x3000001; reading takes
// 0x3000001 (not old-form) and 0x3000000 (old-form) and refuses every other word. A filter made
// in code is not old-form.
template <class Self>
class UrmayevVersionedFilter : public FamilyFilter<Self, RealFilter> {
public:
    static constexpr PersistObjectVersion kVersion = 0x3000001;

    void Persist(PersistOStream& stream) const override { stream.WriteVersion(kVersion); }
    bool IsOldForm() const { return fOldForm; }

protected:
    UrmayevVersionedFilter() = default;
    explicit UrmayevVersionedFilter(PersistIStream& stream)
        : FamilyFilter<Self, RealFilter>(typename FamilyFilter<Self, RealFilter>::NoBody{}) {
        const PersistObjectVersion version = stream.ReadVersion();
        if (version == kPersistVersion)
            fOldForm = true;
        else if (version != kVersion)
            PersistIStream::RaiseUnexpectedVersion(version);
    }

private:
    bool fOldForm = false;
};

// Urmayev I's pole-line stretch.
class UrmayevIFilter : public UrmayevVersionedFilter<UrmayevIFilter> {
public:
    static constexpr const char* kClassID = "UrmayevIFilter";
    UrmayevIFilter() = default;
    explicit UrmayevIFilter(PersistIStream& stream) : UrmayevVersionedFilter(stream) {}
};

// Urmayev II's pole-line stretch. Body: the version word 0x3000000.
class UrmayevIIPoleFilter : public FamilyFilter<UrmayevIIPoleFilter, RealFilter> {
public:
    static constexpr const char* kClassID = "UrmayevIIPoleFilter";
    UrmayevIIPoleFilter() = default;
    explicit UrmayevIIPoleFilter(PersistIStream& stream) : FamilyFilter(stream) {}
};

// Urmayev II's area scale.
class UrmayevIIFilter : public UrmayevVersionedFilter<UrmayevIIFilter> {
public:
    static constexpr const char* kClassID = "UrmayevIIFilter";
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
