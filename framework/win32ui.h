#pragma once
// Framework internals shared by the control and form units: window classes,
// the dialog font, colours and button drawing.
#include <windows.h>

#include "framework/uitypes.h"

class TUiObject;

namespace win32ui {

constexpr UINT WM_KELVARA_TESTHOOK = WM_APP + 0x310;
constexpr UINT WM_KELVARA_RELEASE = WM_APP + 0x311;

HINSTANCE Instance();
void EnsureCommonControls();
const wchar_t* ControlClass();    // painted controls and containers
const wchar_t* FormClass();

HFONT DialogFont();               // the system's message font
LOGFONTW DialogLogFont();
HBRUSH FaceBrush();               // COLOR_BTNFACE
COLORREF ToColorRef(TAlphaColor color);

// The object behind a window of ours or of a native control we created.
TUiObject* ObjectOf(HWND hwnd);
void SetObject(HWND hwnd, TUiObject* object);

// Routes the notifications that a container window gets from its child
// windows (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM, WM_CTLCOLOR*) to the child
// controls. True when handled (result set).
bool RouteChildNotification(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

// Draws a push-button face (themed when the platform has themes).
void DrawButtonFace(HWND hwnd, HDC dc, const RECT& rect, bool pressed, bool hot, bool disabled, bool isDefault);

// The character after a single "&" (lower case), or 0.
wchar_t MnemonicOf(const String& text);

// Text extent with a font; width 0 means no wrapping.
SIZE MeasureText(HFONT font, const String& text, int wrapWidth, UINT extraFlags = 0);

}  // namespace win32ui
