#include "framework/forms.h"

#include <commctrl.h>

#include <algorithm>
#include <cwctype>

#include "framework/alignment.h"
#include "framework/dialogs.h"
#include "framework/menus.h"
#include "framework/stdctrls.h"
#include "framework/testseam.h"
#include "framework/win32ui.h"

wchar_t ControlMnemonic(const TControl* control);  // stdctrls.cpp

TApplication* Application = new TApplication();

namespace {

std::vector<TForm*>& ModalStack() {
    static std::vector<TForm*> stack;
    return stack;
}

std::vector<TForm*>& AllForms() {
    static std::vector<TForm*> forms;
    return forms;
}

bool IsDescendant(HWND parent, HWND child) { return child && (child == parent || IsChild(parent, child)); }

// The visible, enabled controls in tab order, tab stops or not.
void CollectInTabOrder(const TUiObject* parent, std::vector<TControl*>& out) {
    for (TControl* c : TabChildren(parent)) {
        if (!c->Visible() || !c->EnabledInTree()) continue;
        out.push_back(c);
        if (c->IsContainer()) CollectInTabOrder(c, out);
    }
}

void CollectControls(const TUiObject* parent, std::vector<TControl*>& out) {
    for (TUiObject* child : parent->ChildList())
        if (auto* c = dynamic_cast<TControl*>(child)) {
            out.push_back(c);
            CollectControls(c, out);
        }
}

TControl* ControlOf(HWND hwnd) {
    for (HWND h = hwnd; h; h = GetParent(h))
        if (auto* c = dynamic_cast<TControl*>(win32ui::ObjectOf(h))) return c;
    return nullptr;
}

}  // namespace

HWND FormToHWND(TForm* form) { return form ? form->WindowHandle() : nullptr; }

// ---- TForm --------------------------------------------------------------------

TForm::TForm(TComponent* AOwner) : TUiObject(AOwner) {
    AllForms().push_back(this);
    padding_.OnChange = [this](TObject*) { Realign(); };
    CreateWindowHandle();
}

TForm::~TForm() {
    SetComponentState(ComponentState() | csDestroying);
    if (created_ && OnDestroy) {
        try {
            OnDestroy(this);
        } catch (...) {
        }
    }
    auto& forms = AllForms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    if (Application && Application->MainForm() == this) Application->SetMainForm(nullptr);
    DestroyComponents();
    DeleteChildren();
    if (HWND hwnd = handle_.Wnd) {
        handle_.Wnd = nullptr;
        win32ui::SetObject(hwnd, nullptr);
        if (hintWindow_) DestroyWindow(hintWindow_);
        DestroyWindow(hwnd);
    }
}

TForm* TForm::FromWindow(HWND hwnd) { return dynamic_cast<TForm*>(win32ui::ObjectOf(hwnd)); }

TForm* TForm::TopModalForm() { return ModalStack().empty() ? nullptr : ModalStack().back(); }

HWND TForm::FocusWindow() const {
    HWND focus = GetFocus();
    if (IsDescendant(handle_.Wnd, focus)) return focus;
    if (lastFocus_ && IsWindow(lastFocus_)) return lastFocus_;
    return handle_.Wnd;
}

static DWORD FormStyle(TFormBorderStyle border) {
    switch (border) {
    case TFormBorderStyle::None: return WS_POPUP;
    case TFormBorderStyle::Single:
    case TFormBorderStyle::ToolWindow: return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    default: return WS_OVERLAPPEDWINDOW;
    }
}

void TForm::CreateWindowHandle() {
    DWORD style = FormStyle(borderStyle_) | WS_CLIPCHILDREN;
    handle_.Wnd = CreateWindowExW(WS_EX_CONTROLPARENT, win32ui::FormClass(), caption_.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  width_, height_, nullptr, nullptr, win32ui::Instance(), static_cast<TUiObject*>(this));
    if (!handle_.Wnd) throw Exception(L"Cannot create the window of a form (error " + std::to_wstring(GetLastError()) + L")");
    RECT client;
    GetClientRect(handle_.Wnd, &client);
    clientWidth_ = client.right;
    clientHeight_ = client.bottom;
}

