#include "framework/progressbar.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "framework/win32ui.h"

TProgressBar::TProgressBar(TComponent* AOwner) : TStyledControl(AOwner) {
    SetSize(100, 20);
    SetTabStop(false);
}

HWND TProgressBar::CreateNativeWindow(HWND parent) {
    win32ui::EnsureCommonControls();
    DWORD style = orientation_ == TOrientation::Vertical ? PBS_VERTICAL : 0;
    HWND hwnd = CreateChildWindow(parent, PROGRESS_CLASSW, L"", style);
    // The native bar counts in whole steps; Min..Max maps onto it as is.
    SendMessageW(hwnd, PBM_SETRANGE32, static_cast<WPARAM>(std::lround(min_)), static_cast<LPARAM>(std::lround(max_)));
    SendMessageW(hwnd, PBM_SETPOS, static_cast<WPARAM>(std::lround(value_)), 0);
    return hwnd;
}

void TProgressBar::SetMin(float value) {
    min_ = value;
    if (max_ < min_) max_ = min_;
    ClampValue();
    UpdateWindow();
}

void TProgressBar::SetMax(float value) {
    max_ = value;
    if (min_ > max_) min_ = max_;
    ClampValue();
    UpdateWindow();
}

void TProgressBar::SetValue(float value) {
    value_ = value;
    ClampValue();
    UpdateWindow();
}

void TProgressBar::SetOrientation(TOrientation orientation) {
    if (orientation == orientation_) return;
    orientation_ = orientation;
    RecreateWindow();
}

void TProgressBar::ClampValue() { value_ = std::clamp(value_, min_, max_); }

void TProgressBar::UpdateWindow() {
    HWND hwnd = WindowHandle();
    if (!hwnd) return;
    SendMessageW(hwnd, PBM_SETRANGE32, static_cast<WPARAM>(std::lround(min_)), static_cast<LPARAM>(std::lround(max_)));
    SendMessageW(hwnd, PBM_SETPOS, static_cast<WPARAM>(std::lround(value_)), 0);
}
