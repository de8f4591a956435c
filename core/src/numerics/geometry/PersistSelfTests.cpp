// The persist streams' own self-tests: byte order, doubles, and a round trip of every value type.

#include "numerics/geometry/AngleValues.h"
#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/geometry/PersistGeometry.h"
#include "numerics/geometry/Rect2.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "numerics/geometry/Vector3.h"
#include "runtime/persist/PersistMemStream.h"
#include "runtime/selftest/UnitTests.h"

#include <functional>

namespace {

// Writes one 16-bit number and reads it back as two single bytes: 0x1234 must give 0x34 first and
// then 0x12, whatever the byte order of the machine.
void TestPersistIsLittleEndian() {
    PersistMemIOBuffer buffer;
    {
        // The inner block destroys the output stream before the buffer is read; the other tests
        // here do the same.
        PersistMemOStream out(buffer);
        // With tags off the buffer holds just the two payload bytes, so the first char read is a
        // byte of the number and not a tag.
        out.fTyped = false;
        out.WriteUInt16(0x1234);
    }
    PersistMemIStream in(buffer);
    // The reader must match the writer's setting, or ReadChar would look for a type tag that was
    // not written.
    in.fTyped = false;
    char low = 0, high = 0;
    in.ReadChar(low).ReadChar(high);
    // Both expected bytes are below 0x80, so the comparison holds whether char is signed or
    // unsigned.
    UNIT_TEST_CHECK(low == 0x34);
    UNIT_TEST_CHECK(high == 0x12);
}

// Leaves tags at the streams' default on both sides. Two different values show a swap in order,
// and both are exact in binary, so == is a fair test.
void TestPersistScalarsAsDoubles() {
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        out.WriteDouble(1.0).WriteDouble(2.0);
    }
    PersistMemIStream in(buffer);
    double a = 0, b = 0;
    in.ReadDouble(a).ReadDouble(b);
    UNIT_TEST_CHECK(a == 1.0);
    UNIT_TEST_CHECK(b == 2.0);
}

// Writes `value` and a trailing 't', reads it back and checks equality and the trailing char.
template <class T, class Write, class Read, class Equal = std::equal_to<T>>
void RoundTrip(const T& value, Write write, Read read, Equal equal = {}) {
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        write(out, value);
        out.WriteChar('t');
    }
    PersistMemIStream in(buffer);
    // A value-initialised T is the starting point, so a reader that stores nothing fails the
    // equality check for most values. Where the value equals that start, as with false or an empty
    // container, the trailing char has to reveal it.
    T back{};
    read(in, back);
    char t = 0;
    in.ReadChar(t);
    // The comparison has no tolerance, since a stored double or float must come back as exactly
    // the same number.
    UNIT_TEST_CHECK(equal(back, value));
    UNIT_TEST_CHECK(t == 't');
    // Together with the 't', this shows that the reader took exactly what the writer produced:
    // bytes left over or taken in excess would upset one of these checks.
    UNIT_TEST_CHECK(in.AtEnd());
}

// Callers name T explicitly, because a literal such as 1234 would deduce int from `value` and
// conflict with the uint16_t in the member pointers.
template <class T>
void RoundTripMember(const T& value, PersistOStream& (PersistOStream::*w)(T), PersistIStream& (PersistIStream::*r)(T&)) {
    RoundTrip(value, [w](PersistOStream& s, const T& v) { (s.*w)(v); }, [r](PersistIStream& s, T& v) { (s.*r)(v); });
}

// Goes through PersistTraits, the interface that also supplies the tag and minimum size for
// container elements.
template <class T, class Equal = std::equal_to<T>>
void RoundTripTraits(const T& value, Equal equal = {}) {
    RoundTrip(value, [](PersistOStream& s, const T& v) { PersistTraits<T>::Write(s, v); },
              [](PersistIStream& s, T& v) { PersistTraits<T>::Read(s, v); }, equal);
}

// Points on the sphere compare field by field.
template <class Point>
bool SamePoint(const Point& a, const Point& b) {
    // Exact on all three fields, height included; it is passed in place of std::equal_to for both
    // the radian and the degree type.
    return a.latitude == b.latitude && a.longitude == b.longitude && a.height == b.height;
}

// Picks the stream call from what the container offers: front and capacity mean vector, front
// alone deque, mapped_type map, and the rest set. The capacity test must come first, because a
// vector has front as well and would otherwise be taken for a deque.
template <class C>
void RoundTripContainer(const C& value) {
    RoundTrip(value, [](PersistOStream& s, const C& v) {
        if constexpr (requires { v.front(); v.capacity(); }) s.WriteVector(v);
        else if constexpr (requires { v.front(); }) s.WriteDeque(v);
        else if constexpr (requires { typename C::mapped_type; }) s.WriteMap(v);
        else s.WriteSet(v);
    }, [](PersistIStream& s, C& v) {
        // The same tests in the same order as in the writer, so both sides choose the same kind of
        // container.
        if constexpr (requires { v.front(); v.capacity(); }) s.ReadVector(v);
        else if constexpr (requires { v.front(); }) s.ReadDeque(v);
        else if constexpr (requires { typename C::mapped_type; }) s.ReadMap(v);
        else s.ReadSet(v);
    });
}

