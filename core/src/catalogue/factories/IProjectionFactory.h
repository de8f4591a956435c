#pragma once
// The factory of one aspect of one projection: the aspect's names, its Aspect (kind and datum
// requirement), default parameters, centre, extent and interruption, its prime meridian, the
// property flags it hands to every projection it makes and the AspectFlags that say what a user
// may change. It validates a proposed datum, centre and parameter array and creates the aspect
// class. Descriptors gather their factories in an AspectList (AddAspect); the registry and the
// builder of full projections create projections through them; a preset clones its base's
// factory and initialises the clone again.
//
// IProjectionFactory holds everything and does everything but create and copy, which
// ProjectionFactory<T> adds for an aspect class T.
//
// A factory is initialised while its descriptor is built and only read afterwards: Create,
// ValidateParameters, ConstrainCenter and the accessors change nothing and may run on any number
// of threads; Initialize and SetParameterInjections may not run beside readers.

#include "catalogue/factories/AspectFlags.h"
#include "projectionbase/ProjectionCenter.h"
#include "runtime/persist/NameList.h"

#include <cstdint>
#include <memory>

class AspectDatum;
class Aspect;
class Datum;
class IProjection;
class ParametricCenter;
class ProjectionParameterArray;
class UserPathSpec;
namespace IInterruption {
class Base;
}

// Converts a parameter array before validation and creation (for projections whose stored form
// has fewer or other parameters than their aspect class needs). The families implement it.
class ParameterInjections {
public:
    // The same array or a new one built from it.
    virtual std::shared_ptr<const ProjectionParameterArray> Convert(std::shared_ptr<const ProjectionParameterArray> parameters) const = 0;
    virtual ~ParameterInjections() = default;
};

class IProjectionFactory {
public:
    // The aspect kinds Initialize makes aspects for (as Aspect's kind codes).
    static constexpr std::int32_t kCustomAspect = 5;
    static constexpr std::int32_t kParametricAspect = 6;
    // The version of the factories that aspects declare: the current form.
    static constexpr std::uint16_t kCurrentForm = 0;
    // The version of a preset's factory and of an aspect's second form, which an aspect list
    // files as an alternative of an entry; a map records it as the version it was built with.
    static constexpr std::uint16_t kSecondForm = 0x300;

    virtual ~IProjectionFactory();
    IProjectionFactory& operator=(const IProjectionFactory&) = delete;

