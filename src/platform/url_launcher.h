#pragma once

// Opening addresses outside the program: always in an external application (browser, mail
// program or another registered handler), never inside the terminal.

#include <QString>

namespace platform {

// True when the address may be handed to the system: an absolute web (https, http) or mail
// (mailto) address. Links come from the back end too, and other schemes reach handlers that can
// run programs or read local and network files (ms-msdt:, search-ms:, smb:, file:, ...).
bool canOpenExternalUrl(const QString& address);

// Asks the system to open the address; true when the system reports that it launched. A refused
// address is logged without its query, which may carry personal data.
bool openExternalUrl(const QString& address);

} // namespace platform
