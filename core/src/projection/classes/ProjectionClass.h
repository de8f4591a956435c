#pragma once
// The family under which a projection is catalogued: cylindric, pseudocylindric, conic,
// azimuthal, lenticular or miscellaneous. Every projection descriptor holds one; the projection
// menus are built one per family. The objects hold nothing but their type.

#include "runtime/encoding/UTFString.h"

#include <memory>

class IProjectionClass {
public:
    // The family's name ("Cylindric", ...): one constant per family, header field 0.
    virtual const UTF8String& GetName() const = 0;
    virtual bool IsSame(const IProjectionClass& other) const = 0;
    virtual ~IProjectionClass() = default;
};

// The six families.
class StandardClass : public IProjectionClass {
public:
    // True exactly when `other` is a standard class of the same family.
    bool IsSame(const IProjectionClass& other) const override;
};

class Cylindric final : public StandardClass {
public:
    const UTF8String& GetName() const override;
};
class Pseudocylindric final : public StandardClass {
public:
    const UTF8String& GetName() const override;
};
class Conic final : public StandardClass {
public:
    const UTF8String& GetName() const override;
};
class Azimuthal final : public StandardClass {
public:
    const UTF8String& GetName() const override;
};
class Lenticular final : public StandardClass {
public:
    const UTF8String& GetName() const override;
};
class Miscellaneous final : public StandardClass {
public:
    const UTF8String& GetName() const override;
};

namespace ProjectionClass {
// Each call makes a new object; there is no shared instance.
std::shared_ptr<IProjectionClass> MakeCylindric();
std::shared_ptr<IProjectionClass> MakePseudocylindric();
std::shared_ptr<IProjectionClass> MakeConic();
std::shared_ptr<IProjectionClass> MakeAzimuthal();
std::shared_ptr<IProjectionClass> MakeLenticular();
std::shared_ptr<IProjectionClass> MakeMiscellaneous();
}  // namespace ProjectionClass