    // A new projection of the aspect class, owned by the caller: the injections (when installed)
    // convert `parameters`, which must pass ValidateParameters with `datum` and the second
    // centre; the user's centre comes as second centre, the aspect's centre as first. Datum and
    // parameters must be present. Validation errors leave before anything is made.
    virtual std::unique_ptr<IProjection> Create(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                                const ProjectionCenter& center2,
                                                std::shared_ptr<const ProjectionParameterArray> parameters) const = 0;
    // Fills the factory (again, on a clone): the aspect made for `aspectKind` (kind 5 a custom
    // aspect at the default centre, kind 6 a parametric aspect over the parametric centre and
    // `defaultValues`, any other kind a plain aspect), the defaults, names and settings. When the
    // flags mark a parameter invariant the defaults become a clone of `defaultValues` in which
    // every invariant parameter is hidden (`defaultValues` itself is never changed), else the
    // array itself. Throws ProjectionFactoryError 2 when some parameter is invariant and the
    // flags' parameter count differs from the array's (nothing stored then), and 1 after storing
    // everything when there are more or fewer menu names than full names. Returns the factory.
    virtual IProjectionFactory& Initialize(std::uint16_t version, std::int32_t aspectKind, const AspectDatum& aspectDatum,
                                           std::shared_ptr<const ProjectionParameterArray> defaultValues,
                                           std::shared_ptr<const NameList> menuNames, std::shared_ptr<const NameList> fullNames,
                                           const AspectFlags& flags, std::shared_ptr<const UserPathSpec> extentSpec,
                                           std::int32_t aspectCode, const ProjectionCenter& defaultCenter,
                                           std::uint8_t properties,
                                           std::shared_ptr<const IInterruption::Base> defaultInterruption,
                                           double primeMeridian, std::shared_ptr<const ParametricCenter> parametricCenter);
    // Initialize with flags that fix nothing: AspectFlags::Make(false, false, false, defaults, a
    // clear bit per default value).
    virtual IProjectionFactory& InitializeFrom(std::uint16_t version, std::int32_t aspectKind, const AspectDatum& aspectDatum,
                                               std::shared_ptr<const ProjectionParameterArray> defaultValues,
                                               std::shared_ptr<const NameList> menuNames,
                                               std::shared_ptr<const NameList> fullNames,
                                               std::shared_ptr<const UserPathSpec> extentSpec, std::int32_t aspectCode,
                                               const ProjectionCenter& defaultCenter, std::uint8_t properties,
                                               std::shared_ptr<const IInterruption::Base> defaultInterruption,
                                               double primeMeridian,
                                               std::shared_ptr<const ParametricCenter> parametricCenter);
    virtual std::shared_ptr<const Aspect> GetAspect() const { return fAspect; }
    // Shared, not copied: callers that mean to edit it take ProjectionParameterArray::Clone.
    virtual std::shared_ptr<const ProjectionParameterArray> GetDefaultValues() const { return fDefaultValues; }
    virtual std::uint64_t MenuNameCount() const;
    // Copies; an empty name with header 0 when k is not below MenuNameCount.
    virtual UTF8String MenuName(std::uint64_t k) const;
    virtual UTF8String FullName(std::uint64_t k) const;
    virtual std::shared_ptr<const UserPathSpec> GetExtentSpec() const { return fExtentSpec; }
    // The boundary mode the aspect class declares: 1 when the default extent is given about the
    // projection centre (0, 0, 0) and moves with the centre, 0 when it is fixed to the graticule.
    virtual std::int32_t GetAspectCode() const { return fAspectCode; }
    // The boundary policy a new map of this aspect takes with the default extent, as a map
    // stores it: 0 relative to the graticule, 1 relative to the projection centre (any non-zero
    // aspect code).
    virtual std::uint16_t GetDefaultBoundaryPolicy() const { return fAspectCode != 0 ? 1 : 0; }
    // Three quiet NaN until initialised.
    virtual ProjectionCenter GetDefaultCenter() const { return fDefaultCenter; }
    // The centre the parametric centre computes from `parameters` when there is one; otherwise
    // the default centre, `parameters` unread.
    virtual void ConstrainCenter(ProjectionCenter& center, const ProjectionParameterArray& parameters) const;
    virtual std::shared_ptr<const IInterruption::Base> GetDefaultInterruption() const { return fDefaultInterruption; }
    // Radians, east positive; quiet NaN until initialised.
    virtual double GetPrimeMeridian() const { return fPrimeMeridian; }
    // The property byte handed to every projection made (bits as Projection's flag byte).
    virtual std::uint8_t GetProperties() const { return fProperties; }
    virtual bool HasInverse() const { return (fProperties & 1) != 0; }
    virtual bool HasFlag1() const { return (fProperties & 2) != 0; }
    virtual bool IsConformal() const { return (fProperties & 4) != 0; }
    virtual bool IsEqualArea() const { return (fProperties & 8) != 0; }
    virtual bool IsEquidistant() const { return (fProperties & 16) != 0; }
    // 0 for the current form; an alternative form files under its non-zero version.
    virtual std::uint16_t GetVersion() const { return fVersion; }
    virtual AspectFlags GetAspectFlags() const { return fFlags; }
    // Returns when the aspect takes them; otherwise throws ProjectionFactoryError for the first
    // test that fails, in this fixed order: a parameter count unlike the defaults' (3); then,
    // position by position, a kind unlike the default's or an absent value (4) and an invariant
    // parameter that differs from its default (5); a datum the aspect's requirement refuses
    // while the datum is restricted (6); a centre unlike the default while the centre is fixed
    // (7), where a free longitude lets the longitude alone differ. Changes nothing.
    virtual void ValidateParameters(const Datum& datum, const ProjectionCenter& center,
                                    const ProjectionParameterArray& parameters) const;
    // A new factory of the same class that can be initialised again without touching this one:
    // its own aspect, interruption, extent and name lists; defaults, parametric centre and
    // injections shared.
    virtual std::shared_ptr<IProjectionFactory> Clone() const = 0;
    virtual void SetParameterInjections(std::shared_ptr<const ParameterInjections> injections) { fInjections = std::move(injections); }
    virtual std::shared_ptr<const ParameterInjections> GetParameterInjections() const { return fInjections; }

    // The centre function Initialize was given (what a preset passes on when it initialises its
    // clone again).
    std::shared_ptr<const ParametricCenter> GetParametricCenter() const { return fParametricCenter; }

protected:
    // Nothing set: no aspect, defaults, names, extent or interruption, empty flags, properties 0,
    // the default centre and the prime meridian quiet NaN.
    IProjectionFactory();
    IProjectionFactory(const IProjectionFactory& source);

private:
    std::uint16_t fVersion = 0;
    std::shared_ptr<const Aspect> fAspect;
    std::shared_ptr<const ProjectionParameterArray> fDefaultValues;
    std::shared_ptr<const NameList> fMenuNames;
    std::shared_ptr<const NameList> fFullNames;
    std::shared_ptr<const IInterruption::Base> fDefaultInterruption;
    ProjectionCenter fDefaultCenter;
    std::shared_ptr<const UserPathSpec> fExtentSpec;
    std::int32_t fAspectCode = 0;
    double fPrimeMeridian;
    AspectFlags fFlags;
    std::uint8_t fProperties = 0;
    std::shared_ptr<const ParametricCenter> fParametricCenter;
    std::shared_ptr<const ParameterInjections> fInjections;
};
