#pragma once
// Test seam: lets a test answer modal forms, the message dialog and the
// folder picker instead of a person, and replace process starts. With no
// handler installed everything behaves as for a user.
//
// A form handler runs inside the real modal loop, after the form has been
// shown and activated the first time. It may inspect the form (FindComponent),
// change controls, click a button (control->Click(), so its ModalResult
// closes the form), press the close box (PressCloseBox) or post keys
// (PostKey). If the form is still open when the handler returns, the loop
// goes on (posted keys are then handled like typed ones).
#include <windows.h>

#include <functional>
#include <optional>
#include <utility>

#include "framework/sysutils.h"

class TForm;
class TControl;

namespace testseam {

using FormHandler = std::function<void(TForm& form)>;

// One-shot handlers, taken in order by the next modal forms.
void PushFormHandler(FormHandler handler);
// Used when no one-shot handler is queued (empty: none).
void SetDefaultFormHandler(FormHandler handler);
void ClearFormHandlers();
int PendingFormHandlers();
// Number of forms shown modally so far (handled or not).
int ModalFormsShown();

struct FolderPickerRequest {
    String caption;
    String root;
    HWND dialog = nullptr;  // the real dialog, open
};
struct FolderPickerAnswer {
    bool chosen = false;  // false: cancel
    String folder;        // an existing folder when chosen
};
using FolderPickerHandler = std::function<FolderPickerAnswer(const FolderPickerRequest&)>;
void PushFolderPickerHandler(FolderPickerHandler handler);
void ClearFolderPickerHandlers();

// Process starts (empty function: the real one).
using ShellExecuteFn = std::function<HINSTANCE(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT show)>;
using CreateProcessFn = std::function<BOOL(LPCWSTR, LPWSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD,
                                           LPVOID, LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION)>;
void SetShellExecute(ShellExecuteFn fn);
void SetCreateProcess(CreateProcessFn fn);
// A start through the desktop's shell (RunDesktopShellExecuteW): file,
// parameters, directory, verb, show; returns the shell's HRESULT.
using DesktopShellExecuteFn = std::function<HRESULT(LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, LPCWSTR verb, INT show)>;
void SetDesktopShellExecute(DesktopShellExecuteFn fn);
// What ProcessIsElevated answers: 1 elevated, 0 not, -1 the real token.
void SetElevated(int elevated);
// What the process token tells of its elevation (empty function: the real
// token's TokenElevation); FALSE when it cannot be read. A test stands in
// for a token that cannot be read.
using TokenElevationFn = std::function<BOOL(TOKEN_ELEVATION& elevation)>;
void SetTokenElevationQuery(TokenElevationFn fn);

// Puts fn in place of the real function while it lives, then restores the
// real one.
template <class Fn, void (*Set)(Fn)>
class ScopedOverride {
public:
    explicit ScopedOverride(Fn fn) { Set(std::move(fn)); }
    ~ScopedOverride() { Set(nullptr); }
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;
};
using ScopedShellExecute = ScopedOverride<ShellExecuteFn, SetShellExecute>;
using ScopedDesktopShellExecute = ScopedOverride<DesktopShellExecuteFn, SetDesktopShellExecute>;
using ScopedCreateProcess = ScopedOverride<CreateProcessFn, SetCreateProcess>;
using ScopedTokenElevationQuery = ScopedOverride<TokenElevationFn, SetTokenElevationQuery>;

class ScopedElevation {
public:
    explicit ScopedElevation(bool elevated) { SetElevated(elevated ? 1 : 0); }
    ~ScopedElevation() { SetElevated(-1); }
    ScopedElevation(const ScopedElevation&) = delete;
    ScopedElevation& operator=(const ScopedElevation&) = delete;
};

// A path's own attributes, as Windows reports a link without following it
// (empty function: the real GetFileAttributesW). Wine makes no Windows links:
// a test stands in for what Windows reports for one.
using FileAttributesFn = std::function<DWORD(LPCWSTR path)>;
void SetFileAttributesQuery(FileAttributesFn fn);
using ScopedFileAttributesQuery = ScopedOverride<FileAttributesFn, SetFileAttributesQuery>;

// A known folder's path (KnownFolderPath; empty function, or no answer: the
// shell's): a test's folders stand in for the person's desktop and Start menu.
using KnownFolderFn = std::function<std::optional<String>(const GUID& id)>;
void SetKnownFolderQuery(KnownFolderFn fn);
using ScopedKnownFolderQuery = ScopedOverride<KnownFolderFn, SetKnownFolderQuery>;

// How the folder check (framework/foldertrust.h) sees a folder on the way,
// named as it walks it (full, no trailing separator but a root's). Wine
// rebuilds descriptors from Unix modes, knows no other accounts and reports
// final paths its own way: a test hands in a descriptor as text and the
// final path Windows would report. "" (or an empty function): the real one.
using FolderDescriptorFn = std::function<String(const String& folder)>;
void SetFolderDescriptorQuery(FolderDescriptorFn fn);
using ScopedFolderDescriptorQuery = ScopedOverride<FolderDescriptorFn, SetFolderDescriptorQuery>;
using FinalPathFn = std::function<String(const String& folder)>;
void SetFinalPathQuery(FinalPathFn fn);
using ScopedFinalPathQuery = ScopedOverride<FinalPathFn, SetFinalPathQuery>;

// Acting like a person.
void PressCloseBox(TForm& form);            // the window's close button (WM_SYSCOMMAND SC_CLOSE)
void PostKey(HWND target, WORD virtualKey); // key down, char and key up, posted
void PostKeyToFocus(WORD virtualKey);       // to the window with the focus
TControl* FindControl(TForm& form, const String& name);  // nested owners too

// Framework internals.
bool TakeFormHandler(FormHandler& handler);
bool TakeFolderPickerHandler(FolderPickerHandler& handler);
void CountModalForm();
const ShellExecuteFn& ShellExecuteOverride();
const CreateProcessFn& CreateProcessOverride();
const FileAttributesFn& FileAttributesOverride();
const KnownFolderFn& KnownFolderOverride();
const DesktopShellExecuteFn& DesktopShellExecuteOverride();
const FolderDescriptorFn& FolderDescriptorOverride();
const FinalPathFn& FinalPathOverride();
int ElevatedOverride();
const TokenElevationFn& TokenElevationOverride();

}  // namespace testseam
