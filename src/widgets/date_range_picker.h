#pragma once

// A small date-range picker in a dialog over the page: one month calendar in which the first
// click sets the start and the second the end, with Cancel and Save. It never blocks: its owner
// awaits pick() or listens to the dialog's finished().

#include <QCoro/QCoroTask>
#include <QDate>
#include <QPointer>

#include <optional>

class QCalendarWidget;

namespace ui_kit {

class ConfirmDialog;

struct DateSpan {
    QDate first;
    QDate last;
    bool operator==(const DateSpan&) const = default;
};

class DateRangePicker {
public:
    // Opens over the window of `context`, allowing the days from `firstDay` to `lastDay`, with
    // `initial` marked. Closes with a QVariant holding a DateSpan on Save, without a result on
    // Cancel or a tap outside.
    static ConfirmDialog* open(QWidget* context, QDate firstDay, QDate lastDay, DateSpan initial);
    // The span saved, or none when the picker was dismissed.
    static QCoro::Task<std::optional<DateSpan>> pick(QWidget* context, QDate firstDay,
                                                     QDate lastDay, DateSpan initial);

    // The calendar inside an open picker, and a click on one of its days.
    static QCalendarWidget* calendarOf(ConfirmDialog* dialog);
    static void clickDay(ConfirmDialog* dialog, QDate day);
};

} // namespace ui_kit

Q_DECLARE_METATYPE(ui_kit::DateSpan)
