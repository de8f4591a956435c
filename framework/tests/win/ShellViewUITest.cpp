// The document view's map commands answered by the shell: each dialog, run from its command on a
// real map with the user's steps scripted, changes the document as one undo step, which undo
// takes back, and Cancel changes nothing; Project Point projects the points typed into it through
// the map's own projection, as PROJ does, and stays open until cancelled.

#include "win/portable/ShellViewUI.h"

#include "win/portable/ShellPrompts.h"
#include "win/portable/dialogs/BlendDlgManager.h"
#include "win/portable/dialogs/BoundariesDlgManager.h"
#include "win/portable/dialogs/DatabasesDlgManager.h"
#include "win/portable/dialogs/DatumDlgManager.h"
#include "win/portable/dialogs/ChangeProjectionDlgManager.h"
#include "win/portable/dialogs/DistortionVisualizationDlgManager.h"
#include "win/portable/dialogs/FormDialogs.h"
#include "win/portable/dialogs/GlobalMapScaleDlgManager.h"
#include "win/portable/dialogs/GraticuleDlgManager.h"
#include "win/portable/dialogs/LineStylesDlgManager.h"
#include "win/portable/dialogs/MapSizeDlgManager.h"
#include "win/portable/dialogs/PasteAttributesDlgManager.h"
#include "win/portable/dialogs/ProjectPointDlgManager.h"
#include "win/portable/dialogs/ProjectionCenterDlgManager.h"
#include "win/portable/EarthGLWindowLogic.h"
#include "win/portable/dialogs/StretchFactorDlgManager.h"
#include "win/portable/dialogs/UndistortedLocationDlgManager.h"

#include "controller/documents/DocumentController.h"
#include "document/file/LumDocumentUtils.h"
#include "document/model/Model.h"
#include "document/undo/ModelTransactionManager.h"
#include "map/settings/MapAttributes.h"
#include "map/settings/MapParameters.h"
#include "uimodel/coreui/Headless.h"
#include "views/document/LumDocumentView.h"

#include "TestRoot.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "earth/Datum.h"
#include "mapdata/record/DatabaseAttr.h"
#include "graphics/linestyles/LineStyles.h"
#include "numerics/graticule/Graticule.h"
#include "projection/parameters/DistortionSpec.h"
#include "runtime/parsing/Parsing.h"
#include "runtime/persist/PreferenceStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using WinForms::HeadlessControls;
using WinForms::IForm;

// One command's user: what to do in the dialog once it is open.
using Steps = std::function<void(IForm& form, HeadlessControls& controls)>;

// Each test starts from a document holding one selected Mollweide map, seen through a real view
// and a real ShellViewUI. Two things are replaced for the length of the test: the runner that
// opens dialogs, which takes queued steps instead of a user, and the message boxes, which are
// recorded. A test usually queues steps and sends a command through Command, reads the map back
// with Attribute, then compares undo counts.
class ShellMapCommands : public testing::Test {
public:
    // Public because the check functions in the table of cases reach it through a plain
    // ShellMapCommands reference, where a protected member would not be accessible from the test's
    // derived class.
    template <class T>
    T Attribute(int id, const std::shared_ptr<ModelObject>& map = nullptr) const {
        // Both casts throw rather than return null: bad_cast when the object is no map,
        // bad_any_cast when T is not exactly the type held. T therefore has to be spelled as
        // stored, such as std::shared_ptr<const Datum> with its const. A null map means fMap.
        return std::any_cast<T>(dynamic_cast<MapSettings::Class&>(*(map ? map : fMap)).GetAttribute(id));
    }

protected:
    // The runner and the message boxes go in before the document and the view are made, so nothing
    // done here can reach the real ones. What they replace is kept for TearDown.
    void SetUp() override {
        PreferenceStore::Install(std::make_shared<PreferenceStore>());
        // The lambda holds this, so the runner must not outlive the fixture; TearDown puts the
        // previous one back.
        fPreviousRunner = WinForms::InstallRunner([this](IForm& form) { return fForms.Run(form); });
        fPreviousBoxes = CoreUI::SetMessageBoxes(fBoxes);
        fModel = LumDocumentUtils::NewDocument(Vector2(2000, 1500));
        fController = std::make_shared<DocumentController>(fModel);
        fMap = AddMap("Mollweide");
        // No host is given, so this view has nobody to tell about redraws; the Databases test
        // makes its own view with a counting host.
        fView = std::make_unique<LumDocumentView>(fModel, nullptr, fController, std::make_shared<ShellViewUI>());
        fView->Select(fMap);
    }
    // The view goes first, while the scripted runner and boxes are still in place, and then the
    // globals are put back for the next test.
    void TearDown() override {
        fView.reset();
        CoreUI::SetMessageBoxes(fPreviousBoxes);
        WinForms::InstallRunner(fPreviousRunner);
    }

    // Takes the new map to be the first child of the root's first child, so it relies on a map
    // being added ahead of the older ones. The check is an EXPECT because ASSERT cannot be used in
    // a function that returns a value.
    std::shared_ptr<ModelObject> AddMap(const char* projection) {
        EXPECT_TRUE(fController->AddMap(1, UTF8String(projection), 0, 2.0)) << projection;
        return fModel->GetRoot()->GetChild(0)->GetChild(0);
    }
    // Tests compare this with a count taken earlier, not with a fixed number. Undo lowers it
    // again, so after an undo the earlier count is once more the expected one.
    std::size_t UndoCount() const { return fModel->GetTransactionManager().UndoCount(); }
    void Undo() { fModel->GetTransactionManager().Undo(); }
    // Runs the view's command with the user's steps; false when the steps were not all taken.
    bool Command(int id, Steps steps) {
        // Queued first because the dialog runs and ends inside DoCommand. For the same reason the
        // steps may capture a test's locals by reference.
        fForms.Queue(std::move(steps));
        EXPECT_TRUE(fView->DoCommand(id)) << id;
        // A command that opened no dialog leaves its steps in the queue. Callers wrap this in
        // ASSERT_TRUE, so that such steps cannot run in the dialog of a later command.
        return fForms.PendingSteps() == 0;
    }

