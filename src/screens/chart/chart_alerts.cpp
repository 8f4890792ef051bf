// The price alerts of the phone chart: loading and refreshing every symbol's alerts, the add
// dialog, creating, storing a dragged price, removing, the line hit test and the drawer rows.
//
// A refresh replaces every alert object, so an index taken before it may name another alert
// afterwards, even one of another symbol. Whatever holds an alert across a wait (a drag, the
// selection, a removal) holds its id and finds it again when it acts.

#include "screens/chart/chart_alerts.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "app/translations.h"
#include "providers/auth_provider.h"
#include "screens/chart/chart_prices.h"
#include "screens/chart/chart_screen.h"
#include "screens/markets/price_alerts.h"
#include "screens/trades/trade_actions_kit.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "services/json_util.h"
#include "state/provider_scope.h"
#include "widgets/modal_dialogs.h"
#include "widgets/snack_bar.h"
#include "widgets/typed_number.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

using phone_chart::AlertObj;

namespace chart_screen {

namespace {

// Reach of a touch on an alert line, in pixels. Exactly 24 still counts, since hitTestAlertLines
// refuses only a greater distance.
constexpr double alertReach = 24;
constexpr QRgb alertOrange = 0xFFFF9800;
constexpr QRgb alertFieldGreen = 0xFF00E676;
constexpr QRgb alertFailRed = 0xFFF44336;
constexpr QRgb alertRowGrey = 0xFF606060;
constexpr int alertFailMs = 3000;

// The add-alert glyph: a bell with a small plus.
void paintAddAlert(QPainter& p, const QRectF& box, const QColor& colour) {
    // The shape is laid out on a 24 by 24 grid and scaled to the box, pen included: in a 22 px box
    // the 2 wide pen comes out about 1.8 px. The save and restore pair keeps the scaling from
    // leaking into whatever the caller paints next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.topLeft());
    p.scale(box.width() / 24.0, box.height() / 24.0);
    QPen pen(colour, 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    QPainterPath bell;
    bell.moveTo(4, 17);
    bell.lineTo(6, 15);
    bell.lineTo(6, 10.5);
    bell.cubicTo(6, 7, 8.5, 4.5, 12, 4.5);
    bell.cubicTo(15.5, 4.5, 18, 7, 18, 10.5);
    bell.lineTo(18, 15);
    bell.lineTo(20, 17);
    bell.closeSubpath();
    p.drawPath(bell);
    p.drawLine(QPointF(10, 20), QPointF(14, 20));
    p.drawLine(QPointF(12, 8.5), QPointF(12, 13.5));
    p.drawLine(QPointF(9.5, 11), QPointF(14.5, 11));
    p.restore();
}

class AddAlertIcon : public QWidget {
public:
    explicit AddAlertIcon(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintAddAlert(p, QRectF(rect()), QColor::fromRgba(alertOrange));
    }
};

// A preset of the add dialog: the offset on a small box.
class AlertPresetButton : public QAbstractButton {
public:
    AlertPresetButton(const QString& text, QWidget* parent)
        : QAbstractButton(parent) {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        // Without focus of its own, a pressed preset leaves the cursor in the price field, so
        // typing can go on and the underline stays orange.
        setFocusPolicy(Qt::NoFocus);
        setFont(AppTheme::font(12, QFont::DemiBold));
        setFixedSize(52, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::current().border);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        p.setPen(QColor::fromRgba(alertOrange));
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The field of the add dialog: bold green digits over an underline that turns orange while
// the field has the focus.
class AlertPriceField : public QWidget {
public:
    AlertPriceField(QLineEdit* edit, QWidget* parent)
        : QWidget(parent)
        , edit_(edit) {
        auto* column = new QVBoxLayout(this);
        // The 6 px at the bottom keep the label and the edit off the underline, which paintEvent
        // draws in the lowest one or two pixel rows.
        column->setContentsMargins(0, 0, 0, 6);
        column->setSpacing(2);
        auto* label = new QLabel(QStringLiteral("Target Price"), this);
        label->setTextFormat(Qt::PlainText);
        label->setFont(AppTheme::font(12));
        label->setStyleSheet(
            QStringLiteral("color: %1;").arg(AppColors::current().textSecondary.name()));
        edit->setParent(this);
        edit->setFrame(false);
        edit->setFont(AppTheme::font(18, QFont::Bold));
        edit->setStyleSheet(
            QStringLiteral("QLineEdit { color: %1; background: transparent; border: none; }")
                .arg(QColor::fromRgba(alertFieldGreen).name()));
        edit->installEventFilter(this);
        column->addWidget(label);
        column->addWidget(edit);
    }

protected:
    // The underline belongs to this widget while the focus belongs to the edit, so a focus change
    // there has to ask for a repaint here. The event is only watched: the base filter does not
    // consume it, and the edit handles it as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            update();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const bool focused = edit_->hasFocus();
        const QColor line = focused ? QColor::fromRgba(alertOrange) : AppColors::current().border;
        p.fillRect(QRectF(0, height() - (focused ? 2 : 1), width(), focused ? 2 : 1), line);
    }

private:
    QLineEdit* edit_;
};

// A drawer row of one alert.
class AlertRow : public QWidget {
public:
    AlertRow(const QString& text, std::function<void()> onRemove, QWidget* parent)
        : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(50, 0, 16, 0);
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("alertRowText"));
        label->setTextFormat(Qt::PlainText);
        label->setFont(AppTheme::font(12));
        label->setStyleSheet(
            QStringLiteral("color: %1;").arg(QColor::fromRgba(alertRowGrey).name()));
        auto* remove = new AlertRowCross(this);
        remove->setObjectName(QStringLiteral("alertRowRemove"));
        // The row is the context of the connection, so the stored callback goes when the row does.
        connect(remove, &QAbstractButton::clicked, this, [onRemove] { onRemove(); });
        row->addWidget(label, 1);
        row->addWidget(remove);
        setFixedHeight(30);
    }

private:
    // The constructor above can use this class before its declaration because member function
    // bodies are compiled as if they followed the whole class.
    class AlertRowCross : public QAbstractButton {
    public:
        explicit AlertRowCross(QWidget* parent)
            : QAbstractButton(parent) {
            setCursor(Qt::PointingHandCursor);
            setFocusPolicy(Qt::NoFocus);
            setFixedSize(24, 24);
            setToolTip(QStringLiteral("Remove alert"));
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(AppColors::current().textSecondary, 1.5, Qt::SolidLine, Qt::RoundCap));
            // The centre is taken from a QRectF because an integer QRect of 24 by 24 has its
            // centre at 11, 11. Here it is 12, 12 and the strokes run evenly from 8 to 16.
            const QPointF c = QRectF(rect()).center();
            p.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
            p.drawLine(c + QPointF(-4, 4), c + QPointF(4, -4));
        }
    };
};

} // namespace

