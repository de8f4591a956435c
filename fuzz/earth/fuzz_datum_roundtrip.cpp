// libFuzzer target: "written, then read back equal" for every datum the program makes. The input
// chooses how the ellipsoid is made (from its axes, a flattening or e²), its units, numbers,
// names and codes, then the geodetic datum and the transformation. A record the constructors
// refuse must be refused with their documented errors; a record they make must keep its
// invariants, be read back from typed and untyped streams field for field and bit for bit, and
// write the same bytes again.

#include "earth/Datum.h"
#include "earth/DatumError.h"
#include "numerics/elliptic/Moduli.h"
#include "numerics/units/DistanceUnitClasses.h"
#include "runtime/persist/PersistMemStream.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void Require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "broken property: %s\n", property);
  std::abort();
}

// The input read front to back; past its end every value is zero.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : fData(data), fSize(size) {}

  template <class T>
  T Take() {
    T value{};
    const std::size_t n = fSize < sizeof value ? fSize : sizeof value;
    std::memcpy(&value, fData, n);
    fData += n;
    fSize -= n;
    return value;
  }
  std::uint8_t Byte() { return Take<std::uint8_t>(); }
  // A fraction in [0, 1], both ends included often.
  double Fraction() {
    const std::uint8_t kind = Byte() % 8;
    if (kind == 0) return 0;
    if (kind == 1) return 1;
    if (kind == 2) return std::ldexp(1.0, -static_cast<int>(Byte() % 64) - 20);  // very small
    return static_cast<double>(Take<std::uint64_t>() >> 11) * 0x1p-53;
  }
  // Any double at all, or a number near `typical`.
  double Number(double typical) {
    if (Byte() % 4 == 0) return Take<double>();
    return typical * (1 + (static_cast<double>(Take<std::uint32_t>()) * 0x1p-32 - 0.5) * 0.01);
  }
  std::string Text() {
    const std::size_t length = Byte() % 16;
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(Byte());
    return text;
  }

 private:
  const std::uint8_t* fData;
  std::size_t fSize;
};

struct ArgumentRefused {};

DistanceUnits::Agent Unit(Input& in) {
  switch (in.Byte() % 11) {
    case 0: return std::make_shared<KilometerClass>();
    case 1: return std::make_shared<CentimeterClass>();
    case 2: return std::make_shared<MillimeterClass>();
    case 3: return std::make_shared<MileClass>();
    case 4: return std::make_shared<NauticalMileClass>();
    case 5: return std::make_shared<FootClass>();
    case 6: return std::make_shared<InchClass>();
    case 7: return std::make_shared<PointClass>();
    case 8: return std::make_shared<LightyearClass>();
    case 9: return std::make_shared<EllipsoidalClass>(in.Number(6378137));
    default: return std::make_shared<MeterClass>();
  }
}

// The Earth's size in the unit, so that most inputs make earthly ellipsoids.
double EarthIn(const DistanceUnits::Agent& unit) { return unit->FromMeters(6378137); }

Ellipsoid MakeEllipsoid(Input& in) {
  const UTF8String name(in.Text());
  const std::int32_t code = in.Take<std::int32_t>();
  const std::uint8_t way = in.Byte() % 3;
  const DistanceUnits::Agent aUnit = Unit(in);
  const DistanceUnits a(aUnit, in.Number(EarthIn(aUnit)));
  if (way == 0) {
    const DistanceUnits::Agent bUnit = Unit(in);
    const double ratio = in.Fraction();
    const double b = in.Byte() % 4 == 0 ? in.Take<double>() : bUnit->FromMeters(a.ToMeters() * ratio);
    return Ellipsoid::FromAxes(name, a, DistanceUnits(bUnit, b), code);
  }
  const double shape = in.Byte() % 8 == 0 ? in.Take<double>() : in.Fraction();
  // A flattening or e² outside [0, 1] is refused as the argument is made (IntRangeError); from
  // there on, the constructors refuse only with DatumError 2.
  if (shape < 0 || shape > 1) throw ArgumentRefused();
  if (way == 1) return Ellipsoid::FromFlattening(name, a, shape, code);
  return Ellipsoid::FromEccentricitySquared(name, a, shape, code);
}

Datum MakeDatum(Input& in) {
  const Ellipsoid ellipsoid = MakeEllipsoid(in);
  const std::uint8_t kind = in.Byte() % 3;
  if (kind == 0) return Datum::FromEllipsoid(ellipsoid);
  const UTF8String datumName(in.Text());
  const double primeMeridian = in.Number(0.04);
  const GeodeticDatum datum = GeodeticDatum::FromEllipsoid(datumName, ellipsoid, primeMeridian, in.Take<std::int32_t>());
  if (kind == 1) return Datum::FromGeodeticDatum(datum);
  const UTF8String method(in.Text());
  double p[7];
  for (int i = 0; i < 7; ++i) p[i] = in.Number(i == 6 ? 1.000001 : 100);
  return Datum::FromTransform(
      GeodeticTransform::FromParameters(method, datum, p[0], p[1], p[2], p[3], p[4], p[5], p[6], in.Take<std::int32_t>()));
}

