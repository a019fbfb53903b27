#include "framework/dialogs.h"

#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <memory>

#include "framework/forms.h"
#include "framework/objects.h"
#include "framework/stdctrls.h"
#include "framework/testseam.h"
#include "framework/win32ui.h"

namespace {

// A message box in the manner of the platform's: optional icon, the text,
// one OK button that Enter and Escape press.
void ShowTextDialog(const String& name, const String& message, LPCWSTR systemIcon) {
    std::unique_ptr<TForm> form(TForm::CreateNew(Application));
    form->SetName(name);
    form->SetCaption(Application->Title());
    form->SetBorderStyle(TFormBorderStyle::Single);
    form->SetPosition(TFormPosition::ScreenCenter);

    const int margin = 16;
    int textLeft = margin;
    int iconSize = 0;
    if (systemIcon) {
        iconSize = GetSystemMetrics(SM_CXICON);
        auto* icon = new TImage(form.get());
        icon->SetName(L"imgIcon");
        icon->SetParent(form.get());
        icon->SetBounds(margin, margin, iconSize, iconSize);
        icon->Bitmap()->LoadFromIcon(LoadIconW(nullptr, systemIcon), iconSize);
        textLeft = margin + iconSize + 12;
    }
    const int maxTextWidth = 420;
    SIZE text = win32ui::MeasureText(win32ui::DialogFont(), message, 0);
    if (text.cx > maxTextWidth) text = win32ui::MeasureText(win32ui::DialogFont(), message, maxTextWidth);
    const int textTop = iconSize > text.cy ? margin + (iconSize - text.cy) / 2 : margin;

    auto* label = new TLabel(form.get());
    label->SetName(L"lblMessage");
    label->SetParent(form.get());
    label->TextSettings()->SetWordWrap(true);
    label->TextSettings()->SetVertAlign(TTextAlign::Leading);
    label->SetBounds(textLeft, textTop, text.cx + 2, text.cy);
    label->SetText(message);

    const int buttonW = 80, buttonH = 22;
    const int contentBottom = std::max(textTop + static_cast<int>(text.cy), margin + iconSize);
    const int clientW = std::max({textLeft + static_cast<int>(text.cx) + margin, buttonW + 2 * margin, 220});
    auto* ok = new TButton(form.get());
    ok->SetName(L"btnOk");
    ok->SetParent(form.get());
    ok->SetText(L"OK");
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);
    ok->SetCancel(true);
    ok->SetBounds((clientW - buttonW) / 2, contentBottom + margin, buttonW, buttonH);
    form->SetClientWidth(clientW);
    form->SetClientHeight(contentBottom + margin + buttonH + 12);
    form->ShowModal();
}

struct PickerState {
    String root;
    String caption;
    bool answered = false;
    testseam::FolderPickerAnswer answer;
};

int CALLBACK BrowseCallback(HWND hwnd, UINT msg, LPARAM /*lParam*/, LPARAM data) {
    auto* state = reinterpret_cast<PickerState*>(data);
    if (msg != BFFM_INITIALIZED) return 0;
    if (!state->root.empty())
        SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(state->root.c_str()));
    testseam::FolderPickerHandler handler;
    if (testseam::TakeFolderPickerHandler(handler)) {
        state->answered = true;
        state->answer = handler(testseam::FolderPickerRequest{state->caption, state->root, hwnd});
        // The answer is the test's; the dialog just closes.
        PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
    }
    return 0;
}

}  // namespace

void TDialogServiceSync::ShowMessage(const String& message) { ShowTextDialog(L"MessageDialog", message, nullptr); }

void ShowErrorDialog(const String& message) { ShowTextDialog(L"ErrorDialog", message, IDI_ERROR); }

bool SelectDirectory(const String& caption, const String& root, String& directory) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    PickerState state;
    state.root = root;
    state.caption = caption;
    BROWSEINFOW info{};
    HWND owner = GetActiveWindow();
    info.hwndOwner = TForm::FromWindow(owner) ? owner : nullptr;
    info.lpszTitle = caption.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(&state);
    PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&info);
    bool chosen = false;
    directory.clear();
    if (state.answered) {
        chosen = state.answer.chosen;
        if (chosen) directory = state.answer.folder;
    } else if (pidl) {
        wchar_t path[MAX_PATH] = {};
        if (SHGetPathFromIDListW(pidl, path)) {
            directory = path;
            chosen = true;
        }
    }
    if (pidl) CoTaskMemFree(pidl);
    if (SUCCEEDED(com)) CoUninitialize();
    return chosen;
}
