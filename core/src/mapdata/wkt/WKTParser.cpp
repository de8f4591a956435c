#include "mapdata/wkt/WKTParser.h"

#include "runtime/parsing/Parsing.h"

#include <cmath>
#include <cstring>

namespace {

// A recursive-descent reader of the grammar. Every Read* answers whether its element matched;
// a false answer anywhere fails the whole text, because each optional or repeated part of the
// grammar is followed by a part that cannot match where it failed. So an optional part commits
// as soon as its comma and keyword have matched, and a part that is absent leaves the position
// where it was before its comma, white space included.
class Reader {
public:
    explicit Reader(std::string_view text) : fText(text) {}

    std::shared_ptr<WKTCoordinateSystem> Parse() {
        std::shared_ptr<WKTCoordinateSystem> cs;
        return ReadCoordinateSystem(cs) ? cs : nullptr;
    }

private:
    // ---- lexical items ----

    static bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    void SkipSpace() {
        while (fAt < fText.size() && IsSpace(fText[fAt])) ++fAt;
    }
    bool AtByte(char c) const { return fAt < fText.size() && fText[fAt] == c; }

    bool Keyword(const char* keyword) {
        SkipSpace();
        const std::size_t n = std::strlen(keyword);
        if (fText.compare(fAt, n, keyword) != 0) return false;
        fAt += n;
        return true;
    }
    // A keyword followed directly by its opening bracket; when either is missing the position
    // stays where it was, so that the next alternative starts from the same place.
    bool Element(const char* keyword) {
        const std::size_t at = fAt;
        if (Keyword(keyword) && Open()) return true;
        fAt = at;
        return false;
    }
    bool Open() {
        if (!AtByte('[') && !AtByte('(')) return false;
        ++fAt;
        return true;
    }
    bool Close(bool spaceBefore) {
        if (spaceBefore) SkipSpace();
        if (!AtByte(']') && !AtByte(')')) return false;
        ++fAt;
        return true;
    }
    bool Comma() {
        SkipSpace();
        if (!AtByte(',')) return false;
        ++fAt;
        return true;
    }
    // An optional part: its comma and keyword (with the opening bracket), or the position back
    // where it was.
    bool Optional(const char* keyword) {
        const std::size_t at = fAt;
        if (Comma() && Element(keyword)) return true;
        fAt = at;
        return false;
    }
    bool Name(UTF8String& name) {
        SkipSpace();
        if (!AtByte('"')) return false;
        const std::size_t close = fText.find('"', fAt + 1);
        if (close == std::string_view::npos) return false;
        const std::string_view quoted = fText.substr(fAt, close + 1 - fAt);
        fAt = close + 1;
        // The build step that strips the quotes refuses a text without both of them; the name
        // rule never hands it one.
        if (quoted.size() < 2) throw WKTError(0);
        name = UTF8String(quoted.substr(1, quoted.size() - 2));
        return true;
    }
    bool Number(double& value) {
        SkipSpace();
        double v = 0;
        const std::size_t n = Parsing::LeadingReal(fText.substr(fAt), v);
        if (n == 0 || std::isinf(v)) return false;
        fAt += n;
        value = v;
        return true;
    }
    bool Integer(std::int32_t& value) {
        SkipSpace();
        std::size_t i = fAt;
        const bool negative = i < fText.size() && fText[i] == '-';
        if (i < fText.size() && (fText[i] == '+' || fText[i] == '-')) ++i;
        const std::size_t digits = i;
        std::int64_t magnitude = 0;
        for (; i < fText.size() && fText[i] >= '0' && fText[i] <= '9'; ++i) {
            magnitude = magnitude * 10 + (fText[i] - '0');
            if (magnitude > (negative ? 2147483648LL : 2147483647LL)) return false;
        }
        if (i == digits) return false;
        value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
        fAt = i;
        return true;
    }

    // ---- records ----

