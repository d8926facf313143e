// A last-check date in the settings that no calendar shows (damaged by hand or
// by another program) reads as "never checked" wherever the program uses it:
// the start-up decision to check and the options dialog.
#include "application.h"
#include "datetime.h"
#include "form_main.h"
#include "form_options.h"
#include "options.h"
#include "private_settings.h"
#include "registry.h"
#include "scripted_dialogs.h"

#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <limits>
#include <memory>

using namespace platform::datetime;
using namespace platform::dialogs;
using namespace platform::forms;
using namespace platform::registry;
using namespace varnholt;

namespace {

// As the settings would hold it: the double's eight bytes, least significant first.
void StoreLastCheck(double stored) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Wardenfell\\Harlmoor\\Options", true));
    reg.WriteBinaryData("LastUpdateCheck", std::bit_cast<std::array<uint8_t, 8>>(stored));
    reg.WriteInteger("ShowTips", 0);
}

}  // namespace

TEST(StoredDate, OneNoCalendarShowsMeansNeverChecked) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double stored : {nan, inf, -inf, 1e300, -1e300}) {
        SCOPED_TRACE(stored);
        PrivateSettings settings;
        ScriptedDialogs dialogs;
        SetTestClock(EncodeDateTime({2026, 6, 15, 9, 30}));
        StoreLastCheck(stored);

        auto main = std::make_unique<TFormMain>();
        FormMain = main.get();
        auto options = std::make_unique<TFormOptions>();
        FormOptions = options.get();
        EXPECT_EQ(AppOptions->LastUpdateCheck(), 36526.0);

        main->SetParamCount(0);
        main->show();
        EXPECT_TRUE(main->findChild<QTimer*>("TimerCheckForUpdates")->isActive());

        QString shown;
        SetModalAnswer([&](TForm& f) {
            shown = f.findChild<QLabel*>("LabelLastCheck")->text();
            f.SetModalResult(mrCancel);
        });
        EXPECT_NO_THROW(main->ActionOptionsExecute());
        EXPECT_EQ(shown, "Unknown");
        SetModalAnswer({});
        options.reset();
        FormOptions = nullptr;
        main.reset();
        FormMain = nullptr;
    }
}
