#pragma once
// Forms (real top-level windows with a menu bar and a modal loop) and the
// application object.
#include <windows.h>

#include <functional>
#include <vector>

#include "framework/component.h"
#include "framework/controls.h"

class TMainMenu;
class TCustomButton;

// The platform handle of a form; Wnd is its Win32 window.
class TWindowHandle {
public:
    HWND Wnd = nullptr;
};
// The Win32 view of a form's handle (the handle itself here).
inline TWindowHandle* WindowHandleToPlatform(TWindowHandle* handle) { return handle; }

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// A window. Designed windows derive from it, build their controls in their
// constructor and call DoCreate() at its end (that runs OnCreate, as the
// framework does when it creates a form); a form that has not run OnCreate
// runs it before it is first shown. Run-time windows use CreateNew.
class TForm : public TUiObject {
public:
    explicit TForm(TComponent* AOwner);
    static TForm* CreateNew(TComponent* AOwner) { return new TForm(AOwner); }
    ~TForm() override;

    const String& Caption() const { return caption_; }
    void SetCaption(const String& caption);

    // Outer size of the window (frame included) and size of the client area
    // (below the menu bar). Setting one keeps the other in step.
    int Width() const;
    int Height() const;
    void SetWidth(int width);
    void SetHeight(int height);
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    int Left() const;
    int Top() const;
    void SetBounds(int left, int top, int width, int height);

    TFormPosition Position() const { return position_; }
    void SetPosition(TFormPosition position) { position_ = position; }
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    TBounds* Padding() { return &padding_; }

    bool Visible() const;
    void SetVisible(bool visible);
    void Show();
    void Hide();
    bool Active() const;

    // Shows the window modally: other windows of the program are disabled
    // until it closes; returns its modal result.
    virtual int ShowModal();
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result);
    bool IsModal() const { return modalDepth_ > 0; }
    // Closes the window: a modal one ends its loop with mrCancel; OnClose
    // decides (caNone keeps it open).
    void Close();
    // Deletes the form once the current message has been handled.
    void Release();

    TControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TControl* control);
    TControl* Focused() const;
    TMainMenu* Menu() const { return menu_; }

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    void DoCreate();  // runs OnCreate once
    bool Created() const { return created_; }

    TWindowHandle* Handle() { return &handle_; }
    HWND WindowHandle() const { return handle_.Wnd; }

    // Framework internals.
    static TForm* FromWindow(HWND hwnd);
    static TForm* TopModalForm();       // the innermost form shown modally
    HWND FocusWindow() const;           // the focused window, or the one focused last
    bool HandleDialogKey(const MSG& msg);       // Tab, Enter, Escape, mnemonics
    bool HandleMnemonic(wchar_t key);           // Alt+letter
    std::vector<TControl*> TabSequence() const;  // focusable controls in tab order
    void Realign();
    void AttachMenu(TMainMenu* menu);
    void DetachMenu(TMainMenu* menu);
    void MenuChanged();
    void ControlRemoved(TControl* control);
    HWND HintWindow();
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

protected:
    void DoAddObject(TUiObject* child) override;
    void DoRemoveObject(TUiObject* child) override;
    virtual void DoClose(TCloseAction& action);
    bool CloseQuery();

private:
    void CreateWindowHandle();
    void ApplyStyle();
    void ApplyPosition();
    void UpdateOuterFromClient();
    void Activated(bool active);
    void MoveFocus(bool forward);
    TCustomButton* FindButton(bool wantDefault) const;
    bool CloseModal();
    void RestoreFocus();
    void FocusFirst();
    void RunTestHook();

    TWindowHandle handle_;
    String caption_;
    int width_ = 640, height_ = 480;
    int clientWidth_ = 0, clientHeight_ = 0;
    bool sizeFromClientW_ = false, sizeFromClientH_ = false;
    int left_ = CW_USEDEFAULT, top_ = CW_USEDEFAULT;
    TFormPosition position_ = TFormPosition::DefaultPosOnly;
    TFormBorderStyle borderStyle_ = TFormBorderStyle::Sizeable;
    TBounds padding_;
    TModalResult modalResult_ = mrNone;
    int modalDepth_ = 0;
    bool created_ = false;
    bool shownOnce_ = false;
    bool activatedOnce_ = false;
    bool testHookDone_ = false;
    bool closing_ = false;
    TControl* activeControl_ = nullptr;
    HWND lastFocus_ = nullptr;
    TMainMenu* menu_ = nullptr;
    HWND hintWindow_ = nullptr;
    bool realigning_ = false;
};

HWND FormToHWND(TForm* form);

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    void Initialize();
    // Registers a form to be created (with the application as owner) when
    // Run starts; the first becomes the main form. Called while running, it
    // creates the form at once.
    template <class T>
    void CreateForm(T*& reference) {
        AddFormFactory([&reference, this]() -> TForm* {
            reference = new T(this);
            reference->DoCreate();
            return reference;
        });
    }
    // Creates the registered forms, shows the main form and runs the event
    // loop until Terminate or the main form closes. Exceptions thrown while
    // the forms are created leave Run; those of event handlers are shown.
    void Run();
    void ProcessMessages();
    // Waits for one message and handles it (false after WM_QUIT).
    bool HandleMessage();
    void Terminate();
    bool Terminated() const { return terminated_; }

    void ShowException(const Exception& e);
    // Shows the exception being handled (call inside a catch block).
    void HandleException();

    TForm* MainForm() const { return mainForm_; }
    void SetMainForm(TForm* form) { mainForm_ = form; }
    const String& Title() const;
    void SetTitle(const String& title) { title_ = title; }

    // Framework internals.
    bool PreTranslate(MSG& msg);
    void DispatchOne(MSG& msg);

private:
    void AddFormFactory(std::function<TForm*()> factory);
    std::vector<std::function<TForm*()>> factories_;
    TForm* mainForm_ = nullptr;
    bool running_ = false;
    bool terminated_ = false;
    mutable String title_;
};

extern TApplication* Application;