AlertObj alertFromRecord(const QJsonObject& record) {
    AlertObj alert;
    alert.id = json::integerOf(record, {QStringLiteral("id")});
    alert.symbol = json::textOf(record, {QStringLiteral("symbol")}).value_or(QString());
    alert.price = json::numberOf(record, {QStringLiteral("target_price")}).value_or(0);
    alert.direction =
        json::textOf(record, {QStringLiteral("direction")}).value_or(price_alerts::above);
    return alert;
}

// Gives exactly one alert per record, in the same order. A value that is no object reads as an
// empty record and still yields an alert, without an id and with price 0.
QList<AlertObj> alertsFromRecords(const QJsonArray& records) {
    QList<AlertObj> alerts;
    alerts.reserve(records.size());
    for (const QJsonValue& record : records)
        alerts.append(alertFromRecord(record.toObject()));
    return alerts;
}

int alertIndexById(const QList<AlertObj>& alerts, qint64 id) {
    for (qsizetype i = 0; i < alerts.size(); ++i) {
        // An alert without an id holds an empty optional, which equals no number, so it can never
        // be found this way.
        if (alerts[i].id == id)
            return int(i);
    }
    return -1;
}

// Only the vertical distance counts, as a line spans the chart. With lines at y 100 and 130, a
// touch at y 112 is 12 and 18 away and picks the first. The index returned counts through the
// whole list, other symbols included, so it can be used on that list directly.
int hitTestAlertLines(const QPointF& point, const QRectF& priceRect,
                      const std::function<double(double)>& yOf, const QList<AlertObj>& alerts,
                      const QString& symbol) {
    if (!priceRect.contains(point))
        return -1;
    // Starts far beyond the reach, so a list without an alert of this symbol ends in -1 through
    // the same final test.
    double best = 99999;
    int chosen = -1;
    for (qsizetype i = 0; i < alerts.size(); ++i) {
        if (alerts[i].symbol != symbol)
            continue;
        const double distance = std::abs(point.y() - yOf(alerts[i].price));
        if (distance < best) {
            best = distance;
            chosen = int(i);
        }
    }
    return best > alertReach ? -1 : chosen;
}