    // ["," AUTHORITY[name, name]]: null when absent; false when present but malformed.
    bool OptionalAuthority(WKTAuthorityPtr& authority) {
        authority = nullptr;
        if (!Optional("AUTHORITY")) return true;
        auto a = std::make_shared<WKTAuthority>();
        if (!(Name(a->name) && Comma() && Name(a->code) && Close(true))) return false;
        authority = std::move(a);
        return true;
    }
    // name "," number ["," authority] close: PRIMEM, UNIT, VERT_DATUM and LOCAL_DATUM after their
    // opening bracket.
    bool NamedValue(UTF8String& name, double& value, WKTAuthorityPtr& authority) {
        return Name(name) && Comma() && Number(value) && OptionalAuthority(authority) && Close(false);
    }
    template <class Unit>
    bool ReadUnit(Unit& unit) {
        return Element("UNIT") && NamedValue(unit.name, unit.conversionFactor, unit.authority);
    }
    bool ReadPrimeMeridian(WKTPrimeMeridian& pm) {
        return Element("PRIMEM") && NamedValue(pm.name, pm.longitude, pm.authority);
    }
    bool ReadSpheroid(WKTSpheroid& s) {
        return Element("SPHEROID") && Name(s.name) && Comma() && Number(s.a) && Comma() && Number(s.invF) &&
               OptionalAuthority(s.authority) && Close(false);
    }
    bool ReadDatum(WKTDatum& d) {
        if (!(Element("DATUM") && Name(d.name) && Comma() && ReadSpheroid(d.spheroid))) return false;
        d.toWGS84 = WKTToWGS84();
        bool tail = false;  // a TOWGS84 or AUTHORITY part was read: no white space before the bracket
        if (Optional("TOWGS84")) {
            for (std::size_t i = 0; i < d.toWGS84.x.size(); ++i)
                if ((i > 0 && !Comma()) || !Number(d.toWGS84.x[i])) return false;
            if (!Close(false)) return false;
            tail = true;
        }
        if (!OptionalAuthority(d.authority)) return false;
        return Close(!tail && !d.authority);
    }
    bool ReadAxis(WKTAxis& axis) {
        static constexpr const char* kDirections[] = {"NORTH", "SOUTH", "EAST", "WEST", "UP", "DOWN", "OTHER"};
        if (!(Element("AXIS") && Name(axis.name) && Comma())) return false;
        for (std::size_t i = 0; i < std::size(kDirections); ++i) {
            if (Keyword(kDirections[i])) {
                axis.direction = static_cast<WKTAxis::Direction>(i);
                return Close(false);
            }
        }
        return false;
    }
    // [",", AXIS, ",", AXIS]: null when absent.
    bool OptionalTwinAxes(std::shared_ptr<WKTTwinAxes>& axes) {
        const std::size_t at = fAt;
        if (!(Comma() && AtKeyword("AXIS"))) {
            fAt = at;
            return true;
        }
        auto twin = std::make_shared<WKTTwinAxes>();
        if (!(ReadAxis(twin->first) && Comma() && ReadAxis(twin->second))) return false;
        axes = std::move(twin);
        return true;
    }
    // Whether the keyword comes next (white space skipped), without moving past it.
    bool AtKeyword(const char* keyword) {
        SkipSpace();
        return fText.compare(fAt, std::strlen(keyword), keyword) == 0;
    }
    // ["," LINUNIT[name, number [, authority]]]: null when absent.
    bool OptionalLinearUnit(std::shared_ptr<WKTLinearUnit>& unit) {
        if (!Optional("LINUNIT")) return true;
        auto u = std::make_shared<WKTLinearUnit>();
        if (!NamedValue(u->name, u->conversionFactor, u->authority)) return false;
        unit = std::move(u);
        return true;
    }
    // ["," EXTENSION[name, name]]: null when absent.
    bool OptionalExtension(std::shared_ptr<WKTExtension>& extension) {
        if (!Optional("EXTENSION")) return true;
        auto e = std::make_shared<WKTExtension>();
        if (!(Name(e->name) && Comma() && Name(e->text) && Close(true))) return false;
        extension = std::move(e);
        return true;
    }
    bool ReadParameter(WKTParameter& p) {
        return Element("PARAMETER") && Name(p.name) && Comma() && Number(p.value) && Close(false);
    }

