// The options dialog: edits the settings of AppOptions (start-up tips, update
// check, known server addresses with the remembered log-in, HTTP proxy).
#pragma once

#include "form.h"

#include <QColor>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace platform::forms {
class TAction;
}

namespace varnholt {

class TFormOptions : public platform::forms::TForm {
    Q_OBJECT
public:
    explicit TFormOptions(QWidget* owner = nullptr);

    // Fills every control from AppOptions and opens the Start Up page.
    void LoadFromOptions();
    // Writes every control back to AppOptions as one batch, saved once.
    void StoreToOptions();

    QTabWidget* PageControlOpt;
    QWidget* TabSheetStartUpOpt;
    QWidget* TabSheetUpdatesOpt;
    QWidget* tsZKServer;
    QWidget* tsProxyServer;
    QPushButton* Button1;
    QPushButton* Button3;
    QPushButton* ButtonHelp;
    platform::forms::TAction* actHelp;

    QGroupBox* GroupBoxStartUp;
    QCheckBox* CheckBoxShowTipsOnStartUp;

    QGroupBox* GroupBoxChkUpdate;
    QLabel* Label2;
    QLabel* LabelLastCheck;
    QRadioButton* RadioButtonNeverCheck;
    QRadioButton* RadioButtonCheckAuto;
    QComboBox* ComboBoxUpdateFreq;
    QPushButton* ButtonCheckNow;

    QGroupBox* gbKnownZKURLs;
    QListWidget* lbTollmereURLs;
    platform::forms::TAction* actAddZKServer;
    platform::forms::TAction* actEditZKServer;
    platform::forms::TAction* actDeleteZKServer;
    QCheckBox* cbRememberZKLogIn;
    QGroupBox* gbRememberLogIn;
    QLineEdit* leZKUserName;
    QLineEdit* leZKPassword;

    QCheckBox* cbUseProxy;
    QGroupBox* gbProxy;
    QLineEdit* leProxyServer;
    QLineEdit* lePSPort;
    QCheckBox* cbUsePSAuthentication;
    QLineEdit* lePSUserName;
    QLineEdit* lePSUserPassword;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    QWidget* BuildStartUpPage();
    QWidget* BuildUpdatesPage();
    QWidget* BuildServerPage();
    QWidget* BuildProxyPage();
    QLayout* BuildBottomButtons();
    QLineEdit* AddLabeledEdit(QGridLayout* grid, const QString& name, const QString& caption);
    void SetInitialState();
    void Wire();
    void WireContextPopups();

    int DaysToFrequencyIndex(int days) const;
    int FrequencyIndexToDays() const;
    void LoadServerURLs();
    void StoreServerURLs();
    void StoreControls();
    void ShowLastCheck();
    int SelectedURLIndex() const;
    bool PortPageLeaving() const;
    void CheckPortOnItsPage();
    void ShowGroupPopup(QGroupBox* group, int stringId);

    void RadioButtonCheckClick(QObject* sender);
    void ButtonCheckNowClick(QObject* sender);
    void cbRememberZKLogInClick(QObject* sender);
    void actAddZKServerExecute(QObject* sender);
    void actEditZKServerUpdate(QObject* sender);
    void actEditZKServerExecute(QObject* sender);
    void actDeleteZKServerUpdate(QObject* sender);
    void actDeleteZKServerExecute(QObject* sender);
    void cbUseProxyClick(QObject* sender);
    void cbUsePSAuthenticationClick(QObject* sender);
    void lePSPortExit(QObject* sender);
    void actHelpExecute(QObject* sender);
    void GroupBoxStartUpContextPopup(QObject* sender);
    void GroupBoxChkUpdateContextPopup(QObject* sender);
    void gbKnownZKURLsContextPopup(QObject* sender);
    void gbRememberLogInContextPopup(QObject* sender);
    void gbProxyContextPopup(QObject* sender);
};

// The colour rule of the dialog's edits: an enabled edit shows the window
// colour, a disabled one the scroll-bar colour.
QColor WindowColour();
QColor ScrollBarColour();

// The options dialog, made by the program entry right after the main window.
extern TFormOptions* FormOptions;

}  // namespace varnholt
