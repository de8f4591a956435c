/*
 * Writes polymorphic objects behind a class identifier and rebuilds them by looking that
 * identifier up in a table of factories. Registration has to come before the first read of a
 * class, and the factory continues from where the identifier ended in the stream.
 */
#include "runtime/persist/IPersistable.h"

#include "runtime/formatting/Formatting.h"
#include "runtime/persist/PersistStream.h"

#include <map>

namespace {

// Created by the first registration and never freed; read-only once static initialisation is
// over, so lookups from several threads need no lock.
std::map<ClassID, IPersistable::Factory>* gRegistry = nullptr;

}  // namespace

void IPersistable::WriteWithClassID(PersistOStream& stream) const {
    stream.WriteClassID(GetClassID());
    Persist(stream);
}

void IPersistable::RegisterClass(const ClassID& id, Factory factory) {
    // The pointer is null before any dynamic initialiser runs, so registrations from static
    // objects in other source files work in whatever order they come.
    if (!gRegistry) gRegistry = new std::map<ClassID, Factory>;
    (*gRegistry)[id] = factory;
}

bool IPersistable::IsRegistered(const ClassID& id) { return gRegistry && gRegistry->count(id) != 0; }

IPersistable* IPersistable::ConstructFromStream(PersistIStream& stream) {
    ClassID id;
    return ConstructFromStream(stream, id);
}

IPersistable* IPersistable::ConstructFromStream(PersistIStream& stream, ClassID& id) {
    stream.ReadClassID(id);
    // With no class registered at all the table does not exist, and the identifier is reported
    // like any other unknown one.
    if (gRegistry) {
        if (const auto it = gRegistry->find(id); it != gRegistry->end()) return it->second(stream);
    }
    throw Error(Formatting::Substitute(UTF8String("Cannot construct class ^1.  Lumora may be missing a plug-in."), UTF8String(id)));
}

void IPersistable::ExpectClassID(const ClassID& expected, PersistIStream& stream) {
    ClassID id;
    // The identifier is consumed even when it does not match.
    stream.ReadClassID(id);
    if (id != expected) RaiseClassMismatch(id, expected);
}

void IPersistable::RaiseClassMismatch(const ClassID& found, const ClassID& expected) {
    throw Formatting::Exception(UTF8String("Error reading object stream.  Found ClassID(^1) but expected ClassID(^2)."),
                                UTF8String(found), UTF8String(expected));
}
