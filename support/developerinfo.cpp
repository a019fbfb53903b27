#include "support/developerinfo.h"

#include <windows.h>

#include "framework/shellexec.h"
#include "support/shellrun.h"

TDeveloperInfo::TDeveloperInfo(TComponent* AOwner)
    : Owner(AOwner),
      AuthorName(L"Tarnwick Software"),
      EMail(L"support@kelvara.example"),
      EMail2(L"sales@kelvara.example"),
      WebPage(L"https://www.kelvara.example"),
      Phone(L"+1 555 0100"),
      SocialPage(L"https://social.kelvara.example/tarnwick"),
      SocialHandle(L"@tarnwick") {}

int TDeveloperInfo::OpenWebPage() {
    const HINSTANCE result = RunShellExecuteW(nullptr, L"open", WebPage.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<INT_PTR>(result) <= 32) ShowMessageText(L"Error to execute open web page: " + WebPage);
    return 0;
}

int TDeveloperInfo::OpenEMail() {
    const String link = L"mailto:" + EMail;
    const HINSTANCE result = RunShellExecuteW(nullptr, L"open", link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<INT_PTR>(result) <= 32) ShowMessageText(L"Error to execute open E-Mail: " + EMail);
    return 0;
}

TDeveloperInfo* NewDeveloperInfo(TDeveloperInfo* info) { return new TDeveloperInfo(info ? info->Owner : nullptr); }
