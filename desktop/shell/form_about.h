// TFormAbout: the "About Varnholt" box, showing the program's version,
// copyright and support note from its version information at each showing.
#pragma once

#include "form.h"

class QLabel;
class QPushButton;

namespace platform::versioninfo {
class TVersionInfo;
}

namespace varnholt {

class TFormAbout : public platform::forms::TForm {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* owner = nullptr);

    // Fills the labels from the running program's version information; an
    // error leaves the labels not yet filled as they were.
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateComponents();
    void LayOut();

    QLabel* Label1;
    QLabel* LabelVersion;
    QLabel* LabelCopyright;
    QLabel* LabelComments;
    QPushButton* ButtonOK;
    platform::versioninfo::TVersionInfo* VersionInfo1;
};

// The program's About box, made by the program entry.
extern TFormAbout* FormAbout;

}  // namespace varnholt
