#pragma once
// The server's auto-start value, which no record lists: the removal takes
// it along when it starts this installation's program.
class TInstallLog;
class TxvMemo;

// Deletes the Run value "kelvara" of the install's hive (REGKEYHOME's
// scope, as the server chose it) when its data is this installation's
// kelvara.exe, quoted or not; any other data stays. Adds a memo line when
// the value went or could not go. 0 when removed or nothing of ours was
// there, -1 when it could not be deleted.
int RemoveRunValue(const TInstallLog& log, TxvMemo* memo);
