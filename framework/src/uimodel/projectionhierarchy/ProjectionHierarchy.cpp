/*
 * Builds the tree of projection classes, families and projections from the registry entries, puts
 * it in natural order and answers name queries on it. Build checks the synonym lists, creates the
 * classes, files the entries through AddProjection and sorts last, since Add only appends.
 * ContainerOf keeps an ordered list beside two name maps, and sorting touches the list alone. The
 * order comes from NaturalTextLess, which walks two texts in step and reads numbers through
 * NextSortToken. The unique-name functions hand one set of taken names from node to node, so a
 * projection filed in several places is listed once.
 */
#include "uimodel/projectionhierarchy/ProjectionHierarchy.h"

#include "uimodel/coreui/CoreUI.h"

#include "projection/classes/ProjectionClass.h"
#include "runtime/errors/Assertion.h"
#include "runtime/errors/ErrorMessages.h"

#include <algorithm>
#include <stdexcept>

namespace ProjectionHierarchy {

std::shared_ptr<Family> Object::AsFamily() {
    // Locking the weak pointer gives an empty result for a node no shared pointer holds, where
    // shared_from_this would throw; the cast then passes the empty pointer on.
    return std::dynamic_pointer_cast<Family>(weak_from_this().lock());
}

std::shared_ptr<Projection> Object::AsProjection() {
    return std::dynamic_pointer_cast<Projection>(weak_from_this().lock());
}

template <class Child>
void ContainerOf<Child>::Add(std::shared_ptr<Child> child) {
    fChildren.push_back(child);
    // The maps take the names as they are at this moment; emplace never replaces an entry, so a
    // lookup keeps finding the child added first.
    if (!fByLocalizedName.emplace(child->GetLocalizedName(), child).second)
        AssertionFailed(__FILE__, __LINE__, "Projection hierarchy items with duplicate localized names");
    if (!fByCanonicalName.emplace(child->GetCanonicalName(), child).second)
        AssertionFailed(__FILE__, __LINE__, "Projection hierarchy items with duplicate canonical names");
}

template <class Child>
std::shared_ptr<Child> ContainerOf<Child>::FindByCanonicalName(const NameRecord& name) const {
    const auto found = fByCanonicalName.find(name);
    return found == fByCanonicalName.end() ? nullptr : found->second;
}

template <class Child>
std::shared_ptr<Child> ContainerOf<Child>::FindByLocalizedName(const NameRecord& name) const {
    const auto found = fByLocalizedName.find(name);
    return found == fByLocalizedName.end() ? nullptr : found->second;
}

template <class Child>
void ContainerOf<Child>::Sort() {
    // Stable, so that names equal under the natural order keep the registry's order.
    std::stable_sort(fChildren.begin(), fChildren.end(),
                     [](const std::shared_ptr<Child>& a, const std::shared_ptr<Child>& b) {
                         // Compares the texts directly: NaturalLess takes pointers to Object, so
                         // calling it here would create two converted shared pointers for each
                         // comparison.
                         return NaturalTextLess(a->GetLocalizedName().view(), b->GetLocalizedName().view());
                     });
}

// The member templates are defined in this source file, so other files can link only against the
// instantiations named here; a container of another child type needs its own line.
template class ContainerOf<Class>;
template class ContainerOf<FamilyOrProjection>;
template class ContainerOf<Projection>;

// The base is initialised before fEntry, so secondName is read while entry still holds its
// pointer; the move comes after.
Projection::Projection(std::shared_ptr<const ProjectionManager::Entry> entry)
    : FamilyOrProjection(entry->secondName), fEntry(std::move(entry)) {}

NameRecord Projection::GetCanonicalName() const { return fEntry->name; }

Class::Class(std::shared_ptr<IProjectionClass> projectionClass)
    : Object(projectionClass->GetName()), fClass(std::move(projectionClass)) {}

NameRecord Class::GetCanonicalName() const { return fClass->GetName(); }

std::vector<NameRecord> Synonyms(const NameRecord& name) {
    std::vector<NameRecord> names;
    try {
        ProjectionManager::NamesOf(name, names);
    } catch (...) {
        // NamesOf may have added some names before it threw; clearing them makes a failure look
        // like an unknown name instead of a short synonym list.
        names.clear();
    }
    return names;
}

// The entries function asks the registry anew on each call and returns its own vector, so the two
// passes of Build do not share one.
CatalogueSource ProcessCatalogue() {
    return {[] {
                std::vector<std::shared_ptr<const ProjectionManager::Entry>> entries;
                ProjectionManager::GetAllDescriptors(entries);
                return entries;
            },
            Synonyms};
}

NameRecord JoinNames(const std::vector<NameRecord>& names) {
    NameRecord joined;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) joined.s += ", ";
        joined.s += names[i].s;
    }
    return joined;
}

