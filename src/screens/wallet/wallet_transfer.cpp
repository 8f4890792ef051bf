// The wallet page's action bar and its transfers between the main wallet and the live trading
// accounts.

#include "screens/wallet/wallet_screen.h"

#include "app/app_theme.h"
#include "app/translations.h"
#include "screens/wallet/money_moves.h"
#include "screens/wallet/wallet_accounts.h"
#include "screens/wallet/wallet_icons.h"
#include "screens/wallet/withdrawal_values.h"
#include "screens/wallet/withdrawal_widgets.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "state/future_refresh.h"
#include "widgets/bottom_sheet.h"
#include "widgets/snack_bar.h"
#include "widgets/themed_label.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <exception>

namespace {

// This QColor constructor ignores the alpha byte, so the colour is opaque: red 255, green 152,
// blue 0.
const QColor kActionOrange(0xFFFF9800u);

using ui_kit::slotColor;

// One button of the action bar: a 46 px circle tinted with its colour over the label.
class WalletActionButton : public QAbstractButton {
public:
    // The colour arrives as a function of the palette and is called on every paint, so a button
    // needs no new colour when the theme changes, just a repaint.
    WalletActionButton(wallet::Glyph glyph, const QString& label, ui_kit::ColorOf color,
                       QWidget* parent)
        : QAbstractButton(parent)
        , glyph_(glyph)
        , color_(std::move(color)) {
        setText(label);
        setFont(AppTheme::font(12));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override {
        // The height is the 46 px circle, an 8 px gap and 18 px for the label, 72 in all. The
        // width is at least 64: a label 40 px wide gives 64, one of 80 px gives 88.
        return {std::max(64, QFontMetrics(font()).horizontalAdvance(text()) + 8), 46 + 8 + 18};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& colors = AppColors::current();
        const QColor color = color_(colors);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half the circle's width is taken from the middle, so a 64 px wide button starts it at x
        // = 9.
        const QRectF circle(width() / 2.0 - 23, 0.5, 46, 46);
        p.setPen(QPen(withOpacity(color, 0.15), 1));
        p.setBrush(withOpacity(color, isDown() ? 0.16 : 0.08));
        // The half pixel taken off on all sides is half the pen's width, which keeps the 1 px
        // outline inside the 46 px square.
        p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
        wallet::paintGlyph(p, glyph_, QRectF(circle.center() - QPointF(10, 10), QSizeF(20, 20)),
                           color);
        p.setPen(colors.textSecondary);
        p.setFont(font());
        // The label starts at y = 52, just under the circle, and gets the remaining height: 20 px
        // when the button has its hinted 72.
        p.drawText(QRectF(0, 46 + 6, width(), height() - 52), Qt::AlignHCenter | Qt::AlignTop,
                   text());
    }

private:
    wallet::Glyph glyph_;
    ui_kit::ColorOf color_;
};

// The small round swap button between the two selectors.
class TransferSwapButton : public QAbstractButton {
public:
    explicit TransferSwapButton(QWidget* parent)
        : QAbstractButton(parent) {
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor info = AppColors::current().info;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(info, isDown() ? 0.25 : 0.12));
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        // The 20 px glyph sits 8 px from every edge of the fixed 36 px button; a change of either
        // size needs a new offset.
        wallet::paintGlyph(p, wallet::Glyph::swapVertical, QRectF(8, 8, 20, 20), info);
    }
};

} // namespace

std::optional<QJsonObject> WalletScreen::shownMainWallet() const {
    if (!value_.hasValue())
        return std::nullopt;
    // The wallet is picked from the loaded accounts on each call, so callers see the latest data
    // and must handle an empty result both before loading and when no main wallet is found.
    return wallet::holdingsOf(value_.value().accounts()).mainWallet;
}

