#pragma once

// Preference keys that carry a text from outside (a symbol, a user id).

#include <QString>

namespace platform {

// A text as one part of a preference key: every instrument name and every numeric id stays as
// it is, while characters outside letters, digits and "-._~" are percent-encoded. The store
// reads "/" and "\" as groups, and no text may forge another key or reach another group.
QString keySuffix(const QString& text);

} // namespace platform
