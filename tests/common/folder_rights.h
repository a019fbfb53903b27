#pragma once
// A folder every account may change (Wine turns the grant into mode 0777).
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <string>

inline bool GrantEveryoneFullControl(const std::wstring& folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;OICI;FA;;;WD)(A;OICI;FA;;;SY)", SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return false;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    const bool done = GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) &&
                      SetNamedSecurityInfoW(const_cast<wchar_t*>(folder.c_str()), SE_FILE_OBJECT,
                                            DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl,
                                            nullptr) == ERROR_SUCCESS;
    LocalFree(descriptor);
    return done;
}