    // Besides running the queued steps it keeps the template id of each dialog shown, in order,
    // which tests use to tell which dialog a command opened.
    WinForms::ScriptedForms fForms;
    // Shared, as the global setter takes shared ownership. An empty Shown() after OK means that no
    // input was refused with a message.
    std::shared_ptr<CoreUI::ScriptedMessageBoxes> fBoxes = std::make_shared<CoreUI::ScriptedMessageBoxes>();
    std::shared_ptr<Model> fModel;
    std::shared_ptr<DocumentController> fController;
    // The Mollweide map from SetUp, and the one Attribute reads when no map is named.
    std::shared_ptr<ModelObject> fMap;
    std::unique_ptr<LumDocumentView> fView;

private:
    // What was installed before SetUp, held so that TearDown can restore it.
    WinForms::Runner fPreviousRunner;
    std::shared_ptr<CoreUI::IMessageBoxes> fPreviousBoxes;
};

// Change Projection on two selected maps: the dialog opens on the first map's projection, and OK
// gives both maps the projection chosen in the tree in one undo step; undo gives both back theirs.
TEST_F(ShellMapCommands, ChangeProjectionChangesEverySelectedMapAsOneUndoStep) {
    // A different projection from the first map's, so that undo has two distinct names to give
    // back.
    const auto second = AddMap("Robinson");
    fView->SelectAll();
    const auto projectionOf = [this](const std::shared_ptr<ModelObject>& map) {
        return Attribute<UTF8String>(MapAttribute::kProjectionName, map).s;
    };
    const std::string firstBefore = projectionOf(fMap), secondBefore = projectionOf(second);
    const std::size_t undoBefore = UndoCount();
    // Filled in by the steps and checked after the dialog has closed.
    std::string opened;
    ASSERT_TRUE(Command(40154, [&](IForm& form, HeadlessControls& c) {
        using Dlg = WinForms::ChangeProjectionDlgManager;
        const auto& dialog = dynamic_cast<const Dlg&>(form);
        // Read before any click, so it is the dialog's own starting choice.
        opened = dialog.Tree()->Chosen().s;
        // Looks the projection up by name in the dialog's own tree, so the test depends on neither
        // its position nor its group.
        const auto chosen =
            ProjectionHierarchy::FindProjection(dialog.Tree()->Root(), UTF8String("Mercator"), nullptr, nullptr);
        // Inside a lambda, ASSERT leaves the lambda and not the test: the steps would end here
        // with neither OK nor Cancel pressed.
        ASSERT_TRUE(chosen);
        c.ClickTreeItem(form, Dlg::kTree, dialog.Tree()->ItemOf(*chosen));
        c.Click(form, WinForms::kOK);
    }));
    EXPECT_EQ(fForms.Shown().back(), WinForms::ChangeProjectionDlgManager::kTemplate);
    // Either name will do, because the test does not fix which of the two maps SelectAll puts
    // first.
    EXPECT_TRUE(opened == firstBefore || opened == secondBefore) << opened;
    EXPECT_EQ(projectionOf(fMap), "Mercator");
    EXPECT_EQ(projectionOf(second), "Mercator");
    // Two maps changed, yet the count goes up by 1 and not by 2, so a single undo covers both.
    EXPECT_EQ(UndoCount(), undoBefore + 1);
    Undo();
    EXPECT_EQ(projectionOf(fMap), firstBefore);
    EXPECT_EQ(projectionOf(second), secondBefore);

    // Cancel changes nothing.
    ASSERT_TRUE(Command(40154, [](IForm& form, HeadlessControls& c) { c.Click(form, WinForms::kCancel); }));
    // The undo above brought the count back to undoBefore, so the same number serves as the
    // baseline for Cancel.
    EXPECT_EQ(UndoCount(), undoBefore);
    EXPECT_EQ(projectionOf(fMap), firstBefore);
}

