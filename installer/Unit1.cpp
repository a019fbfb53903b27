#include "installer/Unit1.h"

TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
    SetName(L"Form1");
    SetCaption(L"Kelvara");
    DoCreate();
}

TForm2::TForm2(TComponent* AOwner) : TForm(AOwner) {
    SetName(L"Form2");
    SetCaption(L"Kelvara");
    DoCreate();
}
