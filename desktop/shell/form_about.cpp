/*
 * Builds the About box in code. CreateComponents makes the named labels, the OK button and the
 * version reader, and LayOut places the labels in a sunken panel above a right-aligned button.
 * Each showing started by the program centres the box and refills the labels from the executable's
 * version information. OK ends the modal run with mrOk.
 */
#include "form_about.h"

#include "form_position.h"
#include "named.h"
#include "version_info.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace platform::dialogs;
using namespace platform::forms;
using namespace platform::versioninfo;

namespace varnholt {

TFormAbout* FormAbout = nullptr;

TFormAbout::TFormAbout(QWidget* owner) : TForm(owner) {
    setObjectName("FormAbout");
    setWindowTitle("About Varnholt");
    CreateComponents();
    LayOut();
    connect(ButtonOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
}

void TFormAbout::CreateComponents() {
    Label1 = Named<QLabel>("Label1", "Varnholt", this);
    QFont title("Tahoma");
    title.setPixelSize(16);
    title.setBold(true);
    Label1->setFont(title);
    LabelVersion = Named<QLabel>("LabelVersion", "Version", this);
    LabelCopyright = Named<QLabel>("LabelCopyright", "Copyright", this);
    LabelComments = Named<QLabel>("LabelComments", "Comments", this);
    // The fixed 393 by 33 size makes a long description wrap inside this box instead of widening
    // the dialog.
    LabelComments->setFixedSize(393, 33);
    LabelComments->setWordWrap(true);
    LabelComments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ButtonOK = Named<QPushButton>("ButtonOK", "&OK", this);
    ButtonOK->setDefault(true);
    VersionInfo1 = new TVersionInfo(this);
    VersionInfo1->setObjectName("VersionInfo1");
}

void TFormAbout::LayOut() {
    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* labels = new QVBoxLayout(panel);
    labels->setContentsMargins(12, 10, 12, 10);
    for (QLabel* label : {Label1, LabelVersion, LabelCopyright, LabelComments})
        labels->addWidget(label);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    auto* layout = new QVBoxLayout(this);
    // SetFixedSize pins the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(panel);
    layout->addLayout(buttons);
}

void TFormAbout::showEvent(QShowEvent* event) {
    TForm::showEvent(event);
    // Shows raised by the window system, such as a restore after minimising, neither re-centre the
    // box nor re-read the version.
    if (event->spontaneous()) return;
    CentreOnScreen(*this);
    FormShow();
}

void TFormAbout::FormShow() {
    // The version is read from the running executable's file on each showing, so nothing is cached
    // between showings.
    VersionInfo1->SetFileName(QCoreApplication::applicationFilePath());
    LabelVersion->setText("Version: " + VersionInfo1->FileVersion());
    LabelCopyright->setText(VersionInfo1->LegalCopyright());
    LabelComments->setText(VersionInfo1->FileDescription());
}

}  // namespace varnholt
