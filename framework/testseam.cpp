#include "framework/testseam.h"

#include <deque>

#include "framework/controls.h"
#include "framework/forms.h"

namespace testseam {
namespace {

struct State {
    std::deque<FormHandler> formHandlers;
    FormHandler defaultFormHandler;
    std::deque<FolderPickerHandler> folderHandlers;
    ShellExecuteFn shellExecute;
    CreateProcessFn createProcess;
    FileAttributesFn fileAttributes;
    KnownFolderFn knownFolder;
    DesktopShellExecuteFn desktopShellExecute;
    TokenElevationFn tokenElevation;
    FolderDescriptorFn folderDescriptor;
    FinalPathFn finalPath;
    int elevated = -1;
    int modalForms = 0;
};

State& state() {
    static State s;
    return s;
}

TControl* FindIn(TComponent& owner, const String& name) {
    if (auto* c = dynamic_cast<TControl*>(owner.FindComponent(name))) return c;
    for (int i = 0; i < owner.ComponentCount(); ++i)
        if (TComponent* child = owner.Components(i))
            if (TControl* found = FindIn(*child, name)) return found;
    return nullptr;
}

}  // namespace

void PushFormHandler(FormHandler handler) { state().formHandlers.push_back(std::move(handler)); }
void SetDefaultFormHandler(FormHandler handler) { state().defaultFormHandler = std::move(handler); }

void ClearFormHandlers() {
    state().formHandlers.clear();
    state().defaultFormHandler = nullptr;
}

int PendingFormHandlers() { return static_cast<int>(state().formHandlers.size()); }
int ModalFormsShown() { return state().modalForms; }
void CountModalForm() { ++state().modalForms; }

bool TakeFormHandler(FormHandler& handler) {
    State& s = state();
    if (!s.formHandlers.empty()) {
        handler = std::move(s.formHandlers.front());
        s.formHandlers.pop_front();
        return true;
    }
    if (s.defaultFormHandler) {
        handler = s.defaultFormHandler;
        return true;
    }
    return false;
}

void PushFolderPickerHandler(FolderPickerHandler handler) { state().folderHandlers.push_back(std::move(handler)); }
void ClearFolderPickerHandlers() { state().folderHandlers.clear(); }

bool TakeFolderPickerHandler(FolderPickerHandler& handler) {
    State& s = state();
    if (s.folderHandlers.empty()) return false;
    handler = std::move(s.folderHandlers.front());
    s.folderHandlers.pop_front();
    return true;
}

void SetShellExecute(ShellExecuteFn fn) { state().shellExecute = std::move(fn); }
void SetCreateProcess(CreateProcessFn fn) { state().createProcess = std::move(fn); }
const ShellExecuteFn& ShellExecuteOverride() { return state().shellExecute; }
const CreateProcessFn& CreateProcessOverride() { return state().createProcess; }
void SetFileAttributesQuery(FileAttributesFn fn) { state().fileAttributes = std::move(fn); }
const FileAttributesFn& FileAttributesOverride() { return state().fileAttributes; }
void SetKnownFolderQuery(KnownFolderFn fn) { state().knownFolder = std::move(fn); }
const KnownFolderFn& KnownFolderOverride() { return state().knownFolder; }
void SetDesktopShellExecute(DesktopShellExecuteFn fn) { state().desktopShellExecute = std::move(fn); }
const DesktopShellExecuteFn& DesktopShellExecuteOverride() { return state().desktopShellExecute; }
void SetFolderDescriptorQuery(FolderDescriptorFn fn) { state().folderDescriptor = std::move(fn); }
const FolderDescriptorFn& FolderDescriptorOverride() { return state().folderDescriptor; }
void SetFinalPathQuery(FinalPathFn fn) { state().finalPath = std::move(fn); }
const FinalPathFn& FinalPathOverride() { return state().finalPath; }
void SetElevated(int elevated) { state().elevated = elevated; }
int ElevatedOverride() { return state().elevated; }
void SetTokenElevationQuery(TokenElevationFn fn) { state().tokenElevation = std::move(fn); }
const TokenElevationFn& TokenElevationOverride() { return state().tokenElevation; }

void PressCloseBox(TForm& form) { PostMessageW(form.WindowHandle(), WM_SYSCOMMAND, SC_CLOSE, 0); }

void PostKey(HWND target, WORD virtualKey) {
    const UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    PostMessageW(target, WM_KEYDOWN, virtualKey, 1 | (static_cast<LPARAM>(scan) << 16));
    const UINT ch = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_CHAR);
    if (ch) PostMessageW(target, WM_CHAR, ch, 1 | (static_cast<LPARAM>(scan) << 16));
    PostMessageW(target, WM_KEYUP, virtualKey, 1 | (static_cast<LPARAM>(scan) << 16) | (1LL << 30) | (1LL << 31));
}

void PostKeyToFocus(WORD virtualKey) {
    // Another program may hold the desktop's focus: then the key goes where
    // the innermost modal form had its focus.
    HWND target = GetFocus();
    TForm* modal = TForm::TopModalForm();
    if (modal && (!target || GetAncestor(target, GA_ROOT) != modal->WindowHandle())) target = modal->FocusWindow();
    PostKey(target, virtualKey);
}

TControl* FindControl(TForm& form, const String& name) { return FindIn(form, name); }

}  // namespace testseam
