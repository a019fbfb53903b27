#pragma once
// Reads a message box the way a person sees it: its caption, client size,
// label and buttons (in creation order).
#include <functional>
#include <vector>

#include "framework/forms.h"
#include "framework/sysutils.h"

class TxvButton;
class TMsgBox;

struct ButtonView {
    String name, text;
    int result = 0, x = 0, y = 0, width = 0, height = 0, tabOrder = -1;
    bool focused = false;
};

struct BoxView {
    String caption;
    int width = 0, height = 0;              // the window's outer size
    int clientWidth = 0, clientHeight = 0;
    TFormBorderStyle border = TFormBorderStyle::Sizeable;
    String labelText;
    int labelX = 0, labelY = 0, labelW = 0, labelH = 0;
    // Where the label's text lies in the client area, measured in the label's
    // own font (DrawText, word-wrapped at the label's width) and placed by its
    // vertical alignment, as it is painted.
    TTextAlign labelVertAlign = TTextAlign::Center;
    HFONT labelFont = nullptr;
    int textTop = 0, textBottom = 0, textWidth = 0;
    std::vector<ButtonView> buttons;
};

BoxView ReadBox(TForm& form);
// Shows one box through a fresh TMsgBox, reads it and closes it by its close
// box; result, when given, gets the call's result.
BoxView LookAtBox(const std::function<int(TMsgBox&)>& call, int* result = nullptr);

// The sizes a box is given before its text is fitted: its outer size, its
// label's height and its buttons' Y (in creation order).
struct PartGeometry {
    int width = 0, height = 0, labelH = 0;
    std::vector<int> buttonY;
};
// Checks (gtest) that the whole text shows above every button and inside
// its label, every button lies in the client area, and the box has its given
// sizes or, where the text does not fit above its buttons at them, has grown
// just enough: label taller, buttons and form lower by one amount. Returns
// whether the text fitted at the given sizes.
bool ExpectWholeTextAboveButtons(const BoxView& view, const PartGeometry& part);
std::vector<TxvButton*> Buttons(TForm& form);
TxvButton* ButtonWithText(TForm& form, const String& text);