// The lists are compared element by element, so the same names in another order also count as
// different. AddUniqueProjectionNames relies on this agreement, because it tests only the first
// synonym of a list.
void CheckSynonyms(const ProjectionManager::Entry& entry, const CatalogueSource& source) {
    const NameRecord& name = entry.name;
    const std::vector<NameRecord> list = source.synonyms(name);
    if (std::find(list.begin(), list.end(), name) == list.end())
        CoreUI::ShowError(UTF8String("Error"), UTF8String("ProjectionSynonyms(\"" + name.s +
                                                          "\") didn't return argument.  Returned:\n" +
                                                          JoinNames(list).s));
    for (const NameRecord& other : list) {
        if (other == name) continue;
        const std::vector<NameRecord> otherList = source.synonyms(other);
        if (otherList != list)
            CoreUI::ShowError(UTF8String("Error"),
                              UTF8String("ProjectionSynonyms output differs between synonyms:\nProjectionSynonyms(\"" +
                                         name.s + "\") returns: " + JoinNames(list).s + "\nBut ProjectionSynonyms(\"" +
                                         other.s + "\") returns: " + JoinNames(otherList).s));
    }
}

void AddProjection(const std::shared_ptr<const ProjectionManager::Entry>& entry, Root& root) {
    // The class is found by the name its class object reports, the same one
    // Class::GetCanonicalName returns, so root must hold its classes before any entry is filed.
    const std::shared_ptr<Class> projectionClass =
        root.FindByCanonicalName(entry->descriptor->GetProjectionClass()->GetName());
    if (!projectionClass) {
        AssertionFailed(__FILE__, __LINE__, "Projection with unrecognized class");
        return;
    }
    auto projection = std::make_shared<Projection>(entry);
    if (entry->group.empty()) {
        projectionClass->Add(projection);
        return;
    }
    std::shared_ptr<Family> family;
    // The first entry of a group finds no family and creates one; later entries of that group in
    // the same class find it through the map and join it. Families belong to one class, so the
    // same group name under two classes gives two families.
    if (const std::shared_ptr<FamilyOrProjection> found = projectionClass->FindByCanonicalName(entry->group))
        family = found->AsFamily();
    if (!family) {
        family = std::make_shared<Family>(entry->group);
        projectionClass->Add(family);
    }
    family->Add(projection);
}

std::shared_ptr<Root> Build(const CatalogueSource& source) {
    try {
        // The whole catalogue is checked before any node exists, so inconsistencies are shown
        // first; they do not stop the build.
        for (const auto& entry : source.entries()) CheckSynonyms(*entry, source);
    } catch (const ProjectionManagerError& e) {
        ErrorMessages::FatalError(ErrorMessages::FromException(e));
    }
    auto root = std::make_shared<Root>();
    // This order is final, as the root itself is not sorted below. ProjectionMenus pairs classes
    // with pop-ups by position, so a change here moves projections to other menus.
    for (auto make : {ProjectionClass::MakeCylindric, ProjectionClass::MakePseudocylindric, ProjectionClass::MakeConic,
                      ProjectionClass::MakeAzimuthal, ProjectionClass::MakeLenticular,
                      ProjectionClass::MakeMiscellaneous})
        root->Add(std::make_shared<Class>(make()));
    for (const auto& entry : source.entries()) AddProjection(entry, *root);
    // Sorting waits until every entry is filed, because a later Add would put its child at the end
    // regardless of the order.
    for (const std::shared_ptr<Class>& projectionClass : root->GetChildren()) {
        projectionClass->Sort();
        for (const std::shared_ptr<FamilyOrProjection>& child : projectionClass->GetChildren())
            if (const std::shared_ptr<Family> family = child->AsFamily()) family->Sort();
    }
    return root;
}