bool Same(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

bool SameLength(const DistanceUnits& x, const DistanceUnits& y) {
  return Same(x.GetValue(), y.GetValue()) && x.GetUnits()->GetClassID() == y.GetUnits()->GetClassID() &&
         Same(x.GetUnits()->ToMeters(1), y.GetUnits()->ToMeters(1));
}

std::vector<std::uint8_t> Written(const Datum& datum, bool typed) {
  PersistMemIOBuffer buffer;
  {
    PersistMemOStream out(buffer);
    out.fTyped = typed;
    datum.Persist(out);
  }
  return buffer.fBytes;
}

Datum Read(const std::vector<std::uint8_t>& bytes, bool typed) {
  PersistMemIOBuffer buffer(bytes.data(), bytes.data() + bytes.size());
  PersistMemIStream in(buffer);
  in.fTyped = typed;
  Datum datum = Datum::FromStream(in);
  Require(in.AtEnd(), "the whole body is read");
  return datum;
}

// What a set record promises whatever made it.
void RequireInvariants(const GeodeticTransform& r) {
  Require(r.IsSet(), "made records are set");
  const DistanceUnits a = r.GetSemiMajorAxis(), b = r.GetSemiMinorAxis();
  Require(std::isfinite(a.GetValue()) && a.GetValue() > 0 && std::isfinite(a.ToMeters()), "a is a finite length");
  Require(b.GetValue() >= 0 && std::isfinite(b.ToMeters()), "b is a finite length");
  Require(!(a < b), "b is not longer than a");
  const double f = r.GetFlattening(), e2 = r.GetEccentricitySquared();
  Require(f >= 0 && f <= 1 && e2 >= 0 && e2 <= 1, "f and e² lie in [0, 1]");
  const Moduli m = r.GetModuli();
  Require(m.GetK() >= 0 && m.GetK() <= 1 && m.GetKPrime() >= 0 && m.GetKPrime() <= 1, "the moduli lie in [0, 1]");
  Require(std::fabs(m.GetK() * m.GetK() + m.GetKPrime() * m.GetKPrime() - 1) <= 1e-15, "k² + k'² = 1");
}

void RequireReadBackEqual(const Datum& made, const Datum& back) {
  const GeodeticTransform& o = made.GetTransformRecord();
  const GeodeticTransform& r = back.GetTransformRecord();
  Require(r.IsSet(), "read back set");
  Require(back.Equals(made) == made.Equals(made), "read back equal");
  Require(r.GetName() == o.GetName() && r.GetDatumName() == o.GetDatumName() && r.GetMethodName() == o.GetMethodName(),
          "names");
  Require(r.GetEllipsoidEPSGCode() == o.GetEllipsoidEPSGCode() && r.GetEPSGCode() == o.GetEPSGCode() &&
              r.GetTransformEPSGCode() == o.GetTransformEPSGCode(),
          "codes");
  Require(r.IsDefinedByFlattening() == o.IsDefinedByFlattening(), "the defined-by-flattening flag");
  Require(SameLength(r.GetSemiMajorAxis(), o.GetSemiMajorAxis()) && SameLength(r.GetSemiMinorAxis(), o.GetSemiMinorAxis()),
          "axes bit for bit, in their units");
  Require(Same(r.GetFlattening(), o.GetFlattening()) && Same(r.GetEccentricitySquared(), o.GetEccentricitySquared()),
          "f and e² bit for bit");
  Require(Same(r.GetModuli().GetK(), o.GetModuli().GetK()) && Same(r.GetModuli().GetKPrime(), o.GetModuli().GetKPrime()),
          "the moduli bit for bit");
  Require(Same(r.GetPrimeMeridian(), o.GetPrimeMeridian()), "the prime meridian bit for bit");
  const double rp[7] = {r.GetDX(), r.GetDY(), r.GetDZ(), r.GetRX(), r.GetRY(), r.GetRZ(), r.GetScale()};
  const double op[7] = {o.GetDX(), o.GetDY(), o.GetDZ(), o.GetRX(), o.GetRY(), o.GetRZ(), o.GetScale()};
  for (int i = 0; i < 7; ++i) Require(Same(rp[i], op[i]), "the seven parameters bit for bit");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  std::unique_ptr<Datum> made;
  try {
    made = std::make_unique<Datum>(MakeDatum(in));
  } catch (const DatumError& e) {
    Require(e.GetCode() == DatumError::kBadEllipsoid, "refused as a bad ellipsoid");
    return 0;
  } catch (const ArgumentRefused&) {
    return 0;
  }
  RequireInvariants(made->GetTransformRecord());
  for (const bool typed : {true, false}) {
    const std::vector<std::uint8_t> bytes = Written(*made, typed);
    const Datum back = Read(bytes, typed);
    RequireReadBackEqual(*made, back);
    Require(Written(back, typed) == bytes, "the same bytes again");
  }
  return 0;
}
