/*
 * Shows a user's wallet transactions as cards that can be narrowed by type and by date range. A
 * provider loads the list for the signed-in user, and the page watches it and keeps the latest
 * state in value_. That state, selectedTab_ and dateRange_ are the inputs of rebuild(), and each
 * handler that changes one of them calls it afterwards. Header, pills and scroll area are built
 * once in the constructor, while rebuild() swaps the single widget below the pills. Type and date
 * filtering works on the loaded list and starts no new request.
 */
#include "screens/wallet/transaction_history_screen.h"

#include "app/app_theme.h"
#include "providers/auth_provider.h"
#include "screens/wallet/wallet_accounts.h"
#include "screens/wallet/wallet_icons.h"
#include "screens/wallet/withdrawal_widgets.h"
#include "services/api_service.h"
#include "state/future_refresh.h"
#include "widgets/date_range_picker.h"
#include "widgets/modal_dialogs.h"
#include "widgets/page_header.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/spinner.h"
#include "widgets/themed_label.h"
#include "widgets/ui_kit.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using wallet::TxTone;

// A fixed colour and not a theme slot, so txToneColor() wraps it in a function that ignores the
// colours it is given.
const QColor kPendingOrange(0xFFFF9800u);

using ui_kit::slotColor;

// Returns a function of the colours instead of a colour, so that a widget can work out its tone
// again from another set of theme colours.
ui_kit::ColorOf txToneColor(TxTone tone) {
    switch (tone) {
    case TxTone::positive:
        return slotColor(&AppColors::positive);
    case TxTone::negative:
        return slotColor(&AppColors::negative);
    case TxTone::info:
        return slotColor(&AppColors::info);
    case TxTone::textPrimary:
        return slotColor(&AppColors::textPrimary);
    case TxTone::textSecondary:
        return slotColor(&AppColors::textSecondary);
    case TxTone::pending:
        // Leaves the switch for the shared return below, so a value outside the enumerators would
        // also be drawn in the pending colour.
        break;
    }
    return [](const AppColors&) { return kPendingOrange; };
}

wallet::Glyph txGlyphOf(wallet::TxIcon icon) {
    switch (icon) {
    case wallet::TxIcon::arrowDown:
        return wallet::Glyph::arrowDown;
    case wallet::TxIcon::arrowUp:
        return wallet::Glyph::arrowUp;
    case wallet::TxIcon::swap:
        return wallet::Glyph::swapHorizontal;
    case wallet::TxIcon::question:
        break;
    }
    return wallet::Glyph::questionCircle;
}

ThemedLabel* historyText(const QString& value, ui_kit::ColorOf color, int px, QFont::Weight weight,
                         QWidget* parent) {
    return new ThemedLabel(value, std::move(color), AppTheme::font(px, weight), parent);
}

// One line of text cut with an ellipsis when it does not fit.
class ElidedLine : public ThemedLabel {
public:
    ElidedLine(const QString& text, ui_kit::ColorOf color, const QFont& font, QWidget* parent)
        : ThemedLabel(text, std::move(color), font, parent)
        , full_(text) {
        // The layout ignores the text's natural width and may make the line narrower than its
        // text. Otherwise a long subtitle would push the card wider instead of being cut.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    QString fullText() const { return full_; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        // Cuts from full_ and not from the current text, which may already be shortened, so
        // widening the line brings the lost characters back.
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
        ThemedLabel::resizeEvent(event);
    }

private:
    QString full_;
};