void TestRoundTripPersistTypes() {
    RoundTripMember<char>('a', &PersistOStream::WriteChar, &PersistIStream::ReadChar);
    RoundTripMember<std::uint8_t>('b', &PersistOStream::WriteUInt8, &PersistIStream::ReadUInt8);
    // Signed types get negative values so that a lost sign shows up.
    RoundTripMember<std::int16_t>(-1234, &PersistOStream::WriteInt16, &PersistIStream::ReadInt16);
    RoundTripMember<std::uint16_t>(1234, &PersistOStream::WriteUInt16, &PersistIStream::ReadUInt16);
    RoundTripMember<std::int32_t>(-12345678, &PersistOStream::WriteInt32, &PersistIStream::ReadInt32);
    RoundTripMember<std::uint32_t>(12345678, &PersistOStream::WriteUInt32, &PersistIStream::ReadUInt32);
    // This magnitude needs more than 32 bits, so a value cut to its low half would not compare
    // equal.
    RoundTripMember<std::int64_t>(-152415765279684, &PersistOStream::WriteInt64, &PersistIStream::ReadInt64);
    RoundTripMember<std::uint64_t>(152415765279684, &PersistOStream::WriteUInt64, &PersistIStream::ReadUInt64);
    RoundTripMember<float>(1.2345679f, &PersistOStream::WriteFloat, &PersistIStream::ReadFloat);
    RoundTripMember<double>(1.234567891234568, &PersistOStream::WriteDouble, &PersistIStream::ReadDouble);
    // Both values are needed: false is also what `back` starts with, so on its own it would prove
    // little.
    RoundTripMember<bool>(false, &PersistOStream::WriteBool, &PersistIStream::ReadBool);
    RoundTripMember<bool>(true, &PersistOStream::WriteBool, &PersistIStream::ReadBool);
    RoundTrip(ClassID("SomeRatherVeryLongClassIDNameForTestingPurposes"),
              [](PersistOStream& s, const ClassID& v) { s.WriteClassID(v); },
              [](PersistIStream& s, ClassID& v) { s.ReadClassID(v); });
    RoundTripTraits(Vector2(1.23, 4.56));
    RoundTripTraits(Vector3(1.23, 4.56, 7.89));
    RoundTripTraits(Latitude(1.0));
    RoundTripTraits(Longitude(1.0));
    RoundTripTraits(DegreesLatitude(1.0));
    RoundTripTraits(DegreesLongitude(1.0));
    RoundTripTraits(Spherical(1.23, 4.56, 0), SamePoint<Spherical>);
    RoundTripTraits(SphericalDegrees(1.23, 4.56, 0), SamePoint<SphericalDegrees>);
    // The second y is below the first, which checks that a reversed axis is not reordered.
    RoundTripTraits(Rect2(1.23, 4.56, 7.89, 1.23));
    // Six different elements, so any two that trade places are noticed.
    RoundTripTraits(GraphicsMatrix(1, 2, 3, 4, 5, 6));
    RoundTripTraits(UTF8String());
    RoundTripTraits(UTF8String("hello"));
    RoundTripTraits(UTF16String(u"hello"));
    RoundTripTraits(UTF32String(U"hello"));
    static const char kBytes[] = "xyz";
    // The end pointer stops after 'z' and leaves out the literal's terminating null.
    RoundTripTraits(PersistMemIOBuffer(kBytes, kBytes + 3));

    // Each container kind is tried empty as well as filled, to cover a count of zero with no
    // elements after it.
    RoundTripContainer(std::vector<std::int32_t>{});
    RoundTripContainer(std::vector<std::int32_t>{12, 34});
    RoundTripContainer(std::vector<UTF8String>{"hello", "there"});
    RoundTripContainer(std::vector<Vector2>{{1.23, 4.56}, {-7.89, 0}});
    RoundTripContainer(std::deque<std::int32_t>{});
    RoundTripContainer(std::deque<std::int32_t>{12, 34});
    RoundTripContainer(std::deque<UTF8String>{"hello", "there"});
    RoundTripContainer(std::set<std::int32_t>{});
    RoundTripContainer(std::set<std::int32_t>{5, 7});
    RoundTripContainer(std::set<UTF8String>{"hello", "there"});
    RoundTripContainer(std::map<std::int32_t, float>{});
    RoundTripContainer(std::map<std::int32_t, float>{{3, 0.3f}, {4, 0.4f}});
    RoundTripContainer(std::map<UTF8String, UTF8String>{
        {"It's 1 key", "The 2nd value, isn't it?"}, {"Another key's 3", "And 4 more words"}});
}

// These namespace-scope objects are constructed during static initialisation and hand over a name
// and a function; a new test needs its own such line.
UnitTests::Register gTestPersistIsLittleEndian("TestPersistIsLittleEndian", TestPersistIsLittleEndian);
UnitTests::Register gTestPersistScalarsAsDoubles("TestPersistScalarsAsDoubles", TestPersistScalarsAsDoubles);
UnitTests::Register gTestRoundTripPersistTypes("TestRoundTripPersistTypes", TestRoundTripPersistTypes);

}  // namespace
