/*
 * Supplies the scheme that cuts nothing, along with the base answer of no inverse interceptor. Its
 * stored form is a version word alone, so reading it back means checking that word and making a
 * fresh object.
 */
#include "evaluation/interruption/IInterruption.h"

#include "evaluation/full/Interceptors.h"
#include "runtime/persist/PersistStream.h"

namespace IInterruption {

std::shared_ptr<InverseInterceptor> Base::MakeInverseInterceptor(const IProjection&) const { return nullptr; }

void Nil::Persist(PersistOStream& stream) const { stream.WriteVersion(kPersistVersion); }

std::shared_ptr<ForwardInterceptor> Nil::MakeForwardInterceptor(const IProjection&) const {
    return std::make_shared<NullForwardInterceptor>();
}

std::shared_ptr<Nil> Nil::Read(PersistIStream& stream) {
    const PersistObjectVersion version = stream.ReadVersion();
    if (version != kPersistVersion) PersistIStream::RaiseUnexpectedVersion(version);
    return std::make_shared<Nil>();
}

std::shared_ptr<Base> MakeNil() { return std::make_shared<Nil>(); }

namespace {

// Runs during static initialisation; the bool exists only to trigger the call.
const bool gRegistered = [] {
    IPersistable::RegisterClass(Nil::kClassID, [](PersistIStream& stream) -> IPersistable* {
        // Read yields a shared pointer but the callback returns a raw one, hence the copy.
        return new Nil(*Nil::Read(stream));
    });
    return true;
}();

}  // namespace

}  // namespace IInterruption
