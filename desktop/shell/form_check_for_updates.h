// TFormCheckForUpdates: the "Checking For Updates" dialog. A second after it
// opens it asks the publisher's web site whether the running version is the
// current one, shows the answer, and returns OK when the user accepts an update.
#pragma once

#include "form.h"
#include "http_get.h"

class QLabel;
class QPushButton;
class QTimer;

namespace platform::animate {
class TAnimate;
}
namespace platform::forms {
class TAction;
}
namespace platform::versioninfo {
class TVersionInfo;
}

namespace varnholt {

class TFormCheckForUpdates : public platform::forms::TForm {
    Q_OBJECT
public:
    explicit TFormCheckForUpdates(QWidget* owner = nullptr);

    // "vermaj=%d&vermin=%d&vermo=%d&verday=%d" from the running program's FileVersion.
    QString GetVersionQuery();
    // The same from a given file version: the first three dot-separated parts
    // and the rest, each 0 when it is not a decimal whole number.
    static QString VersionQuery(const QString& fileVersion);
    // Whether the last answer had status 200.
    bool RequestSucceeded() const { return IdHTTP1.ResponseCode() == 200; }

    // The HTTP client; tests shorten its time-outs.
    platform::httpget::THttpGet IdHTTP1;

    void FormShow();
    void Timer1Timer();
    void actHelpExecute();
    void ButtonOKClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void CreateComponents();
    void LayOut();
    void Wire();
    void Check();
    void ApplyProxySettings();
    void ShowStatus(const QString& text);

    QLabel* LabelStatus;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;
    platform::animate::TAnimate* Animate1;
    QTimer* Timer1;
    platform::versioninfo::TVersionInfo* VersionInfo1;
    platform::forms::TAction* actHelp;
    int buttonOKResult_;
};

}  // namespace varnholt