std::shared_ptr<Root> Build() { return Build(ProcessCatalogue()); }

bool IsRomanDigit(char c) noexcept {
    switch (c) {
    case 'C': case 'D': case 'I': case 'L': case 'M': case 'V': case 'X':
    case 'c': case 'd': case 'i': case 'l': case 'm': case 'v': case 'x': return true;
    default: return false;
    }
}

// Spaces, punctuation and the bytes of non-ASCII characters all end a run, so "III+IV" reads as 3,
// a plus sign and 4.
bool IsTokenEnd(char c) noexcept {
    return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
}

std::uint32_t RomanDigitValue(char c) {
    switch (c) {
    case 'C': case 'c': return 100;
    case 'D': case 'd': return 500;
    case 'I': case 'i': return 1;
    case 'L': case 'l': return 50;
    case 'M': case 'm': return 1000;
    case 'V': case 'v': return 5;
    case 'X': case 'x': return 10;
    default: throw std::invalid_argument("Only letters composing Roman numerals were supposed to be sent in here");
    }
}

std::uint32_t RomanNumeralValue(std::string_view run) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < run.size();) {
        const std::uint32_t v = RomanDigitValue(run[i]);
        // The last letter has no successor; 0 stands in for it, so that letter is always added.
        const std::uint32_t w = i + 1 < run.size() ? RomanDigitValue(run[i + 1]) : 0;
        if (v < w) {
            value += w - v;
            i += 2;
        } else {
            value += v;
            i += 1;
        }
    }
    return value;
}

SortToken NextSortToken(std::string_view text, std::size_t& cursor) {
    if (cursor >= text.size()) return {};
    const char first = text[cursor];
    if (first >= '0' && first <= '9') {
        std::uint32_t value = 0;
        // Leading zeros vanish in the value, so "07" and "7" give equal tokens. Unlike a Roman
        // run, digits may be followed directly by a letter.
        while (cursor < text.size() && text[cursor] >= '0' && text[cursor] <= '9')
            value = value * 10u + static_cast<std::uint32_t>(text[cursor++] - '0');
        return {TokenKind::kDecimal, value};
    }
    if (!IsRomanDigit(first)) return {};
    std::size_t end = cursor;
    bool upper = false;
    bool lower = false;
    while (end < text.size() && IsRomanDigit(text[end])) {
        (text[end] >= 'a' ? lower : upper) = true;
        ++end;
    }
    if (upper && lower) return {};
    // Keeps the start of an ordinary word from being read as a number: in "Conic" the run is "C",
    // and the "o" after it rejects the run.
    if (end < text.size() && !IsTokenEnd(text[end])) return {};
    const std::uint32_t value = RomanNumeralValue(text.substr(cursor, end - cursor));
    cursor = end;
    return {TokenKind::kRoman, value};
}

// Both cursors advance together, past a whole number or by one character. "Wagner V" comes before
// "Wagner IX" because 5 is below 9, although plain byte order would put "IX" first.
bool NaturalTextLess(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const SortToken ta = NextSortToken(a, i);
        const SortToken tb = NextSortToken(b, j);
        const bool na = ta.kind != TokenKind::kNone;
        const bool nb = tb.kind != TokenKind::kNone;
        if (na != nb) return na;
        if (na) {
            // A decimal number sorts before a Roman one at the same place: each text then reads
            // as one sequence of tokens, compared in order, which keeps the order a strict weak one.
            if (ta.kind != tb.kind) return ta.kind == TokenKind::kDecimal;
            if (ta.value != tb.value) return ta.value < tb.value;
            // NextSortToken has already moved both cursors past the equal numbers; going on to the
            // character comparison would skip text.
            continue;
        }
        const auto upper = [](char c) {
            // The unsigned type places non-ASCII bytes after all ASCII ones, whether or not char
            // is signed on the platform.
            return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        };
        const unsigned char ca = upper(a[i]);
        const unsigned char cb = upper(b[j]);
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    // Reached once a text is used up. "Eckert III" is less than "Eckert III+IV"; when both end
    // together the result is false, as a strict order requires.
    return i >= a.size() && j < b.size();
}

