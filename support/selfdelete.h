#pragma once
// The self-deleting batch: a hidden command-processor batch that outlives
// the program, deletes the given files once they are free (giving up after
// about a minute), removes the given folders once they are empty, and
// finally deletes itself and the folder it was written in. It runs with the
// caller's rights, so it calls only the system's own programs, by full path,
// and is written where no other program of the user can change it.
#include <functional>
#include <string>

#include "framework/classes.h"
#include "framework/security.h"
#include "framework/sysutils.h"

// Writes selfbat.bat into a new folder of its own and starts it hidden. When
// the batch starts, the process ends with exit code 0 and the call does not
// return. Returns -1 when it cannot be started, and 0 when the batch cannot
// be built (a rejected path; nothing is written). A batch that cannot be
// written raises EFCreateError.
int RunSelfDeleteBatch(const TStrings& files, const TStrings& folders);
int SelfDeleteFile(const String& file);
int SelfDeleteFiles(const TStrings& files);

// The steps of RunSelfDeleteBatch.

// Rounds of about a second the batch waits for its files before it goes on
// with the folders and deletes itself.
inline constexpr int kSelfDeleteTries = 60;

// The system folder (System32), where cmd.exe and ping.exe are taken from.
String SystemFolder();

// <base>\selfbat-<random GUID>\selfbat.bat, not yet created. The base is the
// Temp folder of the system's Windows folder with administrator rights:
// users may add folders there but not change ours. Without those rights it
// is the user's own temporary folder. EFCreateError when the system names
// no such folder.
String NewSelfDeleteBatchPath(bool elevated);
// The batch's lines, every '%' doubled. False for a path with characters no
// path may hold, and for a folder that is a drive or share root.
bool BuildSelfDeleteLines(const TStrings& files, const TStrings& folders, const String& batchPath,
                          TStrings& lines);
// The lines, each followed by CR LF, in the OEM code page; false when some
// character has no equivalent there.
bool EncodeBatchText(const TStrings& lines, std::string& bytes);
// A path's short form (GetShortPathNameW); "" when the path does not exist.
String ShortPathName(const String& path);
using ShortPathLookup = std::function<String(const String& path)>;
// The batch's text, as the command processor reads it: in the OEM code
// page, a path the code page cannot hold named by its short name; when one
// has no short name the code page holds, in UTF-8 after a line that
// switches the console to it. False when the lines cannot be built, or a
// path holds what no code page can (an unpaired surrogate).
bool BuildSelfDeleteBatch(const TStrings& files, const TStrings& folders, const String& batchPath, std::string& bytes,
                          const ShortPathLookup& shortName = ShortPathName);
// Creates the batch's folder and the batch in it, both new: an existing
// folder or file of that name is never opened. The folder gets
// kProtectedBatchFolderSddl when protect is set, else the descriptor it
// inherits. EFCreateError when either cannot be created or written; what
// this call created is removed again.
void WriteNewBatch(const String& batchPath, const std::string& bytes, bool protect);
// "<system folder>\cmd.exe" /d /s /c ""<batch>"": no AutoRun commands; the
// outer quotes keep '&', '(', ')', '@' and '^' in the path from being read
// as command syntax.
String SelfDeleteCommandLine(const String& batchPath);
