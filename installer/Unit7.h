#pragma once
// Placeholder for the finish page until the wizard lands.
#include "framework/forms.h"

class TForm8 : public TForm {
public:
    explicit TForm8(TComponent* AOwner);
};
