/*
 * Implements what the parameter kinds share: the stored common part, the test that opens their
 * comparisons and the decimals count taken from a format text.
 */
#include "projection/parameters/ProjectionParameterValue.h"

#include "runtime/persist/PersistStream.h"

#include <typeinfo>

namespace {

void ReadVersionWord(PersistIStream& stream) {
    if (const PersistObjectVersion version = stream.ReadVersion(); version != kPersistVersion)
        PersistIStream::RaiseUnexpectedVersion(version);
}

}  // namespace

ProjectionParameterValue::ProjectionParameterValue(PersistIStream& stream) : fKind(0) {
    ReadVersionWord(stream);
    std::uint16_t kind = 0;
    stream.ReadUInt16(kind);
    fKind = kind;
    stream.ReadUTF8String(fLabel);
    ReadVersionWord(stream);
}

void ProjectionParameterValue::PersistCommon(PersistOStream& stream) const {
    stream.WriteVersion(kPersistVersion);
    stream.WriteUInt16(static_cast<std::uint16_t>(fKind));
    stream.WriteUTF8String(fLabel);
    stream.WriteVersion(kPersistVersion);
}

bool ProjectionParameterValue::SameClassAndKind(const ProjectionParameterValue& other) const {
    // typeid gives the dynamic classes, and their exact match is what lets the scalar kinds cast
    // `other` down with static_cast.
    return typeid(*this) == typeid(other) && GetKind() == other.GetKind();
}

std::uint8_t ProjectionParameterValue::DecimalsOf(const UTF8String& format) {
    unsigned decimals = 0;
    for (const char c : format.s) {
        if (c < '0' || c > '9') break;
        decimals = decimals * 10 + static_cast<unsigned>(c - '0');
        // Stopping here keeps a long run of digits from overflowing: "300" goes 3, 30, 300 and
        // gives 255, while "2x" gives 2.
        if (decimals > 255) return 255;
    }
    return static_cast<std::uint8_t>(decimals);
}
