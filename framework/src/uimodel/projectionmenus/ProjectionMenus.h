#pragma once
// The projection menus: one pop-up per projection class holding that class's projections and,
// for each family, a sub-menu of the family's projections, all in catalogue order. Built once
// over the pop-ups the shell put into the menu bar; before a menu opens the set greys and
// unchecks its items (ResetChecks) and the active document view enables them and checks the
// projections of its selected maps (UpdateChecks). A chosen item gives the projection's
// canonical name. UI thread only.

#include "uimodel/menus/MenuModel.h"
#include "uimodel/projectionhierarchy/ProjectionHierarchy.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ProjectionMenus {
public:
    // One pop-up per projection class, in class order (Cylindric, Pseudocylindric, Conic,
    // Azimuthal, Lenticular, Miscellaneous). Builds the catalogue and fills the pop-ups. A count
    // that differs from the classes' is reported through the assertion handler; the classes
    // without a pop-up are left out, and pop-ups without a class stay empty.
    explicit ProjectionMenus(const std::vector<CoreUI::MenuHandle>& popUps);
    // The same over a catalogue already built, with the synonyms UpdateChecks expands names by.
    using SynonymsOf = std::function<std::vector<ProjectionHierarchy::NameRecord>(const ProjectionHierarchy::NameRecord&)>;
    ProjectionMenus(const std::vector<CoreUI::MenuHandle>& popUps, std::shared_ptr<ProjectionHierarchy::Root> catalogue,
                    SynonymsOf synonyms = ProjectionHierarchy::Synonyms);
    ProjectionMenus(const ProjectionMenus&) = delete;
    ProjectionMenus& operator=(const ProjectionMenus&) = delete;
    ~ProjectionMenus();

    // Destroys the current set, then builds a new one over the pop-ups and makes it current. When
    // the build throws there is no current set.
    static std::shared_ptr<ProjectionMenus> Rebuild(const std::vector<CoreUI::MenuHandle>& popUps);
    static std::shared_ptr<ProjectionMenus> Current();

    // Greys and unchecks every projection item and the family item above it.
    void ResetChecks();
    // Records whether a modifier key is down, then enables the items and checks those whose
    // projection (under any synonym of a name of `names`) is named: with a modifier down all are
    // enabled and none checked; with no names all stay grey; one name gives the system mark, two
    // or more the program's own; a family holding a checked item gets the program's own mark.
    void UpdateChecks(const ProjectionHierarchy::NameSet& names);
    // True when the command is one of this set's projection items.
    bool OwnsCommand(std::uint32_t command) const;
    // The registered name of the projection behind one of this set's items; code 0 and an empty
    // text for any other command.
    ProjectionHierarchy::NameRecord GetProjectionName(std::uint32_t command) const;

    // Whether a modifier key was down at the last UpdateChecks: the chosen projection then goes
    // to a new map instead of the selected ones.
    bool fModifierDown = false;

    const std::shared_ptr<ProjectionHierarchy::Root>& Catalogue() const noexcept { return fCatalogue; }
    const std::vector<std::shared_ptr<CoreUI::MenuItem>>& ProjectionItems() const noexcept { return fProjectionItems; }

private:
    void Fill(const std::vector<CoreUI::MenuHandle>& popUps);
    void AddChild(const std::shared_ptr<ProjectionHierarchy::FamilyOrProjection>& child, CoreUI::Menu& menu);

    std::shared_ptr<ProjectionHierarchy::Root> fCatalogue;
    SynonymsOf fSynonyms;
    std::vector<std::shared_ptr<CoreUI::Menu>> fClassMenus;
    std::vector<std::shared_ptr<CoreUI::MenuItem>> fProjectionItems;
};
