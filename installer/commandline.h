#pragma once
// The program's command line.
#include "framework/sysutils.h"

// Argument index (0 the program itself); empty when there is none.
String ParamStr(int index);