bool NaturalLess(const std::shared_ptr<Object>& a, const std::shared_ptr<Object>& b) {
    return NaturalTextLess(a->GetLocalizedName().view(), b->GetLocalizedName().view());
}

// A projection filed in several places is reported at the first one in child order, so after Build
// the sort decides which class and family the caller gets.
std::shared_ptr<Projection> FindProjection(const std::shared_ptr<Root>& root, const NameRecord& name,
                                           std::shared_ptr<Class>* classOut, std::shared_ptr<Family>* familyOut) {
    for (const std::shared_ptr<Class>& projectionClass : root->GetChildren()) {
        for (const std::shared_ptr<FamilyOrProjection>& child : projectionClass->GetChildren()) {
            if (const std::shared_ptr<Family> family = child->AsFamily()) {
                if (std::shared_ptr<Projection> found = family->FindByCanonicalName(name)) {
                    if (classOut) *classOut = projectionClass;
                    if (familyOut) *familyOut = family;
                    return found;
                }
            } else if (std::shared_ptr<Projection> projection = child->AsProjection();
                       projection && projection->GetCanonicalName() == name) {
                if (classOut) *classOut = projectionClass;
                if (familyOut) familyOut->reset();
                return projection;
            }
        }
    }
    return nullptr;
}

// A name the registry does not know has no synonyms, so nothing is inserted, not even the name
// itself.
void AddProjectionNames(const NameRecord& name, NameSet& names) {
    for (const NameRecord& synonym : Synonyms(name)) names.insert(synonym);
}

void AddUniqueProjectionNames(const std::shared_ptr<FamilyOrProjection>& child, std::vector<NameRecord>& out,
                              NameSet& taken) {
    if (const std::shared_ptr<Projection> projection = child->AsProjection()) {
        const std::vector<NameRecord> synonyms = Synonyms(projection->GetCanonicalName());
        // The test for an empty list must come first, as front() needs an element. With entries A
        // and B that both list {A, B}, A is appended and both are marked; B then finds its first
        // synonym A taken and is skipped.
        if (!synonyms.empty() && taken.count(synonyms.front()) == 0) {
            out.push_back(synonyms.front());
            taken.insert(synonyms.begin(), synonyms.end());
        }
    } else if (const std::shared_ptr<Family> family = child->AsFamily()) {
        for (const std::shared_ptr<Projection>& member : family->GetChildren()) AddUniqueProjectionNames(member, out, taken);
    }
}

void AddUniqueProjectionNames(const std::shared_ptr<Class>& projectionClass, std::vector<NameRecord>& out,
                              NameSet& taken) {
    for (const std::shared_ptr<FamilyOrProjection>& child : projectionClass->GetChildren())
        AddUniqueProjectionNames(child, out, taken);
}

void ListUniqueProjectionNames(const std::shared_ptr<Root>& root, const std::vector<NameRecord>& leaveOut,
                               std::vector<NameRecord>& out) {
    // The set is filled with the left-out names before the walk and shared by all classes. Names
    // already in out are not consulted, so only leaveOut can exclude them.
    NameSet taken;
    for (const NameRecord& name : leaveOut) AddProjectionNames(name, taken);
    for (const std::shared_ptr<Class>& projectionClass : root->GetChildren())
        AddUniqueProjectionNames(projectionClass, out, taken);
}

}  // namespace ProjectionHierarchy
