/*
 * Holds the program's string resources as a fixed table of number and UTF-8 text pairs, which
 * LoadStr searches by id with a linear scan. Each lookup walks the table from the start, and
 * nothing is cached or built at start-up.
 */
#include "string_table.h"

#include <utility>

namespace varnholt {

namespace {

// Ids need not be contiguous or sorted; if an id appeared twice, LoadStr would return the text of
// the earlier entry.
const std::pair<int, const char*> kStrings[] = {
    {1701, "Help Button.\nClick this button to get help."},
    {1707, "Options Button.\nClick this button to open the options dialog that allow to configure "
           "the Varnholt."},
    {1734, "Start-Up Options.\nThese options control how the Varnholt will start up."},
    {1744, "Check for Updates Button. \nClick this button to check for updates to the Wardenfell."},
    {1749, "Check For Updates.\nYou may manually check on-line for updates here or set a periodic "
           "check which will automatically check on-line."},
    {1759, "Tollmere Remote Administrator Button. \nClick this button to open the Tollmere Remote "
           "Adminsitrator to manage your Tollmere database"},
    {1766, "Tollmere Known URL's.\nAdd, edit and delete the list of known Tollmere URL's that are "
           "used to pre-populate controls in the Varnholt when you need to specifiy a Tollmere "
           "location."},
    {1767, "Remember Tollmere Log-In Information.\nSpecify if you wish your Tollmere Administrator "
           "log-in information stored on this machine for ease of logging in to your Tollmeres."},
    {1768, "Proxy Server Details.\nSpecify proxy server details for use when the Varnholt needs to "
           "connect to the Internet to check for updates or to connect to the Tollmere. If your "
           "proxy server uses Basic Authentication, enter it here as well."},
    {9519, "<Enter a Tollmere server URL>"},
    {9523, "Unable to connect to Tollmere server (%s). \n\nCheck the URL and your internet "
           "connection and try again. If you are behind a proxy server, Consult your network "
           "administrator and set your Proxy Server Options in Tools > Options."},
};

}  // namespace

QString LoadStr(int id) {
    for (const auto& [number, text] : kStrings)
        if (number == id) return QString::fromUtf8(text);
    // An id not in the table, such as 1702, gives an empty QString and not an error.
    return {};
}

}  // namespace varnholt
