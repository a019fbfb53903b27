#pragma once
// The about box: product name, version, picture and the maker's contact
// details with two links. Pattern of use: new, ShowModal, Release, delete.
#include "framework/sysutils.h"

class TObject;
class TComponent;
class TCustomImageList;
class TForm;
class TDeveloperInfo;

class TAboutBox {
public:
    TAboutBox(TComponent* AOwner, const String& productName, const String& version, TCustomImageList* imageList, int imageIndex);
    ~TAboutBox();
    TAboutBox(const TAboutBox&) = delete;
    TAboutBox& operator=(const TAboutBox&) = delete;

    TDeveloperInfo* Info = nullptr;  // owned
    TComponent* Owner = nullptr;
    String ProductName;
    String Version;
    TCustomImageList* ImageList = nullptr;  // not owned
    int ImageIndex = 0;
    TForm* Form = nullptr;  // owned (also by Owner in the framework's sense)

    int ShowModal();  // 1 after "&Close", another value after the close box
    int Release();
    void EMailClick(TObject* Sender);
    void WebPageClick(TObject* Sender);
};

TAboutBox* NewAboutBox(TAboutBox* box);
