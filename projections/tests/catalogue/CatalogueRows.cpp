/*
 * Checks hand-written table rows against the live projection registry, with one parameterised test
 * run per row. A row passes through Family, which completes it, then through RowName, which names
 * its test, and then through the test body. The body finds the descriptor by the row's first name,
 * walks its aspects in list order and hands each factory to the helpers in the unnamed namespace
 * for flags, extent and the projection it makes. Size assertions come before the indexing that
 * relies on them. ExpectUnregistered stands apart and checks the opposite case, names that must
 * not resolve.
 */
#include "CatalogueRows.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/IProjectionDescriptor.h"
#include "catalogue/registry/ProjectionManagerError.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "evaluation/interruption/IInterruption.h"
#include "projection/classes/ProjectionClass.h"
#include "projection/object/IProjection.h"
#include "projection/parameters/IntegerParameterValues.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ScalarParameterValues.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <typeinfo>

namespace CatalogueRows {

// The pointer is stored as given, not the text, so the class name must outlive the returned rows;
// a string literal does. A row that already names a class keeps it.
std::vector<Entry> Family(const char* projectionClass, std::vector<Entry> rows) {
    for (Entry& row : rows)
        if (!row.projectionClass) row.projectionClass = projectionClass;
    return rows;
}

void PrintTo(const Entry& row, std::ostream* out) { *out << row.position << " " << row.name; }

// GoogleTest takes only letters, digits and underscores in these names and needs them unique
// within a suite, so the position is used: position 12 gives "at12". Two rows sharing a position
// would clash here.
std::string RowName(const testing::TestParamInfo<Entry>& row) { return "at" + std::to_string(row.param.position); }

void ExpectUnregistered(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        // The failure line is reached only when the lookup returns. An exception of an unrelated
        // type isn't caught here and fails the running test instead of passing as "not found".
        try {
            ProjectionManager::FindEntry(UTF8String(name));
            ADD_FAILURE() << name << " resolves";
        } catch (const ProjectionManagerError& e) {
            EXPECT_EQ(e.Code(), ProjectionManagerError::kNoSuchName) << name;
            EXPECT_EQ(std::string(e.what()), "ProjectionManagerError: No projection by that name (" + std::string(name) + ").");
        }
    }
}

