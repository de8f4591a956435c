#pragma once
// The dialogs that the core describes at run time (uimodel/dialogs/DynamicUI.h: a title and rows
// of text fields, drop-down lists and numbers with a unit), as the shell lays them out in its
// generic dialog template 129 and runs them: the layout arithmetic of the rows, and the dialog
// being shown as plain rows of texts, through which the shell hands the user's edits to the
// core's form, which commits and validates them on OK exactly as every other presenter does.
//
// Plain types only (the Winelib side includes this header). UI thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace DynamicUI {

// The running layout while the rows are built, in the dialog's client pixels: the next row's top,
// the space between rows, the labels' left edge, the fields' right edge, the column boundary and
// the gap kept on each side of it (and between the two fields of a unit row), the heights of the
// template label, edit field and drop-down list, and whether the first field still waits for the
// keyboard focus.
struct LayoutCursor {
    int top = 16;
    int rowSpacing = 8;
    int left = 16;
    int right = 0;
    int split = 0;
    int gap = 6;
    int labelHeight = 0;
    int editHeight = 0;
    int popUpHeight = 0;
    bool focusPending = true;
};

// Where a window goes: left, top, width, height.
struct LayoutBox {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const LayoutBox&, const LayoutBox&) = default;
};

// The windows of one row: the label, the edit field (text and unit rows) and the drop-down list
// (list and unit rows; its height is the opened list's, 400).
struct RowBoxes {
    LayoutBox label, field, popUp;
};

// A cursor for a client `clientWidth` pixels wide and the templates' heights.
LayoutCursor StartLayout(int clientWidth, int labelHeight, int editHeight, int popUpHeight);
// Each lays out one row at the cursor and moves the cursor below it.
RowBoxes LayOutTextRow(LayoutCursor& cursor);
RowBoxes LayOutPopUpRow(LayoutCursor& cursor);
RowBoxes LayOutUnitizedRow(LayoutCursor& cursor);
// The top of the OK and Cancel buttons under the rows, and the client height that ends 8 pixels
// below buttons `buttonHeight` high.
int ButtonsTop(const LayoutCursor& cursor);
int FittedClientHeight(int buttonsTop, int buttonHeight);
// A row's label: the control's label followed by ":", unless it ends in one already.
std::string LabelText(const std::string& label);

// One dialog being shown, row by row, as the window shows it.
class ShownDialog {
public:
    enum class RowKind { kNotShown, kText, kPopUp, kUnitized };
    struct Row {
        RowKind kind = RowKind::kNotShown;
        std::string label;                 // the control's own label
        std::string text;                  // text and unit rows: the field
        std::vector<std::string> choices;  // list rows: the choices; unit rows: the units
        int selection = -1;
    };
    enum class Outcome {
        kCloses,     // every entry taken and every check passed: end with OK
        kStaysOpen,  // an entry refused or a check failed; its message has been shown
        kFails,      // an error ended the attempt (shown unless a cancellation): end without OK
    };

    std::string Title() const;
    std::size_t RowCount() const;
    // `row` below RowCount.
    Row RowAt(std::size_t row) const;
    // The user typed into a row's field, or chose a position of its list.
    void EnterText(std::size_t row, const std::string& text);
    void Choose(std::size_t row, int position);
    // The user chose another unit: the field's text in it (unchanged when it holds no number).
    std::string ChooseUnit(std::size_t row, int position);
    // OK: hands every entry to its control, then runs the controls' and the dialog's checks.
    Outcome Confirm();

    struct Parts;
    explicit ShownDialog(std::unique_ptr<Parts> parts);
    ~ShownDialog();
    ShownDialog(const ShownDialog&) = delete;
    ShownDialog& operator=(const ShownDialog&) = delete;

private:
    std::unique_ptr<Parts> fParts;
};

// Installs the shell's way to show a dialog for every run-time dialog of the core: `show` runs it
// modally and answers true when it ended with OK. An empty one puts the headless presenter back
// (every dialog closes at once, as by its close box).
void InstallPresenter(std::function<bool(ShownDialog& dialog)> show);

}  // namespace DynamicUI