    // ---- coordinate systems ----

    bool ReadGeographic(WKTGeographicCS& cs) {
        return Name(cs.name) && Comma() && ReadDatum(cs.datum) && Comma() && ReadPrimeMeridian(cs.primeMeridian) &&
               Comma() && ReadUnit(cs.unit) && OptionalLinearUnit(cs.linearUnit) && OptionalTwinAxes(cs.axes) &&
               OptionalExtension(cs.extension) && OptionalAuthority(cs.authority) && Close(true);
    }
    bool ReadProjected(WKTProjectedCS& cs) {
        if (!(Name(cs.name) && Comma() && Element("GEOGCS") && ReadGeographic(cs.geographicCS) && Comma() &&
              Element("PROJECTION") && Name(cs.projection.name) && OptionalAuthority(cs.projection.authority) &&
              Close(!cs.projection.authority) && Comma()))
            return false;
        while (AtKeyword("PARAMETER")) {
            WKTParameter p;
            if (!(ReadParameter(p) && Comma())) return false;
            cs.parameters.push_back(std::move(p));
        }
        return ReadUnit(cs.unit) && OptionalTwinAxes(cs.axes) && OptionalExtension(cs.extension) &&
               OptionalAuthority(cs.authority) && Close(true);
    }
    bool ReadGeocentric(WKTGeocentricCS& cs) {
        if (!(Name(cs.name) && Comma() && ReadDatum(cs.datum) && Comma() && ReadPrimeMeridian(cs.primeMeridian) &&
              Comma() && ReadUnit(cs.unit)))
            return false;
        const std::size_t at = fAt;
        if (Comma() && AtKeyword("AXIS")) {
            for (std::size_t i = 0; i < cs.axes.size(); ++i)
                if ((i > 0 && !Comma()) || !ReadAxis(cs.axes[i])) return false;
        } else {
            fAt = at;
        }
        return OptionalAuthority(cs.authority) && Close(true);
    }
    bool ReadVertical(WKTVertCS& cs) {
        if (!(Name(cs.name) && Comma() && Element("VERT_DATUM") &&
              NamedValue(cs.datum.name, cs.datum.datumType, cs.datum.authority) && Comma() && ReadUnit(cs.unit)))
            return false;
        const std::size_t at = fAt;
        if (Comma() && AtKeyword("AXIS")) {
            auto axis = std::make_shared<WKTAxis>();
            if (!ReadAxis(*axis)) return false;
            cs.axis = std::move(axis);
        } else {
            fAt = at;
        }
        return OptionalAuthority(cs.authority) && Close(true);
    }
    bool ReadCompound(WKTCompdCS& cs) {
        return Name(cs.name) && Comma() && ReadCoordinateSystem(cs.head) && Comma() && ReadCoordinateSystem(cs.tail) &&
               OptionalAuthority(cs.authority) && Close(true);
    }
    bool ReadFitted(WKTFittedCS& cs) {
        return Name(cs.name) && Comma() && ReadMathTransform(cs.toBase) && Comma() && ReadCoordinateSystem(cs.base) &&
               Close(true);
    }
    bool ReadLocal(WKTLocalCS& cs) {
        if (!(Name(cs.name) && Comma() && Element("LOCAL_DATUM") &&
              NamedValue(cs.datum.name, cs.datum.datumType, cs.datum.authority) && Comma() && ReadUnit(cs.unit) &&
              Comma()))
            return false;
        do {
            WKTAxis axis;
            if (!ReadAxis(axis)) return false;
            cs.axes.push_back(std::move(axis));
        } while (MoreOf("AXIS"));
        return OptionalAuthority(cs.authority) && Close(true);
    }
    // Whether a comma and the keyword follow (the position then stands before the keyword);
    // otherwise the position stays where it was.
    bool MoreOf(const char* keyword) {
        const std::size_t at = fAt;
        if (Comma() && AtKeyword(keyword)) return true;
        fAt = at;
        return false;
    }

