#pragma once

// What the trade actions of the phone pages (the chart's and the trades tab's, on positions and
// on pending orders) share: the bottom sheet their forms open in, the text of a failure and the
// snack bar that takes the place of the one showing.

#include "widgets/bottom_sheet.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <optional>

class QWidget;

namespace trade_actions {

// The text a failed request shows: the back end's own "Exception: " form, else "Exception: " and
// the exception's message (`fallback` when it carries none).
QString failureText(const std::exception_ptr& error, const QString& fallback);

// Opens `sheet` in a bottom sheet over `host` (16 px corners, 16 px above the keyboard) that
// closes when the sheet is dismissed.
template <typename Sheet> ui_kit::BottomSheet* openSheet(QWidget* host, Sheet* sheet) {
    ui_kit::BottomSheet::Options options;
    options.radius = 16;
    options.keyboardGap = 16;
    ui_kit::BottomSheet* frame = ui_kit::BottomSheet::open(host, sheet, options);
    QObject::connect(sheet, &Sheet::dismissed, host, [frame = QPointer(frame)] {
        if (frame)
            frame->close();
    });
    return frame;
}

// Drops whatever snack bar the host shows or holds queued and shows this one: the answer to the
// latest press is the one that counts. No colour gives the theme's default.
void replaceSnack(QWidget* host, const QString& text, std::optional<QColor> colour,
                  int durationMs = 4000);

} // namespace trade_actions
