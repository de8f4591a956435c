/*
 * Turns the registry's entries into finished HTML pages, one per first menu name. MakeAll reads
 * all entries, first gathers which presets rest on which base, then gives each new page name to
 * PageHtml, which strings the sections together from the descriptor and the factory of the entry's
 * first aspect. The parameter table calls AcceptedValues, which knows nothing of a filter's
 * limits: it starts from the parameter's own value, tries others through Trial and closes in on
 * each limit by halving. Nothing is kept between calls; the only shared state is the registry
 * behind ProjectionManager.
 */
#include "catalogue/registry/ProjectionInfoPages.h"

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "projection/classes/ProjectionClass.h"
#include "projection/kit/ParameterReader.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ProjectionParameterValue.h"
#include "runtime/appinfo/WebText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace ProjectionInfoPages {
namespace {

// Text passes through here once, on its way into the markup. Joined returns text already escaped,
// so its callers must not escape it again.
std::string Html(const UTF8String& text) { return EscapeHTMLEntities(text).s; }
std::string Html(const std::string& text) { return Html(UTF8String(text)); }

// The shortest decimal form of `x` that reads back as `x`, without an exponent where the number
// is of a size people write out.
std::string Shortest(double x) {
    char text[64];
    // From 1e-6 up to 1e15 the digits count decimals (%f), outside that range significant figures
    // (%g), where a precision of 0 would only repeat 1. The longest plain text, a sign, 15 digits,
    // a point and 17 decimals, fits the buffer easily.
    const bool plain = x == 0 || (std::fabs(x) >= 1e-6 && std::fabs(x) < 1e15);
    for (int digits = plain ? 0 : 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, plain ? "%.*f" : "%.*g", digits, x);
        // Trying the precisions upwards makes the first match the shortest: 0.5 fails as a whole
        // number and returns as "0.5".
        if (std::strtod(text, nullptr) == x) return text;
    }
    // Reached by small plain numbers that 17 decimals cannot pin down; 17 significant figures read
    // back exactly for every finite double.
    std::snprintf(text, sizeof text, "%.17g", x);
    return text;
}

// Whether the parameter's filter takes a number (the parameter itself never changes).
class Trial {
public:
    explicit Trial(const ProjectionParameterValue& value) : fValue(value) {}
    bool Takes(double x) const { return kit::ParameterReader::FilterTakes(fValue, x); }

private:
    // A reference, so a Trial must not outlive the value it was made from.
    const ProjectionParameterValue& fValue;
};

// One end of the accepted interval around `inside` (accepted), looking towards `outside`
// (refused): the last number taken and the first refused, next to each other.
struct Edge {
    double taken, refused;
};

// Keeps one end accepted and the other refused while halving the gap, so the accepted values must
// form one interval around `inside`. For a whole number with 5 taken, 8 refused and 6 the limit,
// the middle 6.5 becomes 6 (taken), then 7 is refused, then 6.5 becomes 6 again, which is
// `inside`, and the search ends with 6 and 7.
Edge FindEdge(const Trial& trial, double inside, double outside, bool whole) {
    for (int step = 0; step < 200; ++step) {
        double middle = inside + (outside - inside) / 2;
        // Rounding towards `inside` keeps the trials whole and lets the middle fall on `inside`
        // once the ends are neighbours, which stops the loop.
        if (whole) middle = inside < outside ? std::floor(middle) : std::ceil(middle);
        if (middle == inside || middle == outside) break;
        (trial.Takes(middle) ? inside : outside) = middle;
    }
    return {inside, outside};
}

// The words for one end: the shorter of "at least 90" (the edge taken) and "above 89.99..."
// (the edge refused), so that both an inclusive and an exclusive limit read as written.
struct Limit {
    bool present = false;
    bool inclusive = true;
    std::string number;
};

Limit LimitOf(const Trial& trial, double inside, double far, bool whole) {
    // If even the far end is taken, this side counts as unlimited and the default Limit, not
    // present, says so.
    if (trial.Takes(far)) return {};
    const Edge edge = FindEdge(trial, inside, far, whole);
    const std::string taken = Shortest(edge.taken), refused = Shortest(edge.refused);
    // For an exclusive limit of 179 the ends are 178.99999999999997 and 179; the refused one is
    // shorter, so the page reads "below 179". Whole numbers use the taken end regardless of
    // length, giving "at most 6" rather than "below 7".
    if (whole || taken.size() <= refused.size()) return {true, true, taken};
    return {true, false, refused};
}

// Both DefaultText and AcceptedValues rely on this before they treat a text form as a single
// number; a new numeric kind has to be added here to get its zeros trimmed and its limits shown.
bool HoldsOneNumber(std::int32_t kind) {
    switch (kind) {
    case ProjectionParameterValue::kArcDistance:
    case ProjectionParameterValue::kWhole:
    case ProjectionParameterValue::kInteger:
    case ProjectionParameterValue::kReal:
    case ProjectionParameterValue::kDegrees:
    case ProjectionParameterValue::kRadians:
    case ProjectionParameterValue::kLatitude:
    case ProjectionParameterValue::kLongitude: return true;
    default: return false;
    }
}

