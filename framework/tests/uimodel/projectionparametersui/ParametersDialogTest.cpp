/*
 * Runs HasEditableParameters and EditParameters against scripted dialogs and message boxes, so no
 * window is needed. A test creates its ScriptedServices first, queues the answers the dialog is to
 * receive, calls EditParameters, and then checks the returned flag, the recorded dialogs and
 * boxes, and the array. EditParameters works on the array it is handed, replacing values in it.
 * Tests that stand for a map or a catalogue projection therefore pass a copy, and compare the
 * source with a clone taken beforehand.
 */
#include "../UIModelTestSupport.h"

#include "uimodel/projectionparametersui/ParameterBridges.h"
#include "uimodel/projectionparametersui/ParametersDialog.h"

#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

namespace PPUI = ProjectionParametersUI;
using ValuePtr = std::shared_ptr<ProjectionParameterValue>;

// Joins each recorded box as "caption: text", so that one comparison checks the number, order and
// wording of the messages.
std::vector<std::string> ErrorBoxes(const UIModelTest::ScriptedServices& services) {
    std::vector<std::string> texts;
    for (const auto& box : services.boxes->Shown()) texts.push_back(box.caption.s + ": " + box.text.s);
    return texts;
}

// A map's parameters as a conic keeps them: two standard parallels and a scale factor.
std::shared_ptr<const ProjectionParameterArray> ConicParameters() {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::make_shared<DegreesParameterValue>(UTF8String("Standard parallel 1"), 20,
                                                               std::make_shared<StandardParallelFilter>()),
                       1, 1);
    parameters->Append(std::make_shared<DegreesParameterValue>(UTF8String("Standard parallel 2"), 60,
                                                               std::make_shared<StandardParallelFilter>()),
                       1, 1);
    // Ten decimals are more than the six digits the field shows, so a value read back from
    // unedited text would differ from the stored one and be noticed.
    parameters->Append(std::make_shared<RealParameterValue>(UTF8String("Scale factor"), 0.9996123456), 1, 1);
    return parameters;
}

// The cast is unchecked: the value at index i must derive from ScalarParameterValue. The tests
// also read the scale factor at index 2 through it.
double DegreesAt(const ProjectionParameterArray& parameters, std::uint64_t i) {
    return static_cast<const ScalarParameterValue&>(*parameters.Value(i)).GetValue();
}

TEST(HasEditableParameters, IsTrueWhenAnyParameterIsShown) {
    EXPECT_FALSE(PPUI::HasEditableParameters(nullptr));
    auto parameters = std::make_shared<ProjectionParameterArray>();
    EXPECT_FALSE(PPUI::HasEditableParameters(parameters));
    // The second argument of Append is the visibility. The third does not count here: "a" and "b"
    // pass 0, 1 and leave the answer false, while "c" with 1, 0 turns it true.
    parameters->Append(std::make_shared<RealParameterValue>(UTF8String("a"), 1), 0, 1);
    parameters->Append(std::make_shared<RealParameterValue>(UTF8String("b"), 1), 0, 1);
    EXPECT_FALSE(PPUI::HasEditableParameters(parameters));
    parameters->Append(std::make_shared<RealParameterValue>(UTF8String("c"), 1), 1, 0);
    EXPECT_TRUE(PPUI::HasEditableParameters(parameters));
}

