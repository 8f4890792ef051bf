// The markets tab's account switch and inbox sheets.

#include "screens/markets/markets_sheets.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "app/translations.h"
#include "providers/market_providers.h"
#include "providers/selected_account.h"
#include "screens/markets/quote_painters.h"
#include "screens/markets/sheet_icons.h"
#include "screens/markets/sheet_values.h"
#include "services/json_util.h"
#include "state/provider_scope.h"
#include "widgets/bottom_sheet.h"
#include "widgets/phone_labels.h"
#include "widgets/spinner.h"
#include "widgets/swipe_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace markets {
namespace {

// These colours are fixed and do not follow the theme, unlike the ones taken from AppColors. Each
// holds a full alpha byte in front, which QColor::fromRgba() reads, so they are opaque unless
// withOpacity() thins them.
constexpr QRgb switchErrorRed = 0xFFF44336;
constexpr QRgb switchGrey = 0xFF9E9E9E;
constexpr QRgb switchCheckGreen = 0xFF4CAF50;
constexpr QRgb inboxRedAccent = 0xFFFF5252;
constexpr QRgb inboxBlueAccent = 0xFF448AFF;
constexpr QRgb inboxOrange = 0xFFFF9800;
// In pixels; the layout inside a row has no vertical margins, so the content is centred within
// this height.
constexpr int accountRowHeight = 52;

// The colour is a plain value, so the label does not look the palette up again by itself. A caller
// that passes a theme colour fixes it at the moment the label is made.
QLabel* switchText(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* label = ui_kit::plainLabel(text, font, parent);
    // Mouse hit testing passes over the label, so a press on the text of an account row lands on
    // the row button beneath it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Inside a button a label would take the button's text role, not the colour given here.
    label->setForegroundRole(QPalette::WindowText);
    ui_kit::setLabelColour(label, colour);
    return label;
}

// One trading account of the switch: icon, type and number, balance, and the check when it is
// the selected one.
class SwitchAccountRow : public QAbstractButton {
public:
    // `selected` is fixed for the life of the row: the icon's colour, both text colours and the
    // check are settled here. A change of selection therefore needs new rows, which
    // AccountSwitchSheet::rebuild() makes.
    SwitchAccountRow(const QJsonObject& account, bool selected, QWidget* parent)
        : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(accountRowHeight);
        const AppColors& c = AppColors::current();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 0, 16, 0);
        row->setSpacing(12);
        auto* icon = new SheetIconView(
            SheetIcon::lineChart, 22,
            [selected](const AppColors& cs) { return selected ? cs.positive : cs.textSecondary; },
            this);
        icon->setObjectName(selected ? QStringLiteral("selectedIcon") : QStringLiteral("icon"));
        row->addWidget(icon);
        auto* title = switchText(accountSwitchTitle(account), AppTheme::font(14, QFont::DemiBold),
                                 selected ? c.textPrimary : c.textSecondary, this);
        title->setObjectName(QStringLiteral("accountTitle"));
        // The title takes all the spare width, which pushes the balance and the check to the far
        // edge.
        row->addWidget(title, 1);
        auto* balance = switchText(accountBalanceText(account), AppTheme::font(13, QFont::DemiBold),
                                   selected ? c.positive : c.textSecondary, this);
        balance->setObjectName(QStringLiteral("accountBalance"));
        row->addWidget(balance);
        if (selected) {
            auto* check = new SheetIconView(
                SheetIcon::checkCircle, 20,
                [](const AppColors&) { return QColor::fromRgba(switchCheckGreen); }, this);
            check->setObjectName(QStringLiteral("selectedCheck"));
            row->addWidget(check);
        }
    }

protected:
    // QAbstractButton leaves paintEvent() pure virtual, so it has to be defined. It is empty
    // because the child labels and icons draw the whole row.
    void paintEvent(QPaintEvent*) override {}
};

// The look of an inbox item by its type.
struct InboxKind {
    SheetIcon icon;
    // A function of the palette, not a colour: the card calls it at paint time, so a theme change
    // needs no new InboxKind.
    ui_kit::ColorOf colour;
};

