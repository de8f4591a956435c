#pragma once
// The one modal dialog in which every form runs (win/portable/dialogs/FormDialogs.h): the form's
// template, owned by the frame or by the dialog it was opened from (ModalDialogBase::Owner) and
// centred over its owner on the work area. The form reads and writes the controls
// through this object, whose writes raise the dialog's update counter so that the notifications
// they cause never reach the form; WM_COMMAND goes to the form, and so do the notifications of
// tree views and tab controls (WM_NOTIFY, by their codes); owner-drawn picture buttons show the
// PNG resources the form names. A pane (a child dialog of a tab control) is part of the dialog:
// its controls are the form's by id, and their commands reach the form. UI thread only.

#include "win/base/WindowBase.h"
#include "win/portable/dialogs/FormDialogs.h"

#include <commctrl.h>

#include <map>
#include <vector>

class FormDialog final : public ModalDialogBase, public WinForms::IControls {
public:
    explicit FormDialog(WinForms::IForm& form) : fForm(form) {}
    ~FormDialog() override;

    // The form's dialog, modal over its owner (ModalDialogBase::Owner); the code it ended with (0
    // when its template is missing, which is reported).
    static int Run(WinForms::IForm& form);
    // Makes Run the runner of every form (WinForms::InstallRunner); Uninstall puts none back.
    static void Install();
    static void Uninstall();

    INT_PTR DlgProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    std::string Text(int id) const override;
    void SetText(int id, const std::string& text) override;
    std::string PathText(int id) const override;
    void SetPathText(int id, const std::string& path) override;
    bool IsChecked(int id) const override;
    void SetChecked(int id, bool checked) override;
    bool IsEnabled(int id) const override;
    void SetEnabled(int id, bool enabled) override;
    void AddItem(int id, const std::string& text) override;
    int ItemCount(int id) const override;
    int Selection(int id) const override;
    void SetSelection(int id, int position) override;
    std::vector<int> SelectedItems(int id) const override;
    void SetSelectedItems(int id, const std::vector<int>& positions) override;
    WinForms::Rect Bounds(int id) const override;
    void SetBounds(int id, const WinForms::Rect& bounds) override;
    void Redraw(int id) override;
    void End(int code) override;
    void ClearItems(int id) override;
    bool IsVisible(int id) const override;
    void SetVisible(int id, bool visible) override;
    void Focus(int id) override;
    std::uintptr_t Handle(int id) const override;
    WinForms::TreeItem InsertTreeItem(int id, WinForms::TreeItem parent, const std::string& text) override;
    void ExpandTreeItem(int id, WinForms::TreeItem item) override;
    void SelectTreeItem(int id, WinForms::TreeItem item) override;
    WinForms::TreeItem SelectedTreeItem(int id) const override;
    void SetTreeStateImages(int id, const std::vector<int>& pictures, int rowHeight) override;
    void SetTreeItemStateImage(int id, WinForms::TreeItem item, int image) override;
    bool IsTreeItemExpanded(int id, WinForms::TreeItem item) const override;
    void HighlightTreeItem(int id, WinForms::TreeItem item, bool highlighted) override;
    void SetRichText(int id, const std::string& colored, const std::string& plain, std::uint32_t color) override;
    void ReplacePlaceholder(int id, WinForms::CustomWindow kind) override;
    void SetColorWell(int id, const WinForms::ColorWell& well) override;
    void SetPicture(int id, const WinForms::Picture& picture) override;
    EarthGLWindowLogic* Globe(int id) override;
    void AddTab(int id, const std::string& text) override;
    int SelectedTab(int id) const override;
    void ShowPane(int tabId, int pane) override;

    // A command or notification of a control, from the dialog or its pane.
    void Notify(int id, int code);

private:
    void DrawPictureButton(const DRAWITEMSTRUCT& item, const WinForms::PictureButton& button);
    bool IsComboBox(HWND control) const;
    // Sets the state bits `mask` of a tree's item to `state`.
    void SetTreeItemState(int id, WinForms::TreeItem item, UINT state, UINT mask);
    // The control `id` of the dialog, else of its pane; null when neither has one.
    HWND Item(int id) const;

    WinForms::IForm& fForm;
    HWND fPane = nullptr;
    // Whether the form is opening, and whether it gave a control the focus meanwhile.
    bool fOpening = false;
    bool fFocusGiven = false;
    // The pictures drawn so far, by resource, with their sizes.
    struct Picture {
        HBITMAP bitmap = nullptr;
        int width = 0, height = 0;
    };
    std::map<int, Picture> fPictures;
    // The tree views' state images, destroyed with the dialog object (after its windows).
    std::vector<HIMAGELIST> fStateImages;
};
