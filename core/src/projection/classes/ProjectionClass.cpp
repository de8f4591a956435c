/*
 * Supplies the names of the projection families, makes their objects and compares them. A family
 * is identified by its dynamic type, so separately made objects of one family are interchangeable
 * under IsSame and share one name string.
 */
#include "projection/classes/ProjectionClass.h"

#include <typeinfo>

bool StandardClass::IsSame(const IProjectionClass& other) const {
    // typeid on a reference to a polymorphic object yields its dynamic type, so this one body
    // serves each family: two Conic objects match, a Conic and an Azimuthal do not. The pointer
    // form of the cast gives null for an unrelated class instead of throwing.
    return dynamic_cast<const StandardClass*>(&other) != nullptr && typeid(other) == typeid(*this);
}

// The names are made on first use, so that descriptors built by static initialisers anywhere may
// ask for them; they live until exit.
const UTF8String& Cylindric::GetName() const {
    // The reference returned is to this static, not to a member, so it outlasts the object asked.
    static const UTF8String name("Cylindric");
    return name;
}
const UTF8String& Pseudocylindric::GetName() const {
    static const UTF8String name("Pseudocylindric");
    return name;
}
const UTF8String& Conic::GetName() const {
    static const UTF8String name("Conic");
    return name;
}
const UTF8String& Azimuthal::GetName() const {
    static const UTF8String name("Azimuthal");
    return name;
}
const UTF8String& Lenticular::GetName() const {
    static const UTF8String name("Lenticular");
    return name;
}
const UTF8String& Miscellaneous::GetName() const {
    static const UTF8String name("Miscellaneous");
    return name;
}

// Two calls give different pointers, so compare families with IsSame, not by address.
std::shared_ptr<IProjectionClass> ProjectionClass::MakeCylindric() { return std::make_shared<Cylindric>(); }
std::shared_ptr<IProjectionClass> ProjectionClass::MakePseudocylindric() { return std::make_shared<Pseudocylindric>(); }
std::shared_ptr<IProjectionClass> ProjectionClass::MakeConic() { return std::make_shared<Conic>(); }
std::shared_ptr<IProjectionClass> ProjectionClass::MakeAzimuthal() { return std::make_shared<Azimuthal>(); }
std::shared_ptr<IProjectionClass> ProjectionClass::MakeLenticular() { return std::make_shared<Lenticular>(); }
std::shared_ptr<IProjectionClass> ProjectionClass::MakeMiscellaneous() { return std::make_shared<Miscellaneous>(); }