namespace {

// A parameter's value when it is a number.
std::optional<double> NumberOf(const ProjectionParameterValue& value) {
    // The pointer form of dynamic_cast yields null on a mismatch, so the types are tried in turn.
    // A value of neither type gives an empty optional, not zero.
    if (const auto* scalar = dynamic_cast<const ScalarParameterValue*>(&value)) return scalar->GetValue();
    if (const auto* whole = dynamic_cast<const WholeParameterValue*>(&value)) return whole->GetValue();
    return std::nullopt;
}

// Explicit restrictions win even for a preset; only a preset without them is expected to be all
// fixed. A plain entry without them gets the default Restrictions, which restrict nothing.
AspectFlags ExpectedFlags(const AspectRow& aspect, bool preset, const std::shared_ptr<const ProjectionParameterArray>& defaults) {
    if (!aspect.restrictions && preset) return AspectFlags::AllFixed(*defaults);
    const Restrictions r = aspect.restrictions.value_or(Restrictions{});
    // An empty mask is widened to one false per parameter, so with three parameters it becomes
    // {false, false, false}. A mask given in the row is passed on as it stands.
    const AspectFlags::Mask fixed = r.fixed.empty() ? AspectFlags::Mask(defaults->Count(), false) : r.fixed;
    return AspectFlags::Make(r.datum, r.centre, r.longitude, defaults, fixed);
}

// The ASSERT lines return from this helper only, so after a wrong extent type the caller still
// goes on to its remaining checks.
void ExpectExtent(const Extent& expected, const std::shared_ptr<const UserPathSpec>& extent) {
    switch (expected.kind) {
    case Extent::kGlobe: EXPECT_TRUE(dynamic_cast<const GlobalUserPathSpec*>(extent.get())); break;
    case Extent::kCircle: {
        const auto* circle = dynamic_cast<const SmallCircleUserPathSpec*>(extent.get());
        ASSERT_TRUE(circle);
        // The meaning of a to d depends on the kind: Circle(30, 10, 20) is radius 30, latitude 10,
        // longitude 20, while in Corners a is the north edge.
        EXPECT_DOUBLE_EQ(circle->Radius(), expected.a);
        EXPECT_DOUBLE_EQ(circle->Center().latitude, expected.b);
        EXPECT_DOUBLE_EQ(circle->Center().longitude, expected.c);
        break;
    }
    case Extent::kCorners: {
        const auto* corners = dynamic_cast<const CornersUserPathSpec*>(extent.get());
        ASSERT_TRUE(corners);
        EXPECT_DOUBLE_EQ(corners->North(), expected.a);
        EXPECT_DOUBLE_EQ(corners->South(), expected.b);
        EXPECT_DOUBLE_EQ(corners->West(), expected.c);
        EXPECT_DOUBLE_EQ(corners->East(), expected.d);
        break;
    }
    case Extent::kBoundaryXML: {
        const auto* xml = dynamic_cast<const XMLUserPathSpec*>(extent.get());
        ASSERT_TRUE(xml);
        EXPECT_EQ(static_cast<double>(xml->XML().s.size()), expected.a);
        break;
    }
    }
}

// The projection the factory makes with its defaults at its default centre (as both centres,
// constrained as the factory constrains it).
void ExpectProjection(const AspectRow& aspect, IProjectionFactory& factory) {
    const auto defaults = factory.GetDefaultValues();
    ProjectionCenter centre = factory.GetDefaultCenter();
    // The centre is adjusted in place, so this must come before Create, which receives the same
    // centre twice.
    factory.ConstrainCenter(centre, *defaults);
    const auto datum = std::make_shared<const Datum>(aspect.datum == AspectDatum::kSphere ? Datum::DefaultSphere() : Datum::WGS84());
    const auto projection = factory.Create(datum, centre, centre, defaults->Clone());
    // typeid of the dereferenced pointer compares the exact class, so a class derived from the
    // expected one would fail.
    EXPECT_EQ(std::type_index(typeid(*projection)), aspect.makes);
    // Each query is held against one bit of the property byte. With properties 9 (1 + 8),
    // HasInverse and IsEqualArea must be true and the other three false.
    EXPECT_EQ(projection->HasInverse(), (aspect.properties & 1) != 0);
    EXPECT_EQ(projection->HasFlag1(), (aspect.properties & 2) != 0);
    EXPECT_EQ(projection->IsConformal(), (aspect.properties & 4) != 0);
    EXPECT_EQ(projection->IsEqualArea(), (aspect.properties & 8) != 0);
    EXPECT_EQ(projection->IsEquidistant(), (aspect.properties & 16) != 0);
    EXPECT_EQ(projection->GetVersion(), aspect.projectionVersion);
    EXPECT_EQ(projection->GetBoundary()->size(), aspect.outlinePaths);
    const auto clone = projection->Clone();
    EXPECT_NE(clone.get(), projection.get());
    EXPECT_EQ(std::type_index(typeid(*clone)), aspect.makes);
    for (const Spherical& p : {Spherical(0.3, 0.05, 0), Spherical(1.2, 0.05, 0), Spherical(-0.6, -1.2, 0)}) {
        const Vector2 a = clone->Forward(p), b = projection->Forward(p);
        // The clone must match exactly, with no tolerance. NaN never equals itself, so a point
        // that neither can map is accepted through the isnan test on x.
        EXPECT_TRUE(a == b || (std::isnan(a.x) && std::isnan(b.x))) << a << " " << b;
    }
}

}  // namespace

}  // namespace CatalogueRows

using namespace CatalogueRows;