// Each command's dialog opened from the menu, its fields typed and OK pressed: one undo step that
// changes the map as the dialog says, and undo puts the map back.
TEST_F(ShellMapCommands, EachDialogChangesTheMapAsOneUndoStep) {
    // One row per dialog. The loop below runs steps, then check while the change is in place, then
    // undoes it and compares attribute with its earlier value.
    struct Case {
        const char* what;
        int command;
        int form;
        Steps steps;
        // The attribute saved before the command and read again after undo; check is free to look
        // at others as well.
        int attribute;
        std::function<void(const ShellMapCommands&)> check;  // the map after OK
    } cases[] = {
        {"Nominal Scale", 40157, WinForms::GlobalMapScaleDlgManager::kTemplate,
         [](IForm& form, HeadlessControls& c) {
             // The dialog takes the denominator and the map holds the fraction: 50000000 becomes 1
             // / 50000000 = 2e-8, compared to one part in 1e12.
             c.Type(form, WinForms::GlobalMapScaleDlgManager::kDenominator, "50000000");
             c.Click(form, WinForms::kOK);
         },
         MapAttribute::kNominalScale,
         [](const ShellMapCommands& t) { EXPECT_NEAR(t.Attribute<double>(MapAttribute::kNominalScale), 2e-8, 2e-8 * 1e-12); }},
        {"Map Size and Resolution", 40158, WinForms::MapSizeDlgManager::kTemplate,
         [](IForm& form, HeadlessControls& c) {
             // The unit is picked before the number is typed, so the 3 is entered as pixels/point,
             // the unit in which the attribute also reads 3.
             c.Choose(form, WinForms::MapSizeDlgManager::kResolutionUnit, 3);  // pixels/point
             c.Type(form, WinForms::MapSizeDlgManager::kResolution, "3");
             c.Click(form, WinForms::kOK);
         },
         MapAttribute::kResolution,
         [](const ShellMapCommands& t) { EXPECT_EQ(t.Attribute<double>(MapAttribute::kResolution), 3); }},
        {"Stretch and Rotation", 40128, WinForms::StretchFactorDlgManager::kTemplate,
         [](IForm& form, HeadlessControls& c) {
             // A quarter turn makes a matrix that is easy to check: cos 90 = 0 and sin 90 = 1 give
             // (0, 1, -1, 0).
             c.Type(form, WinForms::StretchFactorDlgManager::kRotation, "90");
             c.Click(form, WinForms::kOK);
         },
         MapAttribute::kAffineTransformation,
         [](const ShellMapCommands& t) {
             const auto [a, b, c, d] = t.Attribute<MapAttribute::AffineValue>(MapAttribute::kAffineTransformation);
             // The tolerance is needed because the cosine of 90 degrees in doubles comes out near
             // 6e-17 rather than 0.
             EXPECT_NEAR(a, 0, 1e-15);
             EXPECT_NEAR(b, 1, 1e-15);
             EXPECT_NEAR(c, -1, 1e-15);
             EXPECT_NEAR(d, 0, 1e-15);
         }},
        {"Undistorted Location", 40189, WinForms::UndistortedLocationDlgManager::kTemplate,
         [](IForm& form, HeadlessControls& c) {
             c.Type(form, WinForms::UndistortedLocationDlgManager::kLatitude, "10N");
             // The literal is split after the degree sign because a hex escape takes in all the
             // hex digits that follow, and "30" would become part of it. The text means 20 degrees
             // 30 minutes west, or -(20 + 30/60) = -20.5.
             c.Type(form, WinForms::UndistortedLocationDlgManager::kLongitude, "20\xC2\xB0" "30'W");
             c.Click(form, WinForms::kOK);
         },
         MapAttribute::kUndistortedLocation,
         [](const ShellMapCommands& t) {
             // The value is a flag, a latitude and a longitude in degrees, with west negative. The
             // parentheses round the braced value keep its commas from splitting the macro's
             // arguments.
             EXPECT_EQ(t.Attribute<MapAttribute::UndistortedLocationValue>(MapAttribute::kUndistortedLocation),
                       (MapAttribute::UndistortedLocationValue{true, 10, -20.5}));
         }},
        {"Graticule", 40159, WinForms::GraticuleDlgManager::kTemplate,
         [](IForm& form, HeadlessControls& c) {
             c.Type(form, WinForms::GraticuleDlgManager::kParallelSpacing, "5");
             // Typed as text with a hemisphere letter; it must come back as a list of one signed
             // number, 7.5.
             c.Type(form, WinForms::GraticuleDlgManager::kAdditionalMeridians, "7.5E");
             c.Click(form, WinForms::kOK);
         },
         MapAttribute::kGraticule,
         [](const ShellMapCommands& t) {
             const auto g = t.Attribute<std::shared_ptr<const Graticule::Class>>(MapAttribute::kGraticule);
             EXPECT_EQ(g->GetParallelSpacing(), 5);
             EXPECT_EQ(g->AdditionalMeridians(), std::vector<double>{7.5});
         }},
        {"Distortion Visualization", 40186, WinForms::DistortionVisualizationDlgManager::kTemplate,
         [](IForm& form, HeadlessControls& c) {
             // OK here changes two attributes, the kind of the map and its distortion spec, and
             // the check reads both.
             c.Click(form, WinForms::DistortionVisualizationDlgManager::kAngular);
             c.Type(form, WinForms::DistortionVisualizationDlgManager::kAngularMax, "60");
             c.Type(form, WinForms::DistortionVisualizationDlgManager::kGradations, "12");
             c.Click(form, WinForms::kOK);
         },
         MapAttribute::kDistortionSpec,
         [](const ShellMapCommands& t) {
             EXPECT_EQ(t.Attribute<MapPageItemChurnDescriptor::DescriptorKind>(MapAttribute::kKind),
                       MapPageItemChurnDescriptor::kDistortionMap);
             const auto spec = t.Attribute<std::shared_ptr<const DistortionSpec>>(MapAttribute::kDistortionSpec);
             EXPECT_EQ(spec->GetMeasure(), DistortionSpec::kAngular);
             EXPECT_EQ(spec->GetGradations(), 12);
             // Typed in degrees but held in radians: 60 * pi / 180 is about 1.0472.
             EXPECT_NEAR(spec->GetMaximumAngular(), 60 * 0.017453292519943295, 1e-15);
         }},
        {"Line Styles", 40160, WinForms::LineStylesDlgManager::kTemplate,
         [](IForm& form, HeadlessControls& c) {
             // The item is found by its labels from the top of the tree down; joined with slashes
             // they form the path that the check resolves.
             c.ClickTreeItem(form, WinForms::LineStylesDlgManager::kTree,
                             c.FindTreeItem(WinForms::LineStylesDlgManager::kTree, {"Graticule", "Parallel", "Tropic"}));
             c.Type(form, WinForms::LineStylesDlgManager::kWidth, "2");
             c.Click(form, WinForms::kOK);
         },
         MapAttribute::kLineStyles,
         [](const ShellMapCommands& t) {
             const auto styles = t.Attribute<std::shared_ptr<const LineStyles>>(MapAttribute::kLineStyles);
             EXPECT_EQ(styles->Resolve(Path::Intern(UTF8String("Graticule/Parallel/Tropic"))).GetWidth(), 2);
             // The Equator is a sibling of the Tropic under Parallel. Its width of 1 shows that
             // the edit stayed on the chosen item and did not spread to the parent.
             EXPECT_EQ(styles->Resolve(Path::Intern(UTF8String("Graticule/Parallel/Equator"))).GetWidth(), 1);
         }},
    };
    // The cases share one map and run in turn, so each depends on the undo of the one before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::any before = dynamic_cast<MapSettings::Class&>(*fMap).GetAttribute(c.attribute);
        const std::size_t undoBefore = UndoCount();
        // The list of shown dialogs grows over the whole test, hence the difference and not a
        // fixed size.
        const std::size_t shownBefore = fForms.Shown().size();
        ASSERT_TRUE(Command(c.command, c.steps));
        ASSERT_EQ(fForms.Shown().size(), shownBefore + 1);
        EXPECT_EQ(fForms.Shown().back(), c.form);
        // No box from this or an earlier case: a field that was refused would have put one up.
        EXPECT_TRUE(fBoxes->Shown().empty());
        EXPECT_EQ(UndoCount(), undoBefore + 1);
        // Has to come before Undo, while the new value is still on the map.
        c.check(*this);
        Undo();
        EXPECT_EQ(UndoCount(), undoBefore);
        const std::any after = dynamic_cast<MapSettings::Class&>(*fMap).GetAttribute(c.attribute);
        // Undo restores the very value the map held.
        if (before.type() == typeid(double)) {
            // Exact equality on purpose, even though the check after OK allows a tolerance: undo
            // has to bring back the old value, not work it out again.
            EXPECT_EQ(std::any_cast<double>(after), std::any_cast<double>(before));
        }
        if (before.type() == typeid(std::shared_ptr<const Graticule::Class>)) {
            // Compared by content and not by pointer, so a restored copy of the graticule is as
            // good as the original object. The specs and line styles below are treated likewise.
            EXPECT_TRUE(std::any_cast<std::shared_ptr<const Graticule::Class>>(after)->Equals(
                *std::any_cast<std::shared_ptr<const Graticule::Class>>(before)));
        }
        if (before.type() == typeid(std::shared_ptr<const DistortionSpec>)) {
            EXPECT_TRUE(std::any_cast<std::shared_ptr<const DistortionSpec>>(after)->Equals(
                *std::any_cast<std::shared_ptr<const DistortionSpec>>(before)));
        }
        if (before.type() == typeid(std::shared_ptr<const LineStyles>)) {
            EXPECT_TRUE(*std::any_cast<std::shared_ptr<const LineStyles>>(after) ==
                        *std::any_cast<std::shared_ptr<const LineStyles>>(before));
        }
        if (before.type() == typeid(MapAttribute::UndistortedLocationValue)) {
            // Element 0 is the flag that the check after OK expects to be true; after undo it must
            // be false, whatever the two coordinates hold.
            EXPECT_FALSE(std::get<0>(std::any_cast<MapAttribute::UndistortedLocationValue>(after)));
        }
    }
}

