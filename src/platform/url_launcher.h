#pragma once

// Opening addresses outside the program: always in an external application (browser, mail
// program or another registered handler), never inside the terminal.

#include <QString>

namespace platform {

// True when the address is one that may be handed to the system: an absolute address with a
// scheme other than a local file. Links come from the back end too, and a local file handed to
// the system could start a program.
bool canOpenExternalUrl(const QString& address);

// Asks the system to open the address; true when the system reports that it launched.
bool openExternalUrl(const QString& address);

} // namespace platform
