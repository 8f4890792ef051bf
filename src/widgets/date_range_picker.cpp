/*
 * Puts a month calendar and a caption into a ConfirmDialog and turns clicks on days into a
 * DateSpan. Clicks from the calendar's signal and from clickDay() both end in
 * RangeCalendar::click(), which updates the span and then redraws every mark and the caption from
 * it. On Save, open() reads the span back from the content and finishes the dialog with it. pick()
 * opens the same dialog, awaits its result and tells a saved span from any other way of closing.
 */
#include "widgets/date_range_picker.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "widgets/modal_dialogs.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace ui_kit {

namespace {

// The picker's content: the chosen span above the calendar.
class RangeCalendar : public QWidget {
public:
    // The initial span is stored as given, and choosingEnd_ starts false, so the first click
    // begins a new span instead of extending the marked one.
    RangeCalendar(QDate firstDay, QDate lastDay, DateSpan initial, QWidget* parent)
        : QWidget(parent)
        , span_(initial) {
        const AppColors& c = AppColors::current();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        caption_ = new QLabel(this);
        caption_->setObjectName(QStringLiteral("rangeCaption"));
        caption_->setTextFormat(Qt::PlainText);
        caption_->setFont(AppTheme::font(15, QFont::Bold));
        caption_->setStyleSheet(QStringLiteral("color: %1;").arg(c.textPrimary.name()));
        column->addWidget(caption_);
        calendar = new QCalendarWidget(this);
        calendar->setObjectName(QStringLiteral("rangeCalendar"));
        calendar->setMinimumDate(firstDay);
        calendar->setMaximumDate(lastDay);
        calendar->setGridVisible(false);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar->setFirstDayOfWeek(Qt::Monday);
        // Selecting a day also decides which month is showing at first: the one where the initial
        // span ends, or the last allowed month when no valid end is given.
        calendar->setSelectedDate(initial.last.isValid() ? initial.last : lastDay);
        calendar->setStyleSheet(
            QStringLiteral(
                "QCalendarWidget QWidget { background: %1; color: %2; }"
                "QCalendarWidget QAbstractItemView:enabled { selection-background-color: "
                "%3; selection-color: white; }"
                "QCalendarWidget QAbstractItemView:disabled { color: %4; }"
                "QCalendarWidget QToolButton { color: %2; font-weight: bold; }")
                .arg(c.cardBackground.name(), c.textPrimary.name(), c.info.name(),
                     c.textSecondary.name()));
        // Weekends read like any other day, not in the calendar's own red.
        QTextCharFormat weekend;
        weekend.setForeground(c.textPrimary);
        calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
        calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
        column->addWidget(calendar);
        connect(calendar, &QCalendarWidget::clicked, this, [this](QDate day) { click(day); });
        // Comes last because it needs the caption, the calendar and the calendar's date bounds to
        // be in place.
        paintSpan();
    }

    void click(QDate day) {
        // Clicks made through clickDay() do not pass through the calendar, so the bounds are
        // checked here as well; a day outside them leaves the span and the click order unchanged.
        if (!day.isValid() || day < calendar->minimumDate() || day > calendar->maximumDate())
            return;
        if (choosingEnd_) {
            // The second click may fall before the first, and the days are then swapped: the 10th
            // followed by the 4th gives 4 to 10. Clicking the same day twice gives a span of one
            // day.
            span_ = day < span_.first ? DateSpan{day, span_.first} : DateSpan{span_.first, day};
            choosingEnd_ = false;
        } else {
            // The span is complete even after one click, so Save at this point returns that single
            // day as both first and last.
            span_ = {day, day};
            choosingEnd_ = true;
        }
        paintSpan();
    }

