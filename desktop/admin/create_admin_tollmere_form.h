// The dialog that collects a new administrator account: a user name and a
// password typed twice; it closes with OK only when the entries pass its checks.
#pragma once

#include "form.h"

class QPushButton;

namespace varnholt::admin {

class TLabeledEdit;

class TCreateAdminTollmereForm : public platform::forms::TForm {
    Q_OBJECT
public:
    explicit TCreateAdminTollmereForm(QWidget* owner = nullptr);

    QString UserName() const;
    QString Password() const;

public slots:
    void btnCreateClick();

private:
    TLabeledEdit* leUserName;
    TLabeledEdit* lePassword;
    TLabeledEdit* lePassword2;
    QPushButton* btnCreate;
    QPushButton* btnCancel;
};

}  // namespace varnholt::admin
