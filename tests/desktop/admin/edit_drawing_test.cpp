// What the dialogs' edits draw on the screen, read from their rendered
// pixels: a password as one "*" for each character, and the text of a
// disabled edit readable on its grey.
#include "create_admin_tollmere_form.h"
#include "db_config_form.h"
#include "edit_color.h"
#include "form_options.h"
#include "frm_log_in_tollmere.h"
#include "main_window_fixture.h"
#include "tollmere_admin_form.h"

#include <QImage>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using namespace platform::forms;
using namespace varnholt;
using namespace varnholt::admin;

namespace {

struct EditCase {
    const char* dialog;
    std::function<std::unique_ptr<TForm>()> make;
    const char* edit;
};

template <class Form> std::unique_ptr<TForm> Make() { return std::make_unique<Form>(); }

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.dialog << "." << c.edit; }

class EditDrawing : public ::testing::TestWithParam<EditCase> {
protected:
    MainWindowFixture mainWindow;
    std::unique_ptr<TForm> form = GetParam().make();

    // The edit on its page of the shown dialog, out of focus so that no
    // cursor blinks in a grab.
    QLineEdit* ShownEdit() {
        auto* edit = form->findChild<QLineEdit*>(GetParam().edit);
        EXPECT_TRUE(edit);
        if (!edit) return nullptr;
        for (QWidget* page = edit; page->parentWidget(); page = page->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
                tabs && qobject_cast<QStackedWidget*>(page->parentWidget()))
                tabs->setCurrentWidget(page);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        edit->clearFocus();
        return edit;
    }
};

using PasswordEdit = EditDrawing;

TEST_P(PasswordEdit, DrawsAStarForEachCharacter) {
    QLineEdit* edit = ShownEdit();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(QChar(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit)), QChar('*'));
    edit->setText("s3cret");
    QImage masked = edit->grab().toImage();
    edit->setEchoMode(QLineEdit::Normal);
    edit->setText("******");
    EXPECT_TRUE(masked == edit->grab().toImage());
}

INSTANTIATE_TEST_SUITE_P(Dialogs, PasswordEdit,
                         ::testing::Values(EditCase{"Options", Make<TFormOptions>, "leZKPassword"},
                                           EditCase{"Options", Make<TFormOptions>, "lePSUserPassword"},
                                           EditCase{"LogIn", Make<TfrmLogInTollmere>, "lePassword"},
                                           EditCase{"CreateAdmin", Make<TCreateAdminTollmereForm>, "lePassword"},
                                           EditCase{"CreateAdmin", Make<TCreateAdminTollmereForm>, "lePassword2"},
                                           EditCase{"DBConfig", Make<TDBConfigForm>, "leSQLServerPassword"}));

// The contrast between the edit's background (its commonest colour inside
// the frame) and its text (the colour farthest from it: the cores of the
// glyphs' strokes, where antialiasing leaves the text colour itself).
double DrawnContrast(QLineEdit& edit) {
    QImage image = edit.grab().toImage();
    QRect inside = edit.rect().adjusted(3, 3, -3, -3);
    std::map<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (const auto& [colour, count] : counts)
        if (count > most) most = count, background = colour;
    double contrast = 1;
    for (const auto& [colour, count] : counts)
        contrast = std::max(contrast, ContrastRatio(QColor(colour), QColor(background)));
    return contrast;
}

using DisabledEdit = EditDrawing;

// Disabled as each dialog leaves them when it opens; the text is one they
// may hold (a proxy set up before it was switched off).
TEST_P(DisabledEdit, DrawsItsTextReadablyOnItsGrey) {
    QLineEdit* edit = ShownEdit();
    ASSERT_TRUE(edit);
    ASSERT_FALSE(edit->isEnabled());
    // No pixel of a thin "*" is wholly covered, so none carries the full
    // text colour: a password edit shows its text plainly for the measure.
    edit->setEchoMode(QLineEdit::Normal);
    edit->setText("proxy.wardenfell.test 8080");
    EXPECT_GE(DrawnContrast(*edit), 4.5);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DisabledEdit,
                         ::testing::Values(EditCase{"Options", Make<TFormOptions>, "leProxyServer"},
                                           EditCase{"Options", Make<TFormOptions>, "lePSPort"},
                                           EditCase{"Options", Make<TFormOptions>, "lePSUserName"},
                                           EditCase{"Options", Make<TFormOptions>, "lePSUserPassword"},
                                           EditCase{"DBConfig", Make<TDBConfigForm>, "leSQLServerServerName"},
                                           EditCase{"DBConfig", Make<TDBConfigForm>, "leSQLServerPassword"},
                                           EditCase{"RemoteAdministrator", Make<TTollmereAdminForm>, "leZKConnStr"}));

TEST(ReadableOn, KeepsReadableTextAndMovesTheRestJustFarEnough) {
    struct Case { QColor text, background; bool kept; } cases[] = {
        {QColor(0xBE, 0xBE, 0xBE), QColor(0xCA, 0xCA, 0xCA), false},
        {QColor(0xBF, 0xBF, 0xBF), QColor(0xC8, 0xC8, 0xC8), false},
        {QColor(0x30, 0x30, 0x30), QColor(0x40, 0x40, 0x40), false},  // dark: moves toward white
        {QColor(Qt::black), QColor(0xC8, 0xC8, 0xC8), true},
        {QColor(0x50, 0x50, 0x50), QColor(Qt::white), true},
    };
    for (const Case& c : cases) {
        QColor readable = ReadableOn(c.text, c.background);
        SCOPED_TRACE(c.text.name().toStdString() + " on " + c.background.name().toStdString() + " -> " +
                     readable.name().toStdString());
        EXPECT_GE(ContrastRatio(readable, c.background), 4.5);
        EXPECT_EQ(readable == c.text, c.kept);
    }
}

}  // namespace
