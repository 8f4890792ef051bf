#pragma once

// What every trade action of the phone pages (the chart's and the trades tab's, on positions and
// on pending orders) says when its request is answered: the text of a failure and the snack bar
// that takes the place of the one showing.

#include <QColor>
#include <QString>

#include <exception>
#include <optional>

class QWidget;

namespace trade_actions {

// The text a failed request shows: the back end's own "Exception: " form, else "Exception: " and
// the exception's message (`fallback` when it carries none).
QString failureText(const std::exception_ptr& error, const QString& fallback);

// Drops whatever snack bar the host shows or holds queued and shows this one: the answer to the
// latest press is the one that counts. No colour gives the theme's default.
void replaceSnack(QWidget* host, const QString& text, std::optional<QColor> colour,
                  int durationMs = 4000);

} // namespace trade_actions
