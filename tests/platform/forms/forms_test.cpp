#include "action.h"
#include "application.h"
#include "exceptions.h"
#include "form.h"
#include "scripted_dialogs.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform::dialogs;
using namespace platform::forms;
using namespace platform::sysutils;

namespace {

// A form whose button throws what the test gives it, as an event handler might.
class ThrowingForm : public TForm {
public:
    std::function<void()> onClick;
    QPushButton* button = new QPushButton("Go", this);
    ThrowingForm() { connect(button, &QPushButton::clicked, this, [this] { onClick(); }); }
};

struct ModalAnswerGuard {
    explicit ModalAnswerGuard(ModalAnswer a) { SetModalAnswer(std::move(a)); }
    ~ModalAnswerGuard() { SetModalAnswer({}); }
};

}  // namespace

TEST(ModalForm, AnswersTheResultTheAnswerLeft) {
    struct Case { std::function<void(TForm&)> answer; int expected; } cases[] = {
        {[](TForm& f) { f.SetModalResult(mrYes); }, mrYes},
        {[](TForm& f) { f.accept(); }, mrOk},
        {[](TForm& f) { f.reject(); }, mrCancel},
        {[](TForm&) {}, mrCancel},
    };
    for (const Case& c : cases) {
        ModalAnswerGuard guard(c.answer);
        TForm form;
        EXPECT_EQ(form.ShowModal(), c.expected);
        EXPECT_FALSE(form.isVisible());
    }
}

TEST(ExceptionBox, ShowsWhatEscapesAHandlerUnderTheTitleAndGoesOn) {
    struct Case { std::function<void()> raise; bool shown; QString text; } cases[] = {
        {[] { throw Exception("Failed to set data for 'ShowTips'"); }, true,
         "Failed to set data for 'ShowTips'"},
        {[] { throw 42; }, true, ""},
        {[] { throw EAbort(); }, false, ""},
    };
    for (const Case& c : cases) {
        ScriptedDialogs dialogs;
        ThrowingForm form;
        form.onClick = c.raise;
        form.show();
        QTest::mouseClick(form.button, Qt::LeftButton);
        ASSERT_EQ(dialogs.messages.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(dialogs.messages[0].caption, "Varnholt");
            EXPECT_EQ(dialogs.messages[0].text, c.text);
            EXPECT_EQ(dialogs.messages[0].type, mtError);
        }
    }
}

TEST(Actions, IdleUpdatesReachBoundButtons) {
    TForm form;
    auto* action = new TAction("actGo", "&Go", &form);
    action->SetHint("Go somewhere");
    auto* button = new QPushButton(&form);
    BindButton(button, action);
    bool allow = false;
    int runs = 0;
    QObject::connect(action, &TAction::Update, [&] { action->setEnabled(allow); });
    QObject::connect(action, &QAction::triggered, [&] { ++runs; });
    form.show();

    Application()->ProcessIdle();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(action->Execute());
    allow = true;
    Application()->ProcessIdle();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), "&Go");
    EXPECT_EQ(button->toolTip(), "Go somewhere");
    button->click();
    EXPECT_EQ(runs, 1);
}
