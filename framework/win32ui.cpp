#include "framework/win32ui.h"

#include <commctrl.h>

#include <cwctype>

#include "framework/controls.h"
#include "framework/forms.h"
#include "framework/startup.h"

namespace win32ui {
namespace {

LRESULT CALLBACK ControlWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetObject(hwnd, static_cast<TUiObject*>(cs->lpCreateParams));
    }
    auto* control = dynamic_cast<TControl*>(ObjectOf(hwnd));
    if (control) {
        try {
            LRESULT result = 0;
            if (RouteChildNotification(hwnd, msg, wParam, lParam, result)) return result;
            if (control->HandleMessage(msg, wParam, lParam, result)) return result;
        } catch (...) {
            Application->HandleException();
            return 0;
        }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK FormWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetObject(hwnd, static_cast<TUiObject*>(cs->lpCreateParams));
    }
    auto* form = dynamic_cast<TForm*>(ObjectOf(hwnd));
    if (form && form->WindowHandle() == hwnd) {
        try {
            LRESULT result = 0;
            if (RouteChildNotification(hwnd, msg, wParam, lParam, result)) return result;
            return form->WindowProc(msg, wParam, lParam);
        } catch (...) {
            Application->HandleException();
            return 0;
        }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

BOOL CALLBACK FirstIconName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
    *reinterpret_cast<LPWSTR*>(param) = IS_INTRESOURCE(name) ? name : nullptr;
    return FALSE;
}

HICON ProgramIcon(int size) {
    // The first icon of the program's resources, else the system's.
    LPWSTR name = nullptr;
    EnumResourceNamesW(Instance(), RT_GROUP_ICON, FirstIconName, reinterpret_cast<LONG_PTR>(&name));
    if (name) return static_cast<HICON>(LoadImageW(Instance(), name, IMAGE_ICON, size, size, 0));
    return static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(32512), IMAGE_ICON, size, size, LR_SHARED));
}

using OpenThemeDataFn = HANDLE(WINAPI*)(HWND, LPCWSTR);
using CloseThemeDataFn = HRESULT(WINAPI*)(HANDLE);
using DrawThemeBackgroundFn = HRESULT(WINAPI*)(HANDLE, HDC, int, int, const RECT*, const RECT*);

struct ThemeApi {
    OpenThemeDataFn open = nullptr;
    CloseThemeDataFn close = nullptr;
    DrawThemeBackgroundFn draw = nullptr;
    ThemeApi() {
        if (HMODULE ux = LoadSystemLibrary(L"uxtheme.dll")) {
            open = reinterpret_cast<OpenThemeDataFn>(reinterpret_cast<void*>(GetProcAddress(ux, "OpenThemeData")));
            close = reinterpret_cast<CloseThemeDataFn>(reinterpret_cast<void*>(GetProcAddress(ux, "CloseThemeData")));
            draw = reinterpret_cast<DrawThemeBackgroundFn>(reinterpret_cast<void*>(GetProcAddress(ux, "DrawThemeBackground")));
        }
    }
};

}  // namespace

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

void EnsureCommonControls() {
    static bool done = false;
    if (done) return;
    done = true;
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS | ICC_TAB_CLASSES};
    InitCommonControlsEx(&icc);
}

const wchar_t* ControlClass() {
    static const wchar_t* name = [] {
        EnsureCommonControls();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = ControlWndProc;
        wc.hInstance = Instance();
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = L"KelvaraControl";
        RegisterClassExW(&wc);
        return L"KelvaraControl";
    }();
    return name;
}

const wchar_t* FormClass() {
    static const wchar_t* name = [] {
        EnsureCommonControls();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = FormWndProc;
        wc.hInstance = Instance();
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.hIcon = ProgramIcon(GetSystemMetrics(SM_CXICON));
        wc.hIconSm = ProgramIcon(GetSystemMetrics(SM_CXSMICON));
        wc.lpszClassName = L"KelvaraForm";
        RegisterClassExW(&wc);
        return L"KelvaraForm";
    }();
    return name;
}

