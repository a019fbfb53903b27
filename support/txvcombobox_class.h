#pragma once
#include "framework/combobox.h"

class TxvComboBox : public TComboBox {
public:
    explicit TxvComboBox(TComponent* AOwner);
    ~TxvComboBox() override;
    // Selects the first item; an empty box keeps no selection (-1). Returns 0.
    int SelectFirstItem();
};
