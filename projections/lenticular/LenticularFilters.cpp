// The lenticular family's filter classes: the stored bodies of the two Vessik filters, and the
// registration of all four with the class registry before the program starts.

#include "projections/lenticular/LenticularFilters.h"

#include "projections/FilterRegistration.h"

#include <limits>

VessikFittingFilter::VessikFittingFilter(PersistIStream& stream) : FamilyFilter(NoBody{}) {
    const PersistObjectVersion version = stream.ReadVersion();
    if (version == kPersistVersion) {
        // Written before the filter carried its numbers: the values it always had then.
        fMinimum = kLegacyMinimum;
        fDefault = kLegacyDefault;
        fMaximum = kLegacyMaximum;
    } else if (version == kVersion) {
        stream.ReadDouble(fMinimum);
        stream.ReadDouble(fDefault);
        stream.ReadDouble(fMaximum);
    } else {
        PersistIStream::RaiseUnexpectedVersion(version);
    }
}

void VessikFittingFilter::Persist(PersistOStream& stream) const {
    stream.WriteVersion(kVersion);
    stream.WriteDouble(fMinimum);
    stream.WriteDouble(fDefault);
    stream.WriteDouble(fMaximum);
}

VessikCurvatureFilter::VessikCurvatureFilter(PersistIStream& stream)
    : FamilyFilter(NoBody{}),
      fMinimum(std::numeric_limits<double>::quiet_NaN()),
      fMaximum(std::numeric_limits<double>::quiet_NaN()),
      fDefault(std::numeric_limits<double>::quiet_NaN()) {
    if (const PersistObjectVersion version = stream.ReadVersion(); version != kPersistVersion)
        PersistIStream::RaiseUnexpectedVersion(version);
    stream.ReadDouble(fMinimum);
    stream.ReadDouble(fMaximum);
    stream.ReadDouble(fDefault);
}

void VessikCurvatureFilter::Persist(PersistOStream& stream) const {
    stream.WriteVersion(kPersistVersion);
    stream.WriteDouble(fMinimum);
    stream.WriteDouble(fMaximum);
    stream.WriteDouble(fDefault);
}

namespace {

[[maybe_unused]] const bool gRegistered =
    RegisterFilterClasses<EckertFittingFilter, HammerFittingFilter, VessikFittingFilter, VessikCurvatureFilter>();

}  // namespace