// The step stops shrinking at four decimals: with 5 digits, +10 on 1.10000 adds 10 × 0.0001 and
// gives 1.10100. Fewer than two decimals, 0 included, use 0.1.
double alertPresetStep(int digits) {
    if (digits >= 4)
        return 0.0001;
    if (digits == 3)
        return 0.001;
    if (digits == 2)
        return 0.01;
    return 0.1;
}

QString alertPresetText(double base, int offset, int digits) {
    // With base 0 the minus presets give negative text, such as -0.0050 for -50 at 4 digits. The
    // handler in openAddAlertDialog drops any price not above 0.
    return QString::number(base + offset * alertPresetStep(digits), 'f', digits);
}

AddAlertForm::AddAlertForm(const QString& symbol, double base, int digits, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("addAlertForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(new AddAlertIcon(this));
    auto* text = new QLabel(QStringLiteral("Alert for ") + symbol, this);
    text->setObjectName(QStringLiteral("addAlertTitle"));
    text->setTextFormat(Qt::PlainText);
    text->setFont(AppTheme::font(15, QFont::DemiBold));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::current().textPrimary.name()));
    title->addWidget(text, 1);
    column->addLayout(title);

    // Created without a parent; AlertPriceField adopts it just below, so it lives as long as the
    // form that hands it out through field().
    field_ = new QLineEdit;
    field_->setObjectName(QStringLiteral("alertPriceField"));
    field_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // While no price is known the field stays empty instead of offering 0.
    if (base > 0)
        field_->setText(QString::number(base, 'f', digits));
    column->addWidget(new AlertPriceField(field_, this));

    auto* presets = new QHBoxLayout;
    presets->setSpacing(0);
    // Computed once from the price at opening: pressing one twice writes the same value.
    for (int offset : {-50, -10, 10, 50}) {
        // QString::number writes the minus sign itself, but a plus sign has to be put in front by
        // hand.
        const QString label =
            offset > 0 ? QStringLiteral("+%1").arg(offset) : QString::number(offset);
        auto* preset = new AlertPresetButton(label, this);
        preset->setObjectName(QStringLiteral("alertPreset"));
        const QString value = alertPresetText(base, offset, digits);
        connect(preset, &QAbstractButton::clicked, this, [this, value] { field_->setText(value); });
        presets_.append(preset);
        // A stretch before each preset and one after the last share the spare width equally, edges
        // included.
        presets->addStretch(1);
        presets->addWidget(preset);
    }
    presets->addStretch(1);
    column->addLayout(presets);
}

