#pragma once

// What the trade actions of the phone pages (the chart's and the trades tab's, on positions and
// on pending orders) share: the bottom sheet their forms open in, the text of a failure and the
// snack bar that takes the place of the one showing, and the awaiting of a request whose failure
// is shown only once the page is known to be still there.

#include "services/action_keys.h"
#include "widgets/bottom_sheet.h"

#include <QByteArray>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <optional>

class QWidget;

namespace trade_actions {

// What failureOf gives: a QCoro task keeps a failure of its own beside its value, so it cannot
// give an exception_ptr as the value itself. Converts to the pointer it carries.
struct Failure {
    std::exception_ptr error;
    // The attempt the action's request belongs to, for following an unknown outcome.
    QByteArray key;
    operator std::exception_ptr() const { return error; }
    explicit operator bool() const { return bool(error); }
};

// Awaits `task` and gives what it threw, or an empty pointer when it succeeded. The exception is
// kept as thrown, so outcome::textForm still reads the back end's own text from it; the task was
// started by whoever made it, so taking it here changes nothing in the order of its effects. An
// action's request leaves with the call that made it, so when `task` is one, the attempt begun
// last when this starts is its own.
template <typename T> QCoro::Task<Failure> failureOf(QCoro::Task<T> task) {
    Failure failure;
    failure.key = ActionKeys::instance().lastBegun().key;
    try {
        co_await std::move(task);
    } catch (...) {
        failure.error = std::current_exception();
    }
    co_return failure;
}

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
// latest press is the one that counts. No colour gives the theme's default; with an owner the
// message goes when the owner does.
void replaceSnack(QWidget* host, const QString& text, std::optional<QColor> colour,
                  int durationMs = 4000, QObject* owner = nullptr);

// The text of a failure as a trade action's message shows it, after its own prefix ("Failed: ",
// "Update failed: " ...): the back end's message, or `fallback` when the failure carries none,
// without the "Exception: " of its text form.
QString failureText(const std::exception_ptr& error, const QString& fallback);

// Whether the failure leaves it open whether the action was carried out (no answer, a time-out,
// a server error): such a failure is never shown as one.
bool isUnknown(const std::exception_ptr& error);

// After an action whose outcome is unknown: says on top of `host` that the positions are being
// checked and reads the account overview again; completes once the new snapshot (or its
// failure) has arrived, so that the page shows what the back end holds before the action's
// buttons take a second press.
QCoro::Task<> recheckPositions(QWidget* host);

// How a page tells the end of an action whose outcome the re-read after it did not learn.
struct UnknownEnd {
    // The attempt's key: ActionKeys::lastBegun() read right after the call that sent it.
    QByteArray key;
    // The action as the user made it ("Close #1000001").
    QString action;
    // What the page says when the back end reports it done, and before a refusal's message.
    QString doneText;
    QString refusedPrefix;
};

// After recheckPositions: while the attempt is still open (the back end unreachable), the page
// keeps saying that its result is unknown; once the back end answers for it, the page says how
// it ended and the positions are read again.
void followUnknown(QWidget* host, UnknownEnd end);

} // namespace trade_actions