// A type pill: filled with the accent and labelled in white while selected, outlined in the
// border colour and labelled in the secondary text colour otherwise.
class TypePill : public QAbstractButton {
public:
    TypePill(const QString& label, QWidget* parent)
        : QAbstractButton(parent) {
        setText(label);
        setCheckable(true);
        // The pills do not manage each other. selectTab() sets the checked state of the whole row.
        setAutoExclusive(false);
        setFont(AppTheme::font(13, QFont::DemiBold));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(34);
        // The colours are looked up while painting, so a theme change needs just a repaint.
        // qOverload picks the update() without arguments.
        connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }
    QSize sizeHint() const override {
        // Leaves 16 pixels on each side of the label: text 40 wide gives a pill of 72. The height
        // matches the fixed one set above.
        return {QFontMetrics(font()).horizontalAdvance(text()) + 32, 34};
    }
    QColor textColor() const {
        return isChecked() ? QColor(Qt::white) : AppColors::current().textSecondary;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A 1-pixel pen is centred on the path, so half a pixel of inset keeps the outline whole
        // inside the widget and sharp on the pixel grid.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.accent);
        } else {
            p.setPen(QPen(c.border, 1));
            p.setBrush(Qt::NoBrush);
        }
        // A radius of half the height makes the ends round: 34 less the inset leaves 33, so 16.5.
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setPen(textColor());
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The user is taken by value because a coroutine can run on after its caller's expression has
// ended, when a reference might point to nothing. Without a user the result is an empty list and
// no request is sent.
QCoro::Task<QJsonArray> loadTransactions(std::optional<QJsonObject> user) {
    if (!user)
        co_return QJsonArray();
    // Read leniently like every id of the funds pages: 5 and "5" are the same user.
    const qint64 userId = wallet::wholeNumberOf(user->value(QStringLiteral("id")));
    qInfo().noquote() << "[transaction_history] loading for user" << userId;
    QJsonArray transactions = co_await ApiService::instance().getWalletTransactions(userId);
    qInfo().noquote() << "[transaction_history] received" << transactions.size() << "transactions";
    co_return transactions;
}

} // namespace

const state::FutureProvider<QJsonArray> transactionHistoryProvider(
    QStringLiteral("transactionHistoryProvider"),
    [](state::Ref& ref) { return loadTransactions(ref.watch(authProvider).dbUser); },
    state::Lifetime::autoDispose);

// Builds the lasting parts from top to bottom and starts watching the provider at the end. What
// lies inside stateColumn_ is left to rebuild().
TransactionHistoryScreen::TransactionHistoryScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("transactionHistoryScreen"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* header = new ui_kit::PageHeader(QStringLiteral("History"), this);
    header->setObjectName(QStringLiteral("historyHeader"));
    auto* calendar = new wallet::GlyphButton(wallet::Glyph::calendar, 22, 44,
                                             slotColor(&AppColors::textPrimary), header);
    calendar->setObjectName(QStringLiteral("pickRange"));
    // rebuild() casts this member back to wallet::GlyphButton to recolour it, so it must not be
    // given another kind of button.
    calendarButton_ = calendar;
    connect(calendar, &QAbstractButton::clicked, this, [this] { pickDateRange(); });
    auto* clear = new wallet::GlyphButton(wallet::Glyph::close, 22, 44,
                                          slotColor(&AppColors::negative), header);
    clear->setObjectName(QStringLiteral("clearRange"));
    clearButton_ = clear;
    // No range is set at the start. From here on rebuild() decides whether the button shows.
    clear->hide();
    connect(clear, &QAbstractButton::clicked, this, [this] { clearRange(); });
    header->addAction(calendar);
    header->addAction(clear);
    page->addWidget(header);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("historyContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 0, 16);
    column->setSpacing(12);

    // The pills scroll sideways when they do not fit.
    auto* strip = new QScrollArea(content);
    strip->setObjectName(QStringLiteral("typePills"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    strip->setFixedHeight(36);
    strip->viewport()->setAutoFillBackground(false);
    auto* pills = new QWidget(strip);
    auto* pillRow = new QHBoxLayout(pills);
    pillRow->setContentsMargins(16, 0, 16, 0);
    pillRow->setSpacing(8);
    const QStringList& labels = wallet::transactionTabLabels();
    // The position of a label is also the tab number that selectTab() stores and
    // filterTransactions() receives, so the order of the labels carries meaning.
    for (int i = 0; i < labels.size(); ++i) {
        QAbstractButton* pill = buildTabPill(labels.at(i), i, pills);
        pillRow->addWidget(pill);
        pills_.append(pill);
    }
    // Takes up the spare width, so the pills stay together on the left when the strip is wider
    // than they need.
    pillRow->addStretch(1);
    strip->setWidget(pills);
    // setWidget turns the fill on, in the palette's window colour: a band across the light page.
    pills->setAutoFillBackground(false);
    column->addWidget(strip);

    stateColumn_ = new QVBoxLayout();
    stateColumn_->setContentsMargins(16, 0, 16, 0);
    stateColumn_->setSpacing(10);
    column->addLayout(stateColumn_, 1);

    // The refresh callback may be called when the page is already gone. The guarded pointer is
    // then null and the callback does nothing.
    QPointer<TransactionHistoryScreen> self(this);
    pull_ = new ui_kit::PullToRefresh(
        ui_kit::scroller(content, this),
        [self]() -> QCoro::Task<> {
            if (self)
                co_await self->refresh();
        },
        this);
    page->addWidget(pull_, 1);

    // This comes last because the callback runs rebuild(), which uses both header buttons and
    // stateColumn_. They must exist before a value can arrive.
    state::ProviderScope::current().watch(transactionHistoryProvider, this,
                                          [this](const state::AsyncValue<QJsonArray>& value) {
                                              value_ = value;
                                              rebuild();
                                          });
}

void TransactionHistoryScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::current().pageBackground);
}

void TransactionHistoryScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends a show event each time the page becomes visible again, so the flag limits the
    // automatic refresh to the first one.
    if (refreshedOnShow_)
        return;
    refreshedOnShow_ = true;
    // After the first frame: the list is always read again when the page opens.
    QMetaObject::invokeMethod(
        this,
        [] {
            qInfo().noquote() << "[transaction_history] page opened: refreshing";
            state::ProviderScope::current().invalidate(transactionHistoryProvider);
        },
        Qt::QueuedConnection);
}

