#include "installer/Unit7.h"

TForm8::TForm8(TComponent* AOwner) : TForm(AOwner) {
    SetName(L"Form8");
    SetCaption(L"Kelvara");
    DoCreate();
}
