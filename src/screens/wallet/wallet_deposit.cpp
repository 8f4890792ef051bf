// The wallet page's crypto deposit: the sheet, the request, the payment details with the QR code
// of the address, and the pending deposit kept in the preference store and followed by a poll
// while the page is open.

#include "screens/wallet/wallet_screen.h"

#include "app/app_theme.h"
#include "platform/clipboard.h"
#include "platform/preferences.h"
#include "platform/qr_image.h"
#include "providers/auth_provider.h"
#include "screens/wallet/money_moves.h"
#include "screens/wallet/wallet_accounts.h"
#include "screens/wallet/wallet_icons.h"
#include "screens/wallet/withdrawal_widgets.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "services/api_exception.h"
#include "services/api_service.h"
#include "state/poll_clock.h"
#include "widgets/bottom_sheet.h"
#include "widgets/modal_dialogs.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"
#include "widgets/themed_label.h"

#include <QDateTime>
#include <QDebug>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <exception>

using namespace std::chrono_literals;

namespace {

// One key holds one deposit: saving another overwrites the earlier record, and loading and
// clearing use the same key.
const QString kDepositKey = QStringLiteral("active_deposit_v1");
const QColor kDepositOrange(0xFFFF9800u);
const QColor kDepositAmber(0xFFFFC107u);

using ui_kit::fixedColor;
using ui_kit::slotColor;

ThemedLabel* depositText(const QString& value, ui_kit::ColorOf color, const QFont& font,
                         QWidget* parent) {
    auto* label = new ThemedLabel(value, std::move(color), font, parent);
    // A QLabel left to itself guesses whether its text is rich text. Amounts, currencies and
    // addresses come from a reply, so they are fixed to plain text and show character for
    // character.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Wall-clock time in milliseconds since the epoch. The same clock stamps a deposit when it is
// saved and judges its expiry when it is loaded, possibly in a later run, so a clock that restarts
// with the program would not do.
qint64 depositClockMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

QIcon coinIcon(const QString& code) {
    QPixmap pixmap(32, 32);
    // With a ratio of 2 the 32 pixel pixmap is painted in 16 by 16 logical units, which is why the
    // glyph's box below is 16 wide. The ratio has to be set before the painter is opened on the
    // pixmap.
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    wallet::paintGlyph(p, wallet::Glyph::coin, QRectF(0, 0, 16, 16),
                       wallet::isTetherCode(code) ? AppColors::current().positive : kDepositAmber);
    return QIcon(pixmap);
}

// A filled button of one colour with black text and an optional leading glyph.
class DepositChip : public QAbstractButton {
public:
    DepositChip(const QString& text, std::optional<wallet::Glyph> glyph, int height,
                QWidget* parent)
        : QAbstractButton(parent)
        , glyph_(glyph)
        , height_(height) {
        setText(text);
        setFont(AppTheme::font(12, QFont::Bold));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override {
        // With a glyph the text starts at 28 and ends 12 before the right edge, together 40, so it
        // just fits. Without one the two margins take 24 and 4 are left over. The font is read on
        // each call, so a chip given a larger font later, as Hide is, asks for more width.
        return {QFontMetrics(font()).horizontalAdvance(text()) + (glyph_ ? 40 : 28), height_};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Read at each paint instead of being stored, so the chip takes the current theme's colour
        // whenever it is repainted.
        const QColor fill = AppColors::current().positive;
        p.setBrush(isDown() ? fill.darker(112) : fill);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        QRectF textBox = QRectF(rect()).adjusted(12, 0, -12, 0);
        if (glyph_) {
            // The 14 unit glyph spans 10 to 24 across, 4 short of the text, and is centred
            // vertically: in a chip 30 high it starts at 8.
            wallet::paintGlyph(p, *glyph_, QRectF(10, height() / 2.0 - 7, 14, 14), Qt::black);
            textBox.setLeft(28);
        }
        p.setPen(Qt::black);
        p.setFont(font());
        p.drawText(textBox, Qt::AlignVCenter | (glyph_ ? Qt::AlignLeft : Qt::AlignHCenter), text());
    }

private:
    std::optional<wallet::Glyph> glyph_;
    int height_;
};

// The QR code of the address on its white tile.
class QrTile : public QWidget {
public:
    QrTile(const QString& address, QWidget* parent)
        : QWidget(parent)
        , image_(platform::qrTile(address, 160, 10)) {
        setFixedSize(160, 160);
        setObjectName(QStringLiteral("depositQr"));
    }
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Without smoothing the edges between dark and light modules stay hard if the image has to
        // be scaled, which keeps the code readable for a camera.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(rect(), image_);
    }

private:
    QImage image_;
};

// The pending-deposit banner: an orange-tinted box that opens the payment details.
class PendingBanner : public QAbstractButton {
public:
    PendingBanner() {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    // The size follows the row that buildPendingDepositBanner puts inside. Before a layout is set
    // the hint is an invalid size, which means no preference.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withOpacity(kDepositOrange, 0.5), 1));
        p.setBrush(withOpacity(kDepositOrange, isDown() ? 0.18 : 0.1));
        // The half-unit inset puts the middle of the 1 unit border inside the widget, so the
        // border is not clipped at the edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

} // namespace

// --- Action bar's Deposit ----------------------------------------------------------------------

std::optional<QJsonObject> WalletScreen::activeDeposit() const {
    // storedDeposit_ is the record taken from the store, whichever wallet it was made for. This
    // filter hands it out only while that wallet is the main one shown. With no wallet shown the
    // answer is nothing, but the record itself stays, so it can appear again once its wallet does.
    const auto wallet = shownMainWallet();
    if (!storedDeposit_ || !wallet ||
        !wallet::depositBelongsTo(*storedDeposit_, wallet::idOf(*wallet)))
        return std::nullopt;
    return storedDeposit_;
}

void WalletScreen::showDepositModal(QJsonObject mainWallet) {
    const qint64 walletId = wallet::idOf(mainWallet);
    // While this wallet has a pending deposit its payment details open instead of the sheet, so a
    // second request is not started beside the first. A record that belongs to another wallet does
    // not stand in the way.
    if (storedDeposit_ && wallet::depositBelongsTo(*storedDeposit_, walletId)) {
        showPaymentDetails(*storedDeposit_);
        return;
    }
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("depositSheet"));
    // The sheet carries the id of the wallet it was opened for, and generatePressed reads it back
    // from here. The request therefore goes to that wallet even if the page's wallet data is read
    // again in the meantime.
    content->setProperty("walletId", walletId);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 0, 20, 24);
    column->setSpacing(0);
    column->addWidget(sheetHandle(content));
    column->addWidget(depositText(QStringLiteral("Deposit Funds"),
                                  slotColor(&AppColors::textPrimary),
                                  AppTheme::font(20, QFont::Bold), content));
    column->addSpacing(16);
    auto* coins = new wallet::ThemedComboBox(content);
    coins->setObjectName(QStringLiteral("depositCoin"));
    coins->setIconSize(QSize(16, 16));
    for (const wallet::DepositCoin& coin : wallet::depositCoins()) {
        const QString code = QString::fromLatin1(coin.code);
        coins->addItem(coinIcon(code), QString::fromLatin1(coin.label), code);
    }
    // The preselected coin is looked up by its code, not its position, so the list can be
    // reordered freely. If the code is no longer in the list, findData gives -1 and the box starts
    // with nothing selected.
    coins->setCurrentIndex(coins->findData(QStringLiteral("usdttrc20")));
    column->addWidget(coins);
    column->addSpacing(16);
    auto* amount = new QLineEdit;
    // generatePressed finds this field and the coin box by their object names and uses the results
    // without a null test, so a name changed here must be changed there as well.
    amount->setObjectName(QStringLiteral("depositAmount"));
    column->addWidget(inputField(amount, QStringLiteral("Amount (USD)"),
                                 QStringLiteral("Minimum deposit: $10"), QStringLiteral("$ "),
                                 content));
    column->addSpacing(20);
    auto* generate = fullBtn(
        QStringLiteral("Generate Payment Address"), AppColors::current().positive, Qt::black,
        [this] { generatePressed(); }, content);
    generate->setObjectName(QStringLiteral("generateAddress"));
    column->addWidget(generate);
    depositSheet_ = showSheet(content);
}

void WalletScreen::generatePressed() {
    // A press can still arrive when the sheet has gone or is already finishing; it must not begin
    // a request then.
    if (!depositSheet_ || depositSheet_->isFinished())
        return;
    QWidget* content = depositSheet_->content();
    // The check turns the typed text into whole cents, and the amount stays an integer from here
    // until the request is built, so no rounding creeps in on the way. A refused amount leaves the
    // sheet open to be corrected.
    const wallet::MoveCheck check = wallet::checkDepositAmount(
        content->findChild<QLineEdit*>(QStringLiteral("depositAmount"))->text());
    if (check.verdict != wallet::MoveCheck::Verdict::ok) {
        snack(wallet::moveRefusal(check.verdict), AppColors::current().negative);
        return;
    }
    const QString code =
        content->findChild<QComboBox*>(QStringLiteral("depositCoin"))->currentData().toString();
    // The returned task is dropped on purpose: the coroutine runs on by itself and reports its own
    // result.
    executeDeposit(content->property("walletId").toLongLong(), code, check.cents);
}

// The arguments are taken by value because the coroutine outlives the call that started it. The
// page may be destroyed at either co_await, so the guarded pointer is tested after each before a
// member is touched. The handler below only notes what went wrong: C++ does not allow co_await
// inside a catch block, and the unknown case has to wait for another read.
QCoro::Task<> WalletScreen::executeDeposit(qint64 walletId, QString code, qint64 amountCents) {
    QPointer<WalletScreen> self(this);
    QPointer<ui_kit::SpinnerDialog> spinner = ui_kit::SpinnerDialog::open(this);
    QJsonObject reply;
    QString failure;
    bool failed = false;
    bool unknown = false;
    QByteArray attempt;
    try {
        // The cents become dollars only here: 1050 is sent as 10.5.
        auto call =
            ApiService::instance().createDeposit(walletId, code, double(amountCents) / 100.0);
        // The key is read between starting the call and waiting for it. During the wait another
        // action could begin, and lastBegun would then name that one, leaving followUnknownDeposit
        // to follow the wrong attempt.
        attempt = ActionKeys::instance().lastBegun().key;
        reply = co_await std::move(call);
    } catch (const std::exception& e) {
        failed = true;
        unknown = outcome::isUnknown(e);
        const auto* api = dynamic_cast<const ApiException*>(&e);
        failure = api ? api->toString() : QString::fromUtf8(e.what());
    }
    if (unknown && self) {
        // A deposit request may stand at the back end: the wallet is read again under the
        // spinner, and the sheet stays for the same request to be made again.
        co_await checkAfterUnknown();
        if (spinner)
            spinner->close();
        // The second wait may have outlived the page too, hence another test. The request goes
        // along with its key, so a late answer can be shown with the right wallet, coin and
        // amount.
        if (self)
            followUnknownDeposit({attempt, walletId, code, amountCents});
        co_return;
    }
    // A reply for a page that has gone is dropped: nothing stored, nothing shown.
    if (!self)
        co_return;
    if (spinner)
        spinner->close();
    if (failed) {
        snack(QStringLiteral("Deposit Failed: ") +
                  outcome::shownText(failure, outcome::Cut::colonOnly),
              AppColors::current().negative);
        co_return;
    }
    showDepositReply(reply, walletId, code, amountCents);
}

// Both ways to an answer end here: executeDeposit when the reply comes in time and
// followUnknownDeposit when it comes late. The sheet closes whether or not the reply has a usable
// address, and the wallet data is read again in both cases.
void WalletScreen::showDepositReply(const QJsonObject& reply, qint64 walletId, const QString& code,
                                    qint64 amountCents) {
    if (depositSheet_)
        depositSheet_->close();
    if (wallet::hasUsableAddress(reply)) {
        // Saving comes first, so the banner and the poll are already running when the details
        // open, and hiding them at once loses nothing.
        saveActiveDeposit(reply, walletId);
        showPaymentDetails(reply);
    } else {
        snack(wallet::addressFailureText(code, amountCents), AppColors::current().negative);
    }
    state::ProviderScope::current().invalidate(walletDataProvider);
}

void WalletScreen::followUnknownDeposit(UnknownDeposit request) {
    ActionKeys& keys = ActionKeys::instance();
    // The read that came before may already have settled the attempt. The message that it is still
    // unknown is shown only while the attempt is open.
    if (keys.isOpen(request.key))
        snack(outcome::stillUnknown(QStringLiteral("Deposit request")),
              AppColors::current().textPrimary, outcome::stillUnknownMs, this);
    // Generate pressed again while the attempt is open is its retry: one follower tells its end.
    if (followedDeposit_ == request.key)
        return;
    // Holds the key of the attempt followed last. A later request with another key takes its
    // place, while the earlier follower stays registered and still reports its own end.
    followedDeposit_ = request.key;
    keys.whenSettled(
        this, request.key, [this, request](ActionKeys::Settled how, const QString& message) {
            // The mark may by now belong to a newer attempt, so it is cleared only if it is still
            // this one's. Clearing it regardless would let the newer attempt get a second
            // follower.
            if (followedDeposit_ == request.key)
                followedDeposit_.clear();
            SnackBar::clear(this);
            // Neither end brings a result to show, so the follower stops without a message and
            // without reading the wallet data again.
            if (how == ActionKeys::Settled::unknown || how == ActionKeys::Settled::notSent)
                return;
            // The payment address comes with the answer that settled the attempt: shown as if it
            // had come in time, since the user has to pay to exactly that address.
            QString failure = message;
            if (how == ActionKeys::Settled::done) {
                try {
                    // An ApiException raised while the answer is fetched or read is turned into
                    // the failure text reported below, so it does not escape from the callback.
                    const auto answer = ActionKeys::instance().doneAnswer(request.key);
                    if (answer) {
                        showDepositReply(ApiService::depositOf(*answer), request.walletId,
                                         request.code, request.amountCents);
                        return;
                    }
                } catch (const ApiException& e) {
                    failure = e.toString();
                }
            }
            snack(QStringLiteral("Deposit Failed: ") +
                      outcome::shownText(failure, outcome::Cut::colonOnly),
                  AppColors::current().negative);
            state::ProviderScope::current().invalidate(walletDataProvider);
        });
}

// --- Payment details ----------------------------------------------------------------------------

void WalletScreen::showPaymentDetails(const QJsonObject& record) {
    // The texts are taken from the record once. The label and the COPY button share the same
    // amount string, so what is copied is the shown figure digit for digit, without the currency
    // after it.
    const QString address = wallet::depositAddressText(record);
    const QString amount = wallet::depositAmountText(record);
    const QString currency = wallet::depositCurrencyText(record);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("paymentDetailsContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(8);
    titleRow->addWidget(new wallet::IconView(wallet::Glyph::paymentCard, 22,
                                             slotColor(&AppColors::positive), content));
    auto* title = depositText(QStringLiteral("Send Payment"), slotColor(&AppColors::textPrimary),
                              AppTheme::font(18, QFont::Bold), content);
    title->setObjectName(QStringLiteral("paymentTitle"));
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    column->addSpacing(14);

    auto* qrRow = new QHBoxLayout();
    qrRow->addStretch(1);
    qrRow->addWidget(new QrTile(address, content));
    qrRow->addStretch(1);
    column->addLayout(qrRow);
    column->addSpacing(14);

    auto* warning =
        new ui_kit::Box([](const AppColors&) { return withOpacity(kDepositOrange, 0.1); },
                        fixedColor(withOpacity(kDepositOrange, 0.5)), 10, content);
    auto* warningColumn = new QVBoxLayout(warning);
    warningColumn->setContentsMargins(12, 10, 12, 10);
    warningColumn->setSpacing(6);
    auto* warningHead = new QHBoxLayout();
    warningHead->setSpacing(6);
    warningHead->addWidget(
        new wallet::IconView(wallet::Glyph::warning, 16, fixedColor(kDepositOrange), warning));
    warningHead->addWidget(depositText(QStringLiteral("SEND EXACTLY"), fixedColor(kDepositOrange),
                                       AppTheme::font(12, QFont::Bold), warning),
                           1);
    warningColumn->addLayout(warningHead);
    auto* amountRow = new QHBoxLayout();
    amountRow->setSpacing(8);
    auto* amountLabel =
        depositText(amount + QLatin1Char(' ') + currency, slotColor(&AppColors::textPrimary),
                    wallet::monospaceFont(16, QFont::Bold), warning);
    amountLabel->setObjectName(QStringLiteral("paymentAmount"));
    amountLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    amountLabel->setWordWrap(true);
    amountRow->addWidget(amountLabel, 1);
    auto* copyAmount = new DepositChip(QStringLiteral("COPY"), wallet::Glyph::copy, 30, warning);
    copyAmount->setObjectName(QStringLiteral("copyAmount"));
    amountRow->addWidget(copyAmount);
    warningColumn->addLayout(amountRow);
    auto* dontRound = depositText(
        QStringLiteral("Don't round! Use the COPY button. Sending a different amount may result "
                       "in partial credit or fees."),
        slotColor(&AppColors::textSecondary), AppTheme::font(11), warning);
    dontRound->setWordWrap(true);
    warningColumn->addWidget(dontRound);
    column->addWidget(warning);
    column->addSpacing(12);

    column->addWidget(depositText(QStringLiteral("To this address:"),
                                  slotColor(&AppColors::textSecondary), AppTheme::font(12),
                                  content));
    column->addSpacing(4);
    auto* addressRow = new QHBoxLayout();
    addressRow->setSpacing(6);
    auto* addressLabel = depositText(QString(), slotColor(&AppColors::textPrimary),
                                     wallet::monospaceFont(12), content);
    addressLabel->setObjectName(QStringLiteral("paymentAddress"));
    addressLabel->setToolTip(address);
    // With a minimum width of 1 and the Ignored policy the label takes whatever width the row has
    // left. Otherwise a long address would ask for its full length and stretch the dialog.
    addressLabel->setMinimumWidth(1);
    addressLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The visible text may be cut, so the whole address is kept on the label as a property and a
    // tooltip. The copy button does not read the label either: it holds its own full copy.
    addressLabel->setProperty("fullText", address);
    addressRow->addWidget(addressLabel, 1);
    auto* copyAddress = new wallet::GlyphButton(wallet::Glyph::copy, 18, 30,
                                                slotColor(&AppColors::positive), content);
    copyAddress->setObjectName(QStringLiteral("copyAddress"));
    addressRow->addWidget(copyAddress);
    column->addLayout(addressRow);
    column->addSpacing(12);

    auto* statusRow = new QHBoxLayout();
    statusRow->setSpacing(8);
    auto* spinner = new Spinner(12, 1.5, content);
    spinner->setColor(AppColors::current().positive);
    statusRow->addWidget(spinner);
    auto* status = depositText(
        QStringLiteral("Waiting for blockchain confirmation. Auto-credits when received."),
        slotColor(&AppColors::textSecondary), AppTheme::font(11), content);
    status->setWordWrap(true);
    statusRow->addWidget(status, 1);
    column->addLayout(statusRow);
    column->addSpacing(10);
    auto* note =
        depositText(QStringLiteral("You can hide this and come back from the wallet screen."),
                    slotColor(&AppColors::textSecondary), AppTheme::font(11), content);
    note->setAlignment(Qt::AlignHCenter);
    note->setWordWrap(true);
    column->addWidget(note);
    column->addSpacing(14);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(8);
    actions->addStretch(1);
    auto* cancel =
        new ui_kit::DialogButton(QStringLiteral("Cancel"), slotColor(&AppColors::negative),
                                 ui_kit::DialogButton::Style::text, false, content);
    cancel->setObjectName(QStringLiteral("cancelPayment"));
    actions->addWidget(cancel);
    auto* hide = new DepositChip(QStringLiteral("Hide"), std::nullopt, 38, content);
    hide->setObjectName(QStringLiteral("hidePayment"));
    hide->setFont(AppTheme::font(14, QFont::Bold));
    actions->addWidget(hide);
    column->addLayout(actions);

    ui_kit::ConfirmDialog::Look look;
    look.background = slotColor(&AppColors::raisedBackground);
    // The dialog is closed by code: by Hide, by a confirmed cancellation or by the poll when the
    // deposit has ended. The empty action list in the next call goes with this, as the content
    // brings its own row of buttons.
    look.dismissible = false;
    paymentDetails_ = ui_kit::ConfirmDialog::open(this, QString(), QString(), content, {}, look);
    paymentDetails_->setObjectName(QStringLiteral("paymentDetails"));
    // Hide works on this pointer, not on the member, so it closes the dialog it sits in even if
    // paymentDetails_ has since been set to another one. Being guarded, it turns null when the
    // dialog is deleted.
    QPointer<ui_kit::ConfirmDialog> dialog = paymentDetails_;

    // The address takes one line, cut with an ellipsis where it does not fit.
    const auto elide = [addressLabel, address] {
        addressLabel->setText(
            addressLabel->fontMetrics().elidedText(address, Qt::ElideRight, addressLabel->width()));
    };
    // The label has its real width only after the layout has run, so the cut is queued for the
    // event loop and the full address stands in until then. With the label as context the call is
    // dropped if the label is deleted first.
    QMetaObject::invokeMethod(addressLabel, elide, Qt::QueuedConnection);
    addressLabel->setText(address);

    connect(copyAmount, &QAbstractButton::clicked, this, [this, amount] {
        platform::clipboard::setText(amount);
        snack(QStringLiteral("Amount copied!"), AppColors::current().positive);
    });
    connect(copyAddress, &QAbstractButton::clicked, this, [this, address] {
        platform::clipboard::setText(address);
        snack(QStringLiteral("Address copied!"), AppColors::current().positive);
    });
    // Hiding closes the dialog and nothing else: the stored record, the banner and the poll stay,
    // and a tap on the banner opens the details again.
    connect(hide, &QAbstractButton::clicked, this, [dialog] {
        if (dialog)
            dialog->finish(false);
    });
    connect(cancel, &QAbstractButton::clicked, this, [this] { askCancelPayment(); });
}

// Asks before the pending deposit is forgotten. Keep answers false and leaves the payment details
// open behind the question; Cancel payment answers true.
void WalletScreen::askCancelPayment() {
    ui_kit::ConfirmDialog::Look look;
    look.background = slotColor(&AppColors::raisedBackground);
    std::vector<ui_kit::ConfirmDialog::Action> actions;
    actions.push_back({.text = QStringLiteral("Keep"),
                       .color = slotColor(&AppColors::textSecondary),
                       .style = ui_kit::DialogButton::Style::text,
                       .bold = false,
                       .result = false});
    actions.push_back({.text = QStringLiteral("Cancel payment"),
                       .color = slotColor(&AppColors::negative),
                       .style = ui_kit::DialogButton::Style::text,
                       .bold = true,
                       .result = true});
    auto* question = ui_kit::ConfirmDialog::open(
        this, QStringLiteral("Cancel this payment?"),
        QStringLiteral("Only cancel if you haven't sent any funds yet. If you've already sent, the "
                       "deposit will still be credited automatically when it confirms — don't "
                       "cancel."),
        nullptr, actions, look);
    question->setObjectName(QStringLiteral("cancelPaymentQuestion"));
    connect(question, &ui_kit::ConfirmDialog::answered, this, [this](bool yes) {
        if (!yes)
            return;
        // This drops the app's own record and stops the poll; no request goes to the back end. The
        // details are closed afterwards, and the pointer is tested because the poll may have
        // closed them while the question was open.
        clearActiveDeposit();
        if (paymentDetails_)
            paymentDetails_->finish(false);
    });
}

// --- The stored pending deposit -----------------------------------------------------------------

void WalletScreen::saveActiveDeposit(const QJsonObject& reply, qint64 walletId) {
    const QByteArray text = wallet::pendingDepositJson(reply, walletId, depositClockMs());
    // A failed write is only logged. The deposit is still followed and shown from memory while the
    // page lives, but a later load will not find it.
    if (!platform::Preferences::instance().setString(kDepositKey, QString::fromUtf8(text)))
        qInfo().noquote() << "[wallet_screen] swallowed: the pending deposit was not stored";
    // The record is read back from the text just written, not copied from the reply, so it has the
    // same form now as after loadActiveDeposit and the later code handles one form only.
    storedDeposit_ = wallet::readPendingDeposit(QString::fromUtf8(text));
    updateDepositBanner();
    startDepositPoll();
}

void WalletScreen::loadActiveDeposit() {
    const std::optional<QString> stored = platform::Preferences::instance().getString(kDepositKey);
    if (!stored)
        return;
    const std::optional<QJsonObject> pending = wallet::readPendingDeposit(*stored);
    // An unreadable record is left in the store and ignored; the next saved deposit overwrites it.
    if (!pending) {
        qInfo().noquote() << "[wallet_screen] swallowed: the stored pending deposit is unreadable";
        return;
    }
    // Nobody can still pay an expired deposit, whoever made it.
    if (wallet::pendingDepositExpired(*pending, depositClockMs())) {
        platform::Preferences::instance().remove(kDepositKey);
        return;
    }
    // Taken over without asking whose it is: the wallet data need not be there yet. activeDeposit
    // makes that check each time the banner or the poll asks for the deposit.
    storedDeposit_ = pending;
    updateDepositBanner();
    startDepositPoll();
}

void WalletScreen::clearActiveDeposit() {
    // The timer goes first, so no further tick comes for a deposit that is being forgotten.
    // Deleting a null pointer does nothing, so the method may also be called when no poll is
    // running.
    delete depositPollTimer_;
    depositPollTimer_ = nullptr;
    // If the removal fails, the record in memory is cleared all the same. The banner disappears
    // now, but the stored text can come back with the next load.
    if (!platform::Preferences::instance().remove(kDepositKey))
        qInfo().noquote() << "[wallet_screen] swallowed: the pending deposit was not removed";
    storedDeposit_.reset();
    updateDepositBanner();
}

void WalletScreen::startDepositPoll() {
    // The old timer is removed before a new one is made. Otherwise a deposit saved while another
    // is followed would leave two timers, each asking every 20 seconds.
    delete depositPollTimer_;
    depositPollTimer_ = state::PollClock::current().every(this, 20s, [this] { depositPollTick(); });
}

QCoro::Task<> WalletScreen::depositPollTick() {
    // Only the signed-in user's own deposit is followed.
    const std::optional<QJsonObject> pending = activeDeposit();
    // This tests the stored record, not the filtered one. Only when there is no record at all is
    // the timer given up.
    if (!storedDeposit_) {
        // Inside the timer's own tick: let it go once the tick has returned.
        if (depositPollTimer_)
            depositPollTimer_->deleteLater();
        depositPollTimer_ = nullptr;
        co_return;
    }
    // A record exists, but its wallet is not the one shown or the wallet data has not arrived. The
    // timer keeps running, so following starts by itself once that wallet appears.
    if (!pending)
        co_return;
    const qint64 transactionId = wallet::depositTransactionId(*pending);
    // An id of 0 is taken as none: there is nothing to look for in the transaction list.
    if (transactionId == 0)
        co_return;
    const std::optional<QJsonObject> user =
        state::ProviderScope::current().read(authProvider).dbUser;
    // Without a signed-in user, or with an id that does not read as a whole number, this is 0 and
    // the tick ends before a request is made.
    const qint64 userId = user ? wallet::wholeNumberOf(user->value(QStringLiteral("id"))) : 0;
    if (userId == 0)
        co_return;
    QPointer<WalletScreen> self(this);
    QJsonArray transactions;
    try {
        transactions = co_await ApiService::instance().getWalletTransactions(userId);
    } catch (const std::exception& e) {
        // A failed read is only logged, and the list stays empty for the steps below. The user is
        // not told, as the next tick asks again.
        qInfo().noquote() << "[wallet_screen] swallowed:" << e.what();
    }
    if (!self)
        co_return;
    // The deposit may have been cancelled or replaced while the list was read.
    if (!storedDeposit_ || wallet::depositTransactionId(*storedDeposit_) != transactionId)
        co_return;
    // No status and PENDING both mean waiting for the next tick. Any other status counts as the
    // end of the deposit.
    const std::optional<QString> status = wallet::depositStatus(transactions, transactionId);
    if (!status || *status == QLatin1String("PENDING"))
        co_return;
    // Called before any message, so the banner and the stored record are gone by the time the user
    // reads the outcome. It also removes the timer, so one ended deposit is reported once.
    clearActiveDeposit();
    // The payment details of an ended deposit would go on saying it waits for the blockchain.
    if (paymentDetails_)
        paymentDetails_->finish(false);
    // Only these two endings have a message, and only a credited deposit causes the wallet data to
    // be read again. Another final status just makes the banner and the details disappear.
    if (*status == QLatin1String("COMPLETED")) {
        snack(QStringLiteral("Deposit credited! Pull to refresh balance."),
              AppColors::current().positive);
        state::ProviderScope::current().invalidate(walletDataProvider);
    } else if (*status == QLatin1String("ABANDONED")) {
        snack(QStringLiteral("Deposit cancelled."), AppColors::current().textSecondary);
    }
}

// --- Banner -------------------------------------------------------------------------------------

QWidget* WalletScreen::buildPendingDepositBanner() {
    auto* banner = new PendingBanner;
    banner->setObjectName(QStringLiteral("pendingDepositBanner"));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(14, 10, 10, 10);
    row->setSpacing(10);
    row->addWidget(
        new wallet::IconView(wallet::Glyph::clock, 22, fixedColor(kDepositOrange), banner));
    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    column->addWidget(depositText(QStringLiteral("Pending deposit"),
                                  slotColor(&AppColors::textPrimary),
                                  AppTheme::font(14, QFont::Bold), banner));
    // Starts empty and is kept as a member, because updateDepositBanner fills it in whenever the
    // pending deposit changes.
    bannerDetail_ =
        depositText(QString(), slotColor(&AppColors::textSecondary), AppTheme::font(12), banner);
    bannerDetail_->setObjectName(QStringLiteral("pendingDepositDetail"));
    column->addWidget(bannerDetail_);
    row->addLayout(column, 1);
    row->addWidget(
        new wallet::IconView(wallet::Glyph::chevronRight, 18, fixedColor(kDepositOrange), banner));
    connect(banner, &QAbstractButton::clicked, this, [this] {
        // The deposit is looked up at the moment of the tap, not captured when the banner is
        // built, so a replaced deposit opens with its own details and one that has gone opens
        // nothing.
        if (const auto pending = activeDeposit())
            showPaymentDetails(*pending);
    });
    return banner;
}

void WalletScreen::updateDepositBanner() {
    const std::optional<QJsonObject> pending = activeDeposit();
    // Without a pending deposit the old text stays in the label, which does no harm as the slot
    // around it is hidden.
    if (pending)
        bannerDetail_->setText(wallet::depositAmountText(*pending) + QLatin1Char(' ') +
                               wallet::depositCurrencyText(*pending) +
                               QStringLiteral(" • tap to view payment"));
    // The slot is used without a null test, so the page has to set it up before a deposit is
    // loaded, saved or cleared: each of these ends up here.
    depositBannerSlot_->setVisible(pending.has_value());
}
