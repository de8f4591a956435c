#pragma once
// The application's top-level window: the menu bar, the MDI client holding the document windows,
// the application commands, the 50-millisecond heartbeat that drains what the core's threads
// queued for the UI thread and writes changed preferences, the display of queued errors, dropped
// files (images placed into the document in front, other files opened) and the deferred start-up
// (the missing-databases warning, the splash, documents named on the command line).

#include "win/base/WindowBase.h"
#include "win/shell/DocumentWindows.h"

#include <set>
#include <vector>

class ISpinTimerFire {
public:
    virtual void Fire() = 0;

protected:
    ~ISpinTimerFire() = default;
};

class MDIFrameWindow : public WindowBase, private IDocumentFrame {
public:
    // Private messages (WM_APP + n): the frame answers the command-enabled question as its
    // document windows do (asking the active one what it does not answer itself); the menus'
    // update messages are the document windows' own (DocumentWindows.h).
    static constexpr UINT kMsgIsCommandEnabled = MDIChildDocumentWindow::kMsgIsCommandEnabled;
    static constexpr UINT kMsgShowErrors = WM_APP + 2;
    static constexpr UINT kMsgDeferredStartup = WM_APP + 5;

    static MDIFrameWindow* Create();
    static MDIFrameWindow* Get();
    static void SavePlacement();
    static void RestorePlacement();
    static MDIChildDocumentWindow* GetActiveChild();
    static void CloseChild(MDIChildDocumentWindow* child);
    static void OpenCommandLineDocuments();
    // The ids whose enabled state is asked before they run and when the menu bar opens.
    static const std::vector<int>& EnableQueryCommands();

    void AddSpinTimerClient(ISpinTimerFire* client);
    void RemoveSpinTimerClient(ISpinTimerFire* client);
    // Shows the queued error texts, each once, one box at a time; a call made while a box is open
    // returns at once (that drain goes on). The number of boxes shown.
    int ShowQueuedErrors();
    HWND Client() const { return fMDIClient; }

    ~MDIFrameWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    static void RegisterWindowClass();

private:
    // IDocumentFrame
    HWND DocumentClient() const override { return fMDIClient; }
    void CloseDocumentWindow(MDIChildDocumentWindow* child) override { CloseChild(child); }

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
    LRESULT IsCommandEnabled(int command);
    void OnInitMenu(HMENU menu);
    // "Persist History..." before Exit in the File menu, when the special setting
    // "menu/show_persist_history" asks for it; the document windows run the command.
    void AddPersistHistoryItem();
    void OnTimer();
    void OnDropFiles(HDROP drop);
    void RunDeferredStartup();
    static BOOL CALLBACK CloseAllChildrenProc(HWND window, LPARAM);

    HWND fMDIClient = nullptr;
    std::set<ISpinTimerFire*> fSpinTimerClients;
    bool fShowingErrors = false;
};
