#pragma once
// The interface of every polymorphic object stored in documents and databases, and the
// process-wide registry that rebuilds such objects from a stream by their class identifier.
// An object travels as its ClassID followed by what its Persist writes (its version word first).

#include "runtime/encoding/UTFString.h"
#include "runtime/persist/ClassID.h"

#include <exception>
#include <memory>

class PersistOStream;
class PersistIStream;

class IPersistable {
public:
    // Builds a new object of its class from the stream (positioned after the identifier); the
    // caller owns the result.
    using Factory = IPersistable* (*)(PersistIStream& stream);

    virtual ~IPersistable() = default;
    virtual ClassID GetClassID() const = 0;
    // Writes the object's version word, then its fields.
    virtual void Persist(PersistOStream& stream) const = 0;

    // The identifier, then Persist.
    void WriteWithClassID(PersistOStream& stream) const;

    // Registers (or replaces) the factory of an identifier; meant for static initialisers.
    static void RegisterClass(const ClassID& id, Factory factory);
    // Whether a factory is registered under exactly this identifier.
    static bool IsRegistered(const ClassID& id);
    // Reads an identifier and returns what its factory builds. An unregistered identifier throws
    // Error "Cannot construct class ^1.  Lumora may be missing a plug-in.".
    static IPersistable* ConstructFromStream(PersistIStream& stream);
    // The same, also giving the identifier it read.
    static IPersistable* ConstructFromStream(PersistIStream& stream, ClassID& found);
    // For a slot that holds one kind of object: reads an identifier and builds the object, which
    // must be a T or derive from it. An object of any other class is destroyed and refused with
    // the text of ExpectClassID naming `expected` (the slot's class, e.g. "Datum"); errors of the
    // identifier and of the object's own reader pass through unchanged.
    template <class T>
    static std::unique_ptr<T> ConstructExpecting(PersistIStream& stream, const ClassID& expected);
    // Throws the text of ExpectClassID for an object of class `found` where `expected` belongs.
    [[noreturn]] static void RaiseClassMismatch(const ClassID& found, const ClassID& expected);
    // Reads an identifier and throws Formatting::Exception "Error reading object stream.  Found
    // ClassID(^1) but expected ClassID(^2)." unless it is `expected`.
    static void ExpectClassID(const ClassID& expected, PersistIStream& stream);

    class Error : public std::exception {
    public:
        explicit Error(const UTF8String& message) : fMessage(message) {}
        const char* what() const noexcept override { return fMessage.c_str(); }
    private:
        UTF8String fMessage;
    };
};

template <class T>
std::unique_ptr<T> IPersistable::ConstructExpecting(PersistIStream& stream, const ClassID& expected) {
    ClassID found;
    std::unique_ptr<IPersistable> object(ConstructFromStream(stream, found));
    T* typed = dynamic_cast<T*>(object.get());
    if (!typed) RaiseClassMismatch(found, expected);
    object.release();
    return std::unique_ptr<T>(typed);
}
