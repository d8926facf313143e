// The log-in dialog of the Remote Administrator: user name and password of a
// Tollmere account, pre-filled from and remembered in the program's settings.
#pragma once

#include "form.h"

class QCheckBox;
class QPushButton;

namespace varnholt::admin {

class TLabeledEdit;

class TfrmLogInTollmere : public platform::forms::TForm {
    Q_OBJECT
public:
    explicit TfrmLogInTollmere(QWidget* owner = nullptr);

    QString UserName() const;
    QString Password() const;

public slots:
    void btnLogInClick();

private:
    TLabeledEdit* leUserName;
    TLabeledEdit* lePassword;
    QCheckBox* cbRemember;
    QPushButton* btnLogIn;
    QPushButton* btnCancel;
};

}  // namespace varnholt::admin
