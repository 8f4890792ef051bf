/*
 * Builds the two price alert forms and the small painted widgets they consist of. The manage form
 * draws a row for each alert given to setAlerts() and reports presses through signals; it creates
 * and deletes nothing itself. Its owner answers through setCreating(), setDeleting(),
 * resetAfterCreate() and a new setAlerts(). Typing in the asset field offers symbols, and a pick
 * stores one in chosen_. Rows are rebuilt from the stored alerts, so running deletions are
 * remembered by id in deleting_ and not in the rows. The quick form is a single target field with
 * a price filled in.
 */
#include "screens/markets/alert_dialogs.h"

#include "app/app_theme.h"
#include "screens/markets/price_alerts.h"
#include "services/json_util.h"
#include "widgets/line_icons.h"
#include "widgets/themed_label.h"
#include "widgets/ui_kit.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace markets {

namespace {

constexpr QRgb kAlertDownRed = 0xFFFF5252;
constexpr QRgb kAlertUpGreen = 0xFF69F0AE;

// An id is kept as a JSON value, so it is encoded to a text that deleting_ can hold. Marking,
// unmarking and looking up all have to go through here, or a mark would not be found again.
QString alertIdKey(const QJsonValue& id) {
    return QString::fromUtf8(json::encodeValue(id));
}

ThemedLabel* alertLabel(const QString& text, ui_kit::ColorOf color, int px, QFont::Weight weight,
                        QWidget* parent) {
    return new ThemedLabel(text, std::move(color), AppTheme::font(px, weight), parent);
}

// The direction arrow of an alert row.
class AlertArrow : public QWidget {
public:
    AlertArrow(bool down, QWidget* parent)
        : QWidget(parent)
        , down_(down) {
        setFixedSize(20, 20);
    }
    bool pointsDown() const { return down_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The lines below are in the icon grid's units, not in the widget's 20 pixels.
        const line_icons::IconGrid grid(
            p, QRectF(rect()), QColor::fromRgba(down_ ? kAlertDownRed : kAlertUpGreen), 2.2);
        // y grows downwards, so the down arrow runs from 5 to its tip at 19 and the up arrow from
        // 19 to 5. The wings start 6 units behind the tip, at 13 or 11.
        const double tip = down_ ? 19 : 5;
        const double tail = down_ ? 5 : 19;
        const double wing = down_ ? 13 : 11;
        p.drawLine(QPointF(12, tail), QPointF(12, tip));
        p.drawLine(QPointF(6, wing), QPointF(12, tip));
        p.drawLine(QPointF(18, wing), QPointF(12, tip));
    }

private:
    bool down_;
};

// The close icon that deletes an alert.
class CloseIconButton : public QAbstractButton {
public:
    explicit CloseIconButton(QWidget* parent)
        : QAbstractButton(parent) {
        setFixedSize(32, 32);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        // The button shows an icon without a text, so a screen reader has nothing else to
        // announce.
        setAccessibleName(QStringLiteral("Delete alert"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor color = AppColors::current().textSecondary;
        // A button is disabled while its alert is being deleted, and the fainter cross is what
        // shows it.
        if (!isEnabled())
            color = withOpacity(color, 0.4);
        // The cross fills the middle 20 pixels; the 6 around it belong to the button and enlarge
        // the area that can be hit.
        const line_icons::IconGrid grid(p, QRectF(6, 6, 20, 20), color, 2);
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    }
};

// One catalogue symbol offered under the asset field.
class SuggestionButton : public QAbstractButton {
public:
    SuggestionButton(const QString& symbol, QWidget* parent)
        : QAbstractButton(parent) {
        setText(symbol);
        setFixedHeight(36);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFont(AppTheme::font(14, QFont::Medium));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const AppColors& c = AppColors::current();
        if (isDown() || underMouse())
            p.fillRect(rect(), withOpacity(c.accent, 0.12));
        p.setPen(c.textPrimary);
        // The inset of 14 equals the left margin of AlertField, which lines the symbols up with
        // the typed text. AlignLeading follows the layout direction, so they start on the right in
        // a right-to-left layout.
        p.drawText(rect().adjusted(14, 0, -14, 0), int(Qt::AlignLeading | Qt::AlignVCenter),
                   text());
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// AlertField

AlertField::AlertField(const QString& name, const QString& hint, bool searchIcon, QWidget* parent)
    : QWidget(parent)
    , edit_(new QLineEdit(this))
    , searchIcon_(searchIcon) {
    // The one name yields two object names: "alertAsset" becomes "alertAssetField" for the frame
    // and "alertAssetInput" for the edit inside it.
    setObjectName(name + QStringLiteral("Field"));
    setFixedHeight(48);
    setCursor(Qt::IBeamCursor);
    auto* row = new QHBoxLayout(this);
    // With the search icon the right margin grows to 40. The icon begins 34 pixels from the edge,
    // so the text stops 6 pixels short of it.
    row->setContentsMargins(14, 0, searchIcon ? 40 : 14, 0);
    edit_->setObjectName(name + QStringLiteral("Input"));
    edit_->setFrame(false);
    edit_->setFont(AppTheme::font(15));
    edit_->setPlaceholderText(hint);
    // The focus belongs to the inner edit while the frame that shows it is painted by this widget,
    // so the edit's focus changes have to be observed from here.
    edit_->installEventFilter(this);
    ui_kit::styleFieldEdit(edit_, 0.7);
    row->addWidget(edit_);
    // The edit's styling was applied once and has to be applied again for a new theme. The frame
    // reads its colours while painting and needs just the repaint.
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] {
        ui_kit::styleFieldEdit(edit_, 0.7);
        update();
    });
}

// Observes without consuming: the base class lets the event go on to the edit. The filter runs
// before the edit handles the event, but update() merely schedules the paint, which then sees the
// settled focus.
bool AlertField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void AlertField::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = edit_->hasFocus();
    ui_kit::paintFieldBox(p, QRectF(rect()).adjusted(1, 1, -1, -1), focused,
                          focused ? c.accent : c.inputBorder, c.inputFill, 10);
    if (searchIcon_) {
        // In a field 300 wide and 48 high the icon box starts at x 266 and y (48 - 20) / 2 = 14,
        // and ends 14 pixels before the edge.
        const QRectF box(width() - 34, (height() - 20) / 2.0, 20, 20);
        const line_icons::IconGrid grid(p, box, c.textSecondary, 2);
        // At 45 degrees the circle's rim lies about 4.2 units from its centre along both axes, at
        // 14.7, so the handle starting at 15 meets it.
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        p.drawLine(QPointF(15, 15), QPointF(20, 20));
    }
}

// ---------------------------------------------------------------------------------------------
// ManageAlertsForm

ManageAlertsForm::ManageAlertsForm(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("manageAlertsForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(10);

    column->addWidget(alertLabel(
        QStringLiteral("Create New"), [](const AppColors& c) { return c.textSecondary; }, 13,
        QFont::DemiBold, this));

    asset_ = new AlertField(QStringLiteral("alertAsset"), QStringLiteral("Asset"), true, this);
    assetEdit()->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    column->addWidget(asset_);
    suggestionBox_ = new ui_kit::Box([](const AppColors& c) { return c.raisedBackground; },
                                     [](const AppColors& c) { return c.border; }, 10, this);
    suggestionBox_->setObjectName(QStringLiteral("alertSuggestions"));
    suggestionList_ = new QVBoxLayout(suggestionBox_);
    suggestionList_->setContentsMargins(0, 4, 0, 4);
    suggestionList_->setSpacing(0);
    suggestionBox_->hide();
    column->addWidget(suggestionBox_);
    // Typing offers symbols; only a pick chooses one.
    connect(assetEdit(), &QLineEdit::textEdited, this, &ManageAlertsForm::showSuggestions);

    target_ =
        new AlertField(QStringLiteral("alertTarget"), QStringLiteral("Target Price"), false, this);
    // A hint for on-screen keyboards. The field has no validator here, so whoever reads the text
    // has to parse it and handle one that is no number.
    targetEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(target_);

    setAlert_ = new ui_kit::SpinnerButton({.height = 46,
                                           .radius = 10,
                                           .spinnerSize = 18,
                                           .font = AppTheme::font(15, QFont::Bold),
                                           .sizeHint = QSize(200, 46)},
                                          this);
    setAlert_->setObjectName(QStringLiteral("setAlertButton"));
    setAlert_->setText(QStringLiteral("Set Alert"));
    setAlert_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A further press while a creation is running emits nothing, so one creation is not requested
    // twice. setCreating(false) opens the way again.
    connect(setAlert_, &QAbstractButton::clicked, this, [this] {
        if (!creating_)
            emit setAlertPressed();
    });
    column->addWidget(setAlert_);

    // Fill and border share one colour, which makes the box a plain line at its height of 1.
    auto* separator = new ui_kit::Box([](const AppColors& c) { return c.border; },
                                      [](const AppColors& c) { return c.border; }, 0, this);
    separator->setFixedHeight(1);
    column->addSpacing(4);
    column->addWidget(separator);
    column->addWidget(alertLabel(
        QStringLiteral("Active Alerts"), [](const AppColors& c) { return c.textSecondary; }, 13,
        QFont::DemiBold, this));
    list_ = new QVBoxLayout();
    list_->setSpacing(2);
    column->addLayout(list_);
    // Fills the list straight away: with no alerts set so far it shows the "No active alerts"
    // label. It needs list_, so it comes last.
    rebuildList();
}

QLineEdit* ManageAlertsForm::assetEdit() const {
    return asset_->edit();
}

QLineEdit* ManageAlertsForm::targetEdit() const {
    return target_->edit();
}

// Replaces the whole suggestion list for the typed text and hides the box when there is nothing to
// offer. A pick calls it too, with an empty text.
void ManageAlertsForm::showSuggestions(const QString& typed) {
    shownSuggestions_ = price_alerts::suggestions(typed);
    while (QLayoutItem* item = suggestionList_->takeAt(0)) {
        // Deleting a layout item does not delete its widget, so both are deleted. The buttons may
        // go at once because a pick reaches pickSuggestion() through the event queue, after the
        // button's click handler has returned.
        delete item->widget();
        delete item;
    }
    for (const QString& symbol : shownSuggestions_) {
        auto* button = new SuggestionButton(symbol, suggestionBox_);
        button->setObjectName(QStringLiteral("alertSuggestion:") + symbol);
        connect(button, &QAbstractButton::clicked, this, [this, symbol] {
            // The list goes with the pick: leave the click's handler first.
            QMetaObject::invokeMethod(
                this, [this, symbol] { pickSuggestion(symbol); }, Qt::QueuedConnection);
        });
        suggestionList_->addWidget(button);
    }
    suggestionBox_->setVisible(!shownSuggestions_.isEmpty());
}

// The one place that gives chosen_ a symbol. Typing afterwards changes the text of the field but
// not the choice, so the two may differ: text and choice are separate state.
void ManageAlertsForm::pickSuggestion(const QString& symbol) {
    chosen_ = symbol;
    // setText() does not emit textEdited, which is sent for the user's edits alone, so filling in
    // the symbol does not bring the suggestions back.
    assetEdit()->setText(symbol);
    showSuggestions(QString());
}

// Replaces the whole list. The marks in deleting_ are left alone, so an alert that is still being
// deleted keeps its disabled button when a refreshed list arrives.
void ManageAlertsForm::setAlerts(const QJsonArray& alerts) {
    alerts_ = alerts;
    rebuildList();
}

// Drops the choice and the target price. The asset field keeps its text, but chosen_ stays empty
// until the next pick.
void ManageAlertsForm::resetAfterCreate() {
    chosen_.clear();
    targetEdit()->clear();
}

void ManageAlertsForm::setCreating(bool creating) {
    // The flag is what the click handler tests; the button's loading state is set along with it,
    // so the two agree.
    creating_ = creating;
    setAlert_->setLoading(creating);
}

// The mark is held by id, so it survives a new list or a shifted row. The form does not clear it
// by itself: the caller has to pass false once the deletion has ended, whether it worked or
// failed. The rebuild carries the change to the row's button.
void ManageAlertsForm::setDeleting(const QJsonValue& id, bool deleting) {
    if (deleting)
        deleting_.insert(alertIdKey(id));
    else
        deleting_.remove(alertIdKey(id));
    rebuildList();
}

bool ManageAlertsForm::isDeleting(const QJsonValue& id) const {
    return deleting_.contains(alertIdKey(id));
}

// Discards the rows and makes new ones from alerts_ and deleting_, so it has to run after a change
// to either.
void ManageAlertsForm::rebuildList() {
    while (QLayoutItem* item = list_->takeAt(0)) {
        // Later: the row may hold the icon whose click led here.
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop, and until then the old row is still a child of
            // the form. Without hiding it would stay visible over the new rows.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands the item over to the caller, and it can go at once because the click
        // comes from the widget, not from the item.
        delete item;
    }
    if (alerts_.isEmpty()) {
        auto* none = alertLabel(
            QStringLiteral("No active alerts"), [](const AppColors& c) { return c.textSecondary; },
            13, QFont::Normal, this);
        none->setObjectName(QStringLiteral("noAlertsLabel"));
        none->setContentsMargins(0, 6, 0, 6);
        list_->addWidget(none);
        return;
    }
    for (int i = 0; i < alerts_.size(); ++i) {
        // An entry that is no JSON object reads as an empty one and still gets a row.
        const QJsonObject alert = alerts_[i].toObject();
        auto* row = new QWidget(this);
        // The number is the position in the list, not the alert's id, so a row's name can change
        // when the list does.
        row->setObjectName(QStringLiteral("alertRow:%1").arg(i));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        line->setSpacing(10);
        auto* arrow = new AlertArrow(price_alerts::pointsDown(alert), row);
        arrow->setObjectName(price_alerts::pointsDown(alert) ? QStringLiteral("arrowDown")
                                                             : QStringLiteral("arrowUp"));
        line->addWidget(arrow);
        auto* symbol = alertLabel(
            json::shownText(price_alerts::symbolText(alert)),
            [](const AppColors& c) { return c.textPrimary; }, 14, QFont::DemiBold, row);
        symbol->setObjectName(QStringLiteral("alertSymbol"));
        line->addWidget(symbol);
        auto* price = alertLabel(
            QStringLiteral("@ ") + json::shownText(price_alerts::priceText(alert)),
            [](const AppColors& c) { return c.textSecondary; }, 13, QFont::Normal, row);
        price->setObjectName(QStringLiteral("alertPrice"));
        // The price takes the spare width, which keeps the delete icons in one column at the edge.
        line->addWidget(price, 1);
        auto* remove = new CloseIconButton(row);
        remove->setObjectName(QStringLiteral("deleteAlertButton"));
        remove->setEnabled(!isDeleting(alert.value(QLatin1String("id"))));
        // The handler holds its own copy of the alert, so it reports the one this row was built
        // for even if alerts_ has been replaced since. The mark is looked up again at the click,
        // in addition to the button being disabled.
        connect(remove, &QAbstractButton::clicked, this, [this, alert] {
            if (!isDeleting(alert.value(QLatin1String("id"))))
                emit deletePressed(alert);
        });
        line->addWidget(remove);
        list_->addWidget(row);
    }
}

// ---------------------------------------------------------------------------------------------
// QuickAlertForm

QuickAlertForm::QuickAlertForm(const QString& prefilled, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("quickAlertForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 8, 0);
    target_ =
        new AlertField(QStringLiteral("quickTarget"), QStringLiteral("Target Price"), false, this);
    QLineEdit* edit = target_->edit();
    edit->setText(prefilled);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Gives the typed price the palette's `positive` colour in place of the one from the field's
    // general styling.
    const auto tint = [edit] {
        QPalette pal = edit->palette();
        // A palette keeps separate colours per group. Setting all three holds the tint when the
        // window loses focus or the field is disabled.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            pal.setColor(group, QPalette::Text, AppColors::current().positive);
        edit->setPalette(pal);
    };
    tint();
    // AlertField restyles its edit on the same signal. Qt runs slots in the order they were
    // connected, and this one was connected after the field's own, so the tint is put back last.
    // With the edit as context the connection ends together with the pointer it captures.
    connect(&AppTheme::instance(), &AppTheme::changed, edit, tint);
    column->addWidget(target_);
}

QLineEdit* QuickAlertForm::targetEdit() const {
    return target_->edit();
}

} // namespace markets