QWidget* makeAlertRow(const AlertObj& alert, int digits, std::function<void()> onRemove,
                      QWidget* parent) {
    auto* row = new AlertRow(QStringLiteral("@ ") + QString::number(alert.price, 'f', digits),
                             std::move(onRemove), parent);
    row->setObjectName(QStringLiteral("alertRow"));
    return row;
}

} // namespace chart_screen

using namespace chart_screen;

namespace {

// Without a user id nothing is sent: each method below that talks to the service asks here first
// and returns quietly on an empty answer.
std::optional<qint64> alertUserId() {
    return state::ProviderScope::current().read(authProvider).userId();
}

} // namespace

// Starts the read and returns without waiting for it. The task can be dropped because fetchAlerts
// catches its own exceptions.
void ChartScreen::loadAlerts() {
    fetchAlerts();
}

void ChartScreen::refreshAlertsFromServer() {
    fetchAlerts();
}

// Reads the user's whole list and swaps it in, rather than merging, so ids, prices and directions
// all come from one answer. The other methods here call it whenever the page can no longer be sure
// what the back end holds.
QCoro::Task<> ChartScreen::fetchAlerts() {
    // The page may be destroyed while the answer is awaited. The guard is tested after the wait,
    // before any member is touched.
    QPointer<ChartScreen> self(this);
    try {
        const std::optional<qint64> userId = alertUserId();
        if (!userId)
            co_return;
        const QJsonArray records = co_await ApiService::instance().getAlerts(*userId);
        if (!self)
            co_return;
        // The order matters: the selection is looked up in the new list, so the list must be in
        // place first, and the rebuild comes last, when list, generation and selection agree.
        trading_.alerts = alertsFromRecords(records);
        ++trading_.alertsGeneration;
        retargetAlertSelection();
        rebuild();
    } catch (...) {
        // A failed request leaves the earlier alerts, their generation and the selection as they
        // were.
        if (self)
            qWarning().noquote() << "[chart_screen] swallowed";
    }
}

// Brings the index of a selected alert back in line after the list changed. If the alert with id 7
// was at index 2 and the one at 0 is removed, the index becomes 1. It must run after each
// replacement or removal, or the selection would point at a neighbour.
void ChartScreen::retargetAlertSelection() {
    DrawingsState& d = drawings_;
    if (!d.selected || d.selected->kind != phone_chart::SelectedKind::alert)
        return;
    bool ok = false;
    // The selection keeps the id as text. A missing or unreadable one leaves ok false, which ends
    // in the same reset as an alert that is gone.
    const qint64 id = d.selectedId ? d.selectedId->toLongLong(&ok) : 0;
    const int at = ok ? alertIndexById(trading_.alerts, id) : -1;
    if (at < 0) {
        // The selected alert is gone, or it had no id to find it again by.
        d.selected.reset();
        d.selectedId.reset();
        return;
    }
    d.selected->index = at;
}

// Gives the present place of the alert being dragged, or -1 when there is none. The answer holds
// only until the list changes next, so it should be asked for again after any wait.
int ChartScreen::draggedAlertIndex() const {
    const GestureState& g = gesture_;
    if (g.dragAlert < 0)
        return -1;
    // With an id, the index stored at the start of the drag merely tells that a drag is on; the
    // place is looked up afresh.
    if (g.dragAlertId)
        return alertIndexById(trading_.alerts, *g.dragAlertId);
    // An alert without an id is only known by its place, which a replaced list no longer keeps.
    if (g.dragAlertGeneration != trading_.alertsGeneration || g.dragAlert >= trading_.alerts.size())
        return -1;
    return g.dragAlert;
}

// The reference is the live bid, then the last price folded into the candles, then the newest
// close. An empty result makes addAlert stop, while persistAlertUpdate keeps the direction the
// alert already has.
QString ChartScreen::alertDirection(double price) const {
    // Only this symbol's own price may decide: none known yet (a symbol just opened) gives no
    // direction, and nothing is sent until one is.
    double reference = candles_.liveBid > 0 ? candles_.liveBid : candles_.lastPrice;
    if (reference <= 0 && !candles_.candles.isEmpty())
        reference = candles_.candles.last().close;
    if (reference <= 0)
        return {};
    return price_alerts::quickDirection(price, reference);
}

