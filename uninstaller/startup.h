#pragma once
// The uninstaller's start-up: loads the install log beside the program, then
// runs the confirmation window, or the removal window when the first
// argument is exactly "//admprivileges" (for an all-users install only from
// a folder no other user may change). Returns the exit code when the event
// loop ends.
int RunUninstaller();