TEST_F(ShellMapCommands, CancelInAnyDialogLeavesTheDocumentAlone) {
    // One script serves nine commands, so it can use just what they share: a control id and the
    // Cancel button.
    for (const int command : {40157, 40158, 40128, 40189, 40159, 40186, 40160, 40147, 40148}) {
        const std::size_t undoBefore = UndoCount();
        ASSERT_TRUE(Command(command, [](IForm& form, HeadlessControls& c) {
            // The same id is typed into in each dialog, whatever that control means there.
            c.Type(form, 1009, "123");
            c.Click(form, WinForms::kCancel);
        }));
        EXPECT_EQ(UndoCount(), undoBefore) << command;
    }
    // Nine commands with one dialog each; a command that opened none, or two, would change the
    // total.
    EXPECT_EQ(fForms.Shown().size(), 9u);
}

// The Boundaries dialog on the map: corners typed and a cropping dragged on the diagram that the
// map's own projection sampled, one step that undo takes back; Cancel after the same edits
// changes nothing.
TEST_F(ShellMapCommands, BoundariesSetsTheBoundaryAndTheCroppingAsOneStep) {
    using Dlg = WinForms::BoundariesDlgManager;
    // Shared by the Cancel run and the OK run, so the two differ in the last button alone.
    const auto edit = [](IForm& form, HeadlessControls& c) {
        auto& dialog = dynamic_cast<Dlg&>(form);
        const auto settle = [&] {
            // The comma operator ticks the form first and then asks whether it is still sampling,
            // so there is at least one tick. With a 1 ms sleep between tries, 20000 tries wait
            // some 20 seconds or more before giving up, after which the steps simply go on.
            for (int i = 0; i < 20000 && (c.Tick(form), dialog.Cropping().IsSampling()); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        for (const auto& [id, text] : {std::pair{Dlg::kNorth, "60N"}, {Dlg::kSouth, "30S"}, {Dlg::kWest, "90W"}, {Dlg::kEast, "45E"}})
            c.Type(form, id, text);
        // The drag below works on the sampled diagram, so the sampling for the corners just typed
        // has to finish first.
        settle();
        // The diagram is 139 cells across with the map in its middle.
        c.Mouse(form, Dlg::kDiagram, WinForms::MouseAction::kPress, 50, 60);
        // From the press at (50, 60) this pulls out a rectangle 30 cells wide and 15 high; the
        // release at the same point leaves its size alone.
        c.Mouse(form, Dlg::kDiagram, WinForms::MouseAction::kDrag, 80, 75);
        c.Mouse(form, Dlg::kDiagram, WinForms::MouseAction::kRelease, 80, 75);
        // The steps never click this option: the drag itself has to switch the cropping to it.
        EXPECT_TRUE(c.IsChecked(Dlg::kCropArbitrary));
    };
    const std::size_t undoBefore = UndoCount();
    ASSERT_TRUE(Command(40155, [&](IForm& form, HeadlessControls& c) {
        edit(form, c);
        c.Click(form, WinForms::kCancel);
    }));
    EXPECT_EQ(UndoCount(), undoBefore);
    // A null pointer is how a map without a cropping reads.
    EXPECT_EQ(Attribute<std::shared_ptr<const PostProjectionCropping>>(MapAttribute::kCropping), nullptr);

    ASSERT_TRUE(Command(40155, [&](IForm& form, HeadlessControls& c) {
        edit(form, c);
        c.Click(form, WinForms::kOK);
    }));
    // The whole list is compared, so it also proves that each command opened one dialog and
    // nothing else.
    EXPECT_EQ(fForms.Shown(), (std::vector<int>{Dlg::kTemplate, Dlg::kTemplate}));
    EXPECT_TRUE(fBoxes->Shown().empty());
    EXPECT_EQ(UndoCount(), undoBefore + 1);
    const auto boundary = Attribute<std::shared_ptr<const UserPathSpec>>(MapAttribute::kBoundary);
    // The boundary can be of another kind, for which this cast gives null; the ASSERT must
    // therefore come before corners is used.
    const auto* corners = dynamic_cast<const CornersUserPathSpec*>(boundary.get());
    ASSERT_TRUE(corners);
    EXPECT_EQ(corners->North(), 60);
    // West is negative: the typed 90W is held as -90.
    EXPECT_EQ(corners->West(), -90);
    const auto cropping = Attribute<std::shared_ptr<const PostProjectionCropping>>(MapAttribute::kCropping);
    ASSERT_TRUE(cropping);
    EXPECT_FALSE(cropping->fConstrained);
    EXPECT_LT(cropping->fCropRectangle.x0, cropping->fCropRectangle.x1);
    // The vertical order is the reverse of the horizontal one: y0 is the larger value, so a height
    // is y0 - y1 while a width is x1 - x0.
    EXPECT_GT(cropping->fCropRectangle.y0, cropping->fCropRectangle.y1);
    Undo();
    EXPECT_EQ(UndoCount(), undoBefore);
    EXPECT_EQ(Attribute<std::shared_ptr<const PostProjectionCropping>>(MapAttribute::kCropping), nullptr);
    // The map did not start with a boundary given by corners, so the cast failing again is enough
    // to show that the old kind is back.
    EXPECT_FALSE(dynamic_cast<const CornersUserPathSpec*>(
        Attribute<std::shared_ptr<const UserPathSpec>>(MapAttribute::kBoundary).get()));
}

TEST_F(ShellMapCommands, PasteAttributesCopiesTheChosenGroupsOntoTheSelectedMapsAsOneStep) {
    const auto second = AddMap("sinusoidal");
    const auto third = AddMap("Eckert IV");
    EXPECT_FALSE(fView->IsCommandEnabled(40172)) << "nothing copied yet";
    // Clears whatever is selected after the two maps were added, so that the copy is taken from
    // fMap alone.
    fView->DeselectAll();
    fView->Select(fMap);
    ASSERT_TRUE(fView->DoCommand(40170));  // Copy Attributes from the Mollweide map
    fView->DeselectAll();
    // The source map is left out, so the paste has two targets whose own projections differ from
    // the copied one.
    fView->SelectList({second, third});
    ASSERT_TRUE(fView->IsCommandEnabled(40172));
    const std::size_t undoBefore = UndoCount();
    ASSERT_TRUE(Command(40172, [](IForm& form, HeadlessControls& c) {
        const auto& names = c.At(WinForms::PasteAttributesDlgManager::kGroups).items;
        // Items are picked by index, so the label's position is looked up instead of being written
        // in as a number.
        const auto projection = std::find(names.begin(), names.end(), "Projection") - names.begin();
        c.SelectItems(form, WinForms::PasteAttributesDlgManager::kGroups, {int(projection)});
        c.Click(form, WinForms::kOK);
    }));
    // Two target maps, one step.
    EXPECT_EQ(UndoCount(), undoBefore + 1);
    EXPECT_EQ(Attribute<UTF8String>(MapAttribute::kProjectionName, second).s, "Mollweide");
    EXPECT_EQ(Attribute<UTF8String>(MapAttribute::kProjectionName, third).s, "Mollweide");
    Undo();
    EXPECT_EQ(Attribute<UTF8String>(MapAttribute::kProjectionName, second).s, "sinusoidal");
    EXPECT_EQ(Attribute<UTF8String>(MapAttribute::kProjectionName, third).s, "Eckert IV");
    // The choice is remembered for the next paste; nothing chosen pastes nothing.
    EXPECT_EQ(PreferenceStore::GetUInt32List(WinForms::PasteAttributesDlgManager::kPreference, {}).size(), 1u);
    // The dialog opens with the last choice in place, so it has to be cleared before OK; the paste
    // then adds no undo step.
    ASSERT_TRUE(Command(40172, [](IForm& form, HeadlessControls& c) {
        c.Click(form, WinForms::PasteAttributesDlgManager::kNone);
        c.Click(form, WinForms::kOK);
    }));
    EXPECT_EQ(UndoCount(), undoBefore);
}

// Counts the changes of page items the view hears of: each is one redraw of the item.
class ChangeCounter final : public IViewHost {
public:
    void InvalidateRect(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    // Both values are outputs and must be set; zero stands for an unscrolled view.
    void GetScrollOffset(std::int32_t& x, std::int32_t& y) override { x = y = 0; }
    void UpdateLayout() override {}
    void OnModelObjectsChanged(const std::shared_ptr<ModelObject>&) override { ++changes; }
    // Open to the test, which sets it back to 0 before each stretch it wants to measure.
    int changes = 0;
};

// The Databases command on a real map with the earth image and a coastline shapefile: several
// files added at once, one relinked, the list reordered, one deactivated and one removed; OK
// writes the list as one step and redraws the map once (the view hears of the map as often as
// for any one change of its settings), Cancel leaves it exactly as it was.
TEST_F(ShellMapCommands, DatabasesEditsTheMapsListAsOneStep) {
    namespace fs = std::filesystem;
    TestRoot root;
    const std::string maps = root.Path() + "/maps";
    fs::create_directories(maps);
    // A link instead of a copy of the image. The map's list is later expected to hold the link's
    // own path under maps, not that of its target.
    fs::create_symlink("/usr/share/xplanet/images/earth.jpg", maps + "/earth.jpg");
    // The same coastline under two names gives the relink a second valid file. A shapefile is a
    // set of files with one stem, so all four are copied together. The source path is relative, so
    // the test has to run from the folder that holds framework.
    for (const char* name : {"coast", "coast-moved"})
        for (const char* extension : {".shp", ".shx", ".dbf", ".prj"})
            fs::copy_file(std::string("framework/tests/map/vector/data/coast") + extension, maps + "/" + name + extension);
    // Stands in for the file dialogs: each prompt is answered from a list filled in beforehand.
    auto prompts = std::make_shared<ShellPrompts::ScriptedPrompts>();
    const auto previousPrompts = ShellPrompts::Install(prompts);
    ChangeCounter counter;
    // Replaces the view from SetUp with one that reports to counter.
    fView = std::make_unique<LumDocumentView>(fModel, &counter, fController, std::make_shared<ShellViewUI>());
    // A new view has its own selection, so the map must be selected again.
    fView->Select(fMap);
    const auto before = Attribute<std::vector<DatabaseAttr::Class>>(MapAttribute::kDatabases);
    using DatabasesDlg = WinForms::DatabasesDlgManager;

    // Cancel after adding: the map keeps its list (the recent files are kept).
    const int selected = counter.changes;
    // A plain graticule change serves as the yardstick: it shows how many notices a single change
    // of settings causes.
    ASSERT_TRUE(Command(40159, [](IForm& form, HeadlessControls& c) {
        c.Type(form, WinForms::GraticuleDlgManager::kParallelSpacing, "5");
        c.Click(form, WinForms::kOK);
    }));
    const int oneChange = counter.changes - selected;
    // A yardstick of 0 would let the later comparison pass with no redraw at all.
    ASSERT_GT(oneChange, 0);
    Undo();
    // Reset after the undo, whose own notices must not be counted.
    counter.changes = 0;

    // One prompt is answered with two files, which is how several are added at once.
    prompts->openAnswers.push_back({maps + "/earth.jpg", maps + "/coast.shp"});
    ASSERT_TRUE(Command(40147, [](IForm& form, HeadlessControls& c) {
        c.Click(form, DatabasesDlg::kAddAny);
        c.Click(form, WinForms::kCancel);
    }));
    EXPECT_EQ(Attribute<std::vector<DatabaseAttr::Class>>(MapAttribute::kDatabases), before);
    EXPECT_EQ(counter.changes, 0);

    const std::size_t undoBefore = UndoCount();
    // Answers are used in the order of the clicks: the first belongs to Add, the second to Relink.
    prompts->openAnswers.push_back({maps + "/earth.jpg", maps + "/coast.shp"});
    prompts->openAnswers.push_back({maps + "/coast-moved.shp"});
    std::vector<std::string> rows;
    ASSERT_TRUE(Command(40147, [&](IForm& form, HeadlessControls& c) {
        c.Click(form, DatabasesDlg::kAddAny);
        // Row 1 is coast.shp, below earth.jpg in row 0. Relink turns it into coast-moved.shp, Up
        // takes it to row 0, and Deactivate then acts on it there, because the selection moves
        // along with the row.
        c.SelectItems(form, DatabasesDlg::kList, {1});
        c.Click(form, DatabasesDlg::kRelink);
        c.Click(form, DatabasesDlg::kUp);
        c.Click(form, DatabasesDlg::kDeactivate);
        // A copy, taken before the removal below and compared once the dialog is gone.
        rows = c.At(DatabasesDlg::kList).items;
        c.SelectItems(form, DatabasesDlg::kList, {int(rows.size()) - 1});
        // Removes the last row when the list holds more than the two files added here, so the map
        // ends with two in either case.
        if (rows.size() > 2) c.Click(form, DatabasesDlg::kRemove);
        c.Click(form, WinForms::kOK);
    }));
    EXPECT_EQ(UndoCount(), undoBefore + 1);
    // Several edits, but no more notices than the graticule change caused: the map is written
    // once, on OK.
    EXPECT_EQ(counter.changes, oneChange);
    const auto after = Attribute<std::vector<DatabaseAttr::Class>>(MapAttribute::kDatabases);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].fLink.GetPath().s, maps + "/coast-moved.shp");
    EXPECT_FALSE(after[0].fActive);
    EXPECT_EQ(after[1].fLink.GetPath().s, maps + "/earth.jpg");
    EXPECT_TRUE(after[1].fActive);
    // A row shows the file name without its folder, and a leading "- " marks it as deactivated.
    EXPECT_EQ(rows.front(), "- coast-moved.shp");
    Undo();
    EXPECT_EQ(Attribute<std::vector<DatabaseAttr::Class>>(MapAttribute::kDatabases), before);

    // The view points at counter, a local of this test, so it is dropped here and not in TearDown,
    // which runs after counter has gone.
    fView.reset();
    ShellPrompts::Install(previousPrompts);
}

// The Datum command: the map's datum and auxiliary latitude as one step, the latitude offered
// for the map's projection.
TEST_F(ShellMapCommands, DatumChangesTheDatumAndTheLatitudeAsOneStep) {
    const std::size_t undoBefore = UndoCount();
    // Starts as true so that the check below fails if the steps never get as far as reading the
    // button.
    bool noneOffered = true;
    ASSERT_TRUE(Command(40148, [&](IForm& form, HeadlessControls& c) {
        // Picks the datum by name, turned into its index in the list.
        c.Choose(form, WinForms::DatumDlgManager::kDatumName,
                 int(std::find(c.At(WinForms::DatumDlgManager::kDatumName).items.begin(),
                               c.At(WinForms::DatumDlgManager::kDatumName).items.end(), "North American Datum 1927") -
                     c.At(WinForms::DatumDlgManager::kDatumName).items.begin()));
        // Read after the datum is chosen, so the answer is the one that applies to that datum.
        noneOffered = c.IsEnabled(WinForms::DatumDlgManager::kAuxNone);
        c.Click(form, WinForms::DatumDlgManager::kAuxConformal);
        c.Click(form, WinForms::kOK);
    }));
    // Mollweide takes no ellipsoid: it needs an auxiliary latitude.
    EXPECT_FALSE(noneOffered);
    EXPECT_EQ(UndoCount(), undoBefore + 1);
    const auto datum = Attribute<std::shared_ptr<const Datum>>(MapAttribute::kDatum);
    EXPECT_EQ(datum->GetTransformRecord().GetDatumName().s, "North American Datum 1927");
    EXPECT_EQ(Attribute<ProjectionSpec::AuxiliaryLatitude>(MapAttribute::kAuxiliaryLatitude), ProjectionSpec::kConformal);
    Undo();
    // A new map is on a sphere, so undo has to take it off the 1927 datum again.
    EXPECT_TRUE(Attribute<std::shared_ptr<const Datum>>(MapAttribute::kDatum)->IsSphere());
}

// New Blended on two selected maps: the Blend dialog's P places the blend as one new map (P = 0
// the left map's copy, P = 1 the right one's), one undo step; Cancel places nothing.
TEST_F(ShellMapCommands, NewBlendedPlacesTheBlendAtTheChosenProportionAsOneStep) {
    const auto second = AddMap("sinusoidal");
    fView->SelectList({fMap, second});
    const auto group = fModel->GetRoot()->GetChild(0);
    // Taken once both maps are in place; each blend should add one to it.
    const std::uint32_t mapsBefore = group->ChildCount();
    const std::size_t undoBefore = UndoCount();
    // Also counts the passes: its size is 0 in the first and 1 in the second, so the expected undo
    // counts are undoBefore + 1 and then + 2.
    std::vector<std::string> placed;
    for (const char* p : {"0", "1"}) {
        ASSERT_TRUE(Command(40232, [&](IForm& form, HeadlessControls& c) {
            // Checked in both passes, so a proportion typed earlier must not carry over to the
            // next opening.
            EXPECT_EQ(c.Text(WinForms::BlendDlgManager::kProportion), "0.5");
            c.Type(form, WinForms::BlendDlgManager::kProportion, p);
            c.Click(form, WinForms::kOK);
        }));
        EXPECT_EQ(fForms.Shown().back(), WinForms::BlendDlgManager::kTemplate);
        EXPECT_EQ(UndoCount(), undoBefore + placed.size() + 1) << p;
        ASSERT_EQ(group->ChildCount(), mapsBefore + placed.size() + 1) << p;
        // The blend comes in as the first child, like any added map. At either end of the range it
        // should bear the name of one of the two source maps.
        placed.push_back(Attribute<UTF8String>(MapAttribute::kProjectionName, group->GetChild(0)).s);
    }
    // Sorted because the test does not fix which of the maps is the left one. The capital M sorts
    // ahead of the small s.
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ(placed, (std::vector<std::string>{"Mollweide", "sinusoidal"}));
    // Two blends were placed, so two undos are needed.
    Undo();
    Undo();
    EXPECT_EQ(group->ChildCount(), mapsBefore);
    ASSERT_TRUE(Command(40232, [](IForm& form, HeadlessControls& c) { c.Click(form, WinForms::kCancel); }));
    EXPECT_EQ(UndoCount(), undoBefore);
    EXPECT_EQ(group->ChildCount(), mapsBefore);
    EXPECT_TRUE(fBoxes->Shown().empty());
}

// The reference table (data/make_project_point_reference.py): a projection, a point as typed,
// and where PROJ puts it on the unit sphere.
struct ProjectedPoint {
    std::string projection, latitude, longitude;
    double x, y;
};

// Reads one point per line, with fields separated by bars. A file that cannot be opened gives an
// empty list rather than an error, which the caller's check on the number of points then reports.
std::vector<ProjectedPoint> ReadProjectedPoints() {
    std::ifstream in(std::string(LUM_TEST_DATA_DIR) + "/project-point-reference.csv");
    std::vector<ProjectedPoint> points;
    std::string line;
    // Drops the heading line.
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream row(line);
        for (std::string field; std::getline(row, field, '|');) fields.push_back(field);
        // A line without exactly five fields is passed over in silence; the fixed count in the
        // test would show the loss.
        if (fields.size() != 5) continue;
        // strtod also reads "nan", which is how a point with no projected position comes through.
        points.push_back({fields[0], fields[1], fields[2], std::strtod(fields[3].c_str(), nullptr),
                          std::strtod(fields[4].c_str(), nullptr)});
    }
    return points;
}