int ChartScreen::hitTestAlert(const QPointF& p) const {
    // One view serves both the rectangle and the price to y mapping, so the touch is measured
    // against the same layout.
    const ChartView v = view();
    return hitTestAlertLines(
        p, viewport_.priceRect(v), [&](double price) { return viewport_.yOfPrice(v, price); },
        trading_.alerts, symbol_);
}

void ChartScreen::openAddAlertDialog() {
    const int digits = digitsForSymbol(symbol_);
    // Taken once for the field and the presets. The direction is not fixed here: addAlert works it
    // out on confirming, against the price known by then.
    const double base = candles_.bid();
    auto* form = new AddAlertForm(symbol_, base, digits);
    std::vector<ui_kit::ConfirmDialog::Action> actions(2);
    actions[0].text = i18n::tr("cancel");
    actions[0].result = false;
    actions[1].text = QStringLiteral("SET ALERT");
    actions[1].color = [](const AppColors&) { return QColor::fromRgba(alertOrange); };
    actions[1].bold = true;
    actions[1].result = true;
    auto* dialog = ui_kit::ConfirmDialog::open(this, QString(), QString(), form, actions,
                                               ui_kit::ConfirmDialog::Look());
    dialog->setObjectName(QStringLiteral("addAlertDialog"));
    // The field belongs to the dialog's content and may be gone when the answer arrives, hence the
    // guarded pointer.
    QPointer<QLineEdit> field(form->field());
    connect(dialog, &ui_kit::ConfirmDialog::answered, this, [this, field](bool yes) {
        if (!yes || !field)
            return;
        // Text that is no number, or a number not above 0, closes the dialog without sending
        // anything.
        const std::optional<double> price = ui_kit::readTypedNumber(field->text());
        if (price && *price > 0)
            addAlert(*price);
    });
    form->field()->setFocus();
}

// Creates the alert on the server and then reads the list again instead of appending, so the new
// alert arrives with the id that later moves and removals need.
QCoro::Task<> ChartScreen::addAlert(double price) {
    const std::optional<qint64> userId = alertUserId();
    if (!userId)
        co_return;
    const QString direction = alertDirection(price);
    if (direction.isEmpty())
        co_return;
    QPointer<ChartScreen> self(this);
    // Three endings follow from these flags: a record means created, a missing record or a
    // definite error shows the red message, and a request without a clear answer counts as
    // neither.
    bool created = false;
    bool unknown = false;
    try {
        const std::optional<QJsonObject> record =
            co_await ApiService::instance().createAlert(*userId, symbol_, price, direction);
        created = record.has_value();
    } catch (const std::exception& e) {
        unknown = outcome::isUnknown(e);
    }
    if (!self)
        co_return;
    if (unknown) {
        // The alert may stand: the list is read again and shows whether it does.
        trade_actions::replaceSnack(this, outcome::noAnswer(QStringLiteral("alerts")),
                                    std::nullopt);
        co_await fetchAlerts();
        co_return;
    }
    if (!created) {
        SnackBar::clear(this);
        SnackBar::Options options;
        options.background = QColor::fromRgba(alertFailRed);
        options.durationMs = alertFailMs;
        SnackBar::show(this, i18n::tr("alert_set_failed"), options);
        co_return;
    }
    co_await fetchAlerts();
}

