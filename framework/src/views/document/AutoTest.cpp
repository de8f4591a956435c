/*
 * Fills a document with catalogue maps, one per timer tick. Start parses the dialog's texts into a
 * local Gallery and moves it into the file-wide gGallery; from then on Step locks the target model
 * and hands it to PlaceNext, which adds one map, applies the requested settings, puts it at the
 * cursor and advances the cursor. When a row is full or the list ends, FinishRow centres and
 * labels the row. Stop drops the target and controller, and that is what makes later ticks do
 * nothing.
 */
#include "views/document/AutoTest.h"

#include "document/file/LumDocument.h"
#include "document/model/Model.h"
#include "document/pageitems/LumPageItem.h"
#include "document/threadrendered/ThreadRenderedObject.h"
#include "map/settings/MapAttributes.h"

#include "catalogue/registry/ProjectionRegistry.h"
#include "runtime/errors/Assertion.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/math/Constants.h"
#include "runtime/parsing/AngleParsing.h"
#include "runtime/parsing/Parsing.h"
#include "runtime/threads/Cancellation.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>
#include <stdexcept>

namespace AutoTest {
namespace {

// State carried from one tick to the next. The weak target lets the document close while a gallery
// runs; the shared controller and row are held until Stop.
struct Gallery {
    std::weak_ptr<Model> target;
    std::shared_ptr<IViewController> controller;
    double scale = 1.0;
    // Compared with the cursor only once a projection has all its maps, so a reprojection and
    // distortion pair is never split over two rows.
    double wrapLimit = 8575;
    double t11 = 1, t12 = 0, t21 = 0, t22 = 1;
    std::vector<double> centreOffset;
    std::uint16_t quality = 0;
    bool resolutionGiven = false;
    double resolution = 0;
    std::uint64_t nextIndex = 0;
    // Exclusive end: first 0 and last 3 place the projections 0, 1 and 2.
    std::uint32_t lastIndex = 99999;
    std::int32_t kinds = 0;
    // The single bit of kinds whose map comes next. With kinds 3 it takes the values 1 and 2 for
    // each projection; with kinds 2 the bit 1 is skipped.
    std::int32_t kindBit = 1;
    double cursorX = 30, cursorY = 30;
    double rowHeight = 0;
    std::vector<std::shared_ptr<ModelObject>> row;
};

Gallery gGallery;
std::vector<UTF8String> gUniqueProjectionNames;
NameSource gNameSource;
std::function<void(const std::string&)> gOutput;
std::function<bool()> gDrawingProbe;

std::vector<std::vector<UTF8String>> RegistryOrder() {
    std::vector<std::shared_ptr<const ProjectionManager::Entry>> entries;
    ProjectionManager::GetAllDescriptors(entries);
    std::vector<std::vector<UTF8String>> projections;
    for (const auto& entry : entries) {
        std::vector<UTF8String> names{entry->name};
        ProjectionManager::NamesOf(entry->name, names);
        projections.push_back(std::move(names));
    }
    return projections;
}

void Emit(const std::string& line) {
    if (gOutput) gOutput(line);
    else std::fputs((line + "\n").c_str(), stdout);
}

std::shared_ptr<ModelObject> TopObject(const std::shared_ptr<Model>& model) {
    const auto root = model->GetRoot();
    return root && root->ChildCount() > 0 ? root->GetChild(0) : nullptr;
}

Rect2 BoundsOf(const std::shared_ptr<ModelObject>& object) {
    return dynamic_cast<ILumPageItem&>(*object).Bounds();
}

double ParsedDouble(const UTF8String& text, double fallback) {
    double value = 0;
    return Parsing::Double(text, value) ? value : fallback;
}

// Shifts each map by half the height it lacks: in a row 100 high, a map 60 high moves by 20. It
// needs rowHeight still to hold this row's value.
void CenterRow() {
    for (const auto& item : gGallery.row) {
        const Rect2 b = BoundsOf(item);
        gGallery.controller->MoveObjects({item}, Vector2(0, (gGallery.rowHeight - (b.y1 - b.y0)) / 2), false);
    }
}

void LabelRow(const std::shared_ptr<Model>& model) {
    for (const auto& item : gGallery.row) {
        auto* settings = dynamic_cast<MapSettings::Class*>(item.get());
        if (!settings || !settings->HasAttribute(MapAttribute::kProjectionName)) continue;
        const auto name = std::any_cast<UTF8String>(settings->GetAttribute(MapAttribute::kProjectionName));
        const double s = std::any_cast<double>(settings->GetAttribute(MapAttribute::kNominalScale));
        const double a = std::any_cast<double>(settings->GetAttribute(MapAttribute::kSemiMajorAxis));
        // Points on the map per degree along the equator: scale times points per metre times
        // metres per degree. For s = 1e-8 and a = 6378137 this is about 3.16, giving text of size
        // 57.
        const double m = s * 72 / 25.4 * 1000 / (360 / (a * lum::kTwoPi));
        if (!gGallery.controller->AddText(name, UTF8String("Helvetica"), 18 * m)) continue;
        // A new object is expected as child 0 of the top group, which is how the text just added
        // is found again.
        const auto top = TopObject(model);
        if (!top || top->ChildCount() == 0) continue;
        const Rect2 b = BoundsOf(item);
        gGallery.controller->MoveObjects({top->GetChild(0)}, Vector2(b.x0, b.y1 + m * 5.669291338582678), false);
    }
}

void FinishRow(const std::shared_ptr<Model>& model) {
    // Centring comes first because the labels are placed from the maps' final lower edges.
    CenterRow();
    LabelRow(model);
    gGallery.row.clear();
}

void PlaceNext(const std::shared_ptr<Model>& model) {
    Gallery& g = gGallery;
    // The last row is finished before Stop, which would otherwise clear the row and release the
    // controller that FinishRow uses.
    if (g.nextIndex >= gUniqueProjectionNames.size() || g.nextIndex >= g.lastIndex) {
        FinishRow(model);
        Stop();
        return;
    }
    // Returns before any state changes, so the next tick tries the same map again.
    if (gDrawingProbe ? gDrawingProbe() : ThreadRenderedObjectManager::Instance().HasDrawing()) return;
    while ((g.kinds & g.kindBit) == 0 && g.kindBit <= g.kinds) g.kindBit *= 2;
    const auto top = TopObject(model);
    auto* document = dynamic_cast<ILumDocument*>(model->GetRoot().get());
    if (!top || !document) throw std::runtime_error("The document has no page");
    // Taken before AddMap, since the growth of the child count is the proof that a map was added.
    const std::uint32_t before = top->ChildCount();
    const UTF8String& name = gUniqueProjectionNames[g.nextIndex];
    Emit(std::to_string(g.nextIndex) + " = " + name.s);
    g.controller->AddMap(g.kinds & g.kindBit, name, 0, g.scale);
    if (top->ChildCount() <= before) {
        AssertionFailed(__FILE__, __LINE__, "childrenAfter > childrenBefore");
        throw std::runtime_error("Did't add, aborting test");
    }
    const auto map = top->GetChild(0);
    // Checked here because BoundsOf casts to a reference and would throw bad_cast for another
    // type.
    if (!dynamic_cast<ILumPageItem*>(map.get())) {
        AssertionFailed(__FILE__, __LINE__, "item");
        throw std::runtime_error("Did't add, aborting test");
    }
    // Collects only what differs from the defaults: an identity matrix, quality 0 or an absent
    // resolution adds nothing, and an empty set skips the change altogether.
    MapAttribute::Values values;
    if (!(g.t11 == 1 && g.t12 == 0 && g.t21 == 0 && g.t22 == 1))
        values[MapAttribute::kAffineTransformation] = MapAttribute::AffineValue(g.t11, g.t12, g.t21, g.t22);
    if (g.quality != 0) values[MapAttribute::kRenderQuality] = g.quality;
    if (g.resolutionGiven) values[MapAttribute::kResolution] = g.resolution;
    if (!values.empty()) g.controller->ChangeMapSettings(map, values);
    auto* settings = dynamic_cast<MapSettings::Class*>(map.get());
    if (settings && name.s != "central cylindric" && g.centreOffset.size() == 3 &&
        !(g.centreOffset[0] == 0 && g.centreOffset[1] == 0 && g.centreOffset[2] == 0)) {
        const auto centre = std::any_cast<ProjectionCenter>(settings->GetAttribute(MapAttribute::kCenter));
        // Offsets are in degrees and are added to the projection's own centre, then clamped, not
        // wrapped: latitude 80 plus 20 gives 90, longitude 170 plus 20 gives 180.
        const ProjectionCenter moved(
            std::clamp(centre.GetLatitude() + g.centreOffset[0] * lum::kRadiansPerDegree, -lum::kHalfPi, lum::kHalfPi),
            std::clamp(centre.GetLongitude() + g.centreOffset[1] * lum::kRadiansPerDegree, -lum::kPi, lum::kPi),
            std::clamp(centre.GetRotation() + g.centreOffset[2] * lum::kRadiansPerDegree, -lum::kPi, lum::kPi));
        g.controller->ChangeMapSettings(map, {{MapAttribute::kCenter, moved}});
    }
    Vector2 size = document->GetSize();
    // Measured after the settings are applied, as they can change the map's extent.
    const Rect2 b = BoundsOf(map);
    g.rowHeight = std::max(g.rowHeight, b.y1 - b.y0);
    g.row.push_back(map);
    g.controller->MoveObjects({map}, Vector2(g.cursorX - b.x0, g.cursorY - b.y0), true);
    const Rect2 moved = BoundsOf(map);
    // The document only grows. At scale 1, a map ending at x = 500 needs a width of at least 545,
    // and the next map starts at 515.
    size.x = std::max(size.x, 45 * g.scale + moved.x1);
    size.y = std::max(size.y, 60 * g.scale + moved.y1);
    g.controller->SetDocumentSize(size);
    g.cursorX = 15 * g.scale + moved.x1;
    g.kindBit *= 2;
    // The doubled bit has passed the highest requested kind, so this projection is complete.
    if (g.kinds < g.kindBit) {
        ++g.nextIndex;
        g.kindBit = 1;
        if (g.cursorX >= g.wrapLimit) {
            FinishRow(model);
            g.cursorX = 10 * g.scale;
            // Uses the finished row's height, so it must precede the reset below; the extra gap
            // leaves room for the labels.
            g.cursorY = g.cursorY + 60 * g.scale + g.rowHeight;
            g.rowHeight = 0;
        }
    }
}

}  // namespace

void InstallNameSource(NameSource source) { gNameSource = std::move(source); }
void InstallOutput(std::function<void(const std::string&)> output) { gOutput = std::move(output); }
void InstallDrawingProbe(std::function<bool()> probe) { gDrawingProbe = std::move(probe); }

// Only accepted projections add their names to the used set. For {A, B}, {B, C}, {C} the result is
// A, C: the second list is skipped, so its C stays free.
std::vector<UTF8String> UniqueProjectionNames(const std::vector<std::vector<UTF8String>>& projections) {
    std::vector<UTF8String> unique;
    std::set<std::string> used;
    for (const auto& names : projections) {
        if (names.empty() || used.count(names.front().s)) continue;
        unique.push_back(names.front());
        for (const auto& name : names) used.insert(name.s);
    }
    return unique;
}

std::vector<UTF8String> CopyUniqueProjectionNames() {
    // PlaceNext indexes this list on every tick, so rebuilding it during a gallery can change
    // which projection nextIndex means.
    gUniqueProjectionNames = UniqueProjectionNames(gNameSource ? gNameSource() : RegistryOrder());
    return gUniqueProjectionNames;
}

void Start(const std::shared_ptr<Model>& target, std::int32_t kinds, std::shared_ptr<IViewController> controller,
           std::shared_ptr<IViewUI> ui) {
    ViewDialogs::AutoTestFields fields;
    // The order is the contract with the indexes below: scale, wrap limit, four matrix terms,
    // centre offset, resolution, first and last index.
    for (const char* text : {"1.0", "8575", "1.0", "0.0", "0.0", "1.0", "0°, 0°, 0°", "", "0", "99999"})
        fields.texts.emplace_back(text);
    if (!ui->RunAutoTest(fields)) return;
    // Makes the indexes 0 to 9 valid whatever number of texts the dialog left.
    fields.texts.resize(10);
    Gallery g;
    g.scale = ParsedDouble(fields.texts[0], 1);
    g.wrapLimit = ParsedDouble(fields.texts[1], 8575);
    g.t11 = ParsedDouble(fields.texts[2], 1);
    g.t12 = ParsedDouble(fields.texts[3], 0);
    g.t21 = ParsedDouble(fields.texts[4], 0);
    g.t22 = ParsedDouble(fields.texts[5], 1);
    if (!Parsing::List<double>(fields.texts[6], UTF8String(",;"), &Parsing::DMS, std::back_inserter(g.centreOffset)))
        g.centreOffset.clear();
    g.quality = static_cast<std::uint16_t>(std::clamp(fields.quality, 0, 2));
    g.resolutionGiven = Parsing::Double(fields.texts[7], g.resolution);
    unsigned first = 0, last = 99999;
    if (!Parsing::Unsigned(fields.texts[8], first)) first = 0;
    if (!Parsing::Unsigned(fields.texts[9], last)) last = 99999;
    CopyUniqueProjectionNames();
    g.target = target;
    g.controller = std::move(controller);
    g.nextIndex = first;
    g.lastIndex = last;
    g.kinds = kinds;
    g.kindBit = 1;
    g.cursorX = g.cursorY = 30 * g.scale;
    g.rowHeight = 0;
    // Assigned last, so a cancelled dialog leaves a gallery that is already running as it was.
    gGallery = std::move(g);
}

void Step() {
    // The lock keeps the model alive for the whole tick.
    const auto model = gGallery.target.lock();
    if (!model || !gGallery.controller) {
        Stop();
        return;
    }
    try {
        PlaceNext(model);
    } catch (const cancel_exception&) {
        Stop();
    } catch (const std::exception& e) {
        // Stops before reporting, so a tick that arrives during the report finds no gallery.
        Stop();
        ErrorMessages::ReportException(e);
    } catch (...) {
        Stop();
        ErrorMessages::ReportUnknownException();
    }
}

bool IsRunning() { return !gGallery.target.expired() && gGallery.controller != nullptr; }

// Releases only what keeps a gallery armed; the remaining fields stay until Start replaces them.
void Stop() {
    gGallery.target.reset();
    gGallery.controller.reset();
    gGallery.row.clear();
}

}  // namespace AutoTest
