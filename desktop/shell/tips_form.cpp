/*
 * Builds the tip dialog's widgets in code and moves through FTipList when the buttons are clicked.
 * The constructor creates the panel, labels, check box and buttons first, and only then connects
 * the buttons, because the connections need the button pointers. Next and Previous change
 * FTipIndex. ShowCurrentTip then checks the index against the list and puts the tip into TipLbl,
 * turning each FCRLFSubstitute into a line break. The list, index, substitute and random flag are
 * public fields set from outside, and with an empty list every step throws.
 */
#include "tips_form.h"

#include "exceptions.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>
#include <random>

using namespace platform::dialogs;
using namespace platform::sysutils;

namespace varnholt {

QString ReplaceAllText(const QString& text, const QString& pattern, const QString& replacement) {
    // An empty pattern returns the text untouched. The copy is needed because QString::replace
    // works in place.
    if (pattern.isEmpty()) return text;
    QString result = text;
    return result.replace(pattern, replacement, Qt::CaseSensitive);
}

TTipsForm::TTipsForm(QWidget* owner) : TForm(owner) {
    setObjectName("TipsForm");
    BuildControls();
    Wire();
}

TTipsForm::~TTipsForm() = default;

void TTipsForm::BuildControls() {
    // TipPanel is made first because BuildPanel parents the three labels to it.
    TipPanel = new QFrame(this);
    TipPanel->setObjectName("TipPanel");
    TipPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    TipPanel->setLineWidth(2);
    TipPanel->setAutoFillBackground(true);
    TipPanel->setLayout(BuildPanel());

    ShowChk = new QCheckBox(" &Show tips at startup", this);
    ShowChk->setObjectName("ShowChk");

    auto* grid = new QGridLayout(this);
    grid->addWidget(TipPanel, 0, 0);
    grid->addLayout(BuildButtons(), 0, 1);
    grid->addWidget(ShowChk, 1, 0);
    // SetFixedSize holds the dialog at its layout's size hint, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

QLayout* TTipsForm::BuildPanel() {
    Image1 = new QLabel(TipPanel);
    Image1->setObjectName("Image1");
    TipTitleLbl = new QLabel(TipPanel);
    TipTitleLbl->setObjectName("TipTitleLbl");
    TipLbl = new QLabel(TipPanel);
    TipLbl->setObjectName("TipLbl");
    TipLbl->setFixedSize(252, 127);
    TipLbl->setWordWrap(true);
    TipLbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text shows each tip literally and never as rich text.
    TipLbl->setTextFormat(Qt::PlainText);
    TipTitleLbl->setTextFormat(Qt::PlainText);

    auto* layout = new QGridLayout;
    layout->setContentsMargins(10, 10, 12, 10);
    layout->setHorizontalSpacing(12);
    layout->addWidget(Image1, 0, 0, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(TipTitleLbl, 0, 1);
    layout->addWidget(TipLbl, 1, 1);
    return layout;
}

QLayout* TTipsForm::BuildButtons() {
    OKBtn = new QPushButton("&OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    NextBtn = new QPushButton("&Next Tip", this);
    NextBtn->setObjectName("NextBtn");
    PrevBtn = new QPushButton("&Previous Tip", this);
    PrevBtn->setObjectName("PrevBtn");
    auto* column = new QVBoxLayout;
    column->addWidget(OKBtn);
    column->addWidget(NextBtn);
    column->addWidget(PrevBtn);
    column->addStretch();
    return column;
}

void TTipsForm::Wire() {
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(OKBtn); });
    connect(NextBtn, &QPushButton::clicked, this, [this] { NextBtnClick(NextBtn); });
    connect(PrevBtn, &QPushButton::clicked, this, [this] { PrevBtnClick(PrevBtn); });
}

int RandomTipIndex(qsizetype count) {
    // The generator is reseeded from the milliseconds since midnight on every call, so two calls
    // in the same millisecond give the same index.
    std::mt19937 generator(static_cast<unsigned>(QTime::currentTime().msecsSinceStartOfDay()));
    // Example: 5 tips give a range of 0..3, while 1 tip or none give 0.
    int last = std::max(0, static_cast<int>(count) - 2);
    return std::uniform_int_distribution<int>(0, last)(generator);
}

void TTipsForm::NextBtnClick(QObject*) {
    if (FRandomTips) {
        // Count - 1 values drawn; stepping over the current one keeps it from repeating.
        int index = RandomTipIndex(FTipList.size());
        // Example: with 5 tips, current 2 and a draw of 2, the index becomes 3. With one tip the
        // index stays 0.
        if (index == FTipIndex && FTipList.size() - 1 > 0) ++index;
        FTipIndex = index;
    } else if (FTipIndex < FTipList.size() - 1) {
        ++FTipIndex;
    } else {
        // Wraps after the last tip: with 3 tips the index goes 0, 1, 2, 0. An empty list also
        // lands here, and ShowCurrentTip then throws.
        FTipIndex = 0;
    }
    ShowCurrentTip();
}

void TTipsForm::PrevBtnClick(QObject*) {
    // From 0 the index goes to the last tip. On an empty list this gives -1, which ShowCurrentTip
    // rejects.
    FTipIndex = FTipIndex != 0 ? FTipIndex - 1 : static_cast<int>(FTipList.size()) - 1;
    ShowCurrentTip();
}

void TTipsForm::OKBtnClick(QObject*) { SetModalResult(mrOk); }

void TTipsForm::ShowCurrentTip() {
    if (FTipIndex < 0 || FTipIndex >= FTipList.size())
        throw Exception("List index out of bounds (" + std::to_string(FTipIndex) + ")");
    // An empty FCRLFSubstitute leaves the tip text unchanged.
    TipLbl->setText(ReplaceAllText(FTipList[FTipIndex], FCRLFSubstitute, "\r\n"));
}

}  // namespace varnholt
