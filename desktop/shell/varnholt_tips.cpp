/*
 * Holds the tip texts as a fixed table of UTF-8 literals and returns them in table order as a new
 * QStringList on each call. Each entry is one tip. Adjacent literals within an entry are joined
 * into one string at compile time, so an entry may span several source lines. Entries that open a
 * topic start with a short heading followed by the "nl;nl;" marker. The marker is left in the text
 * here, so whoever displays a tip must turn it into breaks.
 */
#include "varnholt_tips.h"

namespace varnholt {

namespace {

// Order matters: when tips are shown in sequence they appear as listed, so each topic's heading
// entry must come before the tips that belong to it. To add a tip, add one entry here, and
// VarnholtTips picks up the new size by itself. The trailing comma after the last entry is
// allowed. Embedded quotes need \" escapes. A missing comma between entries makes the compiler
// join two tips into one.
const char* const kTips[] = {
    "Remote Administrator nl;nl;Choose Tollmere Server Remote Administrator from the Tollmere "
    "menu, or click the first tool button, to manage the accounts of a Tollmere server from "
    "your desk.",
    "The address of a Tollmere server ends in \"tollmere.dll/soap/ITollmereService\". Varnholt "
    "warns you before it connects to an address that does not.",
    "Known Servers nl;nl;Keep the addresses of the Tollmere servers you look after under Tools > "
    "Options > Tollmere Connections. They are offered in the Remote Administrator's address "
    "box.",
    "After a successful log-in, Varnholt adds the server address you used to the list of known "
    "servers, so you need to type it only once.",
    "You can edit or delete a known server address under Tools > Options > Tollmere "
    "Connections. Select the address first; Edit and Delete stay disabled until you do.",
    "Remembered Log-In nl;nl;Tick \"Remember Tollmere Log-In\" in the options to have Varnholt "
    "fill in your administrator name and password. The password is stored protected for your "
    "user account only.",
    "Clearing \"Remember Tollmere Log-In\" empties the stored user name and password as soon as "
    "you press OK.",
    "A new Tollmere server has no database yet. When you connect, the Remote Administrator "
    "offers the database dialog so you can choose an Access or SQL Server database.",
    "First Administrator nl;nl;When a Tollmere server has no administrator yet, the Remote "
    "Administrator offers to create one. Choose a strong password: this account can manage "
    "every other.",
    "Tollmere keeps its database connection in the file tollmerecfg.ini beside the module. The "
    "connection string is stored protected for the server machine.",
    "A Tollmere log-in session lasts 30 minutes. When the server answers \"SessionID invalid\", "
    "connect again and log in once more.",
    "Disconnect in the Remote Administrator forgets your session but keeps the window open, so "
    "you can log in again as another administrator.",
    "Administrators nl;nl;The Administrators page lists every administrator account of the "
    "server you are logged in to. Add and delete accounts there.",
    "Deleted accounts are only marked as deleted in the Tollmere database. Their rows stay, so "
    "the history of who had access is kept.",
    "Tollmere never stores a password as text: it keeps a hash of it. Nobody, not even an "
    "administrator, can read a password back.",
    "Proxy Server nl;nl;If you reach the Internet through an HTTP proxy, enter it under Tools > "
    "Options > Proxy Server. Varnholt uses it for the Remote Administrator and for the update "
    "check.",
    "If your proxy server asks for a user name and password, tick \"Proxy Server Uses "
    "Authentication\" and enter them. Varnholt sends them with basic authentication.",
    "The proxy port can be typed in decimal or in hexadecimal after \"$\" or \"0x\". An entry "
    "that is not a number is put back to 80.",
    "Clearing \"Use HTTP proxy server\" keeps the proxy address, port, user name and password "
    "you typed, ready for the next time you need them.",
    "Update Check nl;nl;Varnholt can check on-line for a newer release. Choose how often under "
    "Tools > Options > Check For Updates.",
    "Check For Updates in the Tools menu, or Ctrl+U, checks for a newer release of Varnholt "
    "right now.",
    "The options dialog shows the date of the last successful update check. \"Unknown\" means "
    "no check has succeeded yet.",
    "Choose \"Never Check\" under Tools > Options > Check For Updates if this computer has no "
    "Internet connection.",
    "Varnholt checks for updates only when it was started without command-line parameters, 15 "
    "seconds after its window appears.",
    "Help nl;nl;Press F1 in any dialog to open the help page for what you are looking at. In the "
    "options dialog, each page has a help page of its own.",
    "Right-click a tool button of the main window, or a group in the options dialog, for a short "
    "description of what it does.",
    "Help > Index opens the help with its table of contents, so you can browse every topic.",
    "Keyboard nl;nl;Ctrl+P opens the options dialog, Ctrl+U checks for updates and Ctrl+Alt+X "
    "closes Varnholt.",
    "Untick \"Show tips at startup\" to stop these tips appearing when Varnholt starts. Help > "
    "Tips brings them back at any time.",
    "The tips continue where you left off: the next time they open, you see the tip after the "
    "last one you read.",
    "Varnholt saves its settings in your own user settings, so every user of this computer has "
    "their own server list, proxy and options.",
    "Secure Connections nl;nl;Use an https address for a Tollmere server on the Internet. "
    "Varnholt checks the server's certificate before it sends your password.",
    "The status bar shows the time in UTC and in your local time. Tollmere sessions are timed "
    "in UTC.",
    "Tollmere answers a ping from the Remote Administrator on every connect. If the ping fails, "
    "check the address, your network and your proxy settings.",
    "If Tollmere cannot open its database, every call that needs it fails. Mend or remove "
    "tollmerecfg.ini on the server, then connect again to choose the database.",
    "About nl;nl;Help > About shows the version of Varnholt you are running. Quote it when you "
    "ask for support.",
};

}  // namespace

QStringList VarnholtTips() {
    // The list is built fresh on each call, so a caller may change its copy without touching the
    // table.
    QStringList tips;
    // The range-for takes the array's size from its type. fromUtf8 decodes each literal, so
    // non-ASCII text in a tip comes out intact.
    for (const char* tip : kTips) tips.append(QString::fromUtf8(tip));
    return tips;
}

}  // namespace varnholt
