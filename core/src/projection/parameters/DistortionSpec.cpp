/*
 * Reads, writes and compares the settings for showing map distortion in colour, and supplies the
 * defaults for a new map. The stream constructor and Persist must keep the same field order, as
 * the body has no field names or lengths.
 */
#include "projection/parameters/DistortionSpec.h"

#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"
#include "runtime/persist/PersistStream.h"

#include <limits>

DistortionSpec::DistortionSpec(PersistIStream& stream)
    : fMeasure(0), fMapping(0), fGradations(0), fColourScheme(0), fMinimumAngular(0), fMaximumAngular(0),
      fMinimumArea(0), fMaximumArea(0) {
    // The version is tested before any field is read, because the reads below fit only this
    // layout.
    if (const PersistObjectVersion version = stream.ReadVersion(); version != kVersion)
        PersistIStream::RaiseUnexpectedVersion(version);
    std::uint16_t measure = 0;
    std::uint16_t mapping = 0;
    stream.ReadUInt16(measure).ReadUInt16(mapping);
    stream.ReadDouble(fMinimumAngular).ReadDouble(fMaximumAngular).ReadDouble(fMinimumArea).ReadDouble(fMaximumArea);
    stream.ReadUInt16(fGradations).ReadUInt16(fColourScheme);
    fMeasure = measure;
    fMapping = mapping;
    // A stored measure 1 with mapping 0 becomes 3 with 0, and a later Persist writes the 3; other
    // pairs stay as read.
    if (fMeasure == kAreal && fMapping == kLinear) fMeasure = kScalar;
}

std::shared_ptr<DistortionSpec> DistortionSpec::NewMapDefault() {
    return std::make_shared<DistortionSpec>(kMixed, kFinitized, 17, 0, 0.0, lum::kPi, 1.0,
                                            std::numeric_limits<double>::infinity());
}

void DistortionSpec::Persist(PersistOStream& stream) const {
    stream.WriteVersion(kVersion);
    // The casts keep the low 16 bits, so only values from 0 to 65535 can read back unchanged.
    stream.WriteUInt16(static_cast<std::uint16_t>(fMeasure)).WriteUInt16(static_cast<std::uint16_t>(fMapping));
    stream.WriteDouble(fMinimumAngular).WriteDouble(fMaximumAngular).WriteDouble(fMinimumArea).WriteDouble(fMaximumArea);
    stream.WriteUInt16(fGradations).WriteUInt16(fColourScheme);
}

bool DistortionSpec::Equals(const DistortionSpec& other) const {
    return fMeasure == other.fMeasure && fMapping == other.fMapping && fMinimumAngular == other.fMinimumAngular &&
           fMaximumAngular == other.fMaximumAngular && fMinimumArea == other.fMinimumArea &&
           fMaximumArea == other.fMaximumArea && fGradations == other.fGradations &&
           fColourScheme == other.fColourScheme;
}

namespace {
struct Registration {
    // Runs during static initialization, when gRegistration is constructed, so no other code has
    // to call for the registration.
    Registration() {
        IPersistable::RegisterClass(DistortionSpec::kClassID, [](PersistIStream& stream) -> IPersistable* {
            return new DistortionSpec(stream);
        });
    }
} gRegistration;
}  // namespace
