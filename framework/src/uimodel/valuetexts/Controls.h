#pragma once
// The two dialog controls the value texts work on, as narrow interfaces: an edit field (or static
// text) and a drop-down list (a pop-up). The window shell wraps its controls in them; the
// headless ones below hold their state in memory, for programs without windows and for tests.

#include "runtime/encoding/UTFString.h"

#include <vector>

namespace CoreUI {

class ITextField {
public:
    virtual ~ITextField() = default;
    virtual UTF8String GetText() const = 0;
    virtual void SetText(const UTF8String& text) = 0;
};

class IPopUp {
public:
    virtual ~IPopUp() = default;
    virtual void AddString(const UTF8String& text) = 0;
    virtual int Count() const = 0;
    // The selected position, -1 when nothing is selected.
    virtual int Selection() const = 0;
    // Selects a position; a position outside the list (-1 among them) clears the selection.
    virtual void SetSelection(int position) = 0;
};

class TextField final : public ITextField {
public:
    UTF8String GetText() const override { return fText; }
    void SetText(const UTF8String& text) override { fText = text; }

private:
    UTF8String fText;
};

class PopUp final : public IPopUp {
public:
    void AddString(const UTF8String& text) override { fStrings.push_back(text); }
    int Count() const override { return static_cast<int>(fStrings.size()); }
    int Selection() const override { return fSelection; }
    void SetSelection(int position) override { fSelection = position >= 0 && position < Count() ? position : -1; }
    const std::vector<UTF8String>& Strings() const { return fStrings; }

private:
    std::vector<UTF8String> fStrings;
    int fSelection = -1;
};

}  // namespace CoreUI
