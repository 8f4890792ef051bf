/*
 * Shows the user's withdrawal addresses as cards and lets the user add, copy or remove one, or
 * have its confirmation email sent again. load() sets loading_, error_ and addresses_ around the
 * server read; view() derives one of four states from them, and rebuild() replaces the whole body
 * to match. The actions are coroutines that check a QPointer to the screen after each wait,
 * because the page can be closed meanwhile. Adding and removing can also end without a known
 * result: then the list is read again first, and followUnknown() reports the end of that attempt
 * by its key.
 */
#include "screens/wallet/withdrawal_addresses_screen.h"

#include "app/app_theme.h"
#include "app/translations.h"
#include "platform/clipboard.h"
#include "screens/wallet/withdrawal_values.h"
#include "screens/wallet/withdrawal_widgets.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "widgets/bottom_sheet.h"
#include "widgets/modal_dialogs.h"
#include "widgets/page_header.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"
#include "widgets/themed_label.h"
#include "widgets/ui_kit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

using ui_kit::ColorOf;
using wallet::AddressState;
using wallet::Glyph;

namespace {

const QColor kAddrReviewAmber(0xFFFFC107u);

using ui_kit::slotColor;

ThemedLabel* addrLabel(const QString& value, ColorOf color, const QFont& font, QWidget* parent) {
    return new ThemedLabel(value, std::move(color), font, parent);
}

// The colour is a function of the theme, but the text is already translated when the struct is
// filled. A language change therefore needs the cards built again, which changeEvent() does
// through rebuild().
struct AddrStateLook {
    ColorOf color;
    Glyph glyph;
    QString text;
};

AddrStateLook addrStateLook(const QJsonObject& address) {
    const AddressState state = wallet::addressStateOf(address);
    const QString key = QString::fromLatin1(wallet::addressStateKey(state));
    switch (state) {
    case AddressState::approved:
        return {slotColor(&AppColors::positive), Glyph::checkCircle, i18n::tr(key)};
    case AddressState::pendingReview:
        return {[](const AppColors&) { return kAddrReviewAmber; }, Glyph::hourglass, i18n::tr(key)};
    case AddressState::pendingEmail:
        return {slotColor(&AppColors::accent), Glyph::unreadLetter, i18n::tr(key)};
    case AddressState::rejected:
        return {slotColor(&AppColors::negative), Glyph::crossCircle, i18n::tr(key)};
    case AddressState::expired:
        return {slotColor(&AppColors::textSecondary), Glyph::timerOff, i18n::tr(key)};
    // A status outside the named states falls out of the switch and is shown as the server's own
    // text with a question mark, so the user still sees something. Without a default label the
    // compiler can warn when a new state has no case.
    case AddressState::other:
        break;
    }
    return {slotColor(&AppColors::textSecondary), Glyph::questionCircle,
            wallet::addressText(address, QStringLiteral("status"))};
}

// The card of one address: a rounded card background with a border outline.
class AddrCard : public QWidget {
public:
    explicit AddrCard(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("addressCard"));
        // paintEvent() looks the colours up each time, so a repaint is enough after a theme change
        // and nothing has to be stored.
        connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(c.cardBackground);
        p.setPen(QPen(c.border, 1));
        // A 1 pixel pen is centred on its path. Moved in by half a pixel, the line fills the
        // outermost pixel row; without that, half of it would fall outside the widget and be cut.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
};

// The floating extended button: a plus and the text in white on the accent, with a shadow.
class AddrFab : public QAbstractButton {
public:
    explicit AddrFab(QWidget* parent)
        : QAbstractButton(parent) {
        setObjectName(QStringLiteral("addAddressFab"));
        setFont(AppTheme::font(14, QFont::DemiBold));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }
    QSize sizeHint() const override {
        // Across: 16 before the icon, 20 for it, 8 between, the text, 20 after, and 6 for the
        // shadow margins. A text 90 wide gives 160 by 62, of which paintEvent() fills 154 by 56
        // with the body.
        return {16 + 20 + 8 + QFontMetrics(font()).horizontalAdvance(text()) + 20 + 6, 56 + 6};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF body = QRectF(rect()).adjusted(3, 1, -3, -5);
        p.setPen(Qt::NoPen);
        // Three faint layers, the lowest and widest first, overlap so the shadow is darker close
        // to the body. The body is painted afterwards and covers their middle.
        for (int i = 3; i > 0; --i) {
            p.setBrush(QColor(0, 0, 0, 18));
            p.drawRoundedRect(body.translated(0, i).adjusted(-i * 0.5, 0, i * 0.5, 0), 16, 16);
        }
        const QColor accent = AppColors::current().accent;
        p.setBrush(isDown() ? accent.darker(115) : accent);
        p.drawRoundedRect(body, 16, 16);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
        // Centres icon, gap and text as one group. With the body 154 wide from x = 3 and a text of
        // 90, the group is 118 wide and left is 3 + 18 = 21: the icon stands at 21 and the text at
        // 49. Right to left, the text stands at 21 and the icon at 119.
        const qreal left = body.left() + (body.width() - (20 + 8 + textWidth)) / 2;
        const QRectF icon(rtl ? left + textWidth + 8 : left, body.center().y() - 10, 20, 20);
        wallet::paintGlyph(p, Glyph::plus, icon, Qt::white);
        p.setPen(Qt::white);
        p.setFont(font());
        p.drawText(QRectF(rtl ? left : left + 28, body.top(), textWidth + 1, body.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

// A filled button with a plus icon and white text on the accent (the empty state's).
QAbstractButton* addrAccentButton(const QString& text, QWidget* parent) {
    ui_kit::SpinnerButton::Look look;
    look.height = 44;
    look.radius = 12;
    look.font = AppTheme::font(14, QFont::DemiBold);
    // The text is measured without the plus sign and spaces put in front of it below, so the extra
    // 48 has to hold that prefix as well as the side margins.
    look.sizeHint = QSize(QFontMetrics(look.font).horizontalAdvance(text) + 48, 44);
    auto* button = new ui_kit::SpinnerButton(look, parent);
    button->setText(QStringLiteral("+  ") + text);
    return button;
}

} // namespace

// ---------------------------------------------------------------------------------------------

WithdrawalAddressesScreen::WithdrawalAddressesScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("withdrawalAddressesScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new ui_kit::PageHeader(i18n::tr("withdrawal_addresses"), this);
    auto* refresh = new wallet::GlyphButton(Glyph::refresh, 22, 44,
                                            slotColor(&AppColors::textPrimary), header_);
    refresh->setObjectName(QStringLiteral("refreshAddresses"));
    // The returned task is not awaited. A QCoro task starts at once and runs on after the object
    // is dropped, so calling load() is enough here and in the other places that ignore its result.
    connect(refresh, &QAbstractButton::clicked, this, [this] { load(); });
    header_->addAction(refresh);
    column->addWidget(header_);

    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("addressList"));
    column_ = new QVBoxLayout(content_);
    // The 80 at the bottom lets the last card scroll clear of the floating button, which is 62
    // high and placed 13 above the edge, 75 in all.
    column_->setContentsMargins(16, 8, 16, 80);
    column_->setSpacing(12);
    QPointer<WithdrawalAddressesScreen> self(this);
    ui_kit::PullToRefresh::Look pullLook;
    pullLook.spinnerColor = slotColor(&AppColors::accent);
    pull_ = new ui_kit::PullToRefresh(
        ui_kit::scroller(content_, this),
        [self]() -> QCoro::Task<> {
            if (self)
                co_await self->load();
        },
        pullLook, this);
    column->addWidget(pull_, 1);

    auto* fab = new AddrFab(this);
    fab->setText(i18n::tr("add_address"));
    connect(fab, &QAbstractButton::clicked, this, [this] { showAddDialog(); });
    addButton_ = fab;
    addButton_->hide();

    // By now pull_ and addButton_ must exist: rebuild() reads the height of the first while
    // loading, and shows, hides and places the second.
    rebuild();
    load();
}

WithdrawalAddressesScreen::~WithdrawalAddressesScreen() = default;

// The order of the tests is the rule: loading hides an old error, and an error hides the list even
// though addresses_ may still hold entries. An empty error_ stands for no error.
WithdrawalAddressesScreen::View WithdrawalAddressesScreen::view() const {
    if (loading_)
        return View::loading;
    if (!error_.isEmpty())
        return View::error;
    return addresses_.isEmpty() ? View::empty : View::list;
}

void WithdrawalAddressesScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::current().pageBackground);
}

void WithdrawalAddressesScreen::resizeEvent(QResizeEvent*) {
    placeAddButton();
}

// Texts are translated when the widgets are made, so a new language means setting the two lasting
// ones, the title and the floating button's text, and building the rest anew. rebuild() ends in
// placeAddButton(), which fits the button to its new text width.
void WithdrawalAddressesScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        header_->setTitle(i18n::tr("withdrawal_addresses"));
        static_cast<QAbstractButton*>(addButton_)->setText(i18n::tr("add_address"));
        rebuild();
    }
    if (event->type() == QEvent::LayoutDirectionChange)
        placeAddButton();
    QWidget::changeEvent(event);
}

