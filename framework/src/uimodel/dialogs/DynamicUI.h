#pragma once
// Small modal dialogs described at run time (the parameters of a projection, the options of an
// export format): a title and an ordered list of labelled controls, each with an optional
// validator. The model knows nothing of windows; a presenter (DialogPresenter.h) shows it, hands
// the user's entries to the controls when the user confirms and runs the validators, and the
// creator then reads the controls. Code that must react to an entry derives from a control class
// and overrides its accessors. UI thread only; no locks.

#include "document/units/Units.h"
#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace DynamicUI {

// Refuses by returning false after writing the text to show into its argument.
using Validator = std::function<bool(UTF8String& message)>;

// An additional length unit of a unitized control: its name ("pages") and its size in points
// (`factor`); the identifier is not used here.
using CustomUnit = UnitEntry;

class Validated {
public:
    virtual ~Validated() = default;
    // Replaces the validator by a copy (an empty one removes it).
    virtual void SetValidator(Validator validator) { fValidator = std::move(validator); }
    virtual Validator GetValidator() const { return fValidator; }
    // True without a validator (the message untouched); otherwise the validator's verdict on
    // `message`. Reads the validator through GetValidator.
    virtual bool Validate(UTF8String& message) const;

private:
    Validator fValidator;
};

class Control : public Validated {
public:
    virtual void SetLabel(const UTF8String& label) { fLabel = label; }
    virtual UTF8String GetLabel() const { return fLabel; }
    // The presenter never reads the enabled flags: they carry no presentation.
    virtual void SetEnabled(bool enabled) { fEnabled = enabled; }
    virtual bool IsEnabled() const { return fEnabled; }

private:
    UTF8String fLabel;
    bool fEnabled = true;
};

class TextControl : public Control {
public:
    static constexpr std::uint8_t kStaticText = 0;
    static constexpr std::uint8_t kEditField = 1;

    explicit TextControl(std::uint8_t style) : fStyle(style) {}
    virtual UTF8String GetText() const { return fText; }
    // Stores the text; true. An override returns false to refuse the entry.
    virtual bool SetText(const UTF8String& text);
    virtual std::uint8_t GetStyle() const { return fStyle; }

private:
    std::uint8_t fStyle;
    UTF8String fText;
};

// Choices with enabled flags and one selected index (0 at first). Index arguments must be below
// Count; a wrong one throws std::out_of_range. The selection itself is stored unchecked (a
// drop-down without a selected entry commits all bits set).
class SingleSelectionControl : public Control {
public:
    virtual std::uint64_t Count() const { return fChoices.size(); }
    // Appends an enabled choice.
    virtual void AddChoice(const UTF8String& label) { fChoices.push_back({label, true}); }
    virtual UTF8String GetChoice(std::uint64_t index) const { return fChoices.at(index).label; }
    virtual void SetChoiceEnabled(std::uint64_t index, bool enabled) { fChoices.at(index).enabled = enabled; }
    virtual bool IsChoiceEnabled(std::uint64_t index) const { return fChoices.at(index).enabled; }
    virtual void SetSelection(std::uint64_t index) { fSelection = index; }
    virtual std::uint64_t GetSelection() const { return fSelection; }

private:
    struct Choice {
        UTF8String label;
        bool enabled;
    };
    std::uint64_t fSelection = 0;
    std::vector<Choice> fChoices;
};

// The choice control a presenter shows, as a drop-down list.
class PopUpControl : public SingleSelectionControl {};

// A length in points (kind 0) or a resolution in pixels per point (kind 1), shown in a unit the
// user picks; the control holds the base value only.
class UnitizedValueControl : public Control {
public:
    static constexpr std::int32_t kLength = 0;
    static constexpr std::int32_t kResolution = 1;

    explicit UnitizedValueControl(std::int32_t unitKind) : fUnitKind(unitKind) {}
    virtual std::int32_t GetUnitKind() const { return fUnitKind; }
    // Refuses a value below zero, and NaN, keeping the old one; otherwise stores it. True when
    // stored.
    virtual bool SetValue(double value);
    virtual double GetValue() const { return fValue; }
    // Additional length units offered after the four standard ones (null for none); the creator
    // keeps the list alive until the dialog has closed.
    virtual void SetUnit(const std::vector<CustomUnit>* units) { fUnits = units; }
    virtual const std::vector<CustomUnit>* GetUnit() const { return fUnits; }

private:
    std::int32_t fUnitKind;
    double fValue = 0;
    const std::vector<CustomUnit>* fUnits = nullptr;
};

class Dialog : public Validated {
public:
    virtual void SetTitle(const UTF8String& title) { fTitle = title; }
    virtual UTF8String GetTitle() const { return fTitle; }
    virtual std::uint64_t Count() const { return fControls.size(); }
    // Appends a share of the control: the order of presentation, top to bottom.
    virtual void AddControl(std::shared_ptr<Control> control) { fControls.push_back(std::move(control)); }
    // Index below Count (std::out_of_range otherwise).
    virtual std::shared_ptr<Control> GetControl(std::uint64_t index) const { return fControls.at(index); }

private:
    UTF8String fTitle;
    std::vector<std::shared_ptr<Control>> fControls;
};

}  // namespace DynamicUI
