#pragma once
// The projection registry: the catalogue of every projection the program offers by name.
//
// Each catalogue entry is announced before the program starts by a creator registered at the
// entry's position. The registry calls the creators on its first use (the build), in position
// order, and files each descriptor under its names: the descriptor's own name and the menu names
// of its aspects' factories go into the primary map, names that only an alternative factory
// offers into the secondary map. A preset's creator looks its base up by name; when the base
// stands later it fails with code 1 and is called again in a later pass.
//
// The build belongs to the thread that runs it: creators calling back read the maps as filled so
// far, while any other thread waits for the build to end. Once built the maps never change and
// lookups take no lock. A build that meets a duplicate name refuses that descriptor whole and goes
// on; one whose remaining creators all fail with code 1 in a pass stops there. Either way the
// registry counts as built, and the operation that started the build throws the first such
// error; later operations answer from what was registered. Any other exception from a creator
// empties the registry, leaves it unbuilt (the next operation builds from scratch) and reaches
// the caller.
//
// Names are compared by their text, byte by byte as UTF-8, case-sensitive; the maps are ordered
// the same way (a prefix first). Registered names carry header 0.

#include "catalogue/registry/IProjectionDescriptor.h"
#include "catalogue/registry/ProjectionManagerError.h"

class Datum;
class IProjection;
class ProjectionParameterArray;

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Makes one new descriptor, owned by the caller. A preset's creator lets the registry's code-1
// error pass when its base is not registered yet.
using ProjectionCreator = std::function<std::unique_ptr<IProjectionDescriptor>()>;

// Appends a creator at its catalogue position (from 1). Called by the families' static
// registrations, in whatever order the files run; the build takes them in position order.
void RegisterProjectionCreator(std::uint32_t position, ProjectionCreator creator);

namespace ProjectionManager {

// What a registered name leads to.
struct Entry {
    std::shared_ptr<const IProjectionDescriptor> descriptor;
    // Indices into the descriptor's aspect list of the aspects offered under this name; the first
    // is the aspect the name stands for. An index may occur more than once.
    std::vector<std::uint64_t> aspects;
    UTF8String name;
    // The descriptor's short name for its main entry, the factory's full name for an aspect name.
    UTF8String secondName;
    // The group under which the name is listed.
    UTF8String group;
};

struct PositionedCreator {
    std::uint32_t position;
    ProjectionCreator create;
};

// The creators registered so far, in position order (registration order among equal positions).
std::vector<PositionedCreator> RegisteredCreators();

// The names the registry reads of one aspect entry: each menu name of the entry's default factory
// with its full name at the same position, then those of each alternative factory, in ascending
// order of their projection versions.
struct AspectNames {
    struct Name {
        UTF8String menu;
        UTF8String full;
    };
    std::vector<Name> names;
    std::vector<std::vector<Name>> alternatives;
};
using AspectNameReader = std::function<std::vector<AspectNames>(const IProjectionDescriptor&)>;

// Reads every aspect entry of the descriptor's aspect list, in list order.
std::vector<AspectNames> ReadAspectNames(const IProjectionDescriptor& descriptor);

// Splits a group prefix off a name: when the name's text holds a "/", the group becomes the text
// before the first one and the name the text after it, both with header 0; otherwise neither
// changes. "Hufnagel/Hufnagel I" is the name "Hufnagel I" in the group "Hufnagel".
void SplitGroupPrefix(UTF8String& name, UTF8String& group);

class Registry {
public:
    using CreatorSource = std::function<std::vector<PositionedCreator>()>;

    // A registry of these creators, taken at each build from `source`.
    Registry(CreatorSource source, AspectNameReader reader);
    explicit Registry(std::vector<PositionedCreator> creators, AspectNameReader reader = ReadAspectNames);
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The process's registry, built from the registered creators.
    static Registry& Process();

    // Each of these builds the registry first (see above). Lookups match the text exactly, in the
    // primary map and then in the secondary one; an unknown name throws code 1.
    std::shared_ptr<const Entry> FindEntry(const UTF8String& name);
    std::shared_ptr<const IProjectionDescriptor> FindDescriptor(const UTF8String& name);
    // Every entry of the primary map, in the maps' order: a descriptor appears once for its main
    // name and once for each name of its aspects. Names only alternative factories offer are not
    // listed.
    void GetAllDescriptors(std::vector<std::shared_ptr<const Entry>>& entries);

    // The menu names, group prefixes removed and each name once, of the aspects that a primary
    // name stands for; empty for any other name. It does not build the registry: before a build
    // it answers from the empty maps, while another thread builds it waits for the build.
    void NamesOf(const UTF8String& name, std::vector<UTF8String>& names);

    // True when both names are equal (text and header), or when the second is among NamesOf the
    // first. It builds the registry first. Not symmetric: only a primary name finds synonyms.
    bool NamesSameProjection(const UTF8String& first, const UTF8String& second);

    // A projection of the aspect a name stands for (the first aspect of its descriptor's list),
    // made by that aspect's factory with `datum` (present) and `parameters`, or, when none are
    // given, a copy of the factory's defaults (never the defaults themselves, which other
    // projections share). The centre is the factory's (ConstrainCenter) and serves as both
    // centres. An unknown name throws ProjectionManagerError 1; a descriptor without an aspect
    // ProjectionError 1; the factory's refusals pass through.
    std::shared_ptr<IProjection> CreateByName(const UTF8String& name, std::shared_ptr<const Datum> datum,
                                              std::shared_ptr<const ProjectionParameterArray> parameters);

private:
    using NameMap = std::map<std::string, std::shared_ptr<const Entry>>;

    // Runs `read` over the maps once they may be read: at once when built or when this thread is
    // building; otherwise after any running build (and, with `buildFirst`, after building).
    template <class Read>
    decltype(auto) Access(bool buildFirst, Read&& read);
    // The build, under fGuard; returns the error the starting operation throws, if any.
    std::optional<ProjectionManagerError> Build();
    // Files one descriptor, or returns the duplicate-name error and files nothing of it.
    std::optional<ProjectionManagerError> Register(const std::shared_ptr<const IProjectionDescriptor>& descriptor);
    std::shared_ptr<const Entry> Lookup(const UTF8String& name) const;
    void CollectNames(const Entry& entry, std::vector<UTF8String>& names) const;

    CreatorSource fSource;
    AspectNameReader fReader;

    std::mutex fGuard;  // held for the whole build
    std::atomic<bool> fBuilt{false};
    std::atomic<std::thread::id> fBuilder{};  // the thread running the build, if any

    NameMap fPrimary;
    NameMap fSecondary;
    // Every registered descriptor, in the order its creator succeeded.
    std::vector<std::shared_ptr<const IProjectionDescriptor>> fDescriptors;
};

// The operations of the process's registry; while a build runs on the calling thread (a creator
// calling back) they go to the registry being built, whichever it is.
std::shared_ptr<const Entry> FindEntry(const UTF8String& name);
std::shared_ptr<const IProjectionDescriptor> FindDescriptor(const UTF8String& name);
void GetAllDescriptors(std::vector<std::shared_ptr<const Entry>>& entries);
void NamesOf(const UTF8String& name, std::vector<UTF8String>& names);
bool NamesSameProjection(const UTF8String& first, const UTF8String& second);
std::shared_ptr<IProjection> CreateByName(const UTF8String& name, std::shared_ptr<const Datum> datum,
                                          std::shared_ptr<const ProjectionParameterArray> parameters);

}  // namespace ProjectionManager