bool IsWhole(std::int32_t kind) {
    return kind == ProjectionParameterValue::kWhole || kind == ProjectionParameterValue::kInteger;
}

// The parameter's own value as the page shows it: its text form without the trailing zeros of
// its twelve decimals.
std::string DefaultText(const ProjectionParameterValue& value) {
    std::string text = value.Format().s;
    // A choice's text form names its kind around the choice ("enumeration{Interpolation}").
    const std::string kind = value.XmlTypeName().s + "{";
    // For "enumeration{Interpolation}" the prefix has 12 characters and the whole text 26, so the
    // 13 characters between the braces remain.
    if (text.size() > kind.size() && text.compare(0, kind.size(), kind) == 0 && text.back() == '}')
        return text.substr(kind.size(), text.size() - kind.size() - 1);
    if (!HoldsOneNumber(value.GetKind())) return text;
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return text;
    // The decimals end at the first non-digit, so whatever follows the number, such as a unit, is
    // kept: 12.500000000000 shrinks to 12.5 and 90.000000000000 to 90, each with its tail put
    // back.
    std::size_t end = point + 1;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    std::size_t last = end;
    while (last > point + 1 && text[last - 1] == '0') --last;
    if (last == point + 1) --last;  // no decimal left: the point goes too
    return text.substr(0, last) + text.substr(end);
}

// The number a parameter's text form starts with; NaN when it starts with none.
double LeadingNumber(const std::string& text) {
    char* end = nullptr;
    const double x = std::strtod(text.c_str(), &end);
    // strtod stops at the first character that does not belong to the number, so a trailing unit
    // does no harm. The NaN makes AcceptedValues give up through its isfinite test.
    return end == text.c_str() ? std::nan("") : x;
}

std::string PropertiesOf(const IProjectionFactory& factory) {
    std::vector<std::string> words;
    if (factory.IsEqualArea()) words.emplace_back("equal-area");
    if (factory.IsConformal()) words.emplace_back("conformal");
    if (factory.IsEquidistant()) words.emplace_back("equidistant");
    if (words.empty()) return "A compromise: neither equal-area nor conformal.";
    std::string text = words.front();
    // The last word is joined by " and ", earlier ones by a comma: equal-area and equidistant give
    // "Equal-area and equidistant."
    for (std::size_t i = 1; i < words.size(); ++i) text += (i + 1 == words.size() ? " and " : ", ") + words[i];
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text + ".";
}

std::string ParametersOf(const IProjectionFactory& factory) {
    const auto defaults = factory.GetDefaultValues();
    std::string rows;
    if (defaults)
        for (std::uint64_t i = 0; i < defaults->Count(); ++i) {
            // Hidden parameters get no row. If all are hidden, or the factory has no defaults,
            // `rows` stays empty and the sentence below replaces the table.
            if (!defaults->IsVisible(static_cast<std::uint16_t>(i))) continue;
            const ProjectionParameterValue& value = *defaults->Value(i);
            rows += "  <tr><td>" + Html(value.GetLabel()) + "</td><td>" + Html(DefaultText(value)) + "</td><td>" +
                    Html(AcceptedValues(value)) + "</td></tr>\n";
        }
    if (rows.empty()) return "<p>None: the projection has no parameter to set.</p>\n";
    return "<table border=\"1\">\n  <tr><th>Parameter</th><th>Default</th><th>Accepted values</th></tr>\n" + rows +
           "</table>\n";
}

// Items go in as they are, so callers pass finished HTML.
std::string ListOf(const std::vector<std::string>& items) {
    std::string list = "<ul>\n";
    for (const std::string& item : items) list += "  <li>" + item + "</li>\n";
    return list + "</ul>\n";
}

std::string Joined(const std::vector<UTF8String>& names) {
    std::string text;
    for (const UTF8String& name : names) text += (text.empty() ? "" : ", ") + Html(name);
    return text;
}

// `names` must hold at least one name, since PageHtml takes its front as the title. `entry` is not
// owned; the vector of entries in MakeAll keeps it alive.
struct PageInput {
    const ProjectionManager::Entry* entry;
    std::vector<UTF8String> names;   // the entry's names; the first is the page's
    std::vector<UTF8String> presets;
    UTF8String picture;
};

