#pragma once

// The system clipboard (text only).

#include <QString>

namespace platform::clipboard {

void setText(const QString& text);
QString text();

} // namespace platform::clipboard
