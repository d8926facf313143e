#include "exceptions.h"
#include "tip_bitmap.h"
#include "tips_form.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace platform::sysutils;
using namespace varnholt;

TEST(ReplaceAllText, ReplacesEveryOccurrenceOnceWithCase) {
    struct Case { QString text, pattern, replacement, expected; } cases[] = {
        {"Headingnl;nl;Sentence", "nl;", "\r\n", "Heading\r\n\r\nSentence"},
        {"nl;at both endsnl;", "nl;", "\r\n", "\r\nat both ends\r\n"},
        {"NL; differs in case", "nl;", "\r\n", "NL; differs in case"},
        {"aaa", "a", "aa", "aaaaaa"},        // replacements are not scanned again
        {"abab", "aba", "x", "xb"},          // scanning goes on after an occurrence
        {"unchanged nl;", "", "\r\n", "unchanged nl;"},
        {"", "nl;", "\r\n", ""},
        {"cut nl;here", "nl;", "", "cut here"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceAllText(c.text, c.pattern, c.replacement), c.expected) << c.text.toStdString();
}

TEST(DrawTransparentBitmap, CopiesAllButTheTransparentColourAndClipsAtTheEdges) {
    const QColor key(0, 128, 128), ink(255, 255, 0), paper(225, 255, 255);
    QImage bitmap(3, 2, QImage::Format_RGB32);
    bitmap.fill(key);
    bitmap.setPixelColor(1, 0, ink);
    bitmap.setPixelColor(2, 1, ink);
    QImage canvas(4, 3, QImage::Format_RGB32);
    canvas.fill(paper);

    DrawTransparentBitmap(canvas, 2, 1, key, bitmap);  // the right column falls outside

    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            EXPECT_EQ(canvas.pixelColor(x, y), x == 3 && y == 1 ? ink : paper) << x << "," << y;
}

TEST(TipBitmap, ABulbOnABackgroundGivenByItsBottomLeftPixel) {
    QImage bitmap = TipBitmap();
    EXPECT_EQ(bitmap.size(), QSize(30, 40));
    const QColor background = bitmap.pixelColor(0, bitmap.height() - 1);
    int drawn = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) drawn += bitmap.pixelColor(x, y) != background;
    EXPECT_GT(drawn, 200);
    // Every corner is background, so the bulb sits on the panel with no frame.
    for (QPoint corner : {QPoint(0, 0), QPoint(29, 0), QPoint(29, 39)})
        EXPECT_EQ(bitmap.pixelColor(corner), background);
}

TEST(TipsForm, StepsThroughTheListAndRoundAtBothEnds) {
    TTipsForm form;
    form.FTipList = {"first", "second", "third"};
    form.FTipIndex = -1;
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        form.NextBtnClick();
        seen << form.TipLbl->text();
    }
    EXPECT_EQ(seen, (QStringList{"first", "second", "third", "first"}));
    form.PrevBtnClick();
    EXPECT_EQ(form.FTipIndex, 2);
    EXPECT_EQ(form.TipLbl->text(), "third");
}

TEST(TipsForm, APositionBelowMinusOneIsAnIndexErrorNotATipOutsideTheList) {
    TTipsForm form;
    form.FTipList = {"only"};
    form.FTipIndex = -3;
    form.TipLbl->setText("before");
    EXPECT_THROW(form.NextBtnClick(), Exception);
    EXPECT_EQ(form.TipLbl->text(), "before");
}