TEST(EditParameters, ShownParametersGetFreshCopiesAndControlsInArrayOrder) {
    UIModelTest::ScriptedServices services;
    auto parameters = std::make_shared<ProjectionParameterArray>();
    const ValuePtr first = std::make_shared<LatitudeParameterValue>(UTF8String("Origin"), 10);
    const ValuePtr hidden = std::make_shared<RealParameterValue>(UTF8String("Hidden"), 2);
    // Visible, but of a kind that gets no control: it is missing from the labels expected below,
    // yet it is replaced by a copy like the other visible values.
    const ValuePtr noBridge = std::make_shared<UnionParameterValue>(15, UTF8String("Options"));
    const ValuePtr last = std::make_shared<BooleanParameterValue>(UTF8String("Interrupted"));
    parameters->Append(first, 1, 1);
    parameters->Append(hidden, 0, 1);
    parameters->Append(noBridge, 1, 1);
    parameters->Append(last, 1, 1);

    // No answer is queued, so the dialog is shown once and ends without success.
    EXPECT_FALSE(PPUI::EditParameters(UTF8String("Projection Parameters"), parameters));
    ASSERT_EQ(services.dialogs->ShownDialogs().size(), 1u);
    const auto& shown = services.dialogs->ShownDialogs()[0];
    EXPECT_EQ(shown.title.s, "Projection Parameters");
    EXPECT_EQ(shown.labels, (std::vector<UTF8String>{UTF8String("Origin"), UTF8String("Interrupted")}));
    // The bytes C2 B0 are the degree sign in UTF-8, so latitude 10 reads as 10 degrees north. The
    // Boolean, created without a value, shows as "no".
    EXPECT_EQ(shown.texts, (std::vector<UTF8String>{UTF8String("10\xC2\xB0N"), UTF8String("no")}));

    EXPECT_EQ(parameters->Value(1), hidden);  // hidden: the same object, uncopied
    // Compares pointers, not contents: every visible index must hold a new object after the call,
    // even though the dialog was not confirmed.
    for (std::uint64_t i : {0u, 2u, 3u}) {
        EXPECT_NE(parameters->Value(i), (std::vector<ValuePtr>{first, hidden, noBridge, last})[i]);
        // typeid of the dereferenced pointers gives the dynamic type, so a copy sliced to a base
        // class would fail here.
        EXPECT_EQ(typeid(*parameters->Value(i)), typeid(*(std::vector<ValuePtr>{first, hidden, noBridge, last})[i]));
    }
    // Replacing a value must leave the flags of its slot alone, for hidden and shown entries
    // alike.
    EXPECT_FALSE(parameters->IsVisible(1));
    EXPECT_TRUE(parameters->IsVisible(2));
}

TEST(EditParameters, OKWritesTheEntriesIntoTheCopyAndLeavesTheMapsParameters) {
    UIModelTest::ScriptedServices services;
    const auto mapParameters = ConicParameters();
    const auto before = mapParameters->Clone();
    const auto edited = std::make_shared<ProjectionParameterArray>(*mapParameters);
    services.dialogs->QueueOK([](DynamicUI::DialogForm& form) {
        // The literal is split because a hex escape takes in every hex digit that follows;
        // unsplit, the 30 would become part of \xB0. The entry means 25 + 30/60 = 25.5 degrees,
        // which a double holds exactly, so EXPECT_EQ is enough.
        form.EnterText(0, UTF8String("25\xC2\xB0" "30'"));
        // The scale factor's field is left as shown (rounded to six digits).
    });

    EXPECT_TRUE(PPUI::EditParameters(UTF8String("Projection Parameters"), edited));
    EXPECT_EQ(DegreesAt(*edited, 0), 25.5);
    EXPECT_EQ(DegreesAt(*edited, 1), 60);
    EXPECT_EQ(DegreesAt(*edited, 2), 0.9996123456);  // exact: the field was not edited
    EXPECT_TRUE(mapParameters->Equals(*before));
    EXPECT_TRUE(services.boxes->Shown().empty());
}

TEST(EditParameters, AnInvalidEntryKeepsTheDialogOpenAndCancelLeavesTheMapUntouched) {
    UIModelTest::ScriptedServices services;
    const auto mapParameters = ConicParameters();
    const auto before = mapParameters->Clone();
    const auto edited = std::make_shared<ProjectionParameterArray>(*mapParameters);
    // The refused entry sits between two acceptable ones, so the scale factor left at its old
    // value shows that committing stops at the first refusal.
    services.dialogs->QueueOK([](DynamicUI::DialogForm& form) {
        form.EnterText(0, UTF8String("40"));
        form.EnterText(1, UTF8String("90"));  // a standard parallel at the pole
        form.EnterText(2, UTF8String("0.5"));
    });
    // Without new text the form still holds the 90, so this OK is refused as well and adds the
    // second error box.
    services.dialogs->QueueOK();  // the same entries again
    services.dialogs->QueueCancel();

    EXPECT_FALSE(PPUI::EditParameters(UTF8String("Projection Parameters"), edited));
    EXPECT_EQ(ErrorBoxes(services), (std::vector<std::string>{"Error: Bad value for Standard parallel 2.",
                                                              "Error: Bad value for Standard parallel 2."}));
    // Both OKs and the Cancel were used up, which proves that the dialog stayed open after each
    // refusal.
    EXPECT_EQ(services.dialogs->PendingSteps(), 0u);
    // Nothing after the refused entry was committed; the caller drops the copy, and the map's
    // parameters are as they were.
    EXPECT_EQ(DegreesAt(*edited, 2), 0.9996123456);
    EXPECT_TRUE(mapParameters->Equals(*before));
    EXPECT_EQ(DegreesAt(*mapParameters, 0), 20);
    EXPECT_EQ(DegreesAt(*mapParameters, 1), 60);
}

