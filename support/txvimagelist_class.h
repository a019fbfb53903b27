/*
 * Declares a TImageList subclass with only constructor and destructor.
 */
#pragma once
#include "framework/imagelist.h"

class TxvImageList : public TImageList {
public:
    explicit TxvImageList(TComponent* AOwner);
    ~TxvImageList() override;
};