void WithdrawalAddressesScreen::placeAddButton() {
    const QSize size = addButton_->sizeHint();
    // The button's own margin of 3 adds to the 13, so its visible edge stands 16 from the side, in
    // line with the cards. On a page 400 wide with a button of 160, x is 227 and the body ends at
    // 384.
    const int x = layoutDirection() == Qt::RightToLeft ? 13 : width() - size.width() - 13;
    addButton_->setGeometry(x, height() - size.height() - 13, size.width(), size.height());
    addButton_->raise();
}

void WithdrawalAddressesScreen::snack(const QString& message, const QColor& color, int durationMs,
                                      QObject* owner) {
    // Clears first, so a new message takes the place of the one on screen. Of the callers here,
    // only followUnknown() passes an owner.
    SnackBar::clear(this);
    SnackBar::Options options{color, durationMs};
    options.owner = owner;
    SnackBar::show(this, message, options);
}

// Called after the list has been read again, for an attempt whose result did not come. key names
// that attempt, action is the wording for the message while it is open, and doneText is what a
// late success shows.
void WithdrawalAddressesScreen::followUnknown(const QByteArray& key, const QString& action,
                                              const QString& doneText) {
    ActionKeys& keys = ActionKeys::instance();
    // An attempt that ended while the list was read again is told at once by whenSettled.
    if (keys.isOpen(key))
        snack(outcome::stillUnknown(action), AppColors::current().textPrimary,
              outcome::stillUnknownMs, this);
    keys.whenSettled(this, key, [this, doneText](ActionKeys::Settled how, const QString& message) {
        switch (how) {
        case ActionKeys::Settled::done:
            snack(doneText, AppColors::current().positive);
            break;
        case ActionKeys::Settled::refused:
            snack(outcome::shownText(message, outcome::Cut::colonOnly),
                  AppColors::current().negative, 4000);
            break;
        // Neither result gets a message of its own; the standing one is taken away, and the list
        // read below shows how things are.
        case ActionKeys::Settled::notSent:
        case ActionKeys::Settled::unknown:
            SnackBar::clear(this);
            break;
        }
        load();
    });
}

