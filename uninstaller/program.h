#pragma once
// How the running uninstaller was started and how it ends.
#include "framework/process.h"
