#pragma once
// Placeholder for the install-mode and language pages until the wizard lands.
#include "framework/forms.h"

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* AOwner);
};

class TForm2 : public TForm {
public:
    explicit TForm2(TComponent* AOwner);
};

extern TForm1* Form1;
extern TForm2* Form2;