    DateSpan span() const { return span_; }
    QCalendarWidget* calendar;

private:
    void paintSpan() {
        const AppColors& c = AppColors::current();
        // A null date clears the formats of all days, which removes the marks of the previous span
        // before the new ones are set.
        calendar->setDateTextFormat(QDate(), QTextCharFormat());
        // Runs after the clearing, which would wipe it, and before the span, whose own formats
        // replace the grey on any day they share.
        greyOutOfRange();
        if (span_.first.isValid() && span_.last.isValid()) {
            QTextCharFormat inside;
            QColor tint = c.info;
            tint.setAlphaF(0.25);
            inside.setBackground(tint);
            inside.setForeground(c.textPrimary);
            for (QDate d = span_.first; d <= span_.last && d.isValid(); d = d.addDays(1))
                calendar->setDateTextFormat(d, inside);
            QTextCharFormat end;
            end.setBackground(c.info);
            end.setForeground(Qt::white);
            // Set after the tint so that the solid ends replace it; for a one-day span both calls
            // colour the same cell.
            calendar->setDateTextFormat(span_.first, end);
            calendar->setDateTextFormat(span_.last, end);
        }
        const auto text = [](QDate d) {
            return d.isValid() ? d.toString(QStringLiteral("d MMM yyyy")) : QStringLiteral("—");
        };
        // While the end is still open the span already holds the first day twice, so the caption
        // tests choosingEnd_ and shows dots instead of repeating the day.
        caption_->setText(choosingEnd_
                              ? text(span_.first) + QStringLiteral(" – …")
                              : text(span_.first) + QStringLiteral(" – ") + text(span_.last));
    }

    // The days the calendar shows but does not let be picked (after the last day, before the
    // first) read as unavailable. A month page shows at most six weeks, so the days within
    // that of either bound are all that can show.
    void greyOutOfRange() {
        QTextCharFormat unavailable;
        unavailable.setForeground(withOpacity(AppColors::current().textPrimary, 0.38));
        constexpr int pageDays = 6 * 7;
        const QDate last = calendar->maximumDate();
        // Counting from 1 keeps the bound itself in its normal colour: with the 10th as last day,
        // greying begins at the 11th.
        for (int i = 1; i <= pageDays; ++i)
            calendar->setDateTextFormat(last.addDays(i), unavailable);
        const QDate first = calendar->minimumDate();
        for (int i = 1; i <= pageDays; ++i)
            calendar->setDateTextFormat(first.addDays(-i), unavailable);
    }

    QLabel* caption_;
    DateSpan span_;
    bool choosingEnd_ = false;
};

// The cast is unchecked, so the dialog must be one made by open(), whose content is a
// RangeCalendar. A null dialog gives null.
RangeCalendar* contentOf(ConfirmDialog* dialog) {
    return dialog ? static_cast<RangeCalendar*>(dialog->content()) : nullptr;
}

} // namespace

ConfirmDialog* DateRangePicker::open(QWidget* context, QDate firstDay, QDate lastDay,
                                     DateSpan initial) {
    // Made without a parent; the dialog's constructor moves it onto its card, which then owns it.
    auto* content = new RangeCalendar(firstDay, lastDay, initial, nullptr);
    ConfirmDialog::Look look;
    look.maxWidth = 360;
    std::vector<ConfirmDialog::Action> actions;
    actions.push_back({QStringLiteral("Cancel"), [](const AppColors& c) { return c.textSecondary; },
                       DialogButton::Style::text, false, QVariant(false)});
    // Save closes with the span itself, below.
    actions.push_back({QStringLiteral("Save"), [](const AppColors& c) { return c.info; },
                       DialogButton::Style::text, true, QVariant()});
    ConfirmDialog* dialog = ConfirmDialog::open(context, QStringLiteral("Select range"), QString(),
                                                content, actions, look);
    QPointer<ConfirmDialog> guard(dialog);
    // The index is the position in the actions list, so Save must stay second. Its own result is
    // an invalid QVariant, which keeps the button from closing the dialog by itself and leaves
    // that to this handler.
    QObject::connect(dialog, &ConfirmDialog::triggered, dialog, [guard, content](int index) {
        if (guard && index == 1)
            guard->finish(QVariant::fromValue(content->span()));
    });
    return dialog;
}

QCoro::Task<std::optional<DateSpan>> DateRangePicker::pick(QWidget* context, QDate firstDay,
                                                           QDate lastDay, DateSpan initial) {
    QPointer<ModalOverlay> dialog = open(context, firstDay, lastDay, initial);
    const QVariant result = co_await ModalOverlay::waitFinished(dialog);
    // The variant must hold exactly a DateSpan. Cancel's false is a bool, so it ends as nullopt
    // here.
    if (!result.canConvert<DateSpan>() || result.userType() != qMetaTypeId<DateSpan>())
        co_return std::nullopt;
    co_return result.value<DateSpan>();
}

QCalendarWidget* DateRangePicker::calendarOf(ConfirmDialog* dialog) {
    RangeCalendar* content = contentOf(dialog);
    return content ? content->calendar : nullptr;
}

void DateRangePicker::clickDay(ConfirmDialog* dialog, QDate day) {
    if (RangeCalendar* content = contentOf(dialog))
        content->click(day);
}

} // namespace ui_kit
