// The tip-of-the-day dialog that TALSTipDlg builds for each showing: one tip
// at a time, stepping through the list in order or at random.
#pragma once

#include "form.h"

#include <QStringList>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace varnholt {

// text with every occurrence of pattern (compared with case) replaced; the
// replacements are not scanned again. An empty pattern leaves text as it is.
QString ReplaceAllText(const QString& text, const QString& pattern, const QString& replacement);

// A random tip index from 0 to count - 2 (0 for a single tip), the generator
// reseeded from the time of day first.
int RandomTipIndex(qsizetype count);

class TTipsForm : public platform::forms::TForm {
    Q_OBJECT
public:
    explicit TTipsForm(QWidget* owner = nullptr);
    ~TTipsForm() override;

    QFrame* TipPanel;
    QLabel* Image1;
    QLabel* TipTitleLbl;
    QLabel* TipLbl;
    QCheckBox* ShowChk;
    QPushButton* OKBtn;
    QPushButton* NextBtn;
    QPushButton* PrevBtn;

    // The dialog's own copy of the tips; a plain value, so the form needs no
    // create and destroy work of its own.
    QStringList FTipList;
    int FTipIndex = 0;
    QString FCRLFSubstitute;
    bool FRandomTips = false;

    // Raises Exception when the step lands outside the list (a stored
    // position below -1), before anything is shown.
    void NextBtnClick(QObject* sender = nullptr);
    void PrevBtnClick(QObject* sender = nullptr);
    void OKBtnClick(QObject* sender = nullptr);

private:
    void BuildControls();
    QLayout* BuildPanel();
    QLayout* BuildButtons();
    void Wire();
    void ShowCurrentTip();
};

}  // namespace varnholt
