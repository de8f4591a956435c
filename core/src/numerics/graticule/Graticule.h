#pragma once
// The meridians and parallels a map draws: regularly spaced lines from an origin, lines excluded
// or added by hand, a prime meridian that can be shifted away from Greenwich, optional tropics
// and polar circles, and pruning that stops meridians short of the poles so that only every
// n-th one reaches further poleward. The graticule holds settings and produces the lines as
// records in degrees; projecting and drawing them belongs to the map layer.

#include "runtime/persist/IPersistable.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Graticule {

struct Parallel {
    double latitude;     // degrees
    std::int32_t kind;   // 0 regular, 1 additional, 2 tropic or polar circle
    std::int32_t type;   // 0 normal, 1 equator, 2 polar circle, 3 tropic

    Parallel(double latitude_, std::int32_t kind_, std::int32_t type_) noexcept
        : latitude(latitude_), kind(kind_), type(type_) {}
};

struct Meridian {
    double longitude;        // degrees, prime meridian included, wrapped into [-180, 180]
    double southEnd;         // latitude in degrees where the line starts
    double northEnd;         // latitude in degrees where it ends
    std::int32_t kind;       // 0 regular, 1 additional
    std::int32_t prime;      // 1 for the line at relative longitude 0
    std::int32_t pruneCode;  // 0 full length; 1, 2, 3 shortened by pruning (see MakeLines)

    Meridian(double longitude_, double southEnd_, double northEnd_, std::int32_t kind_, std::int32_t prime_,
             std::int32_t pruneCode_) noexcept
        : longitude(longitude_), southEnd(southEnd_), northEnd(northEnd_), kind(kind_), prime(prime_),
          pruneCode(pruneCode_) {}
};

struct Lines {
    std::shared_ptr<std::vector<Parallel>> parallels;
    std::shared_ptr<std::vector<Meridian>> meridians;
};

// The most lines of one family MakeLines builds; spacings that would need more are refused.
inline constexpr std::uint32_t kMaxLinesPerFamily = 100000;
// Pruning counts are stored in 16 bits.
inline constexpr std::uint32_t kMaxPruningCount = 65535;

// The graticule every map keeps. Setters that refuse a value throw IPersistable::Error and
// leave the object unchanged.
class Class : public IPersistable {
public:
    // New lists of parallels and meridians from the current settings. Throws IPersistable::Error
    // when a spacing and origin would not advance from line to line, or would need more than
    // kMaxLinesPerFamily lines (possible only with values read from a stream).
    virtual Lines MakeLines() const = 0;

    virtual double GetParallelSpacing() const = 0;
    virtual double GetMeridianSpacing() const = 0;
    virtual bool GetDrawParallels() const = 0;
    virtual bool GetDrawMeridians() const = 0;
    // Sorted, without duplicates (as long as they were built through the setters).
    virtual const std::vector<double>& ExcludedParallels() const = 0;
    virtual const std::vector<double>& AdditionalParallels() const = 0;
    virtual const std::vector<double>& ExcludedMeridians() const = 0;
    virtual const std::vector<double>& AdditionalMeridians() const = 0;
    // Whether the rule is enabled; its count and degrees through the outputs.
    virtual bool GetNorthPrimaryPruning(std::uint32_t& count, double& degrees) const = 0;
    virtual bool GetNorthSecondaryPruning(std::uint32_t& count, double& degrees) const = 0;
    virtual bool GetSouthPrimaryPruning(std::uint32_t& count, double& degrees) const = 0;
    virtual bool GetSouthSecondaryPruning(std::uint32_t& count, double& degrees) const = 0;
    virtual bool GetDrawTropics() const = 0;
    virtual bool GetDrawPolarCircles() const = 0;
    virtual double GetPrimeMeridian() const = 0;
    virtual double GetParallelOrigin() const = 0;
    virtual double GetMeridianOrigin() const = 0;

