#pragma once

// The one way the clipboard exports write a server text into a CSV cell. The exports land in a
// spreadsheet paste, which splits cells at a TAB as well as at a comma and runs a cell that
// starts like a formula, so a text of the back end must neither spill into other cells nor run.

#include <QString>

namespace csv {

// `text` as one CSV field: a leading "'" when it starts with "=", "+", "-", "@", TAB or CR, and
// the whole wrapped in double quotes (inner ones doubled) when it holds a comma, a double quote,
// TAB, CR or LF. Only for server texts: the numbers an export formats itself keep their minus.
QString textField(const QString& text);

} // namespace csv