// Finishes when refreshAndWait() does, so whoever awaits it can tell that the refresh is over. It
// does not touch value_, which is set by the watch callback.
QCoro::Task<> TransactionHistoryScreen::refresh() {
    qInfo().noquote() << "[transaction_history] pull to refresh";
    co_await state::refreshAndWait(transactionHistoryProvider);
}

QAbstractButton* TransactionHistoryScreen::buildTabPill(const QString& label, int index,
                                                        QWidget* parent) {
    auto* pill = new TypePill(label, parent);
    pill->setObjectName(QStringLiteral("pill_") + label);
    // Marks the starting tab, since selectTab() runs for the first time on a click.
    pill->setChecked(index == selectedTab_);
    connect(pill, &QAbstractButton::clicked, this, [this, index] { selectTab(index); });
    return pill;
}

void TransactionHistoryScreen::selectTab(int index) {
    selectedTab_ = index;
    // A click on the selected pill has already switched it off by the time this runs, so each pill
    // is set again, the clicked one included. That keeps exactly one checked for a valid index.
    for (int i = 0; i < pills_.size(); ++i)
        pills_.at(i)->setChecked(i == index);
    rebuild();
}

void TransactionHistoryScreen::clearRange() {
    dateRange_.reset();
    // The full list is still held in value_, so dropping the range needs just another pass of the
    // filter.
    rebuild();
}

