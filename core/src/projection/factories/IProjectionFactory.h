#pragma once
// The factory of one aspect of one projection: the aspect's names, its Aspect (kind and datum
// requirement), default parameters, centre, extent and interruption, its prime meridian, the
// property flags it hands to every projection it makes and the AspectFlags that say what a user
// may change. It validates a proposed datum, centre and parameter array and creates the aspect
// class. Descriptors gather their factories in an AspectList; the registry and the builder of
// full projections create projections through them.
//
// Factories are filled while the registry builds itself and only read afterwards, from any
// thread.

#include "runtime/persist/NameList.h"

#include <cstdint>
#include <memory>

class AspectDatum;
class AspectFlags;
class Aspect;
class Datum;
class IProjection;
class ParametricCenter;
class ProjectionCenter;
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
    virtual ~IProjectionFactory() = default;

    // A new projection of the aspect class, owned by the caller, after the parameters (converted
    // by the injections when there are any) pass ValidateParameters with the second centre.
    virtual std::unique_ptr<IProjection> Create(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                                const ProjectionCenter& center2,
                                                std::shared_ptr<const ProjectionParameterArray> parameters) const = 0;
    // Fills the factory; returns it.
    virtual IProjectionFactory& Initialize(std::uint16_t version, std::int32_t aspectKind, const AspectDatum& aspectDatum,
                                           std::shared_ptr<const ProjectionParameterArray> defaultValues,
                                           std::shared_ptr<const NameList> menuNames, std::shared_ptr<const NameList> fullNames,
                                           const AspectFlags& flags, std::shared_ptr<const UserPathSpec> extentSpec,
                                           std::int32_t aspectCode, const ProjectionCenter& defaultCenter,
                                           std::uint8_t properties,
                                           std::shared_ptr<const IInterruption::Base> defaultInterruption,
                                           double primeMeridian, std::shared_ptr<const ParametricCenter> parametricCenter) = 0;
    // Initialize with flags that fix nothing.
    virtual IProjectionFactory& InitializeFrom(std::uint16_t version, std::int32_t aspectKind, const AspectDatum& aspectDatum,
                                               std::shared_ptr<const ProjectionParameterArray> defaultValues,
                                               std::shared_ptr<const NameList> menuNames,
                                               std::shared_ptr<const NameList> fullNames,
                                               std::shared_ptr<const UserPathSpec> extentSpec, std::int32_t aspectCode,
                                               const ProjectionCenter& defaultCenter, std::uint8_t properties,
                                               std::shared_ptr<const IInterruption::Base> defaultInterruption,
                                               double primeMeridian,
                                               std::shared_ptr<const ParametricCenter> parametricCenter) = 0;
    virtual std::shared_ptr<const Aspect> GetAspect() const = 0;
    // Shared, not copied.
    virtual std::shared_ptr<const ProjectionParameterArray> GetDefaultValues() const = 0;
    virtual std::uint64_t MenuNameCount() const = 0;
    // Copies; an empty name with header 0 when k is not below MenuNameCount.
    virtual UTF8String MenuName(std::uint64_t k) const = 0;
    virtual UTF8String FullName(std::uint64_t k) const = 0;
    virtual std::shared_ptr<const UserPathSpec> GetExtentSpec() const = 0;
    virtual std::int32_t GetAspectCode() const = 0;
    virtual ProjectionCenter GetDefaultCenter() const = 0;
    // The centre the parametric centre computes from the parameters, else the default centre.
    virtual void ConstrainCenter(ProjectionCenter& center, const ProjectionParameterArray& parameters) const = 0;
    virtual std::shared_ptr<const IInterruption::Base> GetDefaultInterruption() const = 0;
    // Radians, east positive.
    virtual double GetPrimeMeridian() const = 0;
    // The property byte handed to every projection made (bits as Projection's flag byte).
    virtual std::uint8_t GetProperties() const = 0;
    virtual bool HasInverse() const = 0;
    virtual bool HasFlag1() const = 0;
    virtual bool IsConformal() const = 0;
    virtual bool IsEqualArea() const = 0;
    virtual bool IsEquidistant() const = 0;
    // 0 for the current form; an alternative form files under its non-zero version.
    virtual std::uint16_t GetVersion() const = 0;
    // Copies the factory's AspectFlags into `flags`.
    virtual void GetAspectFlags(AspectFlags& flags) const = 0;
    // Raises ProjectionFactoryError 3 to 7 for a datum, centre or parameter array the aspect
    // does not take.
    virtual void ValidateParameters(const Datum& datum, const ProjectionCenter& center,
                                    const ProjectionParameterArray& parameters) const = 0;
    virtual std::shared_ptr<IProjectionFactory> Clone() const = 0;
    virtual void SetParameterInjections(std::shared_ptr<const ParameterInjections> injections) = 0;
    virtual std::shared_ptr<const ParameterInjections> GetParameterInjections() const = 0;
};