void TForm::SetCaption(const String& caption) {
    caption_ = caption;
    if (handle_.Wnd) SetWindowTextW(handle_.Wnd, caption_.c_str());
}

void TForm::ApplyStyle() {
    HWND hwnd = handle_.Wnd;
    DWORD style = FormStyle(borderStyle_) | WS_CLIPCHILDREN | (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE);
    if (IsModal()) style &= ~(WS_MINIMIZEBOX | WS_MAXIMIZEBOX);  // dialogs show only the close box
    SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(style));
    DWORD ex = WS_EX_CONTROLPARENT | (borderStyle_ == TFormBorderStyle::ToolWindow ? WS_EX_TOOLWINDOW : 0);
    if (IsModal()) ex |= WS_EX_DLGMODALFRAME;
    SetWindowLongW(hwnd, GWL_EXSTYLE, static_cast<LONG>(ex));
    UpdateOuterFromClient();
    SetWindowPos(hwnd, nullptr, 0, 0, width_, height_, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
    if (style == borderStyle_) return;
    borderStyle_ = style;
    ApplyStyle();
}

// Keeps the outer size in step when the client size was what the code set.
void TForm::UpdateOuterFromClient() {
    if (!sizeFromClientW_ && !sizeFromClientH_) return;
    HWND hwnd = handle_.Wnd;
    RECT r{0, 0, clientWidth_, clientHeight_};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), GetMenu(hwnd) != nullptr,
                       static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)));
    if (sizeFromClientW_) width_ = r.right - r.left;
    if (sizeFromClientH_) height_ = r.bottom - r.top;
}

int TForm::Width() const { return width_; }
int TForm::Height() const { return height_; }
int TForm::ClientWidth() const { return clientWidth_; }
int TForm::ClientHeight() const { return clientHeight_; }

int TForm::Left() const {
    RECT r;
    GetWindowRect(handle_.Wnd, &r);
    return r.left;
}

int TForm::Top() const {
    RECT r;
    GetWindowRect(handle_.Wnd, &r);
    return r.top;
}

