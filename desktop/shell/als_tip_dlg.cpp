/*
 * Runs the tip-of-the-day dialog. Execute builds a TTipsForm under the component's parent, fills
 * it from the component's fields, moves it to the stored tip, shows it modally, then keeps the
 * check box state and stores the position. On each showing, tips come from Tips as set, or are
 * reloaded from the registry or from an INI file. RegistryRoot and RegistryKey serve both the
 * registry tip source and the stored position.
 */
#include "als_tip_dlg.h"

#include "ini_file.h"
#include "registry.h"
#include "tip_bitmap.h"
#include "tips_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>

using namespace platform::inifile;
using namespace platform::registry;

namespace varnholt {

namespace {

const char* const kCurrentTip = "CurrentTip";

std::string KeyPath(const QString& key) { return key.toStdString(); }

// The registry's roots, in the order of TRegRoot.
constexpr HKEY kRoots[] = {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CURRENT_CONFIG};

// The enum value indexes kRoots directly, so TRegRoot and kRoots must keep the same order and
// length.
HKEY RootKey(TRegRoot root) { return kRoots[root]; }

// The first top-level QMainWindow found, or null when there is none.
QWidget* MainForm() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(window)) return window;
    return nullptr;
}

}  // namespace

TALSTipDlg::TALSTipDlg(QObject* owner) : QObject(owner) {}

bool TALSTipDlg::Execute() {
    // The dialog belongs to the window that owns the component: it stays over
    // that window, also when another of its dialogs opens over both.
    TTipsForm form(qobject_cast<QWidget*>(parent()));
    // PrepareForm must run first: it loads Tips, which RestorePosition checks before it steps to
    // the stored tip.
    PrepareForm(form);
    RestorePosition(form);
    form.ShowModal();
    ShowAtStartup = form.ShowChk->isChecked();
    StorePosition(form);
    return ShowAtStartup;
}

void TALSTipDlg::PrepareForm(TTipsForm& form) {
    QPalette palette = form.TipPanel->palette();
    palette.setColor(QPalette::Window, PanelColor);
    form.TipPanel->setPalette(palette);
    DrawPicture(form);
    form.setWindowTitle(DlgCaption.isEmpty() ? "Tip of the day" : DlgCaption);
    LoadTips();
    form.TipTitleLbl->setText(TipTitle.isEmpty() ? "Did you know..." : TipTitle);
    form.ShowChk->setChecked(ShowAtStartup);
    form.FCRLFSubstitute = CRLFSubstitute;
    form.TipLbl->setFont(TipFont);
    form.TipTitleLbl->setFont(TipTitleFont);
    form.FTipList = Tips;
    form.FRandomTips = RandomTips;
    form.PrevBtn->setVisible(!RandomTips);
    ShowFirstTip(form);
    PlaceForm(form);
}

// The light bulb on the panel's colour, its own background left out.
void TALSTipDlg::DrawPicture(TTipsForm& form) const {
    QImage bitmap = TipBitmap();
    QImage picture(bitmap.size(), QImage::Format_RGB32);
    picture.fill(PanelColor);
    // The bitmap's bottom-left pixel gives the colour that is treated as transparent.
    DrawTransparentBitmap(picture, 0, 0, bitmap.pixelColor(0, bitmap.height() - 1), bitmap);
    form.Image1->setPixmap(QPixmap::fromImage(picture));
    form.Image1->setFixedSize(picture.size());
}

void TALSTipDlg::LoadTips() {
    // Clearing before each reload keeps a second Execute from appending the same tips again; with
    // locEmbeded, Tips stays as set through SetTipValues.
    if (TipsLocation == locRegistry) {
        Tips.clear();
        ReadFromRegistry();
    } else if (TipsLocation == locINIFile) {
        Tips.clear();
        ReadFromINIFile();
    }
}

void TALSTipDlg::ShowFirstTip(TTipsForm& form) const {
    if (Tips.isEmpty()) {
        form.TipLbl->clear();
        form.NextBtn->setEnabled(false);
        form.PrevBtn->setEnabled(false);
        return;
    }
    // In order mode the index starts at -1, one before the first tip, and NextBtnClick then steps
    // forward.
    form.FTipIndex = RandomTips ? RandomTipIndex(Tips.size()) : -1;
    form.NextBtnClick();
}

void TALSTipDlg::PlaceForm(TTipsForm& form) const {
    // The size the form will show with: styled, and laid out for its tip.
    form.ensurePolished();
    form.adjustSize();
    QWidget* main = Position == posFormCenter ? MainForm() : nullptr;
    // With posFormCenter but no main window, the form centres on its screen instead. For example,
    // an area at left 100 and width 800 with a form 400 wide gives x = 100 + 400 - 200 = 300.
    QRect around = main ? main->frameGeometry() : form.screen()->availableGeometry();
    form.move(around.left() + around.width() / 2 - form.width() / 2,
              around.top() + around.height() / 2 - form.height() / 2);
}

// The dialog opens on the tip after the one on screen when it last closed.
void TALSTipDlg::RestorePosition(TTipsForm& form) const {
    TRegistry registry(RootKey(RegistryRoot));
    // Without the key, the tip chosen by ShowFirstTip stays.
    if (!registry.OpenKey(KeyPath(RegistryKey), false)) return;
    form.FTipIndex = registry.ReadInteger(kCurrentTip);
    if (!Tips.isEmpty()) form.NextBtnClick();
    registry.CloseKey();
}

void TALSTipDlg::StorePosition(const TTipsForm& form) const {
    TRegistry registry(RootKey(RegistryRoot));
    if (!registry.OpenKey(KeyPath(RegistryKey), true)) return;
    registry.WriteInteger(kCurrentTip, form.FTipIndex);
    registry.CloseKey();
}

bool TALSTipDlg::ReadFromRegistry() {
    TRegistry registry(RootKey(RegistryRoot));
    // The key is opened with false, so reading never creates it. Only text (REG_SZ) values become
    // tips, in the order the value names come back.
    if (!registry.KeyExists(KeyPath(RegistryKey))) return false;
    if (registry.OpenKey(KeyPath(RegistryKey), false)) {
        for (const std::string& name : registry.GetValueNames())
            if (registry.GetDataType(name) == REG_SZ)
                Tips.append(QString::fromStdString(registry.ReadString(name)));
        registry.CloseKey();
    }
    return !Tips.isEmpty();
}

bool TALSTipDlg::ReadFromINIFile() {
    if (INIFile.isEmpty() || INISection.isEmpty() || !QFileInfo::exists(INIFile)) return false;
    TIniFile ini(INIFile);
    // Each key's value in the section becomes one tip, in the order ReadSection lists the keys.
    for (const QString& key : ini.ReadSection(INISection))
        Tips.append(ini.ReadString(INISection, key));
    return true;
}

}  // namespace varnholt
