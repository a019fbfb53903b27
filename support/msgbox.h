#pragma once
// Modal message boxes built at run time. Pattern of use: create with
// NewMsgBox (or new), call exactly one box operation, Release, delete.
#include "framework/sysutils.h"

class TObject;
class TCustomImageList;

class TMsgBox {
public:
    TMsgBox() = default;

    // Set once the first activation has focused the default button.
    bool FocusDone = false;

    int AskYesNo(const String& title, const String& text);      // 0 = Yes, else 1
    int ConfirmYesNo(const String& title, const String& text);  // 1 = Yes, else 0
    int ShowOk(const String& title, const String& text);        // 1 = Ok, else 0
    int ShowOkTall(const String& title, const String& text);    // 1 = Ok, else 0
    int AskYesNoImage(const String& title, const String& text, TCustomImageList* images, int imageIndex);  // 0 = Yes

    int ShowMessageOk(const String& title, const String& text);
    int ShowFileNotExists(const String& title, const String& path);
    int ShowDirectoryNotExists(const String& title, const String& path);
    int ShowDirectoryNotCreated(const String& title, const String& path);
#ifndef KELVARA_UNINSTALLER
    int ShowDirectoryError(const String& title, const String& directory);
#endif
    int ShowShellExecuteError(const String& title, const String& verb, const String& file);
    int AskUninstall(const String& productName, TCustomImageList* images, int imageIndex);

    int Release() { return 0; }

    // Activation handlers: the first activation focuses the named button.
    void AskYesNoActivate(TObject* Sender);
    void ConfirmYesNoActivate(TObject* Sender);
    void ShowOkActivate(TObject* Sender);
    void ShowOkTallActivate(TObject* Sender);

private:
    void FocusButton(TObject* sender, const String& name);
};

TMsgBox* NewMsgBox();
