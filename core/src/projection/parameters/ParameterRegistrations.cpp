// The generic parameter classes, registered with the class registry before the program starts so
// that stored parameter arrays, values and filters can be rebuilt from their identifiers. The
// filters of single projection families are registered by their families.

#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ParameterValues.h"
#include "projection/parameters/ProjectionParameterArray.h"

namespace {

// Each class reads its body in its stream constructor; one that fails destroys what it built.
template <class T>
IPersistable* Construct(PersistIStream& stream) {
    return new T(stream);
}

template <class T>
void Register() {
    IPersistable::RegisterClass(T::kClassID, &Construct<T>);
}

struct Registrations {
    Registrations() {
        Register<BooleanFilter>();
        Register<CharacterFilter>();
        Register<WholeFilter>();
        Register<IntegerFilter>();
        Register<StringFilter>();
        Register<RealFilter>();
        Register<DegreesFilter>();
        Register<RadiansFilter>();
        Register<SphericalFilter>();
        Register<CartesianFilter>();
        Register<StandardParallelFilter>();
        Register<StandardParallelWithPolesFilter>();
        Register<NilParameterValue>();
        Register<StaticTextParameterValue>();
        Register<StringParameterValue>();
        Register<BooleanParameterValue>();
        Register<ArcDistanceParameterValue>();
        Register<LatitudeParameterValue>();
        Register<LongitudeParameterValue>();
        Register<SphericalPointParameterValue>();
        Register<CharacterParameterValue>();
        Register<WholeParameterValue>();
        Register<IntegerParameterValue>();
        Register<DegreesParameterValue>();
        Register<RadiansParameterValue>();
        Register<RealParameterValue>();
        Register<CartesianParameterValue>();
        Register<EnumerationParameterValue>();
        Register<UnionParameterValue>();
        Register<ProjectionParameterArray>();
    }
} gRegistrations;

}  // namespace
