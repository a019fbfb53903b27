#pragma once
// Opening a file or folder by its name inside a folder already open: the
// name is never looked up through the folder's path again, so a path swapped
// for a link after the folder was opened is not followed.
#include <windows.h>

#include <winternl.h>

#include <string>

// NtCreateFile of name relative to folder; out is set only on success. A
// file it creates gets descriptor when one is given.
NTSTATUS CreateInFolder(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG share,
                        ULONG disposition, ULONG options, HANDLE& out, PSECURITY_DESCRIPTOR descriptor = nullptr);
