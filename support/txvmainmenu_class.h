/*
 * Declares a TMainMenu subclass with only constructor and destructor.
 */
#pragma once
#include "framework/menus.h"

class TxvMainMenu : public TMainMenu {
public:
    explicit TxvMainMenu(TComponent* AOwner);
    ~TxvMainMenu() override;
};
