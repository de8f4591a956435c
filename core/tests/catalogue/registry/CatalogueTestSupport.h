#pragma once
// Test descriptors for private registries: each carries its aspects' names itself, and the
// registry reads them through TestAspectNames instead of through aspect lists.

#include "catalogue/registry/ProjectionRegistry.h"

#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace CatalogueTest {

using ProjectionManager::AspectNames;
using ProjectionManager::PositionedCreator;

class TestDescriptor : public IProjectionDescriptor {
public:
    TestDescriptor(UTF8String name, std::vector<AspectNames> aspects, UTF8String group = {}, UTF8String note = {})
        : fName(std::move(name)), fGroup(std::move(group)), fNote(std::move(note)), fAspects(std::move(aspects)) {}

    UTF8String GetNote() const override { return fNote; }
    std::uint16_t GetKind() const override { return kKind; }
    UTF8String GetName() const override { return fName; }
    UTF8String GetShortName() const override { return UTF8String("short " + fName.s); }
    UTF8String GetGroupName() const override { return fGroup; }
    std::shared_ptr<IProjectionClass> GetProjectionClass() const override { return nullptr; }
    std::shared_ptr<AspectList> GetAspectList() const override { return nullptr; }
    std::shared_ptr<IProjectionFactory> GetDefaultAspect() const override { return nullptr; }

    const std::vector<AspectNames>& Aspects() const { return fAspects; }

private:
    UTF8String fName;
    UTF8String fGroup;
    UTF8String fNote;
    std::vector<AspectNames> fAspects;
};

inline std::vector<AspectNames> TestAspectNames(const IProjectionDescriptor& descriptor) {
    return dynamic_cast<const TestDescriptor&>(descriptor).Aspects();
}

// One aspect whose default factory has these menu names (full name: "full " + menu name) and,
// optionally, alternative factories with theirs.
inline AspectNames Aspect(std::initializer_list<const char*> menus,
                          std::initializer_list<std::initializer_list<const char*>> alternatives = {}) {
    const auto names = [](std::initializer_list<const char*> list) {
        std::vector<AspectNames::Name> out;
        for (const char* m : list) out.push_back({UTF8String(m), UTF8String(std::string("full ") + m)});
        return out;
    };
    AspectNames aspect;
    aspect.names = names(menus);
    for (const auto& alternative : alternatives) aspect.alternatives.push_back(names(alternative));
    return aspect;
}

// Records the positions of creator calls; safe to read once the build is over.
struct CallLog {
    std::vector<std::uint32_t> calls;
    std::size_t CountOf(std::uint32_t position) const {
        std::size_t n = 0;
        for (std::uint32_t p : calls) n += (p == position);
        return n;
    }
};

// A creator of a plain test descriptor that logs its calls.
inline PositionedCreator Plain(std::uint32_t position, CallLog& log, const char* name, std::vector<AspectNames> aspects,
                               const char* group = "") {
    return {position, [&log, position, name, aspects, group] {
                log.calls.push_back(position);
                return std::make_unique<TestDescriptor>(UTF8String(name), aspects, UTF8String(group));
            }};
}

// A preset's creator: it looks its base up in the registry being built, as real presets do,
// and registers under its own name with the base's name as its note.
inline PositionedCreator Preset(std::uint32_t position, CallLog& log, const char* name, const char* base) {
    return {position, [&log, position, name, base] {
                log.calls.push_back(position);
                const auto found = ProjectionManager::FindDescriptor(UTF8String(base));
                return std::make_unique<TestDescriptor>(UTF8String(name), std::vector<AspectNames>{Aspect({name})},
                                                        UTF8String(), found->GetName());
            }};
}

inline std::vector<std::string> Texts(const std::vector<UTF8String>& names) {
    std::vector<std::string> out;
    for (const auto& n : names) out.push_back(n.s);
    return out;
}

}  // namespace CatalogueTest
