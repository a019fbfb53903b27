#pragma once
// The process environment.
#include "framework/sysutils.h"

// The variable's value; empty when it is not set.
String GetEnvironmentValue(const String& name);