QWidget* WalletScreen::buildActionBar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("actionBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 4, 16, 16);
    row->setSpacing(0);
    // Captures by reference are fine because the helper runs just within this function. The tap
    // handler outlives it, so it is moved into the connection.
    const auto add = [&](wallet::Glyph glyph, const char* key, ui_kit::ColorOf color,
                         const QString& name, std::function<void()> tap) {
        auto* button = new WalletActionButton(glyph, i18n::tr(key), std::move(color), bar);
        button->setObjectName(name);
        connect(button, &QAbstractButton::clicked, this, std::move(tap));
        // A stretch before each button and one more after the last give three buttons four equal
        // gaps.
        row->addStretch(1);
        row->addWidget(button);
    };
    // The page builds the bar only while it shows a main wallet, so each tap finds one.
    add(wallet::Glyph::plus, "deposit", slotColor(&AppColors::positive),
        QStringLiteral("depositAction"), [this] {
            // The wallet is looked up when tapped, not when the bar is built, so the dialog opens
            // with the balances held at that moment.
            if (const auto wallet = shownMainWallet())
                showDepositModal(*wallet);
        });
    add(
        wallet::Glyph::arrowUp, "withdraw", [](const AppColors&) { return kActionOrange; },
        QStringLiteral("withdrawAction"),
        [this] {
            if (const auto wallet = shownMainWallet())
                showWithdrawModal(*wallet);
        });
    add(wallet::Glyph::swapHorizontal, "transfer", slotColor(&AppColors::info),
        QStringLiteral("transferAction"), [this] {
            // A wallet found here also proves that value_ holds a value, which makes the second
            // read of the accounts valid.
            if (const auto wallet = shownMainWallet())
                showTransferModal(*wallet, wallet::transferAccounts(value_.value().accounts()));
        });
    row->addStretch(1);
    return bar;
}

QWidget* WalletScreen::transferSelector(const QString& title, const QString& name,
                                        QWidget* parent) {
    auto* tile = new ui_kit::Box(slotColor(&AppColors::cardBackground),
                                 slotColor(&AppColors::border), 12, parent);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(4);
    column->addWidget(
        new ThemedLabel(title, slotColor(&AppColors::textSecondary), AppTheme::font(12), tile));
    auto* choice = new wallet::ThemedComboBox(tile);
    // The tile is returned without its combo box, so callers find the box by this object name. The
    // names given in showTransferModal must match the ones transferPressed looks up.
    choice->setObjectName(name);
    column->addWidget(choice);
    return tile;
}