// Expects the new price to be in the alert already and sends it on. The direction is worked out
// again, as the move may have carried the line across the current price.
void ChartScreen::persistAlertUpdate(int index) {
    if (index < 0 || index >= trading_.alerts.size())
        return;
    AlertObj& alert = trading_.alerts[index];
    // An alert without an id cannot be named to the server, so its new price stays on this page
    // only.
    if (!alert.id || !alertUserId())
        return;
    const QString known = alertDirection(alert.price);
    const QString direction = known.isEmpty() ? alert.direction : known;
    if (direction != alert.direction)
        alert.direction = direction;
    // Passes copies: the reference into the list would dangle once a refresh replaces the list
    // during the wait.
    storeAlert(*alert.id, alert.price, direction);
}

// The direction is taken by value so that it lives in the coroutine's own frame across the wait.
QCoro::Task<> ChartScreen::storeAlert(qint64 alertId, double price, QString direction) {
    const std::optional<qint64> userId = alertUserId();
    if (!userId)
        co_return;
    // A refused price stays until the next refresh replaces it; without an answer the list is
    // read again at once, so the line shows where the back end holds it.
    QPointer<ChartScreen> self(this);
    bool unknown = false;
    try {
        co_await ApiService::instance().updateAlert(alertId, *userId, price, direction);
    } catch (const std::exception& e) {
        unknown = outcome::isUnknown(e);
    }
    if (unknown && self) {
        trade_actions::replaceSnack(this, outcome::noAnswer(QStringLiteral("alerts")),
                                    std::nullopt);
        co_await fetchAlerts();
    }
}

// The index is used only here, before any wait; from then on the id stands for the alert.
void ChartScreen::removeAlert(int index) {
    if (index < 0 || index >= trading_.alerts.size() || !alertUserId())
        return;
    const std::optional<qint64> id = trading_.alerts[index].id;
    if (!id) {
        // Never stored under an id: it leaves the chart only.
        trading_.alerts.removeAt(index);
        // Counting up tells a running drag of an alert without an id that its remembered place no
        // longer holds.
        ++trading_.alertsGeneration;
        retargetAlertSelection();
        rebuild();
        return;
    }
    cancelAlert(*id);
}

// The line leaves the chart only after the server confirms. A plain refusal or a definite error
// keeps it, and an unclear ending reads the list again.
QCoro::Task<> ChartScreen::cancelAlert(qint64 alertId) {
    const std::optional<qint64> userId = alertUserId();
    if (!userId)
        co_return;
    QPointer<ChartScreen> self(this);
    bool removed = false;
    bool unknown = false;
    try {
        removed = co_await ApiService::instance().cancelAlert(alertId, *userId);
    } catch (const std::exception& e) {
        unknown = outcome::isUnknown(e);
    }
    if (unknown && self) {
        trade_actions::replaceSnack(this, outcome::noAnswer(QStringLiteral("alerts")),
                                    std::nullopt);
        co_await fetchAlerts();
        co_return;
    }
    if (!self || !removed)
        co_return;
    // Found again by id: a refresh may have replaced the list meanwhile.
    const int at = alertIndexById(trading_.alerts, alertId);
    if (at < 0)
        co_return;
    trading_.alerts.removeAt(at);
    ++trading_.alertsGeneration;
    retargetAlertSelection();
    rebuild();
}

// Serves a caller that holds an alert rather than its index. When nothing matches, -1 goes on to
// removeAlert, which ignores it.
void ChartScreen::removeAlertOf(const AlertObj& alert) {
    int at = -1;
    if (alert.id) {
        at = alertIndexById(trading_.alerts, *alert.id);
    } else {
        for (qsizetype i = 0; i < trading_.alerts.size(); ++i) {
            const AlertObj& a = trading_.alerts[i];
            // Without an id, symbol and exact price are the only marks left. The first match is
            // taken, and an alert whose price has since changed is not found.
            if (!a.id && a.symbol == alert.symbol && a.price == alert.price) {
                at = int(i);
                break;
            }
        }
    }
    removeAlert(at);
    // Runs whether or not something was removed. For an alert with an id the server may not have
    // answered yet; cancelAlert rebuilds again once the alert is gone.
    rebuild();
}
