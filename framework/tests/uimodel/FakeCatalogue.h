#pragma once
// A small registry of its own for the catalogue tests: entries of made-up descriptors under
// chosen classes, names, short names and groups, with synonym lists per name (each name is its
// own only synonym unless told otherwise). Entries come out in the order they were added.

#include "uimodel/projectionhierarchy/ProjectionHierarchy.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace UIModelTest {

class FakeCatalogue {
public:
    // Adds an entry for a new descriptor, or for the descriptor of `sameAs` (an earlier entry's
    // name) when given, as an aspect name of it.
    void Add(const std::string& className, const std::string& name, const std::string& shortName,
             const std::string& group, const std::string& sameAs = "");
    void SetSynonyms(const std::vector<std::string>& names);  // each of them lists all, in order
    void SetSynonymsOf(const std::string& name, const std::vector<std::string>& synonyms);

    ProjectionHierarchy::CatalogueSource Source() const;
    std::vector<ProjectionHierarchy::NameRecord> SynonymsOf(const ProjectionHierarchy::NameRecord& name) const;

private:
    std::vector<std::shared_ptr<const ProjectionManager::Entry>> fEntries;
    std::map<std::string, std::vector<std::string>> fSynonyms;
};

// The Part's examples: Eckert and Hufnagel families (Eckert IV also listed as Hufnagel VIII),
// Mollweide with its synonyms directly in its class, a conic without a group, and nothing in
// the cylindric and lenticular classes.
FakeCatalogue ExampleCatalogue();

}  // namespace UIModelTest