std::string PageHtml(const PageInput& in) {
    const ProjectionManager::Entry& entry = *in.entry;
    const IProjectionDescriptor& descriptor = *entry.descriptor;
    const UTF8String& title = in.names.front();
    std::string page = "<html>\n<!-- Made by Lumora 3 from its projection catalogue -->\n<head>\n"
                       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<title>" +
                       Html(title) + "</title>\n</head>\n<body>\n<h1>" + Html(title) + "</h1>\n";
    if (!in.picture.s.empty())
        page += "<p><img src=\"" + Html(in.picture) + "\" alt=\"The world in the " + Html(title) + " projection\"></p>\n";
    if (in.names.size() > 1)
        page += "<p>Also listed as: " + Joined(std::vector<UTF8String>(in.names.begin() + 1, in.names.end())) + ".</p>\n";
    page += "<p>Class: " + Html(descriptor.GetProjectionClass()->GetName()) + ".";
    if (!entry.group.s.empty()) page += " Family: " + Html(entry.group) + ".";
    if (!descriptor.GetNote().s.empty()) page += " A preset of the " + Html(descriptor.GetNote()) + " projection.";
    page += "</p>\n";

    const auto aspects = descriptor.GetAspectList();
    // The aspect the entry's name stands for supplies the properties and parameters, and gets the
    // "(this page)" mark below.
    const std::uint64_t index = entry.aspects.empty() ? 0 : entry.aspects.front();
    const auto factory = aspects ? aspects->At(index) : nullptr;
    // Without an aspect list or a factory the page simply lacks these two sections.
    if (factory) {
        page += "<h2>Properties</h2>\n<p>" + Html(PropertiesOf(*factory)) + "</p>\n";
        page += "<h2>Parameters</h2>\n" + ParametersOf(*factory);
    }
    const std::vector<ProjectionManager::AspectNames> aspectNames = ProjectionManager::ReadAspectNames(descriptor);
    if (!aspectNames.empty()) {
        std::vector<std::string> items;
        for (std::size_t k = 0; k < aspectNames.size(); ++k) {
            std::vector<UTF8String> menu;
            for (const auto& name : aspectNames[k].names) menu.push_back(name.menu);
            std::string item = menu.empty() ? std::string("(unnamed)") : Joined(menu);
            if (k == index) item += " (this page)";
            items.push_back(item);
        }
        page += "<h2>Aspects</h2>\n" + ListOf(items);
    }
    if (!in.presets.empty()) {
        std::vector<std::string> items;
        for (const UTF8String& preset : in.presets) items.push_back(Html(preset));
        page += "<h2>Presets</h2>\n" + ListOf(items);
    }
    return page + "</body>\n</html>\n";
}

}  // namespace

UTF8String AcceptedValues(const ProjectionParameterValue& value) {
    const std::int32_t kind = value.GetKind();
    if (!HoldsOneNumber(kind)) return {};
    const Trial trial(value);
    const bool whole = IsWhole(kind);
    const double own = LeadingNumber(value.Format().s);
    // The own value is the starting point of both searches, so it has to be a finite number that
    // the filter takes.
    if (!std::isfinite(own) || !trial.Takes(own)) return {};
    // Limits beyond these bounds go unnoticed: a whole number is tried up to the largest 32-bit
    // integer, others up to 1e15.
    const double far = whole ? 2147483647.0 : 1e15;
    const Limit low = LimitOf(trial, own, -far, whole), high = LimitOf(trial, own, far, whole);
    if (!low.present && !high.present) return UTF8String("any");
    if (!low.present) return UTF8String((high.inclusive ? "at most " : "below ") + high.number);
    if (!high.present) return UTF8String((low.inclusive ? "at least " : "above ") + low.number);
    // "from ... to ..." is kept for two inclusive ends; 0 included and 90 excluded reads "at least
    // 0 and below 90".
    if (low.inclusive && high.inclusive) return UTF8String("from " + low.number + " to " + high.number);
    return UTF8String((low.inclusive ? "at least " : "above ") + low.number + " and " +
                      (high.inclusive ? "at most " : "below ") + high.number);
}

std::vector<Page> MakeAll(const PictureOf& picture) {
    std::vector<std::shared_ptr<const ProjectionManager::Entry>> entries;
    ProjectionManager::GetAllDescriptors(entries);
    std::map<std::string, std::vector<UTF8String>> presets;  // by the base's name
    // A separate pass, because in name order a preset may come after its base, whose page would
    // then be written with an incomplete list.
    for (const auto& entry : entries) {
        const UTF8String base = entry->descriptor->GetNote();
        // A descriptor has further entries for its aspects' names; counting just the one under its
        // own name lists each preset once.
        if (!base.s.empty() && entry->name.s == entry->descriptor->GetName().s) presets[base.s].push_back(entry->name);
    }
    std::vector<Page> pages;
    std::set<std::string> made;
    for (const auto& entry : entries) {
        std::vector<UTF8String> names;
        ProjectionManager::NamesOf(entry->name, names);
        // Several entries can lead to the same first name. The set lets the first of them write
        // the page and skips the rest.
        if (names.empty() || !made.insert(names.front().s).second) continue;
        PageInput in{entry.get(), names, {}, picture ? picture(names.front()) : UTF8String()};
        // Looked up by the descriptor's name, not the entry's, so pages of single aspects list the
        // presets too.
        if (const auto found = presets.find(entry->descriptor->GetName().s); found != presets.end())
            in.presets = found->second;
        pages.push_back({names.front(), UTF8String(EscapeForURL(names.front()).s + ".html"), UTF8String(PageHtml(in))});
    }
    return pages;
}

}  // namespace ProjectionInfoPages