TEST_F(ShellMapCommands, ProjectPointShowsWherePROJPutsEachTypedPointAndStaysOpen) {
    const std::vector<ProjectedPoint> reference = ReadProjectedPoints();
    // A fixed count, so that a missing or shortened table cannot pass by comparing little or
    // nothing.
    ASSERT_EQ(reference.size(), 55u) << LUM_TEST_DATA_DIR;
    std::size_t compared = 0;
    double worst = 0;
    // Walks the table in runs of adjacent rows with the same projection, each run being first up
    // to but not including last. A run has at least one row, so the loop moves on each time.
    for (std::size_t first = 0; first < reference.size();) {
        std::size_t last = first;
        while (last < reference.size() && reference[last].projection == reference[first].projection) ++last;
        SCOPED_TRACE(reference[first].projection);
        // One new map and one dialog per run; the earlier maps stay in the document, so the new
        // one has to be selected alone.
        const auto map = AddMap(reference[first].projection.c_str());
        fView->DeselectAll();
        fView->Select(map);
        const std::size_t undoBefore = UndoCount();
        std::vector<std::pair<std::string, std::string>> shown;
        fForms.Queue([&](IForm& form, HeadlessControls& c) {
            // Opened on 0N, 0E: Project needs no typing first.
            c.Click(form, WinForms::kOK);
            // OK acts as Project in this dialog and leaves it open. This result, for the point the
            // dialog opened on, becomes shown[0].
            shown.emplace_back(c.Text(WinForms::ProjectPointDlgManager::kX), c.Text(WinForms::ProjectPointDlgManager::kY));
            for (std::size_t i = first; i < last; ++i) {
                c.Type(form, WinForms::ProjectPointDlgManager::kLatitude, reference[i].latitude);
                c.Type(form, WinForms::ProjectPointDlgManager::kLongitude, reference[i].longitude);
                c.Click(form, WinForms::ProjectPointDlgManager::kProject);
                EXPECT_FALSE(c.Ended()) << "Project keeps the dialog open";
                shown.emplace_back(c.Text(WinForms::ProjectPointDlgManager::kX), c.Text(WinForms::ProjectPointDlgManager::kY));
            }
            c.Click(form, WinForms::kCancel);
        });
        ASSERT_TRUE(fView->DoCommand(40102));
        // Projecting points reads the map and must not record a change.
        EXPECT_EQ(UndoCount(), undoBefore);
        // One result for the opening point plus one per row. It is an ASSERT because the indexes
        // used below would run past the end of a shorter list.
        ASSERT_EQ(shown.size(), last - first + 1);
        // The break before "E" is needed, since E is a hex digit and would be read as part of the
        // escape.
        if (reference[first].latitude == "0\xC2\xB0" "N" && reference[first].longitude == "0\xC2\xB0" "E") {
            EXPECT_EQ(shown[0], shown[1]) << "the dialog opens on 0N, 0E";
        }
        for (std::size_t i = first; i < last; ++i) {
            // The extra 1 skips the opening point: row first is in shown[1], the next one in
            // shown[2].
            const auto& [xText, yText] = shown[i - first + 1];
            const ProjectedPoint& p = reference[i];
            // NaN compares unequal even to itself, so such a point is checked by the text
            // displayed and left out of the numeric comparison.
            if (std::isnan(p.x)) {
                EXPECT_EQ(xText, "Nan") << p.latitude << " " << p.longitude;
                EXPECT_EQ(yText, "Nan") << p.latitude << " " << p.longitude;
                continue;
            }
            double x = 0, y = 0;
            // The displayed text is read back with the program's own parser, so the comparison
            // covers the formatting as well as the projection.
            ASSERT_TRUE(Parsing::Double(UTF8String(xText), x)) << xText << " at " << p.latitude << " " << p.longitude;
            ASSERT_TRUE(Parsing::Double(UTF8String(yText), y)) << yText << " at " << p.latitude << " " << p.longitude;
            // On a unit sphere this asks for agreement to about eleven decimals, which the text in
            // the dialog must carry as well.
            EXPECT_NEAR(x, p.x, 1e-11) << p.latitude << " " << p.longitude;
            EXPECT_NEAR(y, p.y, 1e-11) << p.latitude << " " << p.longitude;
            // Kept for the report alone; no check uses it.
            worst = std::max({worst, std::fabs(x - p.x), std::fabs(y - p.y)});
            ++compared;
        }
        first = last;
    }
    // 52 of the 55 rows have numbers and the other 3 are NaN, so a row that skipped the comparison
    // by mistake would be noticed.
    EXPECT_EQ(compared, 52u);
    std::ostringstream worstText;
    worstText << worst;
    // Stored with the test's results. The stream writes a tiny error in exponent form, where a
    // fixed six decimals would show it as zero.
    RecordProperty("worst", worstText.str());
}

