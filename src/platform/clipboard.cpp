/*
 * Reads and writes the application clipboard's text; with no clipboard, a write is dropped and a
 * read gives an empty string.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform::clipboard {

void setText(const QString& text) {
    if (QClipboard* board = QGuiApplication::clipboard())
        board->setText(text);
}

QString text() {
    if (QClipboard* board = QGuiApplication::clipboard())
        return board->text();
    return {};
}

} // namespace platform::clipboard
