#pragma once
// The projection catalogue as a tree: a root ("All projections") holding the six projection
// classes in a fixed order, each class holding families and projections, each family holding
// projections. Every node has a localized name (its label) and a canonical name (its identity;
// for a projection, the name the registry knows it by). Children stand in a natural order that
// reads decimal and Roman numerals as numbers ("Eckert" lists I, II, III, III+IV, IV, V, VI).
//
// Built anew from the projection registry on every Build; nothing is cached. A registry entry
// stands once per registered name, so one projection may stand in several places (under each of
// its synonyms, in each family that lists it). Names are UTF8String records: the text and a
// 32-bit code (the header word; 0 for every catalogue name). No locks: a tree is built by one
// thread and only read afterwards.

#include "catalogue/registry/ProjectionRegistry.h"
#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

class IProjectionClass;

namespace ProjectionHierarchy {

using NameRecord = UTF8String;

// Orders names by their text alone (bytes; the code is ignored).
struct NameTextLess {
    bool operator()(const NameRecord& a, const NameRecord& b) const noexcept { return a.s < b.s; }
};
using NameSet = std::set<NameRecord, NameTextLess>;

class Family;
class Projection;

class Object : public std::enable_shared_from_this<Object> {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    virtual NameRecord GetCanonicalName() const = 0;
    const NameRecord& GetLocalizedName() const noexcept { return fLocalizedName; }
    // This node as a family or a projection; empty when it is of another kind (or not held by a
    // shared pointer).
    std::shared_ptr<Family> AsFamily();
    std::shared_ptr<Projection> AsProjection();

protected:
    explicit Object(NameRecord localizedName) : fLocalizedName(std::move(localizedName)) {}

private:
    NameRecord fLocalizedName;
};

// What a class holds: a family or a projection.
class FamilyOrProjection : public Object {
protected:
    using Object::Object;
};

// Children in order, with maps from localized and from canonical name (by text) to child. Within
// one container no two children should share a name text; Add reports a duplicate through the
// assertion handler and the map keeps the earlier child, while the list keeps both.
template <class Child>
class ContainerOf {
public:
    virtual ~ContainerOf() = default;

