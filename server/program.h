#pragma once
// The running server program: where it is and how it ends.
#include "framework/process.h"
#include "framework/sysutils.h"

// Full path of the running executable (not the first command-line item,
// which holds no folder when the program was started by bare name).
String ProgramPath();
