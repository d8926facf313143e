// The tip-of-the-day component: shows one tip at a time from its list (embedded,
// from the registry or from an INI file) and keeps the position in the registry
// between runs, so that each showing goes on where the last one stopped.
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QStringList>

namespace varnholt {

class TTipsForm;

enum TALSShowPos { posScreenCenter, posFormCenter };
// Where the tips come from; the first value keeps the component's own spelling.
enum TTipLocation { locEmbeded, locRegistry, locINIFile };
enum TRegRoot { CURRENT_USER, LOCAL_MACHINE, CURRENT_CONFIG };

class TALSTipDlg : public QObject {
    Q_OBJECT
public:
    explicit TALSTipDlg(QObject* owner = nullptr);

    // Shows the dialog modally, stores the position as "CurrentTip" under
    // RegistryKey, and returns (and keeps in ShowAtStartup) the box's last state.
    // A key without "CurrentTip", or a stored position below -1, raises before
    // the dialog opens; nothing is then written.
    bool Execute();
    // Appends the text values under RegistryKey to Tips; true when Tips then
    // holds a tip. A missing key leaves Tips as it is.
    bool ReadFromRegistry();
    // Appends the values of INISection of INIFile to Tips; true when the file
    // exists and both names are set (also for a missing or empty section).
    bool ReadFromINIFile();

    void SetTipValues(const QStringList& tips) { Tips = tips; }
    void SetTipFont(const QFont& font) { TipFont = font; }
    void SetTitleFont(const QFont& font) { TipTitleFont = font; }

    QString DlgCaption;  // empty: "Tip of the day"
    QString TipTitle;    // empty: "Did you know..."
    QStringList Tips;
    QFont TipTitleFont;
    QFont TipFont;
    TRegRoot RegistryRoot = CURRENT_USER;
    // A leading backslash makes the path absolute under the root.
    QString RegistryKey;
    QString INIFile;
    QString INISection;
    TTipLocation TipsLocation = locEmbeded;
    QColor PanelColor = QColor(255, 255, 225);
    // The text that stands for a line break inside a tip.
    QString CRLFSubstitute;
    bool RandomTips = false;
    bool ShowAtStartup = true;
    TALSShowPos Position = posScreenCenter;

private:
    void PrepareForm(TTipsForm& form);
    void DrawPicture(TTipsForm& form) const;
    void LoadTips();
    void ShowFirstTip(TTipsForm& form) const;
    void PlaceForm(TTipsForm& form) const;
    void RestorePosition(TTipsForm& form) const;
    void StorePosition(const TTipsForm& form) const;
};

}  // namespace varnholt