    void Add(std::shared_ptr<Child> child);
    // The child whose canonical name has this text, or empty.
    std::shared_ptr<Child> FindByCanonicalName(const NameRecord& name) const;
    std::shared_ptr<Child> FindByLocalizedName(const NameRecord& name) const;
    // Sorts the children by NaturalLess; the maps stay as they are.
    void Sort();
    const std::vector<std::shared_ptr<Child>>& GetChildren() const noexcept { return fChildren; }

private:
    std::vector<std::shared_ptr<Child>> fChildren;
    std::map<NameRecord, std::shared_ptr<Child>, NameTextLess> fByLocalizedName;
    std::map<NameRecord, std::shared_ptr<Child>, NameTextLess> fByCanonicalName;
};

class Projection final : public FamilyOrProjection {
public:
    // Localized name: the entry's short name.
    explicit Projection(std::shared_ptr<const ProjectionManager::Entry> entry);
    // The entry's registered name.
    NameRecord GetCanonicalName() const override;
    const std::shared_ptr<const ProjectionManager::Entry>& GetEntry() const noexcept { return fEntry; }

private:
    std::shared_ptr<const ProjectionManager::Entry> fEntry;
};

class Family final : public FamilyOrProjection, public ContainerOf<Projection> {
public:
    // The group name is both names.
    explicit Family(const NameRecord& groupName) : FamilyOrProjection(groupName), fGroupName(groupName) {}
    NameRecord GetCanonicalName() const override { return fGroupName; }

private:
    NameRecord fGroupName;
};

class Class final : public Object, public ContainerOf<FamilyOrProjection> {
public:
    explicit Class(std::shared_ptr<IProjectionClass> projectionClass);
    // The class object's name, asked anew.
    NameRecord GetCanonicalName() const override;
    const std::shared_ptr<IProjectionClass>& GetProjectionClass() const noexcept { return fClass; }

private:
    std::shared_ptr<IProjectionClass> fClass;
};

class Root final : public Object, public ContainerOf<Class> {
public:
    Root() : Object(NameRecord("All projections")) {}
    NameRecord GetCanonicalName() const override { return NameRecord("All Projections"); }
};

// Where a build reads the catalogue: the registry entries (fetched twice per build) and the
// synonyms of a registered name.
struct CatalogueSource {
    std::function<std::vector<std::shared_ptr<const ProjectionManager::Entry>>()> entries;
    std::function<std::vector<NameRecord>(const NameRecord&)> synonyms;
};
// The process's registry.
CatalogueSource ProcessCatalogue();

// The synonyms of a registered name in the process's registry (the menu names of the aspects it
// stands for, group parts removed, each once); empty for any other name. Never throws.
std::vector<NameRecord> Synonyms(const NameRecord& name);

// The whole catalogue, sorted: the six classes (Cylindric, Pseudocylindric, Conic, Azimuthal,
// Lenticular, Miscellaneous, in this order, even when empty) with every entry under its class
// and, when its group name is not empty, in that family. Each entry's synonyms are checked
// first (CheckSynonyms). A ProjectionManagerError while the entries are fetched or checked ends
// the process through ErrorMessages::FatalError with its text; an entry of another class is
// reported through the assertion handler and left out.
std::shared_ptr<Root> Build();
std::shared_ptr<Root> Build(const CatalogueSource& source);

// Files one entry under its class (and family) of `root`, as Build does.
void AddProjection(const std::shared_ptr<const ProjectionManager::Entry>& entry, Root& root);

// Shows an error box (caption "Error") for each inconsistency of the entry's synonym list: the
// list lacks the entry's own name, or a synonym's own list differs from it.
void CheckSynonyms(const ProjectionManager::Entry& entry, const CatalogueSource& source);

// The natural order of localized names: decimal and Roman numerals compare by value, a number
// before any other character at the same place, other characters by ASCII upper case; a text
// before a longer one that begins with it. Equal texts under this order may stand either way.
bool NaturalLess(const std::shared_ptr<Object>& a, const std::shared_ptr<Object>& b);
bool NaturalTextLess(std::string_view a, std::string_view b);

// The projection whose canonical name matches, searching the classes in order and in each its
// children in order (a family by its canonical-name map, by text; a projection by code and
// text); the first match wins. On a hit the out-parameters present get the class and the family
// (cleared for a projection directly in its class); on a miss they are left as they were.
std::shared_ptr<Projection> FindProjection(const std::shared_ptr<Root>& root, const NameRecord& name,
                                           std::shared_ptr<Class>* classOut, std::shared_ptr<Family>* familyOut);

// Inserts every synonym of `name` into `names`.
void AddProjectionNames(const NameRecord& name, NameSet& names);
// Appends the first synonym of each projection below the node whose synonyms `taken` does not
// hold yet, and then marks all its synonyms taken.
void AddUniqueProjectionNames(const std::shared_ptr<FamilyOrProjection>& child, std::vector<NameRecord>& out,
                              NameSet& taken);
void AddUniqueProjectionNames(const std::shared_ptr<Class>& projectionClass, std::vector<NameRecord>& out,
                              NameSet& taken);
// One name per catalogue projection (its first synonym), in catalogue order, leaving out the
// projections named (under any synonym) in `leaveOut`. Appends to `out`.
void ListUniqueProjectionNames(const std::shared_ptr<Root>& root, const std::vector<NameRecord>& leaveOut,
                               std::vector<NameRecord>& out);

// The texts joined with ", ", code 0.
NameRecord JoinNames(const std::vector<NameRecord>& names);

// The tokens of the natural order.
enum class TokenKind { kNone, kDecimal, kRoman };
struct SortToken {
    TokenKind kind = TokenKind::kNone;
    std::uint32_t value = 0;
};
// Reads the token at `cursor`: a run of digits (value wrapping at 32 bits), or a run of Roman
// letters of one case ended by neither a letter nor a digit; the cursor moves past a number.
// Anything else is kNone and leaves the cursor where it is.
SortToken NextSortToken(std::string_view text, std::size_t& cursor);
// C, D, I, L, M, V, X in either case.
bool IsRomanDigit(char c) noexcept;
// Whether a run ends before this character: not an ASCII letter or digit.
bool IsTokenEnd(char c) noexcept;
// C 100, D 500, I 1, L 50, M 1000, V 5, X 10; std::invalid_argument for any other character.
std::uint32_t RomanDigitValue(char c);
// The value of a run, a smaller letter before a larger one subtracting (I, I, X gives 10).
std::uint32_t RomanNumeralValue(std::string_view run);

}  // namespace ProjectionHierarchy