// Opens the picker and waits for it as a coroutine, then stores the chosen range. While picker_ is
// set, a further click does nothing, so two pickers cannot be open for the page.
QCoro::Task<> TransactionHistoryScreen::pickDateRange() {
    if (picker_)
        co_return;
    QPointer<TransactionHistoryScreen> self(this);
    const QDate today = QDate::currentDate();
    // Reopens on the range in use, or on today alone when there is none.
    const ui_kit::DateSpan initial = dateRange_
                                         ? ui_kit::DateSpan{dateRange_->first, dateRange_->last}
                                         : ui_kit::DateSpan{today, today};
    picker_ = ui_kit::DateRangePicker::open(this, QDate(2020, 1, 1), today, initial);
    picker_->setObjectName(QStringLiteral("transactionRangePicker"));
    const QVariant result =
        co_await ui_kit::ModalOverlay::waitFinished(QPointer<ui_kit::ModalOverlay>(picker_.data()));
    // The page can be destroyed while the picker is open. No member may be touched after the await
    // before this test.
    if (!self)
        co_return;
    // A picker closed without a choice gives no DateSpan, and the earlier range stays. Without the
    // test, value() would return a default-made span and overwrite it.
    if (result.userType() != qMetaTypeId<ui_kit::DateSpan>())
        co_return;
    const auto span = result.value<ui_kit::DateSpan>();
    dateRange_ = wallet::DaySpan{span.first, span.last};
    rebuild();
}

// Places the widget a little above the middle: the spare height is split 1 to 2, so 300 spare
// pixels leave 100 above and 200 below. The layout makes the box the parent of `inner`, so
// deleting the box deletes both.
QWidget* TransactionHistoryScreen::centred(QWidget* inner) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    column->addWidget(inner, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return box;
}

QWidget* TransactionHistoryScreen::buildEmptyState() {
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("emptyState"));
    auto* column = new QVBoxLayout(inner);
    column->setSpacing(14);
    column->addWidget(new wallet::IconView(
                          wallet::Glyph::receipt, 56,
                          [](const AppColors& c) { return withOpacity(c.textSecondary, 0.5); },
                          inner),
                      0, Qt::AlignHCenter);
    column->addWidget(historyText(QStringLiteral("No transactions found"),
                                  slotColor(&AppColors::textSecondary), 15, QFont::Medium, inner),
                      0, Qt::AlignHCenter);
    return centred(inner);
}

QWidget* TransactionHistoryScreen::buildStatusBadge(const QString& status, QWidget* parent) {
    // The tone is worked out from the same status text that the badge shows, so text and colour
    // cannot drift apart.
    auto* badge = new wallet::TintBadge(status, txToneColor(wallet::statusTone(status)),
                                        AppTheme::font(10, QFont::DemiBold), parent);
    badge->setObjectName(QStringLiteral("statusBadge"));
    return badge;
}

