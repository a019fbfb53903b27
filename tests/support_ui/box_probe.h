#pragma once
// Reads a message box the way a person sees it: its caption, client size,
// label and buttons (in creation order).
#include <vector>

#include "framework/forms.h"
#include "framework/sysutils.h"

class TxvButton;

struct ButtonView {
    String name, text;
    int result = 0, x = 0, y = 0, width = 0, height = 0, tabOrder = -1;
    bool focused = false;
};

struct BoxView {
    String caption;
    int clientWidth = 0, clientHeight = 0;
    TFormBorderStyle border = TFormBorderStyle::Sizeable;
    String labelText;
    int labelX = 0, labelY = 0, labelW = 0, labelH = 0;
    std::vector<ButtonView> buttons;
};

BoxView ReadBox(TForm& form);
std::vector<TxvButton*> Buttons(TForm& form);
TxvButton* ButtonWithText(TForm& form, const String& text);