TEST_P(CatalogueRow, IsRegisteredAsItsRowSays) {
    const Entry& row = GetParam();
    SCOPED_TRACE(row.name);
    // These two assertions protect the front() calls below, which are undefined on an empty
    // vector.
    ASSERT_FALSE(row.aspects.empty());
    ASSERT_FALSE(row.aspects.front().names.empty());
    const bool preset = row.base != nullptr;

    // The creator at its position makes it.
    bool created = false;
    // The loop runs on after a match instead of stopping, so that a second creator at the same
    // position is reported.
    for (const auto& creator : ProjectionManager::RegisteredCreators()) {
        if (creator.position != row.position) continue;
        EXPECT_FALSE(created) << "two creators at " << row.position;
        created = true;
        EXPECT_EQ(creator.create()->GetName(), UTF8String(row.name));
    }
    EXPECT_TRUE(created) << "no creator at " << row.position;

    const auto descriptor = ProjectionManager::FindEntry(UTF8String(row.aspects.front().names.front().name))->descriptor;
    EXPECT_EQ(descriptor->GetKind(), 768);
    EXPECT_EQ(descriptor->GetName(), UTF8String(row.name));
    EXPECT_EQ(descriptor->GetShortName(), UTF8String(row.shortName ? row.shortName : row.name));
    EXPECT_EQ(descriptor->GetGroupName(), UTF8String(row.group));
    EXPECT_EQ(descriptor->GetNote(), UTF8String(preset ? row.base : ""));
    EXPECT_EQ(descriptor->GetProjectionClass()->GetName(), UTF8String(row.projectionClass));
    const auto list = descriptor->GetAspectList();
    ASSERT_EQ(list->Count(), row.aspects.size());

    // Kept outside the loop because it gathers names across aspects. If aspects 0 and 1 both carry
    // a name, it is checked to lead to 0 and skipped at 1.
    std::vector<std::string> earlierNames;
    for (std::size_t i = 0; i < row.aspects.size(); ++i) {
        const AspectRow& aspect = row.aspects[i];
        SCOPED_TRACE("aspect " + std::to_string(i));
        const auto factory = list->At(i);
        ASSERT_TRUE(factory);
        EXPECT_EQ(factory->GetVersion(), preset ? IProjectionFactory::kSecondForm : IProjectionFactory::kCurrentForm);
        EXPECT_EQ(factory->GetAspect()->GetKind(), aspect.kind);
        EXPECT_EQ(factory->GetAspectCode(), aspect.code);
        EXPECT_EQ(factory->GetAspect()->GetAspectDatum()->GetKind(), aspect.datum);
        EXPECT_EQ(factory->GetProperties(), aspect.properties);
        const auto defaults = factory->GetDefaultValues();
        EXPECT_EQ(factory->GetAspectFlags(), ExpectedFlags(aspect, preset, defaults));
        // An empty centre skips only this comparison; ExpectProjection still builds the projection
        // at the factory's default centre.
        if (aspect.centre) {
            EXPECT_TRUE(factory->GetDefaultCenter().Equals(*aspect.centre));
        }
        ASSERT_EQ(defaults->Count(), aspect.parameters);
        if (!aspect.defaults.empty()) {
            // A row lists a value for every parameter or for none. A parameter that isn't a number
            // fails below, so a row with such a parameter leaves the list empty.
            ASSERT_EQ(aspect.defaults.size(), aspect.parameters);
            for (std::size_t k = 0; k < aspect.defaults.size(); ++k) {
                const std::optional<double> value = NumberOf(*defaults->Value(k));
                ASSERT_TRUE(value) << "parameter " << k;
                EXPECT_NEAR(*value, aspect.defaults[k], 1e-13) << "parameter " << k;
            }
        }
        EXPECT_EQ(factory->GetPrimeMeridian(), aspect.primeMeridian);
        EXPECT_EQ(factory->GetDefaultInterruption()->IsNil(), !aspect.interrupted);
        ExpectExtent(aspect.extent, factory->GetExtentSpec());

        ASSERT_EQ(factory->MenuNameCount(), aspect.names.size());
        for (std::size_t k = 0; k < aspect.names.size(); ++k) {
            const AspectName& n = aspect.names[k];
            EXPECT_EQ(factory->MenuName(k), UTF8String(n.name));
            EXPECT_EQ(factory->FullName(k), UTF8String(n.label));
            // A name "group/name" is listed as the name in that group.
            UTF8String listed(n.name), group;
            ProjectionManager::SplitGroupPrefix(listed, group);
            const auto entry = ProjectionManager::FindEntry(listed);
            EXPECT_EQ(entry->descriptor, descriptor) << n.name;
            ASSERT_FALSE(entry->aspects.empty()) << n.name;
            // A name stands for the first aspect that carries it.
            if (std::find(earlierNames.begin(), earlierNames.end(), n.name) == earlierNames.end()) {
                EXPECT_EQ(entry->aspects.front(), i) << n.name;
                earlierNames.push_back(n.name);
            }
        }
        ExpectProjection(aspect, *factory);
    }
}