// transactionCard() has already settled the texts, tones and icon, and this method just arranges
// them. The card starts without a parent, so the caller must put it into a layout.
QWidget* TransactionHistoryScreen::buildTransactionItem(const QJsonObject& transaction) {
    const wallet::TransactionCard values = wallet::transactionCard(transaction);
    auto* card = new ui_kit::Box(
        slotColor(&AppColors::cardBackground),
        [](const AppColors& c) { return withOpacity(c.border, 0.8); }, 14, nullptr);
    card->setObjectName(QStringLiteral("transactionCard"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);

    // Shared by the tile and its icon. The lambda below copies it, because the tile calls it long
    // after this function has returned.
    const ui_kit::ColorOf kindColor = txToneColor(values.iconTone);
    auto* tile =
        new ui_kit::Box([kindColor](const AppColors& c) { return withOpacity(kindColor(c), 0.12); },
                        [](const AppColors&) { return QColor(Qt::transparent); }, 12, card);
    tile->setFixedSize(44, 44);
    auto* icon = new wallet::IconView(txGlyphOf(values.icon), 22, kindColor, tile);
    icon->setObjectName(QStringLiteral("kindIcon"));
    icon->setProperty("glyph", int(txGlyphOf(values.icon)));
    // The tile has no layout, so the icon is centred by hand: (44 - 22) / 2 = 11. Change this
    // along with either size.
    icon->move(11, 11);
    row->addWidget(tile, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout();
    column->setSpacing(3);
    auto* title =
        historyText(values.title, slotColor(&AppColors::textPrimary), 14, QFont::Bold, card);
    title->setObjectName(QStringLiteral("transactionTitle"));
    column->addWidget(title);
    auto* subtitle = new ElidedLine(values.subtitle, slotColor(&AppColors::textSecondary),
                                    AppTheme::font(12), card);
    subtitle->setObjectName(QStringLiteral("transactionSubtitle"));
    // The label's own text may be cut by ElidedLine, so the whole subtitle is kept in a property
    // as well.
    subtitle->setProperty("fullText", values.subtitle);
    column->addWidget(subtitle);
    auto* date = historyText(
        values.date, [](const AppColors& c) { return withOpacity(c.textSecondary, 0.8); }, 11,
        QFont::Normal, card);
    date->setObjectName(QStringLiteral("transactionDate"));
    column->addWidget(date);
    // The middle column gets the spare width while the amount keeps its own, so on a narrow page
    // the subtitle is what gets shortened.
    row->addLayout(column, 1);

    auto* right = new QVBoxLayout();
    right->setSpacing(6);
    auto* amount =
        historyText(values.amount, txToneColor(values.amountTone), 15, QFont::Bold, card);
    amount->setObjectName(QStringLiteral("transactionAmount"));
    amount->setProperty("tone", int(values.amountTone));
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(amount, 0, Qt::AlignRight);
    right->addWidget(buildStatusBadge(values.status, card), 0, Qt::AlignRight);
    right->addStretch(1);
    row->addLayout(right);
    return card;
}

// Recolours the calendar, shows or hides the clear button, and then builds one new widget for the
// error, the list, the empty state or the spinner. body_ records which of the four is on display.
void TransactionHistoryScreen::rebuild() {
    const bool ranged = dateRange_.has_value();
    static_cast<wallet::GlyphButton*>(calendarButton_)
        ->setColor(ranged ? slotColor(&AppColors::info) : slotColor(&AppColors::textPrimary));
    clearButton_->setVisible(ranged);

    QWidget* next = nullptr;
    // A failure shows until a read succeeds; while a refresh runs the last list stays.
    if (value_.hasError()) {
        body_ = Body::error;
        auto* error = historyText(QStringLiteral("Error: ") + value_.error.value_or(QString()),
                                  slotColor(&AppColors::negative), 14, QFont::Normal, nullptr);
        error->setObjectName(QStringLiteral("historyError"));
        error->setWordWrap(true);
        error->setAlignment(Qt::AlignCenter);
        next = centred(error);
    } else if (value_.hasValue()) {
        // An empty result may come from the filters as well as from an empty history, and both
        // show the same empty state.
        const QJsonArray shown =
            wallet::filterTransactions(value_.value(), selectedTab_, dateRange_);
        if (shown.isEmpty()) {
            body_ = Body::empty;
            next = buildEmptyState();
        } else {
            body_ = Body::list;
            next = new QWidget;
            next->setObjectName(QStringLiteral("transactionList"));
            auto* list = new QVBoxLayout(next);
            list->setContentsMargins(0, 0, 0, 0);
            list->setSpacing(10);
            for (const QJsonValue& transaction : shown)
                list->addWidget(buildTransactionItem(transaction.toObject()));
            // Keeps a short list at the top instead of spreading its cards over the page.
            list->addStretch(1);
        }
    } else {
        body_ = Body::spinner;
        // Reached when there is neither an error nor a value, as before the first read has ended.
        auto* spinner = new Spinner(28, 2.5, nullptr);
        spinner->setObjectName(QStringLiteral("historySpinner"));
        next = centred(spinner);
    }
    if (stateView_) {
        // deleteLater() waits for the event loop. Hiding the old view first takes it out of the
        // layout's reckoning, so the old and new views do not share the space meanwhile.
        stateView_->hide();
        stateView_->deleteLater();
    }
    stateView_ = next;
    // Adding it to the layout also gives the parentless widget its owner, and the stretch lets
    // centred() content use the full height.
    stateColumn_->addWidget(stateView_, 1);
}
