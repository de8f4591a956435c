/*
 * Collects projection creators at program start and turns them into name maps on first use. Static
 * registrations fill one list; Registry::Process draws on it, and the lookups that need a built
 * registry go through Access, which runs Build under the lock if nobody has yet. Build calls the
 * creators in passes and hands each descriptor to Register, which checks all its names before
 * filing them. Creators may call the free functions at the end while a build runs; the
 * thread-local tBuilding leads them to the right registry, and Access lets the building thread
 * through without the lock.
 */
#include "catalogue/registry/ProjectionRegistry.h"

#include "catalogue/aspects/AspectList.h"
#include "projection/object/IProjection.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projectionbase/ProjectionError.h"
#include "runtime/errors/Assertion.h"

#include <algorithm>
#include <utility>

namespace {

// Filled by static registrations before the program starts, read afterwards.
std::vector<ProjectionManager::PositionedCreator>& CreatorList() {
    // A local static is constructed on first use, so registrations from other files find it ready
    // in whatever order the files are initialized.
    static std::vector<ProjectionManager::PositionedCreator> list;
    return list;
}

// Build sorts again although RegisteredCreators has sorted, because a Registry may be given a
// source of its own in any order.
void SortByPosition(std::vector<ProjectionManager::PositionedCreator>& creators) {
    std::stable_sort(creators.begin(), creators.end(),
                     [](const auto& a, const auto& b) { return a.position < b.position; });
}

// The registry whose build runs on this thread, if any.
thread_local ProjectionManager::Registry* tBuilding = nullptr;

// Without tBuilding, a preset's creator run by a separately made Registry would look up its base
// in the process's registry.
ProjectionManager::Registry& Current() {
    return tBuilding ? *tBuilding : ProjectionManager::Registry::Process();
}

bool IsEmptyName(const UTF8String& name) {
    return name.header == 0 && name.empty();
}

}  // namespace

// A registry already built does not see creators added later.
void RegisterProjectionCreator(std::uint32_t position, ProjectionCreator creator) {
    CreatorList().push_back({position, std::move(creator)});
}