LOGFONTW DialogLogFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return metrics.lfMessageFont;
    LOGFONTW lf{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    return lf;
}

HFONT DialogFont() {
    static HFONT font = [] {
        LOGFONTW lf = DialogLogFont();
        return CreateFontIndirectW(&lf);
    }();
    return font;
}

HBRUSH FaceBrush() { return GetSysColorBrush(COLOR_BTNFACE); }

COLORREF ToColorRef(TAlphaColor color) {
    return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

TUiObject* ObjectOf(HWND hwnd) {
    return hwnd ? reinterpret_cast<TUiObject*>(GetPropW(hwnd, L"KelvaraObject")) : nullptr;
}

void SetObject(HWND hwnd, TUiObject* object) {
    if (object)
        SetPropW(hwnd, L"KelvaraObject", object);
    else
        RemovePropW(hwnd, L"KelvaraObject");
}

bool RouteChildNotification(HWND /*hwnd*/, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (msg) {
    case WM_COMMAND:
        if (lParam) {
            if (auto* child = dynamic_cast<TControl*>(ObjectOf(reinterpret_cast<HWND>(lParam)))) {
                child->HandleCommand(HIWORD(wParam));
                result = 0;
                return true;
            }
        }
        return false;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (auto* child = dynamic_cast<TControl*>(ObjectOf(header->hwndFrom))) return child->HandleNotify(header, result);
        return false;
    }
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (item->CtlType == ODT_MENU) return false;
        if (auto* child = dynamic_cast<TControl*>(ObjectOf(item->hwndItem))) {
            result = child->HandleDrawItem(*item) ? TRUE : FALSE;
            return true;
        }
        return false;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        if (auto* child = dynamic_cast<TControl*>(ObjectOf(reinterpret_cast<HWND>(lParam)))) {
            if (HBRUSH brush = child->HandleCtlColor(msg, reinterpret_cast<HDC>(wParam))) {
                result = reinterpret_cast<LRESULT>(brush);
                return true;
            }
        }
        return false;
    default:
        return false;
    }
}

void DrawButtonFace(HWND hwnd, HDC dc, const RECT& rect, bool pressed, bool hot, bool disabled, bool isDefault) {
    static ThemeApi api;
    if (api.open && api.draw && api.close) {
        if (HANDLE theme = api.open(hwnd, L"BUTTON")) {
            constexpr int BP_PUSHBUTTON = 1;
            int state = disabled ? 4 : pressed ? 3 : hot ? 2 : isDefault ? 5 : 1;
            HRESULT hr = api.draw(theme, dc, BP_PUSHBUTTON, state, &rect, nullptr);
            api.close(theme);
            if (SUCCEEDED(hr)) return;
        }
    }
    RECT r = rect;
    FillRect(dc, &r, FaceBrush());
    if (isDefault && !pressed) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    UINT state = DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0) | (disabled ? DFCS_INACTIVE : 0);
    DrawFrameControl(dc, &r, DFC_BUTTON, state);
}

wchar_t MnemonicOf(const String& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&') continue;
        if (text[i + 1] == L'&') {
            ++i;
            continue;
        }
        return static_cast<wchar_t>(std::towlower(text[i + 1]));
    }
    return 0;
}

SIZE MeasureText(HFONT font, const String& text, int wrapWidth, UINT extraFlags) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, wrapWidth > 0 ? wrapWidth : 0, 0};
    UINT flags = DT_CALCRECT | DT_NOPREFIX | extraFlags | (wrapWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
    const String& measured = text.empty() ? String(L" ") : text;
    DrawTextW(dc, measured.c_str(), static_cast<int>(measured.size()), &r, flags);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    SIZE size{r.right - r.left, r.bottom - r.top};
    if (text.empty()) size.cx = 0;
    return size;
}

}  // namespace win32ui
