// The message boxes Qt shows for the class library's message dialogs, on a
// screen 480 pixels wide: however long a word, the box stays on the screen
// and shows the whole text.
#include "message_dialogs.h"
#include "runtime_folder.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform::dialogs;

namespace {

constexpr QChar kBreak(0x200B);  // the zero-width space a long word may carry

struct Shown {
    QRect screen, frame;
    QString labelText;
    Qt::TextFormat format = Qt::AutoText;
    bool allTextFits = false;
};

// Whether the label is tall enough for the text wrapped at its width (at
// best, anywhere in a word): else some of it is cut off.
bool AllTextFits(const QLabel& label, const QString& text) {
    QRect room(0, 0, label.contentsRect().width(), 100000);
    return label.fontMetrics().boundingRect(room, Qt::TextWrapAnywhere, text).height() <=
           label.contentsRect().height();
}

// Shows text in a real box and reads it while it is open.
Shown ShowAndRead(const QString& text) {
    Shown shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_TRUE(label);
        shown = {box->screen()->availableGeometry(), box->frameGeometry(), label->text(), label->textFormat(),
                 AllTextFits(*label, text) && label->geometry().right() < box->width()};
        box->done(0);
    });
    MessageDlg(text, mtError, {mbOK});
    return shown;
}

struct BoxCase {
    const char* name;
    QString text;
};

const BoxCase kLong[] = {
    {"a number of 300 digits in a sentence", "date-time value out of range: " + QString(300, '7')},
    {"a word of 300 digits alone", QString(300, '9')},
    {"a long address among words",
     "Cannot reach http://" + QString(200, 'a') + ".example/tollmere.dll/soap/ITollmereService now."},
    {"a word of characters beyond the basic plane", QString::fromUtf8("\xF0\x9D\x90\x80").repeated(150)},
};

TEST(MessageBox, ALongWordWrapsInsideTheScreen) {
    for (const BoxCase& c : kLong) {
        SCOPED_TRACE(c.name);
        Shown shown = ShowAndRead(c.text);
        ASSERT_EQ(shown.screen, QRect(0, 0, 480, 360));
        EXPECT_LE(shown.frame.width(), shown.screen.width());
        EXPECT_GE(shown.frame.left(), shown.screen.left());
        EXPECT_LE(shown.frame.right(), shown.screen.right());
        EXPECT_EQ(QString(shown.labelText).remove(kBreak), c.text);
        EXPECT_TRUE(QStringView(shown.labelText).isValidUtf16());
        EXPECT_TRUE(shown.allTextFits);
    }
}

TEST(MessageBox, TextOfShortWordsIsShownAsWritten) {
    const QString text = "The value (99999) is not a valid proxy port number.  Please check \nthe port number.";
    Shown shown = ShowAndRead(text);
    EXPECT_EQ(shown.labelText, text);
    EXPECT_TRUE(shown.allTextFits);
}

TEST(MessageBox, MarkupIsShownAsText) {
    const QString text = "<b>Not Found</b> (404)";
    Shown shown = ShowAndRead(text);
    EXPECT_EQ(shown.labelText, text);
    EXPECT_EQ(shown.format, Qt::PlainText);
}

}  // namespace

int main(int argc, char** argv) {
    PrivateRuntimeFolder runtime;
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" SCREEN_CONFIG);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
