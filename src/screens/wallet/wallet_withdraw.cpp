// The wallet page's withdrawal: the whitelist read behind a spinner, the withdraw sheet with the
// approved addresses, the confirmation with the fee and the total, and the request itself.

#include "screens/wallet/wallet_screen.h"

#include "app/app_theme.h"
#include "app/navigator.h"
#include "screens/wallet/wallet_accounts.h"
#include "screens/wallet/withdrawal_addresses_screen.h"
#include "screens/wallet/withdrawal_values.h"
#include "screens/wallet/withdrawal_widgets.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "state/future_refresh.h"
#include "widgets/bottom_sheet.h"
#include "widgets/modal_dialogs.h"
#include "widgets/themed_label.h"
#include "widgets/ui_kit.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <exception>

namespace {

const QColor kWithdrawAmber(0xFFFFC107u);

using ui_kit::slotColor;

ThemedLabel* withdrawText(const QString& value, ui_kit::ColorOf color, const QFont& font,
                          QWidget* parent) {
    return new ThemedLabel(value, std::move(color), font, parent);
}

// The confirmation's own action: amber with black bold text (the dialog's buttons are white on
// their colour).
class AmberButton : public QAbstractButton {
public:
    AmberButton(const QString& text, QWidget* parent)
        : QAbstractButton(parent) {
        setText(text);
        setFont(AppTheme::font(14, QFont::Bold));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override {
        return {QFontMetrics(font()).horizontalAdvance(text()) + 40, 40};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? kWithdrawAmber.darker(112) : kWithdrawAmber);
        // The body is drawn 1 pixel in from the sides and 2 from top and bottom, so a button 40
        // high shows a shape 36 high, while the click area stays the whole rectangle.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 2, -1, -2), 8, 8);
        p.setPen(Qt::black);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------

qint64 WalletScreen::mainBalanceCents(const QJsonObject& shownWallet) const {
    // The balance the page shows now; the wallet handed over when the page has no value.
    if (value_.hasValue()) {
        const wallet::Holdings holdings = wallet::holdingsOf(value_.value().accounts());
        if (holdings.mainWallet)
            return wallet::centsOf(holdings.mainBalance.value_or(0));
    }
    // An amount that cannot be had counts as 0 cents. reviewWithdrawal() passes an empty object,
    // so for that caller the page's own value is the one real source.
    return wallet::centsOf(wallet::amountOf(shownWallet, QStringLiteral("balance")).value_or(0));
}

void WalletScreen::pushAddressesPage() {
    if (Navigator* nav = Navigator::of(this))
        nav->push(new WithdrawalAddressesScreen);
}

// Takes the wallet by value because a coroutine keeps its parameters across the wait, where a
// reference to the caller's object could be left dangling. Only the wallet's id travels on from
// here, through the sheet and the confirmation to executeWithdrawal().
QCoro::Task<> WalletScreen::showWithdrawModal(QJsonObject mainWallet) {
    if (loadingWhitelist_)
        co_return;
    // The flag holds off a second tap while the read runs, which would otherwise end in two
    // sheets. It is cleared right after the wait, on failure too, since the exception is caught
    // before that.
    loadingWhitelist_ = true;
    const qint64 walletId = wallet::idOf(mainWallet);
    QPointer<WalletScreen> self(this);
    QPointer<ui_kit::SpinnerDialog> spinner = ui_kit::SpinnerDialog::open(this);
    QJsonArray addresses;
    try {
        addresses = co_await ApiService::instance().getMyWithdrawalAddresses();
    } catch (const std::exception& e) {
        // A failed read leaves addresses empty, so it goes on to the same dialog as a read that
        // found no approved address; the reason shows up only in the log.
        qInfo().noquote() << "[wallet_screen] swallowed:" << e.what();
    }
    // The page may have been destroyed during the wait. Members must not be touched before this
    // check, and self, not this, is what can tell.
    if (!self)
        co_return;
    loadingWhitelist_ = false;
    if (spinner)
        spinner->close();
    QJsonArray approved;
    for (const QJsonValue& address : addresses)
        if (wallet::isApprovedAddress(address.toObject()))
            approved.append(address);
    // This return is what gives openWithdrawSheet() and reviewWithdrawal() their precondition of
    // at least one entry: one preselects index 0, the other starts from approved.first().
    if (approved.isEmpty()) {
        noApprovedAddressDialog();
        co_return;
    }
    openWithdrawSheet(walletId, approved);
}

void WalletScreen::noApprovedAddressDialog() {
    ui_kit::ConfirmDialog::Look look;
    look.background = slotColor(&AppColors::raisedBackground);
    std::vector<ui_kit::ConfirmDialog::Action> actions;
    actions.push_back({.text = QStringLiteral("Cancel"),
                       .color = slotColor(&AppColors::textSecondary),
                       .style = ui_kit::DialogButton::Style::text,
                       .bold = false,
                       .result = false});
    actions.push_back({.text = QStringLiteral("Manage Addresses"),
                       .color = slotColor(&AppColors::accent),
                       .style = ui_kit::DialogButton::Style::filled,
                       .bold = true,
                       .result = true});
    auto* dialog = ui_kit::ConfirmDialog::open(
        this, QStringLiteral("No Approved Address"),
        QStringLiteral("For your security, withdrawals can only be sent to whitelisted addresses. "
                       "Add an address from your profile and confirm by email — admin approval "
                       "usually takes under 24 hours."),
        nullptr, actions, look);
    dialog->setObjectName(QStringLiteral("noApprovedAddress"));
    // The result of the pressed action arrives as manage: true from Manage Addresses, false from
    // Cancel. With this as the context object, the connection ends when the page is destroyed.
    connect(dialog, &ui_kit::ConfirmDialog::answered, this, [this](bool manage) {
        if (manage)
            pushAddressesPage();
    });
}

// Expects a non-empty list. reviewWithdrawal() later finds the two inputs by object name, so
// withdrawAddress and withdrawAmount are part of how the code works and not just labels; a rename
// has to be made in both places.
void WalletScreen::openWithdrawSheet(qint64 walletId, const QJsonArray& approved) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("withdrawSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 0, 20, 24);
    column->setSpacing(0);
    column->addWidget(sheetHandle(content));
    column->addWidget(withdrawText(QStringLiteral("Withdraw Funds"),
                                   slotColor(&AppColors::textPrimary),
                                   AppTheme::font(20, QFont::Bold), content));
    column->addSpacing(16);
    column->addWidget(wallet::tintedNotice(
        wallet::Glyph::info,
        QStringLiteral("Withdrawals up to $5,000 per request. Higher amounts require full "
                       "verification (Profile -> Verification -> Residential Address)."),
        slotColor(&AppColors::accent), slotColor(&AppColors::textPrimary), 0.08, 0.3, content));
    column->addSpacing(18);
    column->addWidget(withdrawText(QStringLiteral("Destination Address"),
                                   slotColor(&AppColors::textSecondary),
                                   AppTheme::font(12, QFont::DemiBold), content));
    column->addSpacing(8);
    auto* choice = new wallet::ThemedComboBox(content);
    choice->setObjectName(QStringLiteral("withdrawAddress"));
    for (const QJsonValue& value : approved) {
        const QJsonObject address = value.toObject();
        // Each entry carries its address id as item data. The review step reads that id back
        // instead of the shown text, so the wording of an entry can change freely.
        choice->addItem(wallet::addressEntryText(address), wallet::addressIdOf(address));
    }
    // The first approved address is the one selected.
    choice->setCurrentIndex(0);
    column->addWidget(choice);
    auto* manageRow = new QHBoxLayout();
    manageRow->addStretch(1);
    auto* manage =
        new wallet::TextIconButton(wallet::Glyph::settings, QStringLiteral("Manage Addresses"),
                                   slotColor(&AppColors::accent), false, content);
    manage->setObjectName(QStringLiteral("manageAddresses"));
    manageRow->addWidget(manage);
    column->addLayout(manageRow);
    column->addSpacing(8);
    auto* amount = new QLineEdit;
    amount->setObjectName(QStringLiteral("withdrawAmount"));
    column->addWidget(inputField(amount, QStringLiteral("Amount (USD)"),
                                 QStringLiteral("Minimum: $10"), QStringLiteral("$ "), content));
    column->addSpacing(20);
    // The handler keeps its own copy of approved, because the array passed in belongs to
    // showWithdrawModal() and is gone once that coroutine ends, while the sheet stays open.
    auto* review = fullBtn(
        QStringLiteral("Review Withdrawal"), kWithdrawAmber, Qt::black,
        [this, walletId, approved] { reviewWithdrawal(walletId, approved); }, content);
    review->setObjectName(QStringLiteral("reviewWithdrawal"));
    column->addWidget(review);

    withdrawSheet_ = showSheet(content);
    QPointer<ui_kit::BottomSheet> sheet = withdrawSheet_;
    // Connected only after showSheet(), since the handler needs the pointer to the sheet. The
    // sheet is closed before the page is pushed: its list was fixed when it opened and would not
    // show changes made on that page.
    connect(manage, &QAbstractButton::clicked, this, [this, sheet] {
        if (sheet)
            sheet->close();
        pushAddressesPage();
    });
}

// Checks the input and goes on to the confirmation without closing the sheet, so Edit leads back
// to it with the typed values in place.
void WalletScreen::reviewWithdrawal(qint64 walletId, const QJsonArray& approved) {
    // The pointer alone is not enough: a sheet can be finished and still exist.
    if (!withdrawSheet_ || withdrawSheet_->isFinished())
        return;
    QWidget* content = withdrawSheet_->content();
    const QString typed = content->findChild<QLineEdit*>(QStringLiteral("withdrawAmount"))->text();
    // The typed text is checked against the main balance as it stands at this press, not as it was
    // when the sheet opened.
    const wallet::AmountCheck check =
        wallet::checkWithdrawalAmount(typed, mainBalanceCents(QJsonObject()));
    // A refusal leaves the sheet open with its text unchanged, so the user can correct it. Past
    // this point check.cents holds the accepted amount, and the later steps work with it and not
    // with the typed text.
    if (check.verdict != wallet::AmountCheck::Verdict::ok) {
        snack(wallet::amountRefusal(check.verdict), AppColors::current().negative);
        return;
    }
    const qint64 selected = content->findChild<QComboBox*>(QStringLiteral("withdrawAddress"))
                                ->currentData()
                                .toLongLong();
    QJsonObject chosen = approved.first().toObject();
    for (const QJsonValue& value : approved) {
        if (wallet::addressIdOf(value.toObject()) == selected) {
            chosen = value.toObject();
            break;
        }
    }
    showWithdrawConfirm(walletId, selected, wallet::addressText(chosen, QStringLiteral("address")),
                        wallet::addressText(chosen, QStringLiteral("network")).toUpper(),
                        check.cents);
}

QWidget* WalletScreen::confirmRow(const QString& label, const QString& value,
                                  QWidget* parent) const {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("confirmRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->addWidget(
        withdrawText(label, slotColor(&AppColors::textSecondary), AppTheme::font(13), row));
    line->addStretch(1);
    auto* shown = withdrawText(value, slotColor(&AppColors::textPrimary),
                               AppTheme::font(14, QFont::DemiBold), row);
    shown->setObjectName(QStringLiteral("confirmValue"));
    line->addWidget(shown);
    return row;
}

void WalletScreen::showWithdrawConfirm(qint64 walletId, qint64 addressId, const QString& address,
                                       const QString& network, qint64 amountCents) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("withdrawConfirmContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(2);
    column->addWidget(confirmRow(QStringLiteral("Amount"), wallet::dollars(amountCents), content));
    column->addWidget(confirmRow(QStringLiteral("Asset"), network, content));
    auto* divider =
        new ui_kit::Box(slotColor(&AppColors::border), slotColor(&AppColors::border), 0, content);
    divider->setFixedHeight(1);
    column->addSpacing(6);
    column->addWidget(divider);
    column->addSpacing(6);
    column->addWidget(confirmRow(QStringLiteral("Network Fee"), QStringLiteral("$1.00"), content));
    // The total is added in cents and formatted afterwards, which keeps it exact. The fee row
    // above is fixed text, so a change of withdrawalFeeCents needs a change there as well.
    column->addWidget(confirmRow(QStringLiteral("Total Deducted"),
                                 wallet::dollars(amountCents + wallet::withdrawalFeeCents),
                                 content));
    column->addSpacing(12);
    column->addWidget(withdrawText(QStringLiteral("Destination:"),
                                   slotColor(&AppColors::textSecondary), AppTheme::font(12),
                                   content));
    column->addSpacing(6);
    auto* tile = new ui_kit::Box(slotColor(&AppColors::cardBackground),
                                 slotColor(&AppColors::cardBackground), 8, content);
    auto* tileColumn = new QVBoxLayout(tile);
    tileColumn->setContentsMargins(10, 8, 10, 8);
    auto* full =
        withdrawText(address, slotColor(&AppColors::textPrimary), wallet::monospaceFont(12), tile);
    full->setObjectName(QStringLiteral("destinationAddress"));
    full->setWordWrap(true);
    full->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tileColumn->addWidget(full);
    column->addWidget(tile);
    column->addSpacing(12);
    const auto halfInfo = [](const AppColors& c) { return withOpacity(c.info, 0.5); };
    column->addWidget(wallet::tintedNotice(wallet::Glyph::clock,
                                           QStringLiteral("Processing: Instant to 24H"), halfInfo,
                                           halfInfo, 0.1, 0, content));
    column->addSpacing(10);
    auto* actions = new QHBoxLayout();
    actions->setSpacing(8);
    actions->addStretch(1);
    auto* edit =
        new ui_kit::DialogButton(QStringLiteral("Edit"), slotColor(&AppColors::textSecondary),
                                 ui_kit::DialogButton::Style::text, false, content);
    edit->setObjectName(QStringLiteral("editWithdrawal"));
    actions->addWidget(edit);
    auto* confirm = new AmberButton(QStringLiteral("Confirm"), content);
    confirm->setObjectName(QStringLiteral("confirmWithdrawal"));
    actions->addWidget(confirm);
    column->addLayout(actions);

    ui_kit::ConfirmDialog::Look look;
    look.background = slotColor(&AppColors::raisedBackground);
    look.titlePx = 18;
    // A tap outside closes it like Edit.
    look.dismissible = true;
    // The action list is empty because Edit and Confirm sit in content and are wired below.
    withdrawConfirm_ = ui_kit::ConfirmDialog::open(this, QStringLiteral("Confirm Withdrawal"),
                                                   QString(), content, {}, look);
    withdrawConfirm_->setObjectName(QStringLiteral("withdrawConfirmation"));
    QPointer<ui_kit::ConfirmDialog> dialog = withdrawConfirm_;
    connect(edit, &QAbstractButton::clicked, this, [dialog] {
        if (dialog)
            dialog->finish(false);
    });
    // Unlike Edit, Confirm does not finish the dialog. It stays up during the request, and after a
    // failure too, so the user can press it again; withdrawalDone() closes it on success.
    connect(confirm, &QAbstractButton::clicked, this, [this, walletId, addressId, amountCents] {
        executeWithdrawal(walletId, addressId, amountCents);
    });
}

// The amount stays in whole cents up to the request and becomes dollars only in the call: 12550 is
// sent as 125.5.
QCoro::Task<> WalletScreen::executeWithdrawal(qint64 walletId, qint64 addressId,
                                              qint64 amountCents) {
    // The spinner covers the page; the flag also stops a second press that reaches the button
    // before the spinner is on screen.
    if (withdrawing_)
        co_return;
    // Stays set through the second read of the wallet below, so a retry cannot start before that
    // read is over. The reset comes before the result branches, so failure and success both
    // release it.
    withdrawing_ = true;
    QPointer<WalletScreen> self(this);
    QPointer<ui_kit::SpinnerDialog> spinner = ui_kit::SpinnerDialog::open(this);
    QString failure;
    bool failed = false;
    bool unknown = false;
    QByteArray key;
    try {
        // The same withdrawal confirmed again while the last one's outcome is unknown (after
        // Edit, a second review or a dismissed confirmation as well) is the same action to the
        // back end, which pays it once.
        auto pending =
            ApiService::instance().withdrawFunds(walletId, addressId, double(amountCents) / 100.0);
        // The call has started running by the time it returns its task, so the attempt it began is
        // the last one begun. The key is read before the wait, since during it another action
        // could begin and take that place.
        key = ActionKeys::instance().lastBegun().key;
        co_await std::move(pending);
    } catch (const ApiException& e) {
        failed = true;
        failure = wallet::cleanedFailure(e);
        unknown = outcome::isUnknown(e);
    } catch (const std::exception& e) {
        failed = true;
        failure = wallet::cleanedFailure(e);
        // An exception of another type brings no answer from the server to judge by, so the result
        // counts as unknown and not as a plain failure.
        unknown = true;
    }
    if (!self)
        co_return;
    // Remembers the attempt only while ActionKeys still has it open. Otherwise the member is
    // emptied, so a key from an earlier withdrawal does not linger after a newer one has ended.
    unknownWithdrawal_ = unknown && ActionKeys::instance().isOpen(key) ? key : QByteArray();
    if (unknown) {
        // Whether the money left is not known: the wallet is read again first, so what the
        // page shows when the user decides to retry is what the back end holds.
        co_await state::refreshAndWait(walletDataProvider, std::chrono::seconds(15));
        if (!self)
            co_return;
    }
    withdrawing_ = false;
    if (spinner)
        spinner->close();
    // Learned while the wallet was read again.
    if (unknown && unknownWithdrawal_.isEmpty() && !ActionKeys::instance().isOpen(key))
        co_return;
    if (unknown) {
        // The dialog is kept in a member because withdrawalDone() takes it down; without that, the
        // text about an unknown result could remain beside the success message.
        unknownWithdrawalDialog_ =
            errorDialog(wallet::unknownOutcomeReason(failure) +
                            QStringLiteral("\n\nThe withdrawal may have gone through. Your "
                                           "wallet has been read again, and the page says how "
                                           "it ended as soon as the server answers for it. "
                                           "Until then, confirming the same withdrawal again "
                                           "never pays it twice."),
                        QStringLiteral("Withdrawal Result Unknown"));
        co_return;
    }
    if (failed) {
        errorDialog(failure);
        co_return;
    }
    withdrawalDone();
}

// Closes from the top down: the unknown-result dialog, the confirmation, then the sheet. Each is
// tested first, because the user may have dismissed it already, and the first exists only after an
// unknown outcome.
void WalletScreen::withdrawalDone() {
    if (unknownWithdrawalDialog_)
        unknownWithdrawalDialog_->finish(false);
    if (withdrawConfirm_)
        withdrawConfirm_->finish(false);
    if (withdrawSheet_)
        withdrawSheet_->close();
    snack(QStringLiteral("Withdrawal Request Sent Successfully"), AppColors::current().positive);
    // The withdrawal changes the balance on the server, so the wallet data held by the provider is
    // marked out of date.
    state::ProviderScope::current().invalidate(walletDataProvider);
}

// Opens the dialog and returns at once without waiting for OK. The caller may keep the pointer, as
// the unknown-result branch does, or ignore it.
ui_kit::ConfirmDialog* WalletScreen::errorDialog(const QString& message, const QString& title) {
    ui_kit::ConfirmDialog::Look look;
    look.background = slotColor(&AppColors::raisedBackground);
    look.titleColor = slotColor(&AppColors::negative);
    look.messageColor = slotColor(&AppColors::textPrimary);
    std::vector<ui_kit::ConfirmDialog::Action> actions;
    actions.push_back({.text = QStringLiteral("OK"),
                       .color = slotColor(&AppColors::accent),
                       .style = ui_kit::DialogButton::Style::text,
                       .bold = true,
                       .result = true});
    auto* dialog = ui_kit::ConfirmDialog::open(this, title, message, nullptr, actions, look);
    dialog->setObjectName(QStringLiteral("withdrawalFailed"));
    return dialog;
}