TEST_F(ShellMapCommands, ProjectPointRefusesAnInvalidLatitudeUntilItIsCorrected) {
    fForms.Queue([](IForm& form, HeadlessControls& c) {
        // Five degrees beyond the pole, so the latitude cannot be valid.
        c.Type(form, WinForms::ProjectPointDlgManager::kLatitude, "95N");
        c.Click(form, WinForms::ProjectPointDlgManager::kProject);
        // The result is still empty, as nothing has been projected since the dialog opened. The
        // message box has been answered by now and the same dialog goes on.
        EXPECT_EQ(c.Text(WinForms::ProjectPointDlgManager::kX), "");
        c.Type(form, WinForms::ProjectPointDlgManager::kLatitude, "45N");
        c.Click(form, WinForms::ProjectPointDlgManager::kProject);
        EXPECT_NE(c.Text(WinForms::ProjectPointDlgManager::kX), "");
        c.Click(form, WinForms::kCancel);
    });
    ASSERT_TRUE(fView->DoCommand(40102));
    // One box for two presses of Project: the corrected latitude raised none.
    ASSERT_EQ(fBoxes->Shown().size(), 1u);
    EXPECT_EQ(fBoxes->Shown()[0].text.s, "Please provide a valid latitude and longitude or clear the settings.");
}

}  // namespace

