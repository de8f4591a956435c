#pragma once
// The projection parameters dialog: one bridge control (ParameterBridges.h) per parameter shown
// to the user, in array order, run through the installed dialog presenter. The caller passes a
// copy of a map's parameters and stores it back only after a true result. UI thread only.

#include "uimodel/dialogs/DynamicUI.h"

#include "projection/parameters/ProjectionParameterArray.h"

#include <memory>

namespace ProjectionParametersUI {

// True when at least one parameter is shown to the user (its visible flag set); false for a null
// or empty array. Decides whether the Parameters command is offered.
bool HasEditableParameters(const std::shared_ptr<const ProjectionParameterArray>& parameters);

// Builds the dialog titled `title` over `parameters` (not null) and runs it; true when the user
// confirmed. Changes the array: every shown parameter is replaced by a fresh copy of itself (its
// state flags stay), and the bridges write into the copies, so after a true result the array
// holds the user's entries. After a false result the copies may hold entries of a refused OK
// attempt: discard the array. A shown parameter of a kind without a bridge is copied but gets no
// control. Throws std::bad_cast (from MakeBridge) before any dialog is shown; copies made until
// then stay.
bool EditParameters(const UTF8String& title, const std::shared_ptr<ProjectionParameterArray>& parameters);

// The bridge for the value's kind code, made on that very value: kinds 1 to 13 text bridges
// (style 1), 14 the enumeration pop-up, 16 the static-text bridge (style 0); empty for every other
// kind (0 and 15 among them). Throws std::bad_cast when the value is not of the kind's class.
std::shared_ptr<DynamicUI::Control> MakeBridge(const std::shared_ptr<ProjectionParameterValue>& value);

}  // namespace ProjectionParametersUI