// Runs in two halves around the wait. First it shows the loading state with the old error gone;
// after the wait it stores the outcome and builds the body once more. A failed read is kept as
// text in error_ and not thrown, so callers get no error to handle.
QCoro::Task<> WithdrawalAddressesScreen::load() {
    loading_ = true;
    error_.clear();
    rebuild();
    QPointer<WithdrawalAddressesScreen> self(this);
    QJsonArray list;
    QString failure;
    bool failed = false;
    try {
        list = co_await ApiService::instance().getMyWithdrawalAddresses();
    } catch (const std::exception& e) {
        failed = true;
        failure = wallet::cleanedFailure(e);
    }
    // When the page is gone this returns quietly, so callers that await load() have to test their
    // own pointer again.
    if (!self)
        co_return;
    loading_ = false;
    // A failed read leaves addresses_ as it was, which is why the add button can stay visible over
    // the error view.
    if (failed)
        error_ = failure;
    else
        addresses_ = list;
    rebuild();
}

// ---------------------------------------------------------------------------------------------
// Body

void WithdrawalAddressesScreen::rebuild() {
    // The old widgets are deleted later and not at once because rebuild() can run inside a click
    // of one of them: Retry calls load(), which comes here before the click handler has returned.
    // Hiding them takes them off the screen until then. Stretch items have no widget, so only the
    // item itself is deleted.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    switch (view()) {
    case View::loading:
        column_->addWidget(loadingState(), 1);
        break;
    case View::error:
        column_->addWidget(errorState(), 1);
        break;
    case View::empty:
        column_->addWidget(emptyState());
        column_->addStretch(1);
        break;
    case View::list:
        for (const QJsonValue& address : addresses_)
            column_->addWidget(addressCard(address.toObject()));
        column_->addStretch(1);
        break;
    }
    // Also during a reload and after a failed one, as long as there is a list.
    addButton_->setVisible(!addresses_.isEmpty());
    placeAddButton();
}