    virtual std::shared_ptr<Class> Clone() const = 0;
    // Every setting and list equal (exact comparison; any NaN makes them unequal).
    virtual bool Equals(const Class& other) const = 0;

    // Degrees between regular lines. Refused: a value <= 0, or one so small that a family would
    // need more than kMaxLinesPerFamily lines. NaN is accepted: only the line at the origin is
    // drawn then.
    virtual void SetParallelSpacing(double degrees) = 0;
    virtual void SetMeridianSpacing(double degrees) = 0;
    virtual void SetDrawLines(bool drawParallels, bool drawMeridians) = 0;
    // Latitude (parallels) or longitude relative to the prime meridian (meridians), in degrees.
    // Exclude puts the value in the excluded list and takes it out of the additional list; Add
    // does the reverse.
    virtual void ExcludeParallel(double latitude) = 0;
    virtual void ExcludeMeridian(double longitude) = 0;
    virtual void AddParallel(double latitude) = 0;
    virtual void AddMeridian(double longitude) = 0;
    virtual void ClearLists() = 0;
    // Refused: degrees outside [0, 180) or NaN, and a count above kMaxPruningCount.
    virtual void SetNorthPrimaryPruning(bool enabled, std::uint32_t count, double degrees) = 0;
    virtual void SetSouthPrimaryPruning(bool enabled, std::uint32_t count, double degrees) = 0;
    virtual void SetNorthSecondaryPruning(bool enabled, std::uint32_t count, double degrees) = 0;
    virtual void SetSouthSecondaryPruning(bool enabled, std::uint32_t count, double degrees) = 0;
    virtual void SetDrawTropics(bool draw) = 0;
    virtual void SetDrawPolarCircles(bool draw) = 0;
    virtual void SetPrimeMeridian(double degrees) = 0;
    virtual void SetParallelOrigin(double degrees) = 0;
    virtual void SetMeridianOrigin(double degrees) = 0;
};

// A new graticule with the default settings and the two spacings (stored as given).
std::shared_ptr<Class> Create(double parallelSpacing, double meridianSpacing);

// One pruning rule: every count-th meridian keeps its length beyond `degrees` from the pole.
struct PruningRule {
    bool enabled = false;
    std::uint32_t count = 0;
    double degrees = 0;

    friend bool operator==(const PruningRule&, const PruningRule&) = default;
};

class Impl final : public Class {
public:
    static constexpr const char* kClassID = "Graticule::Impl";
    static constexpr std::uint32_t kVersion = 0x3000001;

    Impl(double parallelSpacing, double meridianSpacing);

    // Reads an object written by Persist (after its class identifier). A version word other
    // than kVersion is refused; values are taken as stored.
    static Impl* Read(PersistIStream& stream);

    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override;

    Lines MakeLines() const override;

    double GetParallelSpacing() const override { return fParallelSpacing; }
    double GetMeridianSpacing() const override { return fMeridianSpacing; }
    bool GetDrawParallels() const override { return fDrawParallels; }
    bool GetDrawMeridians() const override { return fDrawMeridians; }
    const std::vector<double>& ExcludedParallels() const override { return fExcludedParallels; }
    const std::vector<double>& AdditionalParallels() const override { return fAdditionalParallels; }
    const std::vector<double>& ExcludedMeridians() const override { return fExcludedMeridians; }
    const std::vector<double>& AdditionalMeridians() const override { return fAdditionalMeridians; }
    bool GetNorthPrimaryPruning(std::uint32_t& count, double& degrees) const override {
        return Get(fNorthPrimary, count, degrees);
    }
    bool GetNorthSecondaryPruning(std::uint32_t& count, double& degrees) const override {
        return Get(fNorthSecondary, count, degrees);
    }
    bool GetSouthPrimaryPruning(std::uint32_t& count, double& degrees) const override {
        return Get(fSouthPrimary, count, degrees);
    }
    bool GetSouthSecondaryPruning(std::uint32_t& count, double& degrees) const override {
        return Get(fSouthSecondary, count, degrees);
    }
    bool GetDrawTropics() const override { return fDrawTropics; }
    bool GetDrawPolarCircles() const override { return fDrawPolarCircles; }
    double GetPrimeMeridian() const override { return fPrimeMeridian; }
    double GetParallelOrigin() const override { return fParallelOrigin; }
    double GetMeridianOrigin() const override { return fMeridianOrigin; }

