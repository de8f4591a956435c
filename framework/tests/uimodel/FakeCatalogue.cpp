/*
 * Builds a small projection catalogue in memory for tests of the UI model. Add creates entries
 * over fake descriptors, the two setters record which names count as synonyms, and Source hands
 * both to ProjectionHierarchy as a pair of callbacks. These work on copies, so a catalogue has to
 * be filled before Source is called. Sharing a descriptor and being synonyms are recorded
 * separately, and neither implies the other.
 */
#include "FakeCatalogue.h"

#include "catalogue/registry/IProjectionDescriptor.h"
#include "projection/classes/ProjectionClass.h"

namespace UIModelTest {

namespace {

class FakeClass final : public IProjectionClass {
public:
    explicit FakeClass(std::string name) : fName(std::move(name)) {}
    const UTF8String& GetName() const override { return fName; }
    // Compares names and not objects, as each FakeDescriptor makes its own class object: two made
    // with "Conic" count as the same class.
    bool IsSame(const IProjectionClass& other) const override { return other.GetName() == fName; }

private:
    UTF8String fName;
};

class FakeDescriptor final : public IProjectionDescriptor {
public:
    FakeDescriptor(std::string className, std::string name, std::string shortName, std::string group)
        : fClass(std::make_shared<FakeClass>(std::move(className))), fName(std::move(name)),
          fShortName(std::move(shortName)), fGroup(std::move(group)) {}
    UTF8String GetNote() const override { return {}; }
    std::uint16_t GetKind() const override { return kKind; }
    UTF8String GetName() const override { return fName; }
    UTF8String GetShortName() const override { return fShortName; }
    UTF8String GetGroupName() const override { return fGroup; }
    std::shared_ptr<IProjectionClass> GetProjectionClass() const override { return fClass; }
    // These descriptors have no aspects, so code under test that asks for them has to cope with
    // null.
    std::shared_ptr<AspectList> GetAspectList() const override { return nullptr; }
    std::shared_ptr<IProjectionFactory> GetDefaultAspect() const override { return nullptr; }

private:
    std::shared_ptr<IProjectionClass> fClass;
    UTF8String fName, fShortName, fGroup;
};

}  // namespace

// With `sameAs` the entry shares the descriptor of an entry added before, while keeping its own
// names: "Hufnagel VIII" added as "Eckert IV" has a descriptor that still answers "Eckert IV", and
// className goes unused.
void FakeCatalogue::Add(const std::string& className, const std::string& name, const std::string& shortName,
                        const std::string& group, const std::string& sameAs) {
    std::shared_ptr<const IProjectionDescriptor> descriptor;
    // The loop runs to the end, so the last entry of that name wins. A name not found gives a new
    // descriptor without any error.
    for (const auto& entry : fEntries)
        if (!sameAs.empty() && entry->name.s == sameAs) descriptor = entry->descriptor;
    if (!descriptor) descriptor = std::make_shared<FakeDescriptor>(className, name, shortName, group);
    fEntries.push_back(std::make_shared<const ProjectionManager::Entry>(ProjectionManager::Entry{
        descriptor, {0}, UTF8String(name), UTF8String(shortName), UTF8String(group)}));
}

void FakeCatalogue::SetSynonyms(const std::vector<std::string>& names) {
    // Each name gets the full list, itself included, in place of any list it had.
    for (const std::string& name : names) fSynonyms[name] = names;
}

// Works in one direction: the names in `synonyms` get no list from this.
void FakeCatalogue::SetSynonymsOf(const std::string& name, const std::vector<std::string>& synonyms) {
    fSynonyms[name] = synonyms;
}

// A recorded list wins, even an empty one, and its names need not be in the catalogue. Without a
// list, a known name is its own sole synonym and an unknown one has none.
std::vector<ProjectionHierarchy::NameRecord> FakeCatalogue::SynonymsOf(const ProjectionHierarchy::NameRecord& name) const {
    std::vector<ProjectionHierarchy::NameRecord> out;
    if (const auto found = fSynonyms.find(name.s); found != fSynonyms.end()) {
        for (const std::string& synonym : found->second) out.emplace_back(synonym);
        return out;
    }
    for (const auto& entry : fEntries)
        if (entry->name.s == name.s) return {entry->name};
    return out;
}

ProjectionHierarchy::CatalogueSource FakeCatalogue::Source() const {
    return {[entries = fEntries] { return entries; },
            [self = *this](const ProjectionHierarchy::NameRecord& name) { return self.SynonymsOf(name); }};
}

FakeCatalogue ExampleCatalogue() {
    FakeCatalogue catalogue;
    // Entries stay in the order of adding, so the numerals reach the code under test unsorted, VI
    // first and III last.
    for (const char* n : {"VI", "III+IV", "I", "V", "II", "IV", "III"})
        catalogue.Add("Pseudocylindric", std::string("Eckert ") + n, n, "Eckert");
    catalogue.Add("Pseudocylindric", "Hufnagel XII", "XII", "Hufnagel");
    // Has to come after the Eckert entries, or "Eckert IV" would not be found and the two would
    // not share a descriptor.
    catalogue.Add("Pseudocylindric", "Hufnagel VIII", "VIII", "Hufnagel", "Eckert IV");
    catalogue.Add("Pseudocylindric", "Hufnagel II", "II", "Hufnagel");
    catalogue.Add("Pseudocylindric", "Hufnagel IX", "IX", "Hufnagel");
    catalogue.Add("Pseudocylindric", "Mollweide", "Mollweide", "");
    for (const char* n : {"Babinet", "elliptical", "homalographic", "homolographic"})
        catalogue.Add("Pseudocylindric", n, n, "", "Mollweide");
    catalogue.Add("Conic", "Bonne", "Bonne", "");
    catalogue.Add("Azimuthal", "Breusing harmonic", "harmonic", "Breusing");
    // Repeats as synonyms the names that share a descriptor above, since SynonymsOf does not look
    // at descriptors.
    catalogue.SetSynonyms({"Eckert IV", "Hufnagel VIII"});
    catalogue.SetSynonyms({"Mollweide", "Babinet", "elliptical", "homalographic", "homolographic"});
    return catalogue;
}

}  // namespace UIModelTest
