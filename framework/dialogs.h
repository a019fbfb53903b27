#pragma once
// Run-time dialogs: the plain message dialog and the folder picker.
#include "framework/sysutils.h"

class TDialogServiceSync {
public:
    // Shows message in a modal dialog titled with the application title and
    // returns when the user has closed it. The dialog is a form named
    // "MessageDialog" with the label "lblMessage" and the button "btnOk".
    static void ShowMessage(const String& message);
};

// Shows an error dialog (the application's exception box): a form named
// "ErrorDialog" with "lblMessage" and "btnOk".
void ShowErrorDialog(const String& message);

// Lets the user pick a folder; root is the folder shown first. True with the
// chosen folder in directory; false when cancelled, which empties directory.
bool SelectDirectory(const String& caption, const String& root, String& directory);
