// The program entry of Varnholt: the application object, its help file and
// title, the client's registrations, the long-lived windows, and the message loop.
#include "application.h"
#include "credentials_dialog.h"
#include "form_about.h"
#include "form_main.h"
#include "form_options.h"
#include "pictures.h"
#include "tollmere_client_intf.h"

#include <memory>

using namespace platform::forms;
using namespace varnholt::admin;
using namespace varnholt;

int main(int argc, char** argv) {
    // Every parameter counts, Qt's own options (-style, -platform...) too:
    // counted before the application object takes those out of argv.
    const int paramCount = argc - 1;
    TApplication application(argc, argv);
    try {
        application.SetHelpFile(QStringLiteral("Help/Wardenfell_HELP.qhc"));
        application.SetTitle(QStringLiteral("Varnholt"));
        application.setWindowIcon(ProgramIcon());
        // Before any window: a client that does not match the contract ends
        // the program here, in the exception box, not at the first Connect.
        RegisterTollmereClient();
        // A server or proxy that asks for credentials asks the operator.
        TDialogCredentialsPrompt credentialsPrompt;
        SetDefaultCredentialsPrompt(&credentialsPrompt);

        // The application owns its windows: made in this order, destroyed in
        // the reverse one, so the main window goes last and its FormDestroy
        // saves the settings after every other window has gone.
        auto mainForm = std::make_unique<TFormMain>();
        FormMain = mainForm.get();
        FormMain->SetParamCount(paramCount);
        auto optionsForm = std::make_unique<TFormOptions>();
        FormOptions = optionsForm.get();
        auto aboutForm = std::make_unique<TFormAbout>();
        FormAbout = aboutForm.get();

        FormMain->show();
        TApplication::exec();
    } catch (...) {
        application.HandleException(std::current_exception());
    }
    return 0;
}