    std::shared_ptr<Class> Clone() const override { return std::make_shared<Impl>(*this); }
    bool Equals(const Class& other) const override;

    void SetParallelSpacing(double degrees) override;
    void SetMeridianSpacing(double degrees) override;
    void SetDrawLines(bool drawParallels, bool drawMeridians) override {
        fDrawParallels = drawParallels;
        fDrawMeridians = drawMeridians;
    }
    void ExcludeParallel(double latitude) override { MoveBetween(fAdditionalParallels, fExcludedParallels, latitude); }
    void ExcludeMeridian(double longitude) override { MoveBetween(fAdditionalMeridians, fExcludedMeridians, longitude); }
    void AddParallel(double latitude) override { MoveBetween(fExcludedParallels, fAdditionalParallels, latitude); }
    void AddMeridian(double longitude) override { MoveBetween(fExcludedMeridians, fAdditionalMeridians, longitude); }
    void ClearLists() override;
    void SetNorthPrimaryPruning(bool enabled, std::uint32_t count, double degrees) override {
        SetRule(fNorthPrimary, enabled, count, degrees);
    }
    void SetSouthPrimaryPruning(bool enabled, std::uint32_t count, double degrees) override {
        SetRule(fSouthPrimary, enabled, count, degrees);
    }
    void SetNorthSecondaryPruning(bool enabled, std::uint32_t count, double degrees) override {
        SetRule(fNorthSecondary, enabled, count, degrees);
    }
    void SetSouthSecondaryPruning(bool enabled, std::uint32_t count, double degrees) override {
        SetRule(fSouthSecondary, enabled, count, degrees);
    }
    void SetDrawTropics(bool draw) override { fDrawTropics = draw; }
    void SetDrawPolarCircles(bool draw) override { fDrawPolarCircles = draw; }
    void SetPrimeMeridian(double degrees) override { fPrimeMeridian = degrees; }
    void SetParallelOrigin(double degrees) override { fParallelOrigin = degrees; }
    void SetMeridianOrigin(double degrees) override { fMeridianOrigin = degrees; }

    // Pruning rules, spacings, origins, prime meridian and flags back to their defaults; the
    // lists stay.
    void SetDefaults();

private:
    static bool Get(const PruningRule& rule, std::uint32_t& count, double& degrees) {
        count = rule.count;
        degrees = rule.degrees;
        return rule.enabled;
    }
    static void SetRule(PruningRule& rule, bool enabled, std::uint32_t count, double degrees);
    // Removes `value` from `from` and inserts it into `to`, keeping both sorted.
    static void MoveBetween(std::vector<double>& from, std::vector<double>& to, double value);

    void AppendMeridian(std::vector<Meridian>& list, double relativeLongitude, std::int32_t kind,
                        std::uint32_t index) const;

    std::vector<double> fExcludedParallels;
    std::vector<double> fExcludedMeridians;
    std::vector<double> fAdditionalParallels;
    std::vector<double> fAdditionalMeridians;
    double fParallelSpacing;
    double fMeridianSpacing;
    double fParallelOrigin;
    double fMeridianOrigin;
    double fPrimeMeridian;
    PruningRule fNorthPrimary;
    PruningRule fSouthPrimary;
    PruningRule fSouthSecondary;
    PruningRule fNorthSecondary;
    bool fDrawPolarCircles;
    bool fDrawTropics;
    bool fDrawParallels;
    bool fDrawMeridians;
};

}  // namespace Graticule
