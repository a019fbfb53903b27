#pragma once
// Before the install run: a file it must replace that another program holds
// open (the running server, its help window) would stop the run halfway,
// so the summary page asks for it to be closed first.
#include <vector>

#include "framework/sysutils.h"

class TInstallSettings;

// The bare names of the files the run writes into the installation folder:
// the carried files and text files of the item list, then both records.
std::vector<String> ReplacedFileNames(const TInstallSettings& settings);

// folder + "\" + the first of names that exists and cannot be opened for
// writing without sharing; "" when there is none. Each file is opened and
// closed again: nothing is written, truncated or stamped.
String FirstFileInUse(const String& folder, const std::vector<String>& names);
