#include "framework/ntfile.h"

NTSTATUS CreateInFolder(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG share,
                        ULONG disposition, ULONG options, HANDLE& out, PSECURITY_DESCRIPTOR descriptor) {
    UNICODE_STRING text;
    text.Buffer = const_cast<wchar_t*>(name.c_str());
    text.Length = text.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, folder, descriptor);
    IO_STATUS_BLOCK io{};
    HANDLE h = nullptr;
    const NTSTATUS status =
        NtCreateFile(&h, access, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share, disposition, options, nullptr, 0);
    if (status >= 0) out = h;
    return status;
}
