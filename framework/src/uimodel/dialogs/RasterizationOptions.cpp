/*
 * Asks for a resolution in a one-field dialog and registers that question with VectorTestItem
 * during static initialization.
 */
#include "uimodel/dialogs/RasterizationOptions.h"

#include "uimodel/dialogs/DialogPresenter.h"
#include "uimodel/dialogs/DynamicUI.h"

#include "document/pageitems/VectorTestItem.h"

#include <cstdio>
#include <memory>

double RasterizationOptions::Ask(double suggested) {
    auto dialog = std::make_shared<DynamicUI::Dialog>();
    dialog->SetTitle(UTF8String("Rasterization Options"));
    auto field = std::make_shared<DynamicUI::TextControl>(DynamicUI::TextControl::kEditField);
    field->SetLabel(UTF8String("Resolution (DPI)"));
    field->SetText(UTF8String("600"));
    dialog->AddControl(field);
    DynamicUI::RunDialog(dialog);
    double resolution = suggested;
    // Only a leading number counts: "300 dpi" gives 300, while "abc" or an empty field converts
    // nothing and falls back to the suggestion.
    if (std::sscanf(field->GetText().c_str(), "%lf", &resolution) != 1) resolution = suggested;
    return resolution;
}

namespace {

const bool kRasterizationQuestionInstalled = [] {
    VectorTestItem::SetResolutionQuestion(&RasterizationOptions::Ask);
    return true;
}();

}  // namespace