void TForm::SetWidth(int width) {
    sizeFromClientW_ = false;
    width_ = width;
    SetWindowPos(handle_.Wnd, nullptr, 0, 0, width_, height_, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetHeight(int height) {
    sizeFromClientH_ = false;
    height_ = height;
    SetWindowPos(handle_.Wnd, nullptr, 0, 0, width_, height_, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetClientWidth(int width) {
    sizeFromClientW_ = true;
    clientWidth_ = width;
    UpdateOuterFromClient();
    SetWindowPos(handle_.Wnd, nullptr, 0, 0, width_, height_, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetClientHeight(int height) {
    sizeFromClientH_ = true;
    clientHeight_ = height;
    UpdateOuterFromClient();
    SetWindowPos(handle_.Wnd, nullptr, 0, 0, width_, height_, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetBounds(int left, int top, int width, int height) {
    sizeFromClientW_ = sizeFromClientH_ = false;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    SetWindowPos(handle_.Wnd, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::ApplyPosition() {
    HWND hwnd = handle_.Wnd;
    switch (position_) {
    case TFormPosition::ScreenCenter:
    case TFormPosition::DesktopCenter:
    case TFormPosition::MainFormCenter:
    case TFormPosition::OwnerFormCenter: {
        RECT area{};
        HMONITOR monitor = MonitorFromWindow(GetActiveWindow() ? GetActiveWindow() : hwnd, MONITOR_DEFAULTTOPRIMARY);
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (GetMonitorInfoW(monitor, &info)) area = info.rcWork;
        else SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        if (position_ == TFormPosition::OwnerFormCenter || position_ == TFormPosition::MainFormCenter) {
            TForm* other = position_ == TFormPosition::MainFormCenter ? Application->MainForm() : dynamic_cast<TForm*>(Owner());
            if (other && other != this && other->Visible()) GetWindowRect(other->WindowHandle(), &area);
        }
        const int x = area.left + ((area.right - area.left) - width_) / 2;
        const int y = area.top + ((area.bottom - area.top) - height_) / 2;
        SetWindowPos(hwnd, nullptr, std::max(x, static_cast<int>(area.left)), std::max(y, static_cast<int>(area.top)), width_,
                     height_, SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    }
    case TFormPosition::Designed:
        if (left_ != CW_USEDEFAULT) SetWindowPos(hwnd, nullptr, left_, top_, width_, height_, SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    default:
        break;
    }
}

bool TForm::Visible() const { return handle_.Wnd && IsWindowVisible(handle_.Wnd); }

void TForm::SetVisible(bool visible) {
    if (visible) Show();
    else Hide();
}

void TForm::Show() {
    DoCreate();
    if (Visible()) {
        SetForegroundWindow(handle_.Wnd);
        return;
    }
    if (OnShow) OnShow(this);
    if (!shownOnce_) {
        shownOnce_ = true;
        ApplyPosition();
    }
    Realign();
    ShowWindow(handle_.Wnd, SW_SHOW);
    SetForegroundWindow(handle_.Wnd);
    UpdateWindow(handle_.Wnd);
    if (!IsDescendant(handle_.Wnd, GetFocus()) && GetActiveWindow() == handle_.Wnd) FocusFirst();
}

void TForm::Hide() {
    if (!Visible()) return;
    if (OnHide) OnHide(this);
    ShowWindow(handle_.Wnd, SW_HIDE);
}

bool TForm::Active() const { return handle_.Wnd && GetActiveWindow() == handle_.Wnd; }

void TForm::DoCreate() {
    if (created_) return;
    created_ = true;
    if (OnCreate) OnCreate(this);
}

void TForm::SetModalResult(TModalResult result) { modalResult_ = result; }

int TForm::ShowModal() {
    DoCreate();
    if (IsModal()) throw Exception(L"Cannot make a visible window modal");
    HWND hwnd = handle_.Wnd;
    // The window that was active owns the dialog while it is open.
    HWND owner = GetActiveWindow();
    if (owner == hwnd || !FromWindow(owner) || !IsWindowVisible(owner)) owner = nullptr;
    if (!owner && Application->MainForm() && Application->MainForm() != this && Application->MainForm()->Visible())
        owner = Application->MainForm()->WindowHandle();
    SetWindowLongPtrW(hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    std::vector<HWND> disabled;
    for (TForm* form : AllForms()) {
        HWND other = form->WindowHandle();
        if (form != this && other && IsWindowVisible(other) && IsWindowEnabled(other)) {
            EnableWindow(other, FALSE);
            disabled.push_back(other);
        }
    }
    ++modalDepth_;
    ModalStack().push_back(this);
    modalResult_ = mrNone;
    testHookDone_ = false;
    ApplyStyle();
    testseam::CountModalForm();
    PostMessageW(hwnd, win32ui::WM_KELVARA_TESTHOOK, 0, 0);

    auto restore = [&] {
        for (HWND other : disabled)
            if (IsWindow(other)) EnableWindow(other, TRUE);
        if (handle_.Wnd) {
            if (OnHide && Visible()) OnHide(this);
            ShowWindow(handle_.Wnd, SW_HIDE);
            SetWindowLongPtrW(handle_.Wnd, GWLP_HWNDPARENT, 0);
        }
        if (owner && IsWindow(owner)) SetActiveWindow(owner);
        auto& stack = ModalStack();
        stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
        --modalDepth_;
        if (handle_.Wnd) ApplyStyle();
    };
    try {
        Show();
        while (true) {
            if (modalResult_ != mrNone && CloseModal()) break;
            if (Application->Terminated()) {
                if (modalResult_ == mrNone) modalResult_ = mrCancel;
                break;
            }
            if (!Application->HandleMessage()) {
                if (modalResult_ == mrNone) modalResult_ = mrCancel;
                break;
            }
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return modalResult_;
}

bool TForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::DoClose(TCloseAction& action) {
    if (OnClose) OnClose(this, action);
}

bool TForm::CloseModal() {
    if (!CloseQuery()) {
        modalResult_ = mrNone;
        return false;
    }
    TCloseAction action = TCloseAction::caHide;
    DoClose(action);
    if (action == TCloseAction::caNone) {
        modalResult_ = mrNone;
        return false;
    }
    return true;
}

void TForm::Close() {
    if (IsModal()) {
        modalResult_ = mrCancel;
        return;
    }
    if (closing_) return;
    closing_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{closing_};
    if (!CloseQuery()) return;
    const bool isMain = Application->MainForm() == this;
    TCloseAction action = isMain ? TCloseAction::caFree : TCloseAction::caHide;
    DoClose(action);
    switch (action) {
    case TCloseAction::caNone:
        return;
    case TCloseAction::caMinimize:
        ShowWindow(handle_.Wnd, SW_MINIMIZE);
        return;
    case TCloseAction::caFree:
        if (isMain) Hide();
        else Release();
        break;
    case TCloseAction::caHide:
        Hide();
        break;
    }
    if (isMain) Application->Terminate();
}

void TForm::Release() { PostMessageW(handle_.Wnd, win32ui::WM_KELVARA_RELEASE, 0, 0); }

void TForm::SetActiveControl(TControl* control) {
    activeControl_ = control;
    if (control && control->WindowHandle()) lastFocus_ = control->WindowHandle();
    if (control && control->WindowHandle() && Visible() && GetFocus() != control->WindowHandle() && control->CanFocusNow())
        ::SetFocus(control->WindowHandle());
}

TControl* TForm::Focused() const {
    HWND focus = GetFocus();
    if (!IsDescendant(handle_.Wnd, focus) || focus == handle_.Wnd) return nullptr;
    return ControlOf(focus);
}

void TForm::ControlRemoved(TControl* control) {
    if (activeControl_ == control) activeControl_ = nullptr;
    if (control->WindowHandle() && lastFocus_ && IsDescendant(control->WindowHandle(), lastFocus_)) lastFocus_ = nullptr;
}

void TForm::DoAddObject(TUiObject* child) {
    if (auto* c = dynamic_cast<TControl*>(child)) {
        if (c->CanFocus() || c->IsContainer()) c->tabOrder_ = static_cast<int>(TabChildren(this).size());
        c->RealizeTree();
        if (c->Align() != TAlignLayout::None) Realign();
    }
}

void TForm::DoRemoveObject(TUiObject* child) {
    if (ComponentState() & csDestroying) return;
    if (auto* c = dynamic_cast<TControl*>(child)) {
        if (c->tabOrder_ >= 0) {
            c->tabOrder_ = -1;
            RenumberTabOrders(this, nullptr, 0);
        }
        if (c->Align() != TAlignLayout::None) Realign();
    }
}

void TForm::Realign() {
    if (realigning_ || (ComponentState() & csDestroying) || !handle_.Wnd) return;
    realigning_ = true;
    AlignChildren(ChildList(), TRect{0, 0, clientWidth_, clientHeight_}, padding_);
    realigning_ = false;
}

void TForm::AttachMenu(TMainMenu* menu) { menu_ = menu; }

void TForm::DetachMenu(TMainMenu* menu) {
    if (menu_ != menu) return;
    menu_ = nullptr;
    if (handle_.Wnd) {
        SetMenu(handle_.Wnd, nullptr);
        MenuChanged();
    }
}

void TForm::MenuChanged() {
    // A menu bar takes room from the client area or from the outer size.
    if (sizeFromClientH_) {
        UpdateOuterFromClient();
        SetWindowPos(handle_.Wnd, nullptr, 0, 0, width_, height_, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
}

HWND TForm::HintWindow() {
    if (!hintWindow_ && handle_.Wnd) {
        hintWindow_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, handle_.Wnd, nullptr, win32ui::Instance(), nullptr);
    }
    return hintWindow_;
}

std::vector<TControl*> TForm::TabSequence() const {
    std::vector<TControl*> list;
    CollectInTabOrder(this, list);
    std::erase_if(list, [](const TControl* c) { return !c->CanFocusNow(); });
    return list;
}

void TForm::FocusFirst() {
    std::vector<TControl*> sequence = TabSequence();
    HWND target = handle_.Wnd;
    if (activeControl_ && activeControl_->CanFocusNow()) target = activeControl_->WindowHandle();
    else if (!sequence.empty()) target = sequence.front()->WindowHandle();
    if (target != handle_.Wnd) lastFocus_ = target;
    ::SetFocus(target);
}

void TForm::MoveFocus(bool forward) {
    std::vector<TControl*> sequence = TabSequence();
    if (sequence.empty()) return;
    TControl* current = Focused();
    auto it = std::find(sequence.begin(), sequence.end(), current);
    std::size_t index;
    if (it == sequence.end()) index = forward ? 0 : sequence.size() - 1;
    else {
        const std::size_t pos = static_cast<std::size_t>(it - sequence.begin());
        index = forward ? (pos + 1) % sequence.size() : (pos + sequence.size() - 1) % sequence.size();
    }
    TControl* next = sequence[index];
    next->SetFocus();
    if (auto* edit = dynamic_cast<TEdit*>(next)) edit->SelectAll();
}

TCustomButton* TForm::FindButton(bool wantDefault) const {
    std::vector<TControl*> all;
    CollectControls(this, all);
    for (TControl* c : all)
        if (auto* b = dynamic_cast<TCustomButton*>(c))
            if ((wantDefault ? b->Default() : b->Cancel()) && b->IsVisibleOnScreen() && b->EnabledInTree()) return b;
    return nullptr;
}

bool TForm::HandleDialogKey(const MSG& msg) {
    if (!IsWindowEnabled(handle_.Wnd)) return false;
    if (msg.message == WM_KEYDOWN) {
        const bool ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
        switch (msg.wParam) {
        case VK_TAB: {
            if (ctrl || alt) return false;
            MoveFocus(GetKeyState(VK_SHIFT) >= 0);
            SendMessageW(handle_.Wnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
            return true;
        }
        case VK_RETURN: {
            TControl* focused = Focused();
            if (focused && focused->WantsReturnKey()) return false;
            if (focused && focused->ClicksOnReturn()) {
                focused->Click();
                return true;
            }
            if (TCustomButton* b = FindButton(true)) b->Click();
            return true;
        }
        case VK_ESCAPE: {
            if (TCustomButton* b = FindButton(false)) b->Click();
            return true;  // without a cancel button Escape does nothing
        }
        default:
            return false;
        }
    }
    if (msg.message == WM_SYSCHAR) {
        const wchar_t key = static_cast<wchar_t>(std::towlower(static_cast<wchar_t>(msg.wParam)));
        // In a window with a menu bar Alt+letter opens the menu (the window
        // procedure's default), as in every Windows program.
        if (menu_ && menu_->HasMnemonic(key)) return false;
        return HandleMnemonic(key);
    }
    return false;
}

// As in Windows' own dialogs: a letter that belongs to one control presses
// it; a letter that several share only moves the focus to the next of them
// after the focused control, in tab order, so that a key meant for one of
// them never presses another.
bool TForm::HandleMnemonic(wchar_t key) {
    std::vector<TControl*> order;
    CollectInTabOrder(this, order);
    std::vector<TControl*> owners;
    for (TControl* c : order)
        if (ControlMnemonic(c) == key && c->WindowHandle()) owners.push_back(c);
    if (owners.empty()) return false;
    SendMessageW(handle_.Wnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL | UISF_HIDEFOCUS), 0);
    if (owners.size() == 1) {
        owners.front()->MnemonicActivate();
        return true;
    }
    auto focused = std::find(order.begin(), order.end(), Focused());
    const std::size_t start = focused == order.end() ? 0 : static_cast<std::size_t>(focused - order.begin()) + 1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        TControl* c = order[(start + i) % order.size()];
        if (std::find(owners.begin(), owners.end(), c) != owners.end()) {
            c->SetFocus();
            break;
        }
    }
    return true;
}

void TForm::RestoreFocus() {
    if (lastFocus_ && IsWindow(lastFocus_) && IsDescendant(handle_.Wnd, lastFocus_) && IsWindowVisible(lastFocus_) &&
        IsWindowEnabled(lastFocus_))
        ::SetFocus(lastFocus_);
}

void TForm::Activated(bool active) {
    if (active) {
        RestoreFocus();
        if (OnActivate) OnActivate(this);
        if (!activatedOnce_) {
            activatedOnce_ = true;
            if (!IsDescendant(handle_.Wnd, GetFocus()) || GetFocus() == handle_.Wnd) FocusFirst();
        } else if (!IsDescendant(handle_.Wnd, GetFocus())) {
            ::SetFocus(handle_.Wnd);
        }
    } else {
        HWND focus = GetFocus();
        if (IsDescendant(handle_.Wnd, focus) && focus != handle_.Wnd) lastFocus_ = focus;
        if (OnDeactivate) OnDeactivate(this);
    }
}

void TForm::RunTestHook() {
    if (testHookDone_ || !IsModal()) return;
    testHookDone_ = true;
    testseam::FormHandler handler;
    if (testseam::TakeFormHandler(handler)) handler(*this);
}

LRESULT TForm::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = handle_.Wnd ? handle_.Wnd : nullptr;
    switch (msg) {
    case WM_ACTIVATE:
        Activated(LOWORD(wParam) != WA_INACTIVE);
        return 0;
    case WM_CLOSE:
        Close();
        return 0;
    case WM_SIZE: {
        if (!hwnd) break;
        RECT window, client;
        GetWindowRect(hwnd, &window);
        GetClientRect(hwnd, &client);
        if (wParam != SIZE_MINIMIZED) {
            width_ = window.right - window.left;
            height_ = window.bottom - window.top;
            clientWidth_ = client.right;
            clientHeight_ = client.bottom;
            Realign();
        }
        return 0;
    }
    case WM_COMMAND:
        if (lParam == 0 && HIWORD(wParam) == 0 && menu_) {
            if (TMenuItem* item = menu_->FindItemByCommand(LOWORD(wParam))) item->Click();
            return 0;
        }
        return 0;
    default:
        break;
    }
    if (msg == win32ui::WM_KELVARA_TESTHOOK) {
        // Wait until the window is really up and has been activated once (a
        // busy machine has taken over half a second to activate it).
        if (!testHookDone_ && IsModal() && (!IsWindowVisible(hwnd) || !activatedOnce_) && wParam < 500) {
            Sleep(10);
            PostMessageW(hwnd, win32ui::WM_KELVARA_TESTHOOK, wParam + 1, 0);
            return 0;
        }
        RunTestHook();
        return 0;
    }
    if (msg == win32ui::WM_KELVARA_RELEASE) {
        delete this;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// ---- TApplication ---------------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() = default;

void TApplication::Initialize() { win32ui::EnsureCommonControls(); }

void TApplication::AddFormFactory(std::function<TForm*()> factory) {
    if (running_) {
        TForm* form = factory();
        if (!mainForm_) mainForm_ = form;
        return;
    }
    factories_.push_back(std::move(factory));
}

void TApplication::Run() {
    Initialize();
    running_ = true;
    auto factories = std::move(factories_);
    factories_.clear();
    for (auto& factory : factories) {
        TForm* form = factory();
        if (!mainForm_) mainForm_ = form;
    }
    if (mainForm_) mainForm_->Show();
    while (!terminated_) {
        if (!HandleMessage()) break;
    }
    running_ = false;
}

bool TApplication::HandleMessage() {
    MSG msg;
    const BOOL r = GetMessageW(&msg, nullptr, 0, 0);
    if (r == 0) {
        terminated_ = true;
        PostQuitMessage(static_cast<int>(msg.wParam));  // outer loops see it too
        return false;
    }
    if (r == -1) return false;
    DispatchOne(msg);
    return true;
}

void TApplication::ProcessMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            terminated_ = true;
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        DispatchOne(msg);
    }
}

bool TApplication::PreTranslate(MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSCHAR) return false;
    HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    TForm* form = TForm::FromWindow(root);
    if (!form) return false;
    try {
        return form->HandleDialogKey(msg);
    } catch (...) {
        HandleException();
        return true;
    }
}

void TApplication::DispatchOne(MSG& msg) {
    if (PreTranslate(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

void TApplication::Terminate() {
    if (terminated_) return;
    terminated_ = true;
    PostQuitMessage(0);
}

void TApplication::ShowException(const Exception& e) { ShowErrorDialog(e.Message()); }

void TApplication::HandleException() { ShowException(Exception(CurrentExceptionMessage())); }

const String& TApplication::Title() const {
    if (title_.empty()) {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        String name = path;
        const std::size_t slash = name.find_last_of(L"\\/");
        if (slash != String::npos) name = name.substr(slash + 1);
        const std::size_t dot = name.find_last_of(L'.');
        if (dot != String::npos) name = name.substr(0, dot);
        title_ = name;
    }
    return title_;
}
