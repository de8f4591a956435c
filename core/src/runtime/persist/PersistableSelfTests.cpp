// The registry's self-test and its two test classes, registered like every other class.

#include "runtime/persist/IPersistable.h"
#include "runtime/persist/PersistMemStream.h"
#include "runtime/selftest/UnitTests.h"

#include <memory>

namespace {

// Persist writes nothing and Create reads nothing, and the two must stay in step: bytes left
// unread here would be taken for the next object's identifier.
class A : public IPersistable {
public:
    ClassID GetClassID() const override { return "A"; }
    void Persist(PersistOStream&) const override {}
    static IPersistable* Create(PersistIStream&) { return new A; }
};

class B : public IPersistable {
public:
    ClassID GetClassID() const override { return "B"; }
    void Persist(PersistOStream&) const override {}
    static IPersistable* Create(PersistIStream&) { return new B; }
};

// The constructor of the static object below does the registering, so both classes are known
// before the test runs.
struct RegisterTestClasses {
    RegisterTestClasses() {
        // The name must equal what GetClassID returns, as the lookup goes by the identifier in the
        // stream.
        IPersistable::RegisterClass("A", &A::Create);
        IPersistable::RegisterClass("B", &B::Create);
    }
} gRegisterTestClasses;

void TestIPersistable() {
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        A().WriteWithClassID(out);
        B().WriteWithClassID(out);
        // An identifier that was never registered, placed last because nothing after it could be
        // read.
        out.WriteClassID("C");
    }
    PersistMemIStream in(buffer);
    // Objects come back in the order written; the unique_ptr takes ownership of what Create
    // allocated.
    std::unique_ptr<IPersistable> first(IPersistable::ConstructFromStream(in));
    UNIT_TEST_CHECK(first && first->GetClassID() == "A");
    std::unique_ptr<IPersistable> second(IPersistable::ConstructFromStream(in));
    UNIT_TEST_CHECK(second && second->GetClassID() == "B");
    bool refused = false;
    try {
        std::unique_ptr<IPersistable> third(IPersistable::ConstructFromStream(in));
    } catch (const IPersistable::Error& e) {
        // The whole message is compared, so rewording it fails this test.
        refused = std::string(e.what()) == "Cannot construct class C.  Lumora may be missing a plug-in.";
    }
    UNIT_TEST_CHECK(refused);
}

UnitTests::Register gTestIPersistable("TestIPersistable", TestIPersistable);

}  // namespace
