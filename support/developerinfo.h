#pragma once
// The maker's contact record; opens the web page or a new e-mail through
// the shell.
#include "framework/sysutils.h"

class TComponent;

class TDeveloperInfo {
public:
    explicit TDeveloperInfo(TComponent* AOwner);

    TComponent* Owner = nullptr;

    String GetAuthorName() const { return AuthorName; }
    String GetEMail() const { return EMail; }
    String GetEMail2() const { return EMail2; }
    String GetWebPage() const { return WebPage; }
    String GetPhone() const { return Phone; }
    String GetSocialPage() const { return SocialPage; }
    String GetSocialHandle() const { return SocialHandle; }

    int OpenWebPage();  // 0; an error is shown with ShowMessageText
    int OpenEMail();    // 0; likewise
    int Release() { return 0; }

private:
    String AuthorName;
    String EMail;
    String EMail2;
    String WebPage;
    String Phone;
    String SocialPage;
    String SocialHandle;
};

TDeveloperInfo* NewDeveloperInfo(TDeveloperInfo* info);
