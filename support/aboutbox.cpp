#include "support/aboutbox.h"

#include "framework/forms.h"
#include "framework/imagelist.h"
#include "support/developerinfo.h"
#include "support/txvbutton_class.h"
#include "support/txvimage_class.h"
#include "support/txvlabel_class.h"
#include "support/txvtext_class.h"

namespace {

TxvLabel* AddLabel(TForm* form, int x, int y, const String& text) {
    auto* label = new TxvLabel(form);
    label->SetParent(form);
    label->Position()->SetPoint(x, y);
    label->SetAutoSize(true);
    label->TextSettings()->SetWordWrap(false);
    label->SetText(text);
    return label;
}

TxvText* AddLink(TForm* form, int x, int y, const String& text, TNotifyEvent onClick) {
    auto* link = new TxvText(form);
    link->SetParent(form);
    link->Position()->SetPoint(x, y);
    link->SetAutoSize(true);
    link->TextSettings()->SetFontColor(0xFF0000FF);
    link->TextSettings()->SetHorzAlign(TTextAlign::Leading);
    link->TextSettings()->SetWordWrap(false);
    link->TextSettings()->Font()->SetStyle(link->TextSettings()->Font()->Style() | TFontStyle::Underline);
    link->OnClick = std::move(onClick);
    link->SetText(text);
    return link;
}

}  // namespace

TAboutBox::TAboutBox(TComponent* AOwner, const String& productName, const String& version, TCustomImageList* imageList,
                     int imageIndex)
    : Info(new TDeveloperInfo(AOwner)),
      Owner(AOwner),
      ProductName(productName),
      Version(version),
      ImageList(imageList),
      ImageIndex(imageIndex) {
    Form = TForm::CreateNew(Owner);
    Form->SetCaption(L"About me");
    Form->SetPosition(TFormPosition::ScreenCenter);
    Form->SetHeight(250);  // the window's outer size, title bar and frame included
    Form->SetWidth(400);

    auto* picture = new TxvImage(Form);
    picture->SetParent(Form);
    picture->SetBounds(7, 31, 105, 105);
    picture->Bitmap()->Assign(ImageList ? ImageList->Bitmap(TSize{105, 105}, ImageIndex) : nullptr);

    auto* product = new TxvLabel(Form);
    product->SetParent(Form);
    product->Position()->SetPoint(122, 28);
    product->SetWidth(240);
    product->SetAutoSize(false);
    product->TextSettings()->SetWordWrap(true);
    product->SetText(ProductName);

    AddLabel(Form, 122, 46, L"version " + Version);
    AddLabel(Form, 122, 92, L"Programmed by:");
    AddLabel(Form, 220, 92, Info->GetAuthorName());
    AddLabel(Form, 122, 110, L"E-Mail:");
    TxvText* mail = AddLink(Form, 220, 110, Info->GetEMail(), [this](TObject* sender) { EMailClick(sender); });
    mail->SetWidth(100);
    mail->SetAutoSize(true);

    auto* webCaption = new TxvLabel(Form);
    webCaption->SetParent(Form);
    webCaption->Position()->SetPoint(122, 128);
    webCaption->SetWidth(62);
    webCaption->SetText(L"Web Page:");
    TxvText* web = AddLink(Form, 220, 128, Info->GetWebPage(), [this](TObject* sender) { WebPageClick(sender); });
    web->SetSize(138, 19);
    web->SetAutoSize(true);

    auto* close = new TxvButton(Form);
    close->SetParent(Form);
    close->SetName(L"btnClose");
    close->Position()->SetPoint(154, 175);
    close->SetWidth(75);
    close->SetModalResult(mrOk);
    close->SetText(L"&Close");
}

TAboutBox::~TAboutBox() {
    delete Form;
    delete Info;
}

int TAboutBox::ShowModal() { return Form->ShowModal(); }

int TAboutBox::Release() {
    Info->Release();
    return 0;
}

void TAboutBox::EMailClick(TObject* /*Sender*/) { Info->OpenEMail(); }

void TAboutBox::WebPageClick(TObject* /*Sender*/) { Info->OpenWebPage(); }

TAboutBox* NewAboutBox(TAboutBox* box) {
    return new TAboutBox(box->Owner, box->ProductName, box->Version, box->ImageList, box->ImageIndex);
}