namespace ProjectionManager {

std::vector<PositionedCreator> RegisteredCreators() {
    std::vector<PositionedCreator> creators = CreatorList();
    SortByPosition(creators);
    return creators;
}

void SplitGroupPrefix(UTF8String& name, UTF8String& group) {
    const std::size_t slash = name.s.find('/');
    if (slash == std::string::npos) return;
    // The group is cut out first, since the next line overwrites the text both come from. Only the
    // first slash counts: "A/B/C" becomes "B/C" in group "A".
    group = UTF8String(name.s.substr(0, slash));
    name = UTF8String(name.s.substr(slash + 1));
}

Registry::Registry(CreatorSource source, AspectNameReader reader)
    : fSource(std::move(source)), fReader(std::move(reader)) {}

// The source returns a fresh copy each time, so a build that failed can start over with the same
// creators.
Registry::Registry(std::vector<PositionedCreator> creators, AspectNameReader reader)
    : fSource([creators = std::move(creators)] { return creators; }), fReader(std::move(reader)) {}

Registry& Registry::Process() {
    static Registry registry{CreatorSource(&RegisteredCreators), AspectNameReader(&ReadAspectNames)};
    return registry;
}

template <class Read>
decltype(auto) Registry::Access(bool buildFirst, Read&& read) {
    // The acquire pairs with the release at the end of Build, so a thread that sees fBuilt set
    // also sees the filled maps. The relaxed read of fBuilder is enough because a thread can find
    // its own id there only if it stored it itself. That thread already holds fGuard and would
    // deadlock by locking it again.
    if (fBuilt.load(std::memory_order_acquire) || fBuilder.load(std::memory_order_relaxed) == std::this_thread::get_id())
        return read();
    const std::lock_guard lock(fGuard);
    // Checked again under the lock, as another thread may have finished the build while this one
    // waited.
    if (buildFirst && !fBuilt.load(std::memory_order_relaxed)) {
        if (std::optional<ProjectionManagerError> error = Build()) throw *error;
    }
    return read();
}

std::optional<ProjectionManagerError> Registry::Build() {
    // This thread owns the build until it ends, however it ends.
    struct Ownership {
        Registry& registry;
        // Kept and put back afterwards, so that a creator which sets off the build of another
        // registry returns to this one.
        Registry* previous = tBuilding;
        explicit Ownership(Registry& r) : registry(r) {
            registry.fBuilder.store(std::this_thread::get_id(), std::memory_order_relaxed);
            tBuilding = &registry;
        }
        ~Ownership() {
            tBuilding = previous;
            // The default id belongs to no running thread, so the shortcut in Access matches
            // nobody between builds.
            registry.fBuilder.store(std::thread::id(), std::memory_order_relaxed);
        }
    } ownership(*this);

    std::optional<ProjectionManagerError> firstError;
    try {
        std::vector<PositionedCreator> creators = fSource();
        SortByPosition(creators);
        // These pointers lead into `creators`, which therefore must neither change nor go away
        // before the passes end.
        std::vector<const ProjectionCreator*> work;
        for (const PositionedCreator& c : creators) work.push_back(&c.create);
        std::vector<const ProjectionCreator*> retry;
        // If a preset stands at 1 and its base at 2, the first pass defers the preset and files
        // the base; one retry out of two is progress, so a second pass calls the preset again and
        // succeeds.
        while (!work.empty()) {
            std::optional<ProjectionManagerError> firstDeferral;
            for (const ProjectionCreator* create : work) {
                std::unique_ptr<IProjectionDescriptor> made;
                try {
                    made = (*create)();
                } catch (const ProjectionManagerError& e) {
                    // Only a missing name is worth another try. Any other code goes to the outer
                    // handler, which empties the registry.
                    if (e.Code() != ProjectionManagerError::kNoSuchName) throw;
                    retry.push_back(create);
                    if (!firstDeferral) firstDeferral = e;
                    continue;
                }
                LUM_ASSERT(made);
                if (!made) continue;
                // A refused descriptor is not retried, so it counts as progress for the test
                // below; just the first refusal is kept.
                if (std::optional<ProjectionManagerError> refusal = Register(std::move(made)); refusal && !firstError)
                    firstError = std::move(refusal);
            }
            // A pass in which every remaining creator waited for a name would only repeat itself.
            if (retry.size() == work.size()) {
                // An earlier duplicate-name error takes precedence over the missing name.
                if (!firstError) firstError = std::move(firstDeferral);
                break;
            }
            // The deferred creators, still in position order, become the next pass.
            work.swap(retry);
            retry.clear();
        }
    } catch (...) {
        // What was filed so far has to go, or the next build would meet its own names as
        // duplicates.
        fPrimary.clear();
        fSecondary.clear();
        fDescriptors.clear();
        throw;
    }
    fBuilt.store(true, std::memory_order_release);
    return firstError;
}

std::optional<ProjectionManagerError> Registry::Register(const std::shared_ptr<const IProjectionDescriptor>& descriptor) {
    const UTF8String name = descriptor->GetName();
    const UTF8String group = descriptor->GetGroupName();
    const std::vector<AspectNames> aspects = fReader(*descriptor);

    // Everything is checked before anything is filed, so a refused descriptor leaves no trace.
    NameMap primary;
    NameMap secondary;
    // Looks in the names already filed and in those this descriptor is about to add, so clashes
    // within the descriptor show up too.
    const auto taken = [](const NameMap& a, const NameMap& b, const std::string& text) -> const Entry* {
        if (auto it = a.find(text); it != a.end()) return it->second.get();
        if (auto it = b.find(text); it != b.end()) return it->second.get();
        return nullptr;
    };
    std::vector<std::uint64_t> mainAspects;
    for (std::uint64_t i = 0; i < aspects.size(); ++i) {
        for (const AspectNames::Name& n : aspects[i].names) {
            UTF8String menu = n.menu;
            UTF8String menuGroup = group;
            SplitGroupPrefix(menu, menuGroup);
            // An aspect with no menu name of its own, or with the descriptor's name, is offered
            // under the descriptor's main entry.
            if (IsEmptyName(menu) || menu == name) {
                mainAspects.push_back(i);
            } else if (const Entry* owner = taken(fPrimary, primary, menu.s)) {
                // The same name from two aspects of one descriptor is no clash: if aspects 0 and 1
                // both offer "X", the entry "X" stands for 0 alone and 1 joins the main entry.
                if (owner->descriptor != descriptor) return ProjectionManagerError(ProjectionManagerError::kDuplicateName, menu);
                mainAspects.push_back(i);
            } else {
                primary.emplace(menu.s, std::make_shared<const Entry>(Entry{descriptor, {i}, menu, n.full, menuGroup}));
            }
        }
        // An alternative factory's name goes in only where no name stands yet; it never clashes.
        for (const std::vector<AspectNames::Name>& alternative : aspects[i].alternatives) {
            for (const AspectNames::Name& n : alternative) {
                UTF8String menu = n.menu;
                UTF8String menuGroup = group;
                SplitGroupPrefix(menu, menuGroup);
                if (IsEmptyName(menu) || menu == name) continue;
                if (taken(fPrimary, primary, menu.s) || taken(fSecondary, secondary, menu.s)) continue;
                secondary.emplace(menu.s, std::make_shared<const Entry>(Entry{descriptor, {i}, menu, n.full, menuGroup}));
            }
        }
    }
    // Without an aspect under its own name the descriptor is reachable only by its aspects' names.
    if (!mainAspects.empty()) {
        // Aspect names equal to the descriptor's own were never added to `primary`, so a hit here
        // normally belongs to another descriptor.
        if (taken(fPrimary, primary, name.s)) return ProjectionManagerError(ProjectionManagerError::kDuplicateName, name);
        primary.emplace(name.s, std::make_shared<const Entry>(
                                    Entry{descriptor, std::move(mainAspects), name, descriptor->GetShortName(), group}));
    }
    // merge moves the nodes over and leaves behind any key already present; the checks above have
    // ruled that out.
    fPrimary.merge(primary);
    fSecondary.merge(secondary);
    fDescriptors.push_back(descriptor);
    return std::nullopt;
}

std::shared_ptr<const Entry> Registry::Lookup(const UTF8String& name) const {
    // The primary map comes first, so a primary name filed later hides an equal secondary one.
    if (auto it = fPrimary.find(name.s); it != fPrimary.end()) return it->second;
    if (auto it = fSecondary.find(name.s); it != fSecondary.end()) return it->second;
    throw ProjectionManagerError(ProjectionManagerError::kNoSuchName, name);
}

std::shared_ptr<const Entry> Registry::FindEntry(const UTF8String& name) {
    return Access(true, [&] { return Lookup(name); });
}

std::shared_ptr<const IProjectionDescriptor> Registry::FindDescriptor(const UTF8String& name) {
    return Access(true, [&] { return Lookup(name)->descriptor; });
}

void Registry::GetAllDescriptors(std::vector<std::shared_ptr<const Entry>>& entries) {
    Access(true, [&] {
        // Cleared only once the maps may be read, so a build error leaves the caller's list as it
        // was.
        entries.clear();
        entries.reserve(fPrimary.size());
        for (const auto& [text, entry] : fPrimary) entries.push_back(entry);
    });
}

// Asks the reader again instead of storing the names, hence the range check on the indices, which
// date from the build.
void Registry::CollectNames(const Entry& entry, std::vector<UTF8String>& names) const {
    const std::vector<AspectNames> aspects = fReader(*entry.descriptor);
    for (std::uint64_t i : entry.aspects) {
        if (i >= aspects.size()) continue;
        for (const AspectNames::Name& n : aspects[i].names) {
            UTF8String menu = n.menu;
            UTF8String group;
            SplitGroupPrefix(menu, group);
            // Each name once, where it first occurs.
            if (std::find(names.begin(), names.end(), menu) == names.end()) names.push_back(std::move(menu));
        }
    }
}

void Registry::NamesOf(const UTF8String& name, std::vector<UTF8String>& names) {
    Access(false, [&] {
        names.clear();
        if (auto it = fPrimary.find(name.s); it != fPrimary.end()) CollectNames(*it->second, names);
    });
}

bool Registry::NamesSameProjection(const UTF8String& first, const UTF8String& second) {
    if (first == second) return true;
    // An empty read, just to start the build, since NamesOf does not. Two equal names have already
    // returned true above, registered or not.
    Access(true, [] {});
    std::vector<UTF8String> names;
    NamesOf(first, names);
    return std::find(names.begin(), names.end(), second) != names.end();
}

std::shared_ptr<IProjection> Registry::CreateByName(const UTF8String& name, std::shared_ptr<const Datum> datum,
                                                   std::shared_ptr<const ProjectionParameterArray> parameters) {
    const std::shared_ptr<const IProjectionDescriptor> descriptor = FindDescriptor(name);
    const std::shared_ptr<AspectList> aspects = descriptor ? descriptor->GetAspectList() : nullptr;
    const std::shared_ptr<IProjectionFactory> factory = aspects ? aspects->At(0) : nullptr;
    // Covers a missing descriptor, aspect list or factory alike.
    if (!factory) throw ProjectionError(ProjectionError::kMissingDependency);
    if (!parameters) {
        const std::shared_ptr<const ProjectionParameterArray> defaults = factory->GetDefaultValues();
        parameters = defaults ? defaults->Clone() : std::make_unique<ProjectionParameterArray>();
    }
    ProjectionCenter center;
    // The centre depends on the parameters, so it is settled after the defaults are filled in and
    // before the next line moves them away.
    factory->ConstrainCenter(center, *parameters);
    return factory->Create(std::move(datum), center, center, std::move(parameters));
}

std::shared_ptr<const Entry> FindEntry(const UTF8String& name) {
    return Current().FindEntry(name);
}

std::shared_ptr<const IProjectionDescriptor> FindDescriptor(const UTF8String& name) {
    return Current().FindDescriptor(name);
}

void GetAllDescriptors(std::vector<std::shared_ptr<const Entry>>& entries) {
    Current().GetAllDescriptors(entries);
}

void NamesOf(const UTF8String& name, std::vector<UTF8String>& names) {
    Current().NamesOf(name, names);
}

// Called by a creator during a build, this finds only the synonyms filed so far.
bool NamesSameProjection(const UTF8String& first, const UTF8String& second) {
    return Current().NamesSameProjection(first, second);
}

std::shared_ptr<IProjection> CreateByName(const UTF8String& name, std::shared_ptr<const Datum> datum,
                                          std::shared_ptr<const ProjectionParameterArray> parameters) {
    return Current().CreateByName(name, std::move(datum), std::move(parameters));
}

}  // namespace ProjectionManager