void WalletScreen::showTransferModal(QJsonObject mainWallet, QJsonArray liveAccounts) {
    const std::vector<wallet::TransferCandidate> candidates =
        wallet::transferCandidates(mainWallet, liveAccounts);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("transferSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 0, 20, 24);
    column->setSpacing(0);
    column->addWidget(sheetHandle(content));
    column->addWidget(new ThemedLabel(QStringLiteral("Transfer Funds"),
                                      slotColor(&AppColors::textPrimary),
                                      AppTheme::font(20, QFont::Bold), content));
    column->addSpacing(16);
    column->addWidget(
        transferSelector(QStringLiteral("From"), QStringLiteral("transferFrom"), content));
    auto* swapRow = new QHBoxLayout();
    swapRow->setContentsMargins(0, 6, 0, 6);
    swapRow->addStretch(1);
    auto* swap = new TransferSwapButton(content);
    swap->setObjectName(QStringLiteral("transferSwap"));
    swapRow->addWidget(swap);
    swapRow->addStretch(1);
    column->addLayout(swapRow);
    column->addWidget(
        transferSelector(QStringLiteral("To"), QStringLiteral("transferTo"), content));
    column->addSpacing(16);
    // Created without a parent because inputField moves it into its own box, which then owns it.
    auto* amount = new QLineEdit;
    amount->setObjectName(QStringLiteral("transferAmount"));
    column->addWidget(inputField(amount, QStringLiteral("Amount"), {}, {}, content));
    column->addSpacing(20);
    auto* send = fullBtn(
        i18n::tr("transfer"), AppColors::current().accent, Qt::white, [this] { transferPressed(); },
        content);
    send->setObjectName(QStringLiteral("sendTransfer"));
    column->addWidget(send);

    auto* from = content->findChild<QComboBox*>(QStringLiteral("transferFrom"));
    auto* to = content->findChild<QComboBox*>(QStringLiteral("transferTo"));
    for (const wallet::TransferCandidate& candidate : candidates) {
        // Both lists get the same entries in the same order, with the id at position 0 and the
        // balance in cents at position 1. transferPressed reads them by position, so the order
        // must change in both places. The balance is the one known when the sheet was opened.
        const QVariantList data{candidate.id, candidate.balanceCents};
        from->addItem(candidate.label, data);
        to->addItem(candidate.label, data);
    }
    from->setCurrentIndex(0);
    // Starts with two different accounts where there are two. With a single candidate both lists
    // show it, and with none the boxes stay without a selection.
    to->setCurrentIndex(candidates.size() > 1 ? 1 : 0);
    connect(swap, &QAbstractButton::clicked, content, [from, to] {
        // The old source index is kept before it is overwritten. An index means the same account
        // in both lists, so From 0 and To 2 become From 2 and To 0.
        const int source = from->currentIndex();
        from->setCurrentIndex(to->currentIndex());
        to->setCurrentIndex(source);
    });
    transferSheet_ = showSheet(content);
}

void WalletScreen::transferPressed() {
    // The selectors and the amount are read out of the sheet's content, so there must be a sheet
    // that is still open.
    if (!transferSheet_ || transferSheet_->isFinished())
        return;
    QWidget* content = transferSheet_->content();
    const QVariantList from =
        content->findChild<QComboBox*>(QStringLiteral("transferFrom"))->currentData().toList();
    const QVariantList to =
        content->findChild<QComboBox*>(QStringLiteral("transferTo"))->currentData().toList();
    const QString typed = content->findChild<QLineEdit*>(QStringLiteral("transferAmount"))->text();
    // The typed amount is checked against the balance stored with the source entry. Without a
    // selection the list is empty, and value(1) then yields 0 as the balance.
    const wallet::MoveCheck check = wallet::checkTransferAmount(typed, from.value(1).toLongLong());
    if (check.verdict != wallet::MoveCheck::Verdict::ok) {
        snack(wallet::moveRefusal(check.verdict), AppColors::current().negative);
        // A refused amount leaves the sheet open with the entries as they were, so the user can
        // correct them.
        return;
    }
    executeTransfer(from.value(0).toLongLong(), to.value(0).toLongLong(), check.cents);
}

QCoro::Task<> WalletScreen::executeTransfer(qint64 sourceId, qint64 destId, qint64 amountCents) {
    // Nothing suspends between this test and the setting of the flag, so a second press on the
    // same thread cannot slip in between. Every path past this point that finds the page alive
    // must reset the flag.
    if (transferInFlight_) {
        qInfo().noquote() << "[wallet] transfer ignored: in flight";
        co_return;
    }
    transferInFlight_ = true;
    // The page may be destroyed while the coroutine is suspended. After each co_await this pointer
    // has to be tested before any member is touched.
    QPointer<WalletScreen> self(this);
    double credit = 0;
    bool failed = false;
    bool unknown = false;
    // Built from whole cents to avoid rounding, with the remainder padded to two digits: 12305
    // cents give 123 and 5, and so "Transfer $123.05".
    const QString what = QStringLiteral("Transfer $") + QString::number(amountCents / 100) +
                         QLatin1Char('.') +
                         QStringLiteral("%1").arg(amountCents % 100, 2, 10, QLatin1Char('0'));
    // Declared outside the try block because the code after it needs the key on failure too. It
    // stays empty if the call throws before an attempt is read.
    QByteArray key;
    try {
        // A repeat of a transfer whose outcome is unknown (a time-out may still have gone
        // through) is the same action to the back end, which makes it once.
        auto pending =
            ApiService::instance().universalTransfer(sourceId, destId, double(amountCents) / 100.0);
        // The call has sent its request: which attempt it is, and whether it retries one whose
        // outcome is still unknown.
        const ActionKeys::Attempt attempt = ActionKeys::instance().lastBegun();
        // The attempt has to be read before the co_await: once this coroutine is suspended,
        // another action could begin and lastBegun would describe that one instead.
        key = attempt.key;
        if (attempt.retry)
            snack(outcome::retrying(what), AppColors::current().textSecondary);
        // An exception raised inside the call surfaces here, so both catch blocks cover the wait
        // for the reply as well as the start of the request.
        credit = co_await std::move(pending);
    } catch (const ApiException& e) {
        failed = true;
        unknown = outcome::isUnknown(e);
        qInfo().noquote() << "[wallet] transfer failed:" << e.what();
    } catch (const std::exception& e) {
        // Another kind of exception does not tell whether the transfer was made, so it counts as
        // unknown and never as a plain failure.
        failed = true;
        unknown = true;
        qInfo().noquote() << "[wallet] transfer failed:" << e.what();
    }
    if (!self)
        co_return;
    // An unknown attempt that is still open is remembered by key and text. If the attempt has a
    // definite end and is the remembered one, as after a successful retry, the memory is dropped;
    // a different remembered transfer is left alone.
    if (unknown && ActionKeys::instance().isOpen(key)) {
        unknownTransfer_ = key;
        unknownTransferText_ = what;
    } else if (key == unknownTransfer_) {
        unknownTransfer_.clear();
    }
    if (unknown) {
        // The balances are read again before the page speaks, so what it shows when the user
        // decides whether to retry is what the back end holds.
        co_await state::refreshAndWait(walletDataProvider, std::chrono::seconds(15));
        if (!self)
            co_return;
        transferInFlight_ = false;
        // Learned while the wallet was read again: the page has said how it ended.
        if (unknownTransfer_ != key)
            co_return;
        snack(outcome::stillUnknown(what), AppColors::current().negative, outcome::stillUnknownMs,
              this);
        co_return;
    }
    // Reached after success or a definite failure. A failure leaves the sheet open for another
    // try, while success closes it, reports the credit and then has the wallet data read again.
    transferInFlight_ = false;
    if (failed) {
        snack(QStringLiteral("Transfer Failed"), AppColors::current().negative);
        co_return;
    }
    // The sheet may already be gone, since the user can dismiss it while the request is under way.
    if (transferSheet_)
        transferSheet_->close();
    snack(wallet::transferSuccessText(credit), AppColors::current().positive);
    state::ProviderScope::current().invalidate(walletDataProvider);
}

void WalletScreen::transferSettled(ActionKeys::Settled how, const QString& message) {
    // Cleared before anything else, because executeTransfer may be waiting for the balances and
    // compares this key afterwards to decide whether to stay silent.
    unknownTransfer_.clear();
    switch (how) {
    case ActionKeys::Settled::done:
        if (transferSheet_)
            transferSheet_->close();
        // No credited amount comes with the settled outcome, so 0 is passed in place of the credit
        // that executeTransfer has from the reply.
        snack(wallet::transferSuccessText(0), AppColors::current().positive);
        break;
    case ActionKeys::Settled::refused:
        // The message passed in takes precedence; the general text stands in when it is empty. The
        // sheet stays open here, unlike after a completed transfer.
        snack(message.isEmpty() ? QStringLiteral("Transfer Failed") : message,
              AppColors::current().negative);
        break;
    case ActionKeys::Settled::notSent:
    case ActionKeys::Settled::unknown:
        // Neither outcome gives a result to announce, so the snack bar still on show is taken away
        // without a new one.
        SnackBar::clear(this);
        break;
    }
    // Runs for all four outcomes, so the balances on the page are read again even when no message
    // is shown.
    state::ProviderScope::current().invalidate(walletDataProvider);
}