// The type is matched exactly, with case, so "Trade" would not match "trade". Anything else falls
// through to the orange bell; that includes "alert", the type InboxCard puts in for a record
// without one.
InboxKind inboxKind(const QString& type) {
    if (type == QLatin1String("trade"))
        return {SheetIcon::upDownArrows,
                [](const AppColors&) { return QColor::fromRgba(inboxBlueAccent); }};
    if (type == QLatin1String("deposit"))
        return {SheetIcon::arrowDown, [](const AppColors& c) { return c.positive; }};
    if (type == QLatin1String("withdraw"))
        return {SheetIcon::arrowUp, [](const AppColors&) { return QColor::fromRgba(inboxOrange); }};
    if (type == QLatin1String("system"))
        return {SheetIcon::info, [](const AppColors& c) { return c.textSecondary; }};
    return {SheetIcon::bellRinging, [](const AppColors&) { return QColor::fromRgba(inboxOrange); }};
}

// One inbox item: the type's icon in a tinted circle, the title over the body, the age.
class InboxCard : public QWidget {
public:
    InboxCard(const InboxItemRecord& item, const QDateTime& now, QWidget* parent)
        : QWidget(parent)
        , kind_(inboxKind(
              json::textOf(item, {QStringLiteral("type")}).value_or(QStringLiteral("alert")))) {
        title_ = json::textOf(item, {QStringLiteral("title")}).value_or(QString());
        body_ = json::textOf(item, {QStringLiteral("body")}).value_or(QString());
        // The age is worked out once from the `now` handed in and kept as text. It does not
        // advance while the card is on screen; a rebuild of the sheet makes a new card with a new
        // age.
        age_ = timeAgo(inboxTime(item, now), now);
        setFixedHeight(72);
        // The palette is read inside paintEvent(), so a repaint is all a theme change needs. The
        // overload has to be named because QWidget::update has several.
        connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }
    QString age() const { return age_; }
    QString title() const { return title_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = AppColors::current();
        const Qt::LayoutDirection dir = layoutDirection();
        // The background leaves 3 pixels free above and below, so of the widget's 72 pixels the
        // card fills 66.
        const QRect card = rect().adjusted(0, 3, 0, -3);
        p.setPen(Qt::NoPen);
        p.setBrush(c.raisedBackground);
        p.drawRoundedRect(QRectF(card), 10, 10);
        const QColor colour = kind_.colour(c);
        // Positions are worked out as for left to right and then mirrored by visualRect(). In a
        // card 300 wide the circle starts at x 12, or at 300 - 12 - 36 = 252 for right to left;
        // its top is (72 - 36) / 2 = 18.
        const QRect circle =
            QStyle::visualRect(dir, rect(), QRect(12, (height() - 36) / 2, 36, 36));
        p.setBrush(withOpacity(colour, 0.12));
        p.drawEllipse(circle);
        // An inset of 9 on every side leaves an 18 pixel icon within the 36 pixel circle.
        paintSheetIcon(p, kind_.icon, QRectF(circle).adjusted(9, 9, -9, -9), colour);

        // The age is measured before the title, because its width decides how much room the title
        // gets.
        const QFont ageFont = rowFont(11, 400, this);
        const int ageW = QFontMetrics(ageFont).horizontalAdvance(age_) + 2;
        const QRect ageBox =
            QStyle::visualRect(dir, rect(), QRect(width() - 12 - ageW, 14, ageW, 16));
        p.setFont(ageFont);
        p.setPen(c.textSecondary);
        p.drawText(ageBox, Qt::AlignCenter, age_);

        const int textX = 12 + 36 + 12;
        // The title ends 8 pixels before the age. With a width of 320 and an age box of 50 that is
        // 320 - 60 - 12 - 50 - 8 = 190. A very narrow card would give a negative width, hence the
        // floor of 0.
        const int textW = std::max(0, width() - textX - 12 - ageW - 8);
        // The side is already chosen from the layout direction. AlignAbsolute keeps Qt from
        // mirroring it a second time, which would put right-to-left text on the left.
        const int align = int((dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
                              Qt::AlignAbsolute | Qt::AlignVCenter);
        const QFont titleFont = rowFont(13, 600, this);
        p.setFont(titleFont);
        p.setPen(c.textPrimary);
        p.drawText(QStyle::visualRect(dir, rect(), QRect(textX, 14, textW, 18)), align,
                   QFontMetrics(titleFont).elidedText(title_, Qt::ElideRight, textW));
        const QFont bodyFont = rowFont(12, 400, this);
        p.setFont(bodyFont);
        p.setPen(c.textSecondary);
        // The body lies below the age and so gets its width and the gap back: 190 + 50 + 8 = 248
        // in the example above, ending 12 pixels before the edge of the 320.
        p.drawText(QStyle::visualRect(dir, rect(), QRect(textX, 36, textW + ageW + 8, 18)), align,
                   QFontMetrics(bodyFont).elidedText(body_, Qt::ElideRight, textW + ageW + 8));
    }

private:
    InboxKind kind_;
    QString title_;
    QString body_;
    QString age_;
};

// A text button in one colour.
class InboxTextButton : public QAbstractButton {
public:
    InboxTextButton(const QString& text, const QColor& colour, QWidget* parent)
        : QAbstractButton(parent)
        , colour_(colour) {
        setText(text);
        setFont(AppTheme::font(13, QFont::DemiBold));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    // A widget without a layout has no size hint of its own, so the header's layout needs this
    // one. The 16 extra pixels leave 8 on either side of the centred text.
    QSize sizeHint() const override {
        return {QFontMetrics(font()).horizontalAdvance(text()) + 16, 32};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(colour_);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor colour_;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Account switch

AccountSwitchSheet::AccountSwitchSheet(QWidget* parent)
    : QWidget(parent) {
    // The title and the body_ layout are made once and stay. What changes with the data lives in
    // the single widget shown_, which rebuild() replaces as a whole.
    setObjectName(QStringLiteral("accountSwitchSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(8);
    auto* title = switchText(i18n::tr("switch_account"), AppTheme::font(16, QFont::Bold),
                             AppColors::current().textPrimary, this);
    title->setContentsMargins(16, 0, 16, 4);
    column->addWidget(title);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(body_);

    auto& scope = state::ProviderScope::current();
    // Either provider leads to the same rebuild(), which reads both again and ignores the value
    // handed to the callback. The constructor does not call rebuild() itself, and the accessors
    // below allow for shown_ still being null.
    scope.watch(userAccountsProvider, this,
                [this](const state::AsyncValue<QJsonArray>&) { rebuild(); });
    scope.watch(selectedAccountProvider, this, [this](qint64) { rebuild(); });
}

// Shows one of four states, tested in this order: a failure with nothing to show, a wait for the
// first list, a list without switchable accounts, and the rows. The order matters because the
// later steps rely on a value being there.
void AccountSwitchSheet::rebuild() {
    auto& scope = state::ProviderScope::current();
    const auto accounts = scope.read(userAccountsProvider);
    const qint64 selected = scope.read(selectedAccountProvider);
    if (shown_) {
        // The old content is hidden at once so that it takes no room beside the new one, but
        // deleted later: selecting an account from a row's click can lead back here while that row
        // is still handling the click.
        shown_->hide();
        shown_->deleteLater();
    }
    shown_ = new QWidget(this);
    auto* column = new QVBoxLayout(shown_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    body_->addWidget(shown_);

    // A failed read with a list from before keeps showing that list.
    if (accounts.hasError() && !accounts.isLoading && !accounts.hasValue()) {
        auto* error = switchText(QStringLiteral("Error"), AppTheme::font(13),
                                 QColor::fromRgba(switchErrorRed), shown_);
        error->setObjectName(QStringLiteral("accountsMessage"));
        error->setContentsMargins(16, 8, 16, 8);
        column->addWidget(error);
        return;
    }
    // A retry after a failure also ends up here. With an error, isLoading set and no value, the
    // test above does not match, so the spinner replaces the error text.
    if (!accounts.hasValue()) {
        auto* box = new QWidget(shown_);
        box->setObjectName(QStringLiteral("accountsLoading"));
        box->setFixedHeight(60);
        auto* centre = new QHBoxLayout(box);
        centre->addWidget(new Spinner(22, 2, box), 0, Qt::AlignCenter);
        column->addWidget(box);
        return;
    }
    // The data is dereferenced only at this point, after both branches without a value have
    // returned.
    const QList<QJsonObject> trading = switchableAccounts(*accounts.data);
    if (trading.isEmpty()) {
        auto* none = switchText(QStringLiteral("No trading accounts"), AppTheme::font(13),
                                QColor::fromRgba(switchGrey), shown_);
        none->setObjectName(QStringLiteral("accountsMessage"));
        none->setContentsMargins(16, 8, 16, 8);
        column->addWidget(none);
        return;
    }
    for (const QJsonObject& account : trading) {
        // An id that is absent or does not read counts as 0. The highlight, the row's name and the
        // selection all use this same number.
        const qint64 id = json::integerOf(account, {QStringLiteral("id")}).value_or(0);
        auto* row = new SwitchAccountRow(account, id == selected, shown_);
        // The name doubles as the row's key: row() searches for it and shownIds() reads the number
        // back out of it, so the "account:" form must stay the same in all three places.
        row->setObjectName(QStringLiteral("account:") + QString::number(id));
        connect(row, &QAbstractButton::clicked, this, [this, id] {
            // select() informs the watchers of the provider, and one of them may destroy this
            // sheet. The guarded pointer tells afterwards whether the sheet still exists before it
            // is asked to close.
            QPointer<AccountSwitchSheet> self(this);
            state::ProviderScope::current().notifier(selectedAccountProvider).select(id);
            if (self)
                closeSheet();
        });
        column->addWidget(row);
    }
}

// Does nothing when the widget is not inside a bottom sheet.
void AccountSwitchSheet::closeSheet() {
    if (auto* sheet = ui_kit::BottomSheet::of(this))
        sheet->close();
}

// Reads the ids from the row names, in the order the rows were made: "account:42" is split at the
// colon and gives 42. The error, loading and empty states hold no buttons and give an empty list.
QList<qint64> AccountSwitchSheet::shownIds() const {
    QList<qint64> ids;
    if (!shown_)
        return ids;
    for (auto* row : shown_->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        ids << row->objectName().section(QLatin1Char(':'), 1).toLongLong();
    return ids;
}

// Null before the first rebuild and for an id that has no row.
QAbstractButton* AccountSwitchSheet::row(qint64 id) const {
    return shown_ ? shown_->findChild<QAbstractButton*>(QStringLiteral("account:") +
                                                        QString::number(id))
                  : nullptr;
}

// The error and the "No trading accounts" text share one object name, so this returns whichever is
// shown, and an empty text while rows or the spinner are up.
QString AccountSwitchSheet::message() const {
    auto* label = shown_ ? shown_->findChild<QLabel*>(QStringLiteral("accountsMessage")) : nullptr;
    return label ? label->text() : QString();
}

// Answers from what is on screen, not from the provider: a reload that keeps an earlier list
// visible is not reported as loading.
bool AccountSwitchSheet::isLoading() const {
    return shown_ && shown_->findChild<QWidget*>(QStringLiteral("accountsLoading"));
}

// ---------------------------------------------------------------------------------------------
// Inbox

InboxSheet::InboxSheet(std::function<void()> changed, QWidget* parent)
    : QWidget(parent)
    , changed_(std::move(changed)) {
    // `changed` may be empty and is tested before every call. clearAll_ and body_ have to exist
    // before the rebuild() at the end, which uses both.
    setObjectName(QStringLiteral("inboxSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(switchText(QStringLiteral("Notifications"), AppTheme::font(16, QFont::Bold),
                                 AppColors::current().textPrimary, this),
                      1);
    clearAll_ = new InboxTextButton(i18n::tr("clear_all"), QColor::fromRgba(inboxRedAccent), this);
    clearAll_->setObjectName(QStringLiteral("clearAll"));
    // The service is cleared first, so the callback and the rebuild both read the inbox as it is
    // afterwards.
    connect(clearAll_, &QAbstractButton::clicked, this, [this] {
        NotificationService::instance().clearAll();
        if (changed_)
            changed_();
        rebuild();
    });
    header->addWidget(clearAll_);
    column->addLayout(header);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(body_, 1);
    rebuild();
}

// Takes one copy of the items and builds the body from it. Nothing in this class watches the
// service, so the cards show the inbox as of the last rebuild, and code that changes it from here
// has to call this again.
void InboxSheet::rebuild() {
    const QList<InboxItemRecord> items = NotificationService::instance().items();
    clearAll_->setVisible(!items.isEmpty());
    if (shown_) {
        shown_->hide();
        shown_->deleteLater();
    }
    shown_ = new QWidget(this);
    shown_->setObjectName(QStringLiteral("inboxBody"));
    auto* column = new QVBoxLayout(shown_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    body_->addWidget(shown_, 1);
    const AppColors& c = AppColors::current();

    if (items.isEmpty()) {
        // This stretch and the one after the hint share the spare height, which centres the bell
        // and its texts vertically.
        column->addStretch(1);
        auto* bell = new SheetIconView(
            SheetIcon::bellOff, 48, [](const AppColors& cs) { return cs.textSecondary; }, shown_);
        column->addWidget(bell, 0, Qt::AlignHCenter);
        column->addSpacing(12);
        auto* none = switchText(i18n::tr("no_notifications"), AppTheme::font(15, QFont::DemiBold),
                                c.textPrimary, shown_);
        none->setObjectName(QStringLiteral("inboxEmpty"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
        auto* hint = switchText(QStringLiteral("Trade events & price alerts appear here"),
                                AppTheme::font(12), c.textSecondary, shown_);
        hint->setAlignment(Qt::AlignCenter);
        column->addWidget(hint);
        column->addStretch(1);
        return;
    }
    // One instant serves the whole list, so two items with the same time cannot show different
    // ages.
    const QDateTime now = QDateTime::currentDateTime();
    ui_kit::SwipeRow::Look look;
    look.background = [](const AppColors&) {
        return withOpacity(QColor::fromRgba(inboxRedAccent), 0.2);
    };
    look.icon = [](QPainter& p, const QRectF& box) {
        paintSheetIcon(p, SheetIcon::trash, box, QColor::fromRgba(inboxRedAccent));
    };
    // The same radius as the card's own background, so the corners agree.
    look.radius = 10;
    for (int i = 0; i < items.size(); ++i) {
        // A copy, because the handler below keeps it for longer than the local list lives, and
        // because the item, unlike its index, still identifies the card after the inbox has
        // changed.
        const InboxItemRecord item = items[i];
        auto* row = new ui_kit::SwipeRow(new InboxCard(item, now, nullptr), look, shown_);
        // Items may share a time, and one without a text time adds nothing to the name. The index
        // at the end keeps the names apart.
        row->setObjectName(QStringLiteral("noti_") + item.value(QStringLiteral("time")).toString() +
                           QLatin1Char('_') + QString::number(i));
        // The rebuild only schedules the old rows' deletion, so the row may finish its signal.
        connect(row, &ui_kit::SwipeRow::dismissed, this, [this, item] { removeShown(item); });
        column->addWidget(row);
    }
    // Takes up the height left below the last card, so a short list stays at the top.
    column->addStretch(1);
}

void InboxSheet::removeShown(const InboxItemRecord& item) {
    // The card's position may no longer be the item's: a new announcement or trade event put on
    // top while the sheet was open moves every item down.
    NotificationService& inbox = NotificationService::instance();
    // Suppose the sheet was built with A and B, and C has since been put on top: B was drawn at 1
    // but is now found at 2. A negative index means the item has already gone, and then nothing is
    // removed.
    const int index = findInboxItem(inbox.items(), item);
    if (index >= 0)
        inbox.remove(index);
    // Reported and rebuilt even when the item was no longer found, so the swiped card leaves the
    // sheet in either case.
    if (changed_)
        changed_();
    rebuild();
}

// The cards from top to bottom. Only the present shown_ is searched, so rows from an earlier
// rebuild that still await deletion are not returned.
QList<ui_kit::SwipeRow*> InboxSheet::cards() const {
    QList<ui_kit::SwipeRow*> rows;
    if (shown_) {
        for (auto* row : shown_->findChildren<ui_kit::SwipeRow*>(Qt::FindDirectChildrenOnly))
            rows << row;
    }
    return rows;
}

// Recognised by the label that rebuild() makes for an empty inbox alone.
bool InboxSheet::isShowingEmpty() const {
    return shown_ && shown_->findChild<QLabel*>(QStringLiteral("inboxEmpty"));
}

} // namespace markets
