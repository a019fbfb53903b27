#include "server/program.h"

#include "framework/ioutils.h"

String ProgramPath() { return GetModulePath(); }