    // A new element of class T read into `slot` (left as it was when the element fails).
    template <class T, class Base>
    bool Make(std::shared_ptr<Base>& slot, bool (Reader::*read)(T&)) {
        auto element = std::make_shared<T>();
        if (!(this->*read)(*element)) return false;
        slot = std::move(element);
        return true;
    }

    bool ReadCoordinateSystem(std::shared_ptr<WKTCoordinateSystem>& slot) {
        const Nesting nesting(*this);
        if (fDepth > kMaxWKTNesting) return false;
        if (Element("GEOGCS")) return Make<WKTGeographicCS>(slot, &Reader::ReadGeographic);
        if (Element("PROJCS")) return Make<WKTProjectedCS>(slot, &Reader::ReadProjected);
        if (Element("GEOCCS")) return Make<WKTGeocentricCS>(slot, &Reader::ReadGeocentric);
        if (Element("VERT_CS")) return Make<WKTVertCS>(slot, &Reader::ReadVertical);
        if (Element("COMPD_CS")) return Make<WKTCompdCS>(slot, &Reader::ReadCompound);
        if (Element("FITTED_CS")) return Make<WKTFittedCS>(slot, &Reader::ReadFitted);
        if (Element("LOCAL_CS")) return Make<WKTLocalCS>(slot, &Reader::ReadLocal);
        return false;
    }

    // ---- math transforms ----

    bool ReadParameterMT(WKTParameterMT& mt) {
        if (!Name(mt.className)) return false;
        while (MoreOf("PARAMETER")) {
            WKTParameter p;
            if (!ReadParameter(p)) return false;
            mt.parameters.push_back(std::move(p));
        }
        return Close(true);
    }
    bool ReadConcatMT(WKTConcatMT& mt) {
        do {
            std::shared_ptr<WKTMathTransform> member;
            if (!ReadMathTransform(member)) return false;
            mt.transforms.push_back(std::move(member));
        } while (Comma());
        return Close(true);
    }
    bool ReadInverseMT(WKTInvMT& mt) { return ReadMathTransform(mt.transform) && Close(true); }
    bool ReadPassthroughMT(WKTPassthroughMT& mt) {
        return Integer(mt.index) && Comma() && ReadMathTransform(mt.transform) && Close(true);
    }

    bool ReadMathTransform(std::shared_ptr<WKTMathTransform>& slot) {
        const Nesting nesting(*this);
        if (fDepth > kMaxWKTNesting) return false;
        if (Element("PARAM_MT")) return Make<WKTParameterMT>(slot, &Reader::ReadParameterMT);
        if (Element("CONCAT_MT")) return Make<WKTConcatMT>(slot, &Reader::ReadConcatMT);
        if (Element("INVERSE_MT")) return Make<WKTInvMT>(slot, &Reader::ReadInverseMT);
        if (Element("PASSTHROUGH_MT")) return Make<WKTPassthroughMT>(slot, &Reader::ReadPassthroughMT);
        return false;
    }

    // One level of nesting for as long as it lives.
    class Nesting {
    public:
        explicit Nesting(Reader& reader) : fReader(reader) { ++fReader.fDepth; }
        ~Nesting() { --fReader.fDepth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
    private:
        Reader& fReader;
    };

    std::string_view fText;
    std::size_t fAt = 0;
    int fDepth = 0;
};

}  // namespace

std::shared_ptr<WKTCoordinateSystem> ParseWKT(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    return Reader(text).Parse();
}
