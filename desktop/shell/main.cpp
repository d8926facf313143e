// The program entry of Varnholt: the application object, its help file and
// title, the long-lived windows, and the message loop.
#include "application.h"
#include "form_main.h"
#include "form_options.h"
#include "pictures.h"

#include <memory>

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    try {
        application.SetHelpFile(QStringLiteral("Help/Wardenfell_HELP.qhc"));
        application.SetTitle(QStringLiteral("Varnholt"));
        application.setWindowIcon(ProgramIcon());

        // The application owns its windows: made in this order, destroyed in
        // the reverse one, so the main window goes last and its FormDestroy
        // saves the settings after every other window has gone.
        auto mainForm = std::make_unique<TFormMain>();
        FormMain = mainForm.get();
        auto optionsForm = std::make_unique<TFormOptions>();
        FormOptions = optionsForm.get();
        // The About box (FormAbout) is created here, into its unique_ptr after
        // the options dialog's.

        FormMain->show();
        TApplication::exec();
    } catch (...) {
        application.HandleException(std::current_exception());
    }
    return 0;
}