QWidget* WithdrawalAddressesScreen::loadingState() {
    auto* view = new QWidget(content_);
    view->setObjectName(QStringLiteral("addressesLoading"));
    auto* column = new QVBoxLayout(view);
    auto* spinner = new Spinner(28, 2.5, view);
    spinner->setColor(AppColors::current().accent);
    column->addWidget(spinner, 0, Qt::AlignCenter);
    // Fills the visible area less 100, with 200 as the floor: a pull area of 700 gives 600, one of
    // 250 gives 200. The constructor's first load() comes before layout, when the height is not
    // yet the real one.
    view->setMinimumHeight(std::max(200, pull_->height() - 100));
    return view;
}

QWidget* WithdrawalAddressesScreen::errorState() {
    auto* view = new QWidget(content_);
    view->setObjectName(QStringLiteral("addressesError"));
    auto* column = new QVBoxLayout(view);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(
        new wallet::IconView(Glyph::errorCircle, 48, slotColor(&AppColors::negative), view), 0,
        Qt::AlignHCenter);
    auto* message =
        addrLabel(error_, slotColor(&AppColors::textSecondary), AppTheme::font(14), view);
    message->setObjectName(QStringLiteral("errorMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    column->addWidget(message);
    auto* retry = new wallet::TextIconButton(Glyph::refresh, i18n::tr("retry"),
                                             slotColor(&AppColors::accent), true, view);
    retry->setObjectName(QStringLiteral("retryButton"));
    connect(retry, &QAbstractButton::clicked, this, [this] { load(); });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    view->setMinimumHeight(std::max(240, pull_->height() - 100));
    return view;
}

QWidget* WithdrawalAddressesScreen::emptyState() {
    auto* view = new QWidget(content_);
    view->setObjectName(QStringLiteral("addressesEmpty"));
    // 70 % of the page high, inside the scrolling area, so pull to refresh still works.
    view->setFixedHeight(int(height() * 0.7));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(new wallet::IconView(
                          Glyph::wallet, 56,
                          [](const AppColors& c) { return withOpacity(c.textSecondary, 0.6); },
                          view),
                      0, Qt::AlignHCenter);
    auto* title = addrLabel(i18n::tr("no_addresses_yet"), slotColor(&AppColors::textPrimary),
                            AppTheme::font(17, QFont::Bold), view);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* hint = addrLabel(i18n::tr("add_first_address"), slotColor(&AppColors::textSecondary),
                           AppTheme::font(13), view);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addSpacing(8);
    auto* add = addrAccentButton(i18n::tr("add_address"), view);
    add->setObjectName(QStringLiteral("emptyAddButton"));
    connect(add, &QAbstractButton::clicked, this, [this] { showAddDialog(); });
    column->addWidget(add, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

// The handlers on the card capture their own copies of the address, its id or its full text. They
// do not look into addresses_, which a load() can replace while a dialog opened from the card is
// still in use.
QWidget* WithdrawalAddressesScreen::addressCard(const QJsonObject& address) {
    auto* card = new AddrCard(content_);
    card->setProperty("addressId", wallet::addressIdOf(address));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 8);
    column->setSpacing(10);

    // 1. Label and network, status chip.
    auto* top = new QHBoxLayout();
    top->setSpacing(8);
    auto* names = new QVBoxLayout();
    names->setSpacing(2);
    const QString name = wallet::addressText(address, QStringLiteral("label"));
    if (!name.isEmpty()) {
        auto* nameLabel = addrLabel(name, slotColor(&AppColors::textPrimary),
                                    AppTheme::font(15, QFont::DemiBold), card);
        nameLabel->setObjectName(QStringLiteral("addressLabel"));
        names->addWidget(nameLabel);
    }
    auto* network = addrLabel(wallet::networkLabel(wallet::addressText(address, "network")),
                              slotColor(&AppColors::textSecondary), AppTheme::font(12), card);
    network->setObjectName(QStringLiteral("addressNetwork"));
    names->addWidget(network);
    top->addLayout(names, 1);
    const AddrStateLook look = addrStateLook(address);
    auto* chip = new wallet::StatusChip(look.glyph, look.text, look.color, card);
    chip->setObjectName(QStringLiteral("statusChip"));
    top->addWidget(chip, 0, Qt::AlignTop);
    column->addLayout(top);

    // 2. The shortened address and its copy button.
    const QString full = wallet::addressText(address, QStringLiteral("address"));
    auto* tile = new ui_kit::Box(slotColor(&AppColors::pageBackground),
                                 slotColor(&AppColors::pageBackground), 10, card);
    auto* tileRow = new QHBoxLayout(tile);
    tileRow->setContentsMargins(12, 2, 2, 2);
    auto* shown = addrLabel(wallet::truncateAddress(full), slotColor(&AppColors::textPrimary),
                            wallet::monospaceFont(13), tile);
    shown->setObjectName(QStringLiteral("shortAddress"));
    tileRow->addWidget(shown, 1);
    auto* copy =
        new wallet::GlyphButton(Glyph::copy, 18, 40, slotColor(&AppColors::textSecondary), tile);
    copy->setObjectName(QStringLiteral("copyAddress"));
    connect(copy, &QAbstractButton::clicked, this, [this, full] {
        platform::clipboard::setText(full);
        snack(i18n::tr("copied"), AppColors::current().positive);
    });
    tileRow->addWidget(copy);
    column->addWidget(tile);

    // 3. The reason of a rejection.
    const QString status = wallet::addressText(address, QStringLiteral("status"));
    const QString reason = wallet::addressText(address, QStringLiteral("rejected_reason"));
    // The reason needs both tests: it is shown only for a rejected address, and only if the server
    // gave one, so no empty red box appears.
    if (status == QLatin1String("REJECTED") && !reason.isEmpty()) {
        QWidget* box =
            wallet::tintedNotice(Glyph::errorCircle, reason, slotColor(&AppColors::negative),
                                 slotColor(&AppColors::negative), 0.1, 0.4, card);
        box->setObjectName(QStringLiteral("rejectedReason"));
        column->addWidget(box);
    }

    // 4. Actions.
    auto* actions = new QHBoxLayout();
    actions->setSpacing(4);
    actions->addStretch(1);
    const qint64 id = wallet::addressIdOf(address);
    // Sending the email again makes sense only while its confirmation is awaited, so in other
    // states the row holds the delete button alone.
    if (status == QLatin1String("EMAIL_PENDING")) {
        auto* resendButton = new wallet::TextIconButton(Glyph::refresh, i18n::tr("resend_email"),
                                                        slotColor(&AppColors::accent), false, card);
        resendButton->setObjectName(QStringLiteral("resendEmail"));
        connect(resendButton, &QAbstractButton::clicked, this, [this, id] { resend(id); });
        actions->addWidget(resendButton);
    }
    auto* remove = new wallet::TextIconButton(Glyph::bin, i18n::tr("delete_address"),
                                              slotColor(&AppColors::negative), false, card);
    remove->setObjectName(QStringLiteral("removeAddress"));
    connect(remove, &QAbstractButton::clicked, this, [this, address] { confirmDelete(address); });
    actions->addWidget(remove);
    column->addLayout(actions);
    return card;
}

// ---------------------------------------------------------------------------------------------
// Actions

QCoro::Task<> WithdrawalAddressesScreen::confirmDelete(QJsonObject address) {
    QPointer<WithdrawalAddressesScreen> self(this);
    auto* content =
        addrLabel(wallet::truncateAddress(wallet::addressText(address, "address")),
                  slotColor(&AppColors::textSecondary), wallet::monospaceFont(13), nullptr);
    content->setObjectName(QStringLiteral("removeAddressText"));
    ui_kit::ConfirmDialog::Look look;
    look.background = slotColor(&AppColors::raisedBackground);
    std::vector<ui_kit::ConfirmDialog::Action> actions;
    actions.push_back({.text = i18n::tr("cancel"),
                       .color = slotColor(&AppColors::textSecondary),
                       .style = ui_kit::DialogButton::Style::text,
                       .bold = false,
                       .result = false});
    actions.push_back({.text = i18n::tr("delete_address"),
                       .color = slotColor(&AppColors::negative),
                       .style = ui_kit::DialogButton::Style::text,
                       .bold = true,
                       .result = true});
    QPointer<ui_kit::ConfirmDialog> dialog = ui_kit::ConfirmDialog::open(
        this, i18n::tr("confirm_remove_address"), QString(), content, actions, look);
    dialog->setObjectName(QStringLiteral("removeAddressDialog"));
    const bool yes = co_await ui_kit::ConfirmDialog::confirmed(dialog);
    if (!yes || !self)
        co_return;
    const qint64 id = wallet::addressIdOf(address);
    // An id of 0 ends the method without a request, as there would be no address to name in it.
    if (id == 0)
        co_return;
    QString failure;
    bool failed = false;
    bool unknown = false;
    QByteArray attempt;
    try {
        auto call = ApiService::instance().deleteWithdrawalAddress(id);
        // The call has already begun its attempt when it returns, so lastBegun() is this one. Read
        // after the wait it could be some other action's, and followUnknown() would then follow
        // the wrong attempt.
        attempt = ActionKeys::instance().lastBegun().key;
        co_await std::move(call);
    } catch (const std::exception& e) {
        failed = true;
        // An unknown result is a kind of failure here: both flags are set, so the unknown branch
        // has to come before the failed one.
        unknown = outcome::isUnknown(e);
        failure = wallet::cleanedFailure(e);
    }
    if (!self)
        co_return;
    if (unknown) {
        // The address may be gone: the list, read again, shows whether it is.
        snack(outcome::noAnswer(QStringLiteral("addresses")), AppColors::current().textPrimary);
        // The read is awaited so the follow-up message comes after it. If the attempt has ended by
        // then, followUnknown() reports the end and skips the message about waiting.
        co_await load();
        if (self)
            followUnknown(attempt, QStringLiteral("Remove address #%1").arg(id),
                          i18n::tr("address_removed"));
        co_return;
    }
    if (failed) {
        snack(failure, AppColors::current().negative);
        co_return;
    }
    snack(i18n::tr("address_removed"), AppColors::current().textPrimary);
    load();
}

QCoro::Task<> WithdrawalAddressesScreen::resend(qint64 id) {
    // Works per id: a second press for the same address is dropped while its request runs, but
    // another card's button still works.
    if (resending_.contains(id))
        co_return;
    resending_.insert(id);
    QPointer<WithdrawalAddressesScreen> self(this);
    QString failure;
    bool failed = false;
    try {
        co_await ApiService::instance().resendAddressVerification(id);
    } catch (const std::exception& e) {
        failed = true;
        failure = wallet::cleanedFailure(e);
    }
    if (!self)
        co_return;
    // Released before the result is looked at, so after a failure the user can press again.
    resending_.remove(id);
    if (failed) {
        snack(failure, AppColors::current().negative);
        co_return;
    }
    snack(i18n::tr("email_sent_check_inbox"), AppColors::current().positive);
    load();
}

// ---------------------------------------------------------------------------------------------
// The add sheet

ui_kit::BottomSheet* WithdrawalAddressesScreen::showAddDialog() {
    // submitAddress() finds the inputs and the button by their object names, so addressField,
    // labelField, networkChoice and submitAddress have to stay the same in both methods.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("addAddressSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 0, 20, 20);
    column->setSpacing(14);

    auto* title = addrLabel(i18n::tr("add_address"), slotColor(&AppColors::textPrimary),
                            AppTheme::font(18, QFont::Bold), content);
    column->addWidget(title);

    auto* network = new wallet::ThemedComboBox(content);
    network->setObjectName(QStringLiteral("networkChoice"));
    for (const wallet::NetworkName& n : wallet::whitelistNetworks())
        network->addItem(QString::fromLatin1(n.label), QString::fromLatin1(n.code));
    network->setCurrentIndex(0);
    column->addWidget(network);

    auto* address = new QLineEdit;
    address->setObjectName(QStringLiteral("addressField"));
    address->setPlaceholderText(i18n::tr("wallet_address_hint"));
    address->setFont(wallet::monospaceFont(14));
    auto* paste =
        new wallet::GlyphButton(Glyph::paste, 20, 40, slotColor(&AppColors::accent), nullptr);
    paste->setObjectName(QStringLiteral("pasteAddress"));
    // An empty clipboard leaves typed text alone. With the field as context object, the connection
    // goes when the field does.
    connect(paste, &QAbstractButton::clicked, address, [address] {
        const QString text = platform::clipboard::text();
        if (!text.isEmpty())
            address->setText(text.trimmed());
    });
    column->addWidget(new wallet::OutlinedField(address, paste, content));

    auto* labelEdit = new QLineEdit;
    labelEdit->setObjectName(QStringLiteral("labelField"));
    labelEdit->setPlaceholderText(i18n::tr("address_label"));
    labelEdit->setFont(AppTheme::font(14));
    column->addWidget(new wallet::OutlinedField(labelEdit, nullptr, content));

    column->addWidget(wallet::tintedNotice(Glyph::info, i18n::tr("address_email_notice"),
                                           slotColor(&AppColors::accent),
                                           slotColor(&AppColors::textPrimary), 0.1, 0.3, content));

    ui_kit::SpinnerButton::Look look;
    look.height = 44;
    look.radius = 12;
    look.spinnerSize = 18;
    look.font = AppTheme::font(15, QFont::Bold);
    look.sizeHint = QSize(200, 44);
    auto* submit = new ui_kit::SpinnerButton(look, content);
    submit->setObjectName(QStringLiteral("submitAddress"));
    submit->setText(i18n::tr("submit_address"));
    column->addWidget(submit);

    ui_kit::BottomSheet::Options options;
    options.radius = 20;
    options.background = slotColor(&AppColors::cardBackground);
    options.handleLook.color = slotColor(&AppColors::border);
    QPointer<ui_kit::BottomSheet> sheet = ui_kit::BottomSheet::open(this, content, options);
    // Connected after the sheet is open because the handler carries the pointer to it. A QPointer
    // is used since the sheet can close and be deleted while the request is still running.
    connect(submit, &QAbstractButton::clicked, this, [this, sheet] { submitAddress(sheet); });
    return sheet;
}

// Takes the pointer by value so the coroutine has its own copy through the waits. The sheet and
// the page can each go away meanwhile, so they are tested separately.
QCoro::Task<> WithdrawalAddressesScreen::submitAddress(QPointer<ui_kit::BottomSheet> sheet) {
    if (!sheet || sheet->isFinished())
        co_return;
    QWidget* content = sheet->content();
    auto* submit = content->findChild<ui_kit::SpinnerButton*>(QStringLiteral("submitAddress"));
    if (submit->isLoading())
        co_return;
    const QString address =
        content->findChild<QLineEdit*>(QStringLiteral("addressField"))->text().trimmed();
    // Counts what is left after trimming: nine characters are refused, ten pass. The test comes
    // before setLoading(), so a refusal leaves the button ready for another press.
    if (address.size() < 10) {
        snack(i18n::tr("address_too_short"), AppColors::current().negative, 4000);
        co_return;
    }
    submit->setLoading(true);
    const QString labelText =
        content->findChild<QLineEdit*>(QStringLiteral("labelField"))->text().trimmed();
    const QString network =
        content->findChild<QComboBox*>(QStringLiteral("networkChoice"))->currentData().toString();
    // Made before the co_await: GCC 12 can destroy a temporary of a conditional expression
    // inside an awaited call twice.
    const std::optional<QString> label =
        labelText.isEmpty() ? std::nullopt : std::optional<QString>(labelText);
    QPointer<WithdrawalAddressesScreen> self(this);
    QString failure;
    bool failed = false;
    bool unknown = false;
    QByteArray attempt;
    try {
        auto call = ApiService::instance().addWithdrawalAddress(address, label, network);
        attempt = ActionKeys::instance().lastBegun().key;
        co_await std::move(call);
    } catch (const std::exception& e) {
        failed = true;
        unknown = outcome::isUnknown(e);
        failure = wallet::cleanedFailure(e);
    }
    if (!self)
        co_return;
    if (unknown) {
        // The address may stand: the submit button stays busy while the list is read again,
        // then the sheet gives way to the list, which shows whether it was added.
        snack(outcome::noAnswer(QStringLiteral("addresses")), AppColors::current().textPrimary);
        co_await load();
        if (!self)
            co_return;
        if (sheet)
            sheet->close();
        followUnknown(attempt, QStringLiteral("Add address"), i18n::tr("email_sent_check_inbox"));
        co_return;
    }
    if (failed) {
        // submit is a plain pointer into the sheet's content, so sheet is tested before it is
        // used. The sheet stays open with its input, and the button becomes ready for another try.
        if (sheet && !sheet->isFinished())
            submit->setLoading(false);
        snack(failure, AppColors::current().negative, 4000);
        co_return;
    }
    // On success the button is left busy, as the sheet closes with it.
    if (sheet)
        sheet->close();
    snack(i18n::tr("email_sent_check_inbox"), AppColors::current().positive);
    load();
}
