// The wallet page's account actions: the options sheet of an account card (top-up, leverage,
// archive and restore) and the new-account sheet behind each tab's open-account button. Every
// success invalidates the wallet data, so the page shows the change with the next value.

#include "screens/wallet/wallet_screen.h"

#include "app/app_theme.h"
#include "providers/auth_provider.h"
#include "screens/wallet/wallet_accounts.h"
#include "screens/wallet/wallet_icons.h"
#include "screens/wallet/withdrawal_widgets.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "state/future_refresh.h"
#include "widgets/snack_bar.h"
#include "widgets/themed_label.h"
#include "widgets/ui_kit.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <exception>

namespace {

// Fixed colours that don't follow the theme. Where a palette function is expected they are wrapped
// in lambdas that ignore the palette they are given.
const QColor kTeal(0xFF009688u);
const QColor kNoteAmber(0xFFFFC107u);

using ui_kit::slotColor;

// The label lets mouse events through, so a press on the text reaches the button beneath it.
// Without that, the words on a row or card would be dead spots in the clickable area.
ThemedLabel* actionText(const QString& value, ui_kit::ColorOf color, int px, QFont::Weight weight,
                        QWidget* parent) {
    auto* label = new ThemedLabel(value, std::move(color), AppTheme::font(px, weight), parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A row of the options sheet, tappable over its whole width.
class OptionRowButton : public QAbstractButton {
public:
    explicit OptionRowButton(QWidget* parent)
        : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(56);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The label and icon are child widgets that draw themselves, so the button has nothing of
        // its own to paint except the rounded highlight while it is held down.
        if (!isDown())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(AppColors::current().textPrimary, 0.05));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// One account type of the new-account sheet: tinted and outlined in its colour while selected,
// outlined in the border colour otherwise; the change is animated over 150 ms.
class AccountTypeCard : public QAbstractButton {
public:
    // The label is also stored as the button's text, which paintEvent never draws.
    // showCreateAccountModal uses that text as the card's identity: it compares it with the
    // selection and copies it there on a click, so changing a label also changes what
    // executeCreateAccount receives.
    AccountTypeCard(const QString& label, wallet::Glyph glyph, ui_kit::ColorOf color,
                    const QList<std::pair<QString, QString>>& facts, QWidget* parent)
        : QAbstractButton(parent)
        , color_(std::move(color)) {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("accountTypeCard"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 16, 12, 14);
        column->setSpacing(8);
        icon_ = new wallet::IconView(glyph, 28, slotColor(&AppColors::textSecondary), this);
        icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(icon_, 0, Qt::AlignHCenter);
        auto* name = actionText(label, slotColor(&AppColors::textPrimary), 14, QFont::Bold, this);
        name->setAlignment(Qt::AlignCenter);
        column->addWidget(name);
        auto* divider =
            new ui_kit::Box(slotColor(&AppColors::border), slotColor(&AppColors::border), 0, this);
        divider->setFixedHeight(1);
        column->addWidget(divider);
        for (const auto& [fact, value] : facts) {
            auto* row = new QHBoxLayout();
            row->setSpacing(4);
            row->addWidget(
                actionText(fact, slotColor(&AppColors::textSecondary), 11, QFont::Normal, this));
            row->addStretch(1);
            auto* shown =
                actionText(value, slotColor(&AppColors::textPrimary), 11, QFont::DemiBold, this);
            shown->setObjectName(QStringLiteral("typeFact"));
            row->addWidget(shown);
            column->addLayout(row);
        }
        fade_ = new QVariantAnimation(this);
        fade_->setDuration(150);
        // Each animation step stores the current blend in shade_ and repaints; paintEvent derives
        // the fill, outline colour and outline width from that one number.
        connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            shade_ = v.toReal();
            update();
        });
        connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }

    bool isSelected() const { return selected_; }
    // An animated call for the state the card already has does nothing, so clicking the selected
    // card again doesn't restart its fade. A call without animation always goes through and puts
    // shade_ straight at its end value, which suits the first display of the sheet.
    void setSelected(bool selected, bool animated) {
        if (selected == selected_ && animated)
            return;
        selected_ = selected;
        icon_->setColor(selected ? color_ : slotColor(&AppColors::textSecondary));
        fade_->stop();
        if (!animated) {
            shade_ = selected ? 1.0 : 0.0;
            update();
            return;
        }
        // The fade starts from the shade reached so far, not from 0 or 1, so a change of mind
        // halfway doesn't make the colour jump. A card deselected at shade 0.4 runs from 0.4 down
        // to 0.
        fade_->setStartValue(shade_);
        fade_->setEndValue(selected ? 1.0 : 0.0);
        fade_->start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        const QColor color = color_(c);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The outline grows to 2 px when fully selected and is centred on the rectangle's edge, so
        // half of it, 1 px, falls outside. The inset of 1 px keeps that half within the widget.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setBrush(withOpacity(color, 0.1 * shade_));
        // Each channel moves in a straight line from the border colour to the card's colour. With
        // a border red of 40, a card red of 240 and a shade of 0.5, the result is 40 + 200 * 0.5 =
        // 140.
        const QColor outline(int(c.border.red() + (color.red() - c.border.red()) * shade_),
                             int(c.border.green() + (color.green() - c.border.green()) * shade_),
                             int(c.border.blue() + (color.blue() - c.border.blue()) * shade_));
        p.setPen(QPen(outline, 1 + shade_));
        p.drawRoundedRect(r, 14, 14);
    }

private:
    ui_kit::ColorOf color_;
    wallet::IconView* icon_;
    QVariantAnimation* fade_;
    // Blend between the two looks: 0 is unselected, 1 is selected. It trails selected_ during a
    // fade, while selected_ and the icon colour switch at once.
    qreal shade_ = 0;
    bool selected_ = false;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Options sheet

QWidget* WalletScreen::optionRow(wallet::Glyph glyph, const QString& label, ui_kit::ColorOf color,
                                 std::function<void()> action, QWidget* parent) {
    // The button's own text is not painted; the label child added below shows it. Icon and label
    // both let the mouse through, so the whole row reacts as one button.
    auto* row = new OptionRowButton(parent);
    row->setText(label);
    row->setObjectName(QStringLiteral("optionRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 0, 12, 0);
    line->setSpacing(16);
    auto* icon = new wallet::IconView(glyph, 22, color, row);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(icon);
    line->addWidget(actionText(label, slotColor(&AppColors::textPrimary), 15, QFont::Medium, row),
                    1);
    connect(row, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    return row;
}

void WalletScreen::showAccountOptions(qint64 accountId, bool archived, qint64 leverage,
                                      bool demoTab) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("accountOptionsSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 0, 12, 20);
    column->setSpacing(2);
    column->addWidget(sheetHandle(content));
    // Wraps a row's action so the sheet is closed before the next dialog opens or a request
    // starts. The lambda captures the screen and reads optionsSheet_ at the click, because that
    // member is assigned only at the end of this function, after the rows have been built.
    const auto closeThen = [this](std::function<void()> next) {
        return [this, next = std::move(next)] {
            if (optionsSheet_)
                optionsSheet_->close();
            next();
        };
    };
    const ui_kit::ColorOf muted = [](const AppColors& c) {
        return withOpacity(c.textSecondary, 0.8);
    };
    // This row depends on the tab alone, so an archived demo account gets it as well, above the
    // row that restores it. Leverage and archiving are offered only while the account is not
    // archived.
    if (demoTab) {
        column->addWidget(optionRow(wallet::Glyph::plusCircle, QStringLiteral("Top Up Funds"),
                                    slotColor(&AppColors::positive),
                                    closeThen([this, accountId] { showTopUpModal(accountId); }),
                                    content));
    }
    if (!archived) {
        column->addWidget(optionRow(
            wallet::Glyph::speedometer, QStringLiteral("Change Leverage"),
            slotColor(&AppColors::info),
            closeThen([this, accountId, leverage] { showLeverageModal(accountId, leverage); }),
            content));
        column->addWidget(
            optionRow(wallet::Glyph::archiveBox, QStringLiteral("Archive Account"), muted,
                      closeThen([this, accountId] { executeArchive(accountId, true); }), content));
    } else {
        column->addWidget(
            optionRow(wallet::Glyph::unarchiveBox, QStringLiteral("Unarchive Account"), muted,
                      closeThen([this, accountId] { executeArchive(accountId, false); }), content));
    }
    optionsSheet_ = showSheet(content);
}

// The rows start this coroutine and drop the returned task, so it can outlive the screen. After
// each wait, self must be checked before a member is touched. The parameters are plain values kept
// in the coroutine's frame and stay valid whatever happens to the sheet that supplied them.
QCoro::Task<> WalletScreen::executeArchive(qint64 accountId, bool archived) {
    if (checkingOutcome_)
        co_return;
    QPointer<WalletScreen> self(this);
    bool failed = false;
    bool unknown = false;
    QByteArray attempt;
    try {
        auto call = ApiService::instance().toggleAccountArchive(accountId, archived);
        // The key is taken after the call has been started and before it is awaited. During the
        // wait another action could begin, and lastBegun would then name that one, so
        // followUnknown would track the wrong attempt.
        attempt = ActionKeys::instance().lastBegun().key;
        co_await std::move(call);
    } catch (const std::exception& e) {
        failed = true;
        unknown = outcome::isUnknown(e);
    }
    const QString doneText =
        archived ? QStringLiteral("Account Archived") : QStringLiteral("Account Restored");
    // An unknown outcome is handled before the plain failure, since both flags are set for it. If
    // the screen has gone in the meantime, the code falls through to the failure branch below,
    // which only writes to the log and touches no member.
    if (unknown && self) {
        co_await checkAfterUnknown();
        if (self)
            followUnknown({attempt,
                           (archived ? QStringLiteral("Archive account #")
                                     : QStringLiteral("Restore account #")) +
                               QString::number(accountId),
                           doneText,
                           {}});
        co_return;
    }
    // A definite failure is logged without a message on the page, and the wallet data is not
    // invalidated.
    if (failed) {
        qInfo().noquote() << "[wallet_screen] swallowed";
        co_return;
    }
    if (!self)
        co_return;
    snack(doneText, AppColors::current().textPrimary);
    state::ProviderScope::current().invalidate(walletDataProvider);
}

QCoro::Task<> WalletScreen::checkAfterUnknown() {
    // The action may have been carried out: never told as a failure. The accounts are read
    // again at once, and no other account action starts before they are on the page.
    QPointer<WalletScreen> self(this);
    // While this is set, executeArchive, executeChangeLeverage and executeTopUp return at their
    // first line. Setting it before the wait closes the gap in which a second action could start
    // from account data that may be out of date.
    checkingOutcome_ = true;
    snack(outcome::noAnswer(QStringLiteral("accounts")), AppColors::current().textPrimary);
    // The wait is given a limit of 15 seconds. The screen may be destroyed meanwhile, hence the
    // check before the flag is cleared; callers need their own check after awaiting this function.
    co_await state::refreshAndWait(walletDataProvider, std::chrono::seconds(15));
    if (self)
        checkingOutcome_ = false;
}

// Last step after an unknown outcome: it watches the attempt by its key and replaces the standing
// message once the result is known. The callback holds its own copy of the texts, because the
// calling coroutine has usually finished by then.
void WalletScreen::followUnknown(UnknownAccountAction end) {
    ActionKeys& keys = ActionKeys::instance();
    // An attempt that ended while the accounts were read again is told at once by whenSettled.
    if (keys.isOpen(end.key))
        snack(outcome::stillUnknown(end.action), AppColors::current().textPrimary,
              outcome::stillUnknownMs, this);
    keys.whenSettled(this, end.key, [this, end](ActionKeys::Settled how, const QString& message) {
        switch (how) {
        case ActionKeys::Settled::done:
            snack(end.doneText, AppColors::current().positive);
            break;
        case ActionKeys::Settled::refused:
            // refusedText is optional. Leverage and top-up supply one and get a red message;
            // archiving and account creation pass an empty function, so a refusal only removes the
            // standing message.
            if (end.refusedText)
                snack(end.refusedText(message), AppColors::current().negative);
            else
                SnackBar::clear(this);
            break;
        case ActionKeys::Settled::notSent:
        case ActionKeys::Settled::unknown:
            SnackBar::clear(this);
            break;
        }
        // Reached for each way the attempt can settle, including a refusal, so the page reads the
        // accounts again instead of relying on what was loaded while the result was open.
        state::ProviderScope::current().invalidate(walletDataProvider);
    });
}

// ---------------------------------------------------------------------------------------------
// Leverage and top-up dialogs

void WalletScreen::showLeverageModal(qint64 accountId, qint64 leverage) {
    auto* choice = new wallet::ThemedComboBox(nullptr);
    choice->setObjectName(QStringLiteral("leverageChoice"));
    for (int option : wallet::leverageChoices())
        choice->addItem(QStringLiteral("1:%1").arg(option), option);
    // The entry is looked up by its stored number, not by its "1:n" text. findData answers -1 for
    // a number that isn't in the list, which would leave nothing selected, so preselectedLeverage
    // has to return one of the leverageChoices values.
    choice->setCurrentIndex(choice->findData(wallet::preselectedLeverage(leverage)));
    std::vector<ui_kit::ConfirmDialog::Action> actions(2);
    actions[0].text = QStringLiteral("Cancel");
    actions[0].result = false;
    actions[1].text = QStringLiteral("Update");
    actions[1].color = slotColor(&AppColors::accent);
    actions[1].bold = true;
    actions[1].result = true;
    leverageDialog_ = ui_kit::ConfirmDialog::open(this, QStringLiteral("Change Leverage"), {},
                                                  choice, actions, {});
    leverageDialog_->setObjectName(QStringLiteral("leverageDialog"));
    // Read while the dialog and its drop-down still exist: the answer comes as it closes.
    connect(leverageDialog_, &ui_kit::ConfirmDialog::triggered, this,
            [this, accountId, choice](int index) {
                // The index is the position in the actions list above: 0 is Cancel, 1 is Update.
                // Reordering the actions means changing this test too.
                if (index == 1)
                    executeChangeLeverage(accountId, choice->currentData().toLongLong());
            });
}

// Follows the same path as executeArchive, but keeps the error text so that a refusal can be
// explained. The text is copied inside the catch block, as the exception no longer exists after
// it.
QCoro::Task<> WalletScreen::executeChangeLeverage(qint64 accountId, qint64 leverage) {
    if (checkingOutcome_)
        co_return;
    QPointer<WalletScreen> self(this);
    std::optional<QString> failure;
    bool unknown = false;
    QByteArray attempt;
    try {
        auto call = ApiService::instance().changeLeverage(accountId, leverage);
        attempt = ActionKeys::instance().lastBegun().key;
        co_await std::move(call);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
        unknown = outcome::isUnknown(e);
    }
    if (unknown && self) {
        co_await checkAfterUnknown();
        if (self)
            followUnknown({attempt, QStringLiteral("Leverage 1:%1").arg(leverage),
                           QStringLiteral("Leverage Updated"), [](const QString& message) {
                               // A refusal that arrives late goes through the same wording
                               // function as an immediate one below, so the user reads the same
                               // explanation either way.
                               return wallet::leverageFailureText(message);
                           }});
        co_return;
    }
    if (!self)
        co_return;
    if (failure) {
        snack(wallet::leverageFailureText(*failure), AppColors::current().negative);
        co_return;
    }
    snack(QStringLiteral("Leverage Updated"), AppColors::current().positive);
    state::ProviderScope::current().invalidate(walletDataProvider);
}

void WalletScreen::showTopUpModal(qint64 accountId) {
    auto* amount = new QLineEdit;
    amount->setObjectName(QStringLiteral("topUpAmount"));
    auto* field = inputField(amount, QStringLiteral("Amount"));
    std::vector<ui_kit::ConfirmDialog::Action> actions(2);
    actions[0].text = QStringLiteral("Cancel");
    actions[0].result = false;
    actions[1].text = QStringLiteral("Top Up");
    actions[1].color = slotColor(&AppColors::positive);
    actions[1].bold = true; // no result: the amount is checked first
    topUpDialog_ =
        ui_kit::ConfirmDialog::open(this, QStringLiteral("Top Up Demo"), {}, field, actions, {});
    topUpDialog_->setObjectName(QStringLiteral("topUpDialog"));
    // The dialog is checked before the amount field is read, and the handler closes it itself. A
    // text that gives no amount leaves the dialog open for correction; a valid one is copied into
    // value before finish, so the request doesn't depend on the field any more.
    QPointer<ui_kit::ConfirmDialog> dialog = topUpDialog_;
    connect(topUpDialog_, &ui_kit::ConfirmDialog::triggered, this,
            [this, accountId, amount, dialog](int index) {
                if (index != 1 || !dialog)
                    return;
                const std::optional<double> value = wallet::topUpAmountOf(amount->text());
                if (!value)
                    return; // stays open, says nothing
                dialog->finish(true);
                executeTopUp(accountId, *value);
            });
    amount->setFocus();
}

// Takes the amount already checked by the dialog's handler. A refusal shows the same fixed text
// whether it comes at once or later through followUnknown; the back end's message is not shown.
QCoro::Task<> WalletScreen::executeTopUp(qint64 accountId, double amount) {
    if (checkingOutcome_)
        co_return;
    QPointer<WalletScreen> self(this);
    bool failed = false;
    bool unknown = false;
    QByteArray attempt;
    try {
        auto call = ApiService::instance().topUpDemoAccount(accountId, amount);
        attempt = ActionKeys::instance().lastBegun().key;
        co_await std::move(call);
    } catch (const std::exception& e) {
        failed = true;
        unknown = outcome::isUnknown(e);
    }
    if (unknown && self) {
        co_await checkAfterUnknown();
        if (self)
            followUnknown({attempt, QStringLiteral("Demo top-up"),
                           QStringLiteral("Demo Top Up Successful"),
                           [](const QString&) { return QStringLiteral("Top Up Failed"); }});
        co_return;
    }
    if (!self)
        co_return;
    if (failed) {
        snack(QStringLiteral("Top Up Failed"), AppColors::current().negative);
        co_return;
    }
    snack(QStringLiteral("Demo Top Up Successful"), AppColors::current().positive);
    state::ProviderScope::current().invalidate(walletDataProvider);
}

// ---------------------------------------------------------------------------------------------
// New account

void WalletScreen::showCreateAccountModal(bool demoTab) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("createAccountSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 0, 20, 24);
    column->setSpacing(0);
    column->addWidget(sheetHandle(content));
    auto* title = actionText(QStringLiteral("Open %1 Account")
                                 .arg(demoTab ? QStringLiteral("Demo") : QStringLiteral("Trading")),
                             slotColor(&AppColors::textPrimary), 20, QFont::Bold, content);
    title->setObjectName(QStringLiteral("createAccountTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(20);

    // The selection belongs to the sheet and lives as long as its content.
    auto* selection = new QObject(content);
    // The object's name is the selected type itself. It must match a card's text exactly, or no
    // card starts out selected. It also fills the button caption: "Raw Spread" gives "Create Raw
    // Spread Account".
    selection->setObjectName(demoTab ? QStringLiteral("Demo") : QStringLiteral("Standard"));
    const auto buttonText = [selection] {
        return QStringLiteral("Create %1 Account").arg(selection->objectName());
    };
    // Stays empty on the demo tab, where there is only one type to create; the loop that connects
    // the cards further down then has nothing to do.
    QList<AccountTypeCard*> cards;
    if (!demoTab) {
        auto* row = new QHBoxLayout();
        row->setSpacing(12);
        cards << new AccountTypeCard(QStringLiteral("Standard"), wallet::Glyph::risingChart,
                                     slotColor(&AppColors::info),
                                     {{QStringLiteral("Spread"), QStringLiteral("Normal")},
                                      {QStringLiteral("Comm"), QStringLiteral("None")},
                                      {QStringLiteral("Min Dep"), QStringLiteral("$10")}},
                                     content);
        cards << new AccountTypeCard(
            QStringLiteral("Raw Spread"), wallet::Glyph::candlestick,
            [](const AppColors&) { return kTeal; },
            {{QStringLiteral("Spread"), QStringLiteral("0.0")},
             {QStringLiteral("Comm"), QStringLiteral("$6/lot")},
             {QStringLiteral("Min Dep"), QStringLiteral("$50")}},
            content);
        for (AccountTypeCard* card : cards) {
            card->setSelected(card->text() == selection->objectName(), false);
            row->addWidget(card, 1);
        }
        column->addLayout(row);
        column->addSpacing(16);
        column->addWidget(wallet::tintedNotice(
            wallet::Glyph::info,
            QStringLiteral("Deposit to Main Wallet first, then transfer to trading accounts."),
            [](const AppColors&) { return kNoteAmber; },
            [](const AppColors&) { return kNoteAmber; }, 0.1, 0.3, content));
    } else {
        auto* box = new ui_kit::Box([](const AppColors& c) { return withOpacity(c.info, 0.08); },
                                    [](const AppColors& c) { return withOpacity(c.info, 0.25); },
                                    12, content);
        auto* inBox = new QVBoxLayout(box);
        inBox->setContentsMargins(16, 14, 16, 14);
        auto* note =
            actionText(QStringLiteral("Demo accounts come with virtual funds for practice."),
                       slotColor(&AppColors::textSecondary), 13, QFont::Normal, box);
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignCenter);
        inBox->addWidget(note);
        column->addWidget(box);
    }
    column->addSpacing(20);
    // The handler reads the selection when the button is clicked, not when it is built, so it
    // sends whichever card was chosen last.
    auto* create = fullBtn(
        buttonText(), AppColors::current().accent, Qt::white,
        [this, selection] { executeCreateAccount(selection->objectName()); }, content);
    create->setObjectName(QStringLiteral("createAccountButton"));
    column->addWidget(create);
    // Connected only now because the handler needs the create button. It captures the list by
    // value, since the local one ends with this function. The name is changed before buttonText is
    // called, which reads it.
    for (AccountTypeCard* card : cards) {
        connect(card, &QAbstractButton::clicked, content,
                [card, cards, selection, create, buttonText] {
                    selection->setObjectName(card->text());
                    for (AccountTypeCard* other : cards)
                        other->setSelected(other == card, true);
                    create->setText(buttonText());
                });
    }
    createSheet_ = showSheet(content);
}

// The label is taken by value so that the coroutine owns it: the selection object it came from
// belongs to the sheet, which can be gone before the answer arrives.
QCoro::Task<> WalletScreen::executeCreateAccount(QString label) {
    const std::optional<QJsonObject> user =
        state::ProviderScope::current().read(authProvider).dbUser;
    if (!user)
        co_return;
    // The sheet stays open while the request runs, so its button can be clicked again. This flag
    // drops the second click, which would otherwise ask for a second account.
    if (creatingAccount_) {
        qInfo().noquote() << "[wallet] create-account ignored: in flight";
        co_return;
    }
    creatingAccount_ = true;
    QPointer<WalletScreen> self(this);
    const qint64 userId = wallet::wholeNumberOf(user->value(QStringLiteral("id")));
    bool created = false;
    bool unknown = false;
    QByteArray attempt;
    try {
        auto call =
            ApiService::instance().createTradingAccount(wallet::accountTypeOf(label), userId);
        attempt = ActionKeys::instance().lastBegun().key;
        co_await std::move(call);
        created = true;
    } catch (const std::exception& e) {
        unknown = outcome::isUnknown(e);
        qInfo().noquote() << "[wallet_screen] swallowed";
    }
    if (unknown && self) {
        // The sheet stays busy until the accounts have been read again, then gives way to the
        // list, which shows whether the account was opened.
        co_await checkAfterUnknown();
        if (!self)
            co_return;
        creatingAccount_ = false;
        if (createSheet_)
            createSheet_->close();
        // The label builds both texts: "Demo" gives "Demo account" for the open attempt and "Demo
        // Account Created" for its success.
        followUnknown({attempt,
                       label + QStringLiteral(" account"),
                       label + QStringLiteral(" Account Created"),
                       {}});
        co_return;
    }
    if (!self)
        co_return;
    // Cleared after success and definite failure alike. After a failure the sheet is still open
    // and its button works again; after a success the sheet is closed, if it still exists, before
    // the message appears.
    creatingAccount_ = false;
    if (!created)
        co_return;
    if (createSheet_)
        createSheet_->close();
    snack(label + QStringLiteral(" Account Created"), AppColors::current().positive);
    state::ProviderScope::current().invalidate(walletDataProvider);
}