TEST(EditParameters, AValueOfTheWrongClassThrowsBeforeAnyDialogIsShown) {
    UIModelTest::ScriptedServices services;
    auto parameters = std::make_shared<ProjectionParameterArray>();
    const ValuePtr first = std::make_shared<RealParameterValue>(UTF8String("Weight"), 0.5);
    parameters->Append(first, 1, 1);
    // This value reports the type kReal without being a RealParameterValue, so the type tag and
    // the class disagree.
    parameters->Append(std::make_shared<NilParameterValue>(ProjectionParameterValue::kReal, UTF8String("Odd")), 1, 1);
    EXPECT_THROW(PPUI::EditParameters(UTF8String("Projection Parameters"), parameters), std::bad_cast);
    EXPECT_TRUE(services.dialogs->ShownDialogs().empty());
    // Copying runs in array order and is not undone by the exception: after a throw the array is
    // partly replaced, so a caller should not rely on its old objects.
    EXPECT_NE(parameters->Value(0), first);  // already replaced by its copy
}

// A projection of the catalogue, edited as the Parameters command does: its factory's defaults
// stay as they were, whatever the dialog does with the copy.
TEST(EditParameters, ACatalogueProjectionsDefaultsAreEditedOnlyInTheCopy) {
    UIModelTest::ScriptedServices services;
    std::vector<std::shared_ptr<const ProjectionManager::Entry>> entries;
    ProjectionManager::GetAllDescriptors(entries);
    std::shared_ptr<const ProjectionParameterArray> defaults;
    // Takes the first projection with something to edit, so the test depends on no particular
    // name. An entry may have no default aspect, hence the null check.
    for (const auto& entry : entries) {
        const auto factory = entry->descriptor->GetDefaultAspect();
        if (factory && PPUI::HasEditableParameters(factory->GetDefaultValues())) {
            defaults = factory->GetDefaultValues();
            break;
        }
    }
    // Must be fatal, since the lines below dereference the pointer.
    ASSERT_TRUE(defaults);
    const auto before = defaults->Clone();
    // Equals compares contents only. The addresses kept here also reveal a default that was
    // swapped for an equal copy.
    std::vector<const ProjectionParameterValue*> objects;
    for (std::uint64_t i = 0; i < defaults->Count(); ++i) objects.push_back(defaults->Value(i).get());

    // Garbage in every field, OK, then Cancel: refused, closed without success.
    const auto refused = std::make_shared<ProjectionParameterArray>(*defaults);
    // Only text rows accept EnterText, so rows of another kind are passed over.
    services.dialogs->QueueOK([](DynamicUI::DialogForm& form) {
        for (std::size_t row = 0; row < form.RowCount(); ++row)
            if (form.Row(row).kind == DynamicUI::FormRow::Kind::kText) form.EnterText(row, UTF8String("#"));
    });
    services.dialogs->QueueCancel();
    EXPECT_FALSE(PPUI::EditParameters(UTF8String("Projection Parameters"), refused));
    // OK on the fields as shown: confirmed, every value exactly as it was.
    const auto confirmed = std::make_shared<ProjectionParameterArray>(*defaults);
    // The first call consumed its OK and its Cancel, so this answer goes to the second dialog.
    services.dialogs->QueueOK();
    EXPECT_TRUE(PPUI::EditParameters(UTF8String("Projection Parameters"), confirmed));
    EXPECT_TRUE(confirmed->Equals(*before));
    EXPECT_TRUE(defaults->Equals(*before));
    for (std::uint64_t i = 0; i < defaults->Count(); ++i) EXPECT_EQ(defaults->Value(i).get(), objects[i]);
}

}  // namespace