namespace {

// Projection Center on the Mollweide map: typed fields and a step of the globe's pad make the
// centre, with the boundary moving with it, as one undo step; Cancel after the same edits leaves
// the map alone.
TEST_F(ShellMapCommands, ProjectionCenterWritesTheCentreAndPolicyAsOneStep) {
    using CenterDlg = WinForms::ProjectionCenterDlgManager;
    const auto centerBefore = Attribute<ProjectionCenter>(MapAttribute::kCenter);
    const auto policyBefore = Attribute<MapParameters::BoundaryPolicy>(MapAttribute::kBoundaryPolicy);
    // The starting policy has to differ from the one the steps choose, or the change checked below
    // would prove nothing.
    ASSERT_EQ(policyBefore, MapParameters::kRelativeToGraticule);
    // The fields are typed before the globe is clicked, so the pad's step is added to the typed
    // latitude.
    const auto edit = [](IForm& form, HeadlessControls& c) {
        c.Type(form, CenterDlg::kLatitude, "30N");
        c.Type(form, CenterDlg::kLongitude, "20\xC2\xB0W");
        c.Type(form, CenterDlg::kTransversal, "15");
        c.Check(form, CenterDlg::kMovesWithCenter, true);
        // One step of the pad's latitude button, as a user's click on the globe.
        EarthGLWindowLogic* globe = c.Globe(CenterDlg::kGlobe);
        // Leaves this lambda alone when it fails; the caller's steps still go on to press their
        // button.
        ASSERT_NE(globe, nullptr);
        // A press at (30, 20) in a globe window of 301 by 301. It lands on the button that adds
        // one degree of latitude, and the release straight after it keeps it to one step.
        globe->ButtonDown(30, 20, 301, 301, 0);
        globe->ButtonUp();
    };
    const std::size_t undoBefore = UndoCount();
    ASSERT_TRUE(Command(40145, [&](IForm& form, HeadlessControls& c) {
        edit(form, c);
        c.Click(form, WinForms::kCancel);
    }));
    EXPECT_EQ(fForms.Shown().back(), CenterDlg::kTemplate);
    EXPECT_EQ(UndoCount(), undoBefore);
    EXPECT_TRUE(Attribute<ProjectionCenter>(MapAttribute::kCenter).Equals(centerBefore));

    ASSERT_TRUE(Command(40145, [&](IForm& form, HeadlessControls& c) {
        edit(form, c);
        c.Click(form, WinForms::kOK);
    }));
    EXPECT_TRUE(fBoxes->Shown().empty());
    EXPECT_EQ(UndoCount(), undoBefore + 1);
    // 30 typed plus 1 from the pad gives 31; 20 degrees west is -20; the 15 stays as typed.
    EXPECT_TRUE(Attribute<ProjectionCenter>(MapAttribute::kCenter).Equals(ProjectionCenter::FromDegrees(31, -20, 15)));
    EXPECT_EQ(Attribute<MapParameters::BoundaryPolicy>(MapAttribute::kBoundaryPolicy), MapParameters::kMovesWithCenter);
    Undo();
    EXPECT_TRUE(Attribute<ProjectionCenter>(MapAttribute::kCenter).Equals(centerBefore));
    // The centre and the boundary policy were written in the same step, so the one undo has to
    // restore both.
    EXPECT_EQ(Attribute<MapParameters::BoundaryPolicy>(MapAttribute::kBoundaryPolicy), policyBefore);
}

}  // namespace
