#pragma once
// The self-deleting batch: a hidden command-processor batch that outlives
// the program, deletes the given files once they are free (giving up after
// about a minute), removes the given folders with their contents and finally
// deletes itself.
#include <string>

#include "framework/classes.h"
#include "framework/sysutils.h"

// Writes selfbat.bat beside the running program and starts it hidden. When
// the batch starts, the process ends with exit code 0 and the call does not
// return. Returns -1 when it cannot be started (also when a path has no
// equivalent in the OEM code page the batch is read in; then nothing is
// written), and 0 when the lines cannot be built (a rejected path; nothing
// is written). A batch file that cannot be written raises EFCreateError.
int RunSelfDeleteBatch(const TStrings& files, const TStrings& folders);
int SelfDeleteFile(const String& file);
int SelfDeleteFiles(const TStrings& files);

// The steps of RunSelfDeleteBatch.

// Rounds of about a second the batch waits for its files before it goes on
// with the folders and deletes itself.
inline constexpr int kSelfDeleteTries = 60;

// The program's folder + "\selfbat.bat".
String SelfDeleteBatchPath();
// The batch's lines, every '%' doubled. False for a path with characters no
// path may hold, and for a folder that is a drive or share root.
bool BuildSelfDeleteLines(const TStrings& files, const TStrings& folders, const String& batchPath,
                          TStrings& lines);
// The lines, each followed by CR LF, in the OEM code page; false when some
// character has no equivalent there.
bool EncodeBatchText(const TStrings& lines, std::string& bytes);
// cmd.exe /s /c ""<batch>"": the outer quotes keep '&', '(', ')', '@' and
// '^' in the path from being read as command syntax.
String SelfDeleteCommandLine(const String& batchPath);
