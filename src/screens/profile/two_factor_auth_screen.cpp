/*
 * Shows whether two-factor sign-in is on for this account and leads the user through turning it
 * on. What the page shows follows from enabled_, inSetup_, busy_ and setupKey_: handlers change
 * these first and then call refresh(), which derives the card, the middle view and the button from
 * them. A tap on the main button goes through onMainButton() to startSetup(), which fetches a key,
 * to verifyAndEnable(), which sends the key with the typed code, or to toggleDisable(), which
 * clears the stored flag. The two requests are coroutines that outlive the tap, so they check that
 * the page still exists before touching it again. A confirmation left without an answer goes to
 * followUnknown(), which can still end in showEnabled(), as a direct success does.
 */
#include "screens/profile/two_factor_auth_screen.h"

#include "app/app_theme.h"
#include "app/translations.h"
#include "platform/clipboard.h"
#include "platform/preferences.h"
#include "providers/auth_provider.h"
#include "screens/profile/settings_kit.h"
#include "services/action_outcome.h"
#include "services/api_exception.h"
#include "services/api_service.h"
#include "state/provider_scope.h"
#include "widgets/page_header.h"
#include "widgets/spinner.h"
#include "widgets/themed_label.h"
#include "widgets/ui_kit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

// File-local pieces live in the page's own namespace, so that no other source compiled in the
// same batch can clash with them.
namespace two_factor {

// loadStatus() reads and saveStatus() writes under this name. Renaming it would make a machine
// that has the flag stored open as disabled.
const QString enabledKey = QStringLiteral("2fa_enabled");
// Used twice: as the longest input the code field accepts and as the shortest that
// verifyAndEnable() sends, so a code that goes out has exactly six characters. The placeholder and
// the texts that say "6-digit" are written out separately and have to change along with it.
constexpr int codeLength = 6;

// A shield with a check mark (on) or a question mark (off), on the 24-unit icon grid.
class ShieldIcon : public QWidget {
public:
    ShieldIcon(int size, QWidget* parent)
        : QWidget(parent) {
        setFixedSize(size, size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // on_ is read only while painting, so the repaint has to be requested here.
    void setOn(bool on) {
        on_ = on;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        const QColor color = on_ ? c.positive : c.negative;
        QPainter p(this);
        line_icons::IconGrid grid(p, QRectF(rect()), color, 1.6);
        p.drawPath(line_icons::shieldPath());
        if (on_) {
            p.drawPolyline(QPolygonF{{8.5, 12}, {11, 14.5}, {15.5, 9.5}});
            return;
        }
        // The hook of the question mark ends at y 13 and its dot stands three units lower, at y
        // 16.
        QPainterPath question;
        question.moveTo(9.8, 9.2);
        question.cubicTo(9.8, 7.6, 11, 6.8, 12.1, 6.8);
        question.cubicTo(13.4, 6.8, 14.4, 7.7, 14.4, 9);
        question.cubicTo(14.4, 10.7, 12.1, 11, 12.1, 13);
        p.drawPath(question);
        p.drawPoint(QPointF(12.1, 16));
    }

private:
    bool on_ = false;
};

// Two overlapping sheets: the copy action.
class CopyIcon : public QAbstractButton {
public:
    explicit CopyIcon(QWidget* parent)
        : QAbstractButton(parent) {
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        // A tap on the icon leaves the keyboard focus where it was, for example in the code field.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The drawing takes the middle 20 pixels of a 40-pixel button, and the 10 pixels on each
        // side only enlarge the area that can be tapped.
        line_icons::IconGrid grid(p, QRectF(10, 10, 20, 20), AppColors::current().textSecondary,
                                  1.8);
        p.drawRoundedRect(QRectF(8, 8, 12, 13), 2, 2);
        // The rear sheet is an open line made of just the parts that the front one would leave
        // visible. Neither sheet is filled, so a full outline here would show through the front
        // sheet.
        p.drawPolyline(QPolygonF{{5, 16}, {4, 16}, {4, 4}, {15, 4}, {15, 5}});
    }
};

ThemedLabel* label(const QString& text, ui_kit::ColorOf color, const QFont& font, QWidget* parent) {
    auto* l = new ThemedLabel(text, std::move(color), font, parent);
    l->setWordWrap(true);
    return l;
}

// The key: a long run of letters without blanks, broken anywhere to fit the box rather than
// widening the page.
class KeyLabel : public ThemedLabel {
public:
    KeyLabel(ColorOf color, const QFont& font, QWidget* parent)
        : ThemedLabel(QString(), std::move(color), font, parent) {
        // The width hint is ignored, so the layout gives the label whatever width is there, and a
        // longer key makes it taller instead of wider.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    bool hasHeightForWidth() const override { return true; }
    // Measures with the same flags that paintEvent() draws with, so the height matches the lines
    // really drawn. The 10000 is only a height too large to limit the result, and the lower bound
    // of 1 keeps the rectangle valid while the width is still zero.
    int heightForWidth(int width) const override {
        return fontMetrics()
            .boundingRect(QRect(0, 0, std::max(width, 1), 10000), flags(), text())
            .height();
    }
    // The height is measured at a nominal width of 200: a key that needs two lines there asks for
    // two lines. This feeds the size hint of the set-up view, from which refresh() takes the
    // height of the whole middle part.
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }
    QSize minimumSizeHint() const override { return {40, fontMetrics().height()}; }

protected:
    // Draws the text itself, because the word wrap of an ordinary label breaks between words and
    // the key has no blanks to break at.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        p.drawText(rect(), flags(), text());
    }

private:
    // Shared by heightForWidth() and paintEvent(). A change to the wrapping belongs here, or the
    // measured and the drawn text would drift apart.
    int flags() const {
        return int(Qt::TextWrapAnywhere | Qt::AlignVCenter |
                   (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    }
};

// Returns a function rather than a colour, so that the colour can be looked up again when the
// theme's colours change.
ui_kit::ColorOf secondary() {
    return [](const AppColors& c) { return c.textSecondary; };
}

// One numbered step: the number in a small outlined circle, then the text.
class StepRow : public QWidget {
public:
    StepRow(int number, const QString& text, QWidget* parent)
        : QWidget(parent)
        , number_(QString::number(number)) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        // Keeps the leading edge free for the 24-pixel circle, which is painted and therefore
        // unknown to the layout. With less than 24 here the text would run into the circle.
        row->addSpacing(28);
        row->addWidget(label(text, secondary(), AppTheme::font(14), this), 1);
        // A one-line text may be lower than the circle. At 26 pixels the circle still has one
        // pixel above and one below.
        setMinimumHeight(26);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Centres the circle vertically and mirrors it to the right edge in right-to-left layouts,
        // where the layout moves the reserved space as well. In a row 40 pixels high it starts at
        // y 8. The half-pixel inset keeps the one-pixel outline inside the 24-pixel square.
        const QRectF circle = QRectF(QStyle::visualRect(layoutDirection(), rect(),
                                                        QRect(0, (height() - 24) / 2, 24, 24)))
                                  .adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(c.textSecondary, 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle);
        p.setFont(AppTheme::font(12, QFont::Bold));
        p.drawText(circle, Qt::AlignCenter, number_);
    }

private:
    QString number_;
};

// The card at the top: outlined in the positive colour when on, the negative one when off.
class StatusCard : public QWidget {
public:
    explicit StatusCard(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("statusCard"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 24, 20, 24);
        column->setSpacing(10);
        shield_ = new ShieldIcon(64, this);
        column->addWidget(shield_, 0, Qt::AlignHCenter);
        title_ = label(
            QString(), [](const AppColors& c) { return c.textPrimary; },
            AppTheme::font(20, QFont::Bold), this);
        title_->setObjectName(QStringLiteral("statusTitle"));
        title_->setAlignment(Qt::AlignCenter);
        column->addWidget(title_);
        line_ = label(QString(), secondary(), AppTheme::font(14), this);
        line_->setObjectName(QStringLiteral("statusLine"));
        line_->setAlignment(Qt::AlignCenter);
        column->addWidget(line_);
    }

    // Hides QWidget::show() for callers that hold a StatusCard: this overload sets the card's
    // contents and does not touch its visibility.
    void show(bool enabled) {
        enabled_ = enabled;
        shield_->setOn(enabled);
        title_->setText(enabled ? QStringLiteral("2FA is Enabled")
                                : QStringLiteral("2FA is Disabled"));
        line_->setText(
            enabled ? QStringLiteral("Your account is secure.")
                    : QStringLiteral("Enable 2FA to protect your account withdrawals and logins."));
        // The labels and the shield repaint themselves, but the outline is painted by the card, so
        // its new colour needs this request.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(enabled_ ? c.positive : c.negative, 1.5));
        p.setBrush(c.cardBackground);
        // The inset is half of the 1.5-pixel pen, so the outline is not cut off at the widget's
        // edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 16, 16);
    }

private:
    ShieldIcon* shield_;
    ThemedLabel* title_;
    ThemedLabel* line_;
    bool enabled_ = false;
};

// The full-width button at the bottom: white bold text on the negative colour (2FA on) or the
// accent (off); while busy a white spinner in place of the text, and no taps.
class MainButton : public ui_kit::BusyButton {
public:
    explicit MainButton(QWidget* parent)
        : BusyButton(20, parent) {
        setObjectName(QStringLiteral("mainButton"));
        setFixedHeight(54);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        setFont(AppTheme::font(16, QFont::Bold));
        spinner()->setColor(Qt::white);
    }

    void showState(bool busy, bool danger) {
        danger_ = danger;
        setBusy(busy);
    }
    QSize sizeHint() const override { return {240, 54}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(danger_ ? c.negative : c.accent);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        p.drawPath(shape);
        // The pressed look: a white veil of 28 out of 255, about 11 percent, filled into the same
        // rounded shape so that the corners stay clean.
        if (isDown())
            p.fillPath(shape, QColor(255, 255, 255, 28));
        if (isBusy())
            return;
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool danger_ = false;
};

} // namespace two_factor

using namespace two_factor;

TwoFactorAuthScreen::TwoFactorAuthScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("twoFactorAuthPage"));
    titleBar_ = new ui_kit::PageHeader(QString(), this);

    // Made without a parent. It is handed to settings_kit::layOutPage() further down, together
    // with the title bar and the button.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 12, 20, 16);
    column->setSpacing(0);
    status_ = new StatusCard(content);
    column->addWidget(status_);
    column->addSpacing(24);

    // Holds the three views that can stand below the card, of which refresh() picks one: the
    // set-up, the steps, or the empty view.
    middle_ = new QStackedWidget(content);

    // The set-up: the key to copy, then the code field.
    setupView_ = new QWidget(middle_);
    setupView_->setObjectName(QStringLiteral("setupView"));
    auto* setup = new QVBoxLayout(setupView_);
    setup->setContentsMargins(0, 0, 0, 0);
    setup->setSpacing(12);
    setup->addWidget(label(
        QStringLiteral("Setup Instructions"), [](const AppColors& c) { return c.textPrimary; },
        AppTheme::font(16, QFont::Bold), setupView_));
    auto* keyBox =
        new ui_kit::Box([](const AppColors& c) { return c.inputFill; },
                        [](const AppColors& c) { return c.inputBorder; }, 12, setupView_);
    auto* keyRow = new QHBoxLayout(keyBox);
    keyRow->setContentsMargins(14, 6, 6, 6);
    keyRow->setSpacing(8);
    keyLabel_ = new KeyLabel([](const AppColors& c) { return c.positive; },
                             AppTheme::font(15, QFont::Bold), keyBox);
    keyLabel_->setObjectName(QStringLiteral("setupKey"));
    keyRow->addWidget(keyLabel_, 1);
    auto* copy = new CopyIcon(keyBox);
    copy->setObjectName(QStringLiteral("copyKeyButton"));
    connect(copy, &QAbstractButton::clicked, this, [this] { copyKey(); });
    keyRow->addWidget(copy, 0, Qt::AlignVCenter);
    setup->addWidget(keyBox);
    setup->addWidget(label(QStringLiteral("Copy this key to Google Authenticator"), secondary(),
                           AppTheme::font(13), setupView_));
    setup->addSpacing(8);
    codeEdit_ = new QLineEdit(setupView_);
    codeEdit_->setObjectName(QStringLiteral("codeInput"));
    codeEdit_->setMaxLength(codeLength);
    codeEdit_->setAlignment(Qt::AlignCenter);
    codeEdit_->setPlaceholderText(QStringLiteral("000000"));
    codeEdit_->setInputMethodHints(Qt::ImhDigitsOnly);
    codeEdit_->setFixedHeight(60);
    QFont codeFont = AppTheme::font(26, QFont::Bold);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    codeEdit_->setFont(codeFont);
    // The style sheet contains the colours as literal text, so it does not follow the theme by
    // itself and is built anew on each change. The placeholder's colour is set through the
    // palette, at half opacity, to tell it from typed digits.
    const auto styleCode = [this] {
        const AppColors& c = AppColors::current();
        codeEdit_->setStyleSheet(
            QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                           " border-radius: 12px; }")
                .arg(c.inputFill.name(QColor::HexArgb), c.textPrimary.name(QColor::HexArgb),
                     c.inputBorder.name(QColor::HexArgb)));
        QPalette palette = codeEdit_->palette();
        palette.setColor(QPalette::PlaceholderText, withOpacity(c.textSecondary, 0.5));
        codeEdit_->setPalette(palette);
    };
    styleCode();
    // The field is the context object, so the connection ends with the field that the function
    // styles.
    connect(&AppTheme::instance(), &AppTheme::changed, codeEdit_, styleCode);
    setup->addWidget(codeEdit_);
    setup->addStretch(1);
    middle_->addWidget(setupView_);

    // Before the set-up: the three steps.
    stepsView_ = new QWidget(middle_);
    stepsView_->setObjectName(QStringLiteral("stepsView"));
    auto* steps = new QVBoxLayout(stepsView_);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(14);
    const QString stepTexts[] = {QStringLiteral("Download Google Authenticator app."),
                                 QStringLiteral("Copy the Secret Key provided."),
                                 QStringLiteral("Enter the 6-digit code to confirm.")};
    int number = 0;
    // The number is raised before use, so the circles read 1, 2 and 3.
    for (const QString& text : stepTexts)
        steps->addWidget(new StepRow(++number, text, stepsView_));
    steps->addStretch(1);
    middle_->addWidget(stepsView_);

    // Chosen when 2FA is on, when there is neither a key to copy nor a step to explain.
    emptyView_ = new QWidget(middle_);
    middle_->addWidget(emptyView_);
    column->addWidget(middle_);
    column->addStretch(1);

    button_ = new MainButton(this);
    connect(button_, &QAbstractButton::clicked, this, [this] { onMainButton(); });

    settings_kit::layOutPage(this, titleBar_, content, button_);

    titleBar_->setTitle(i18n::tr("two_factor_auth"));
    // Has to stay after the building of the page: it calls refresh(), which uses the card, the
    // stack, the key label and the button without checking them.
    loadStatus();
}

TwoFactorAuthScreen::~TwoFactorAuthScreen() = default;

void TwoFactorAuthScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), AppColors::current().pageBackground);
}

void TwoFactorAuthScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        titleBar_->setTitle(i18n::tr("two_factor_auth"));
    QWidget::changeEvent(event);
}

// A flag that was never stored counts as off, so such a machine opens on the steps. The back end
// is not asked here.
void TwoFactorAuthScreen::loadStatus() {
    // The store reads synchronously, so the page opens with the machine's flag already shown.
    enabled_ = platform::Preferences::instance().getBool(enabledKey).value_or(false);
    refresh();
}

// A failed write is only logged. The page keeps showing the new state, but the next page to open
// reads whatever the store still holds.
void TwoFactorAuthScreen::saveStatus(bool enabled) {
    if (!platform::Preferences::instance().setBool(enabledKey, enabled))
        qWarning().noquote() << "[two_factor_auth] could not store the 2FA flag";
}

// Brings every changing part in line with the members, and can be called again at any time. For
// example, with enabled_ and busy_ false and inSetup_ true it shows the disabled card, the key
// with the code field, and "Verify & Activate" on the accent colour.
void TwoFactorAuthScreen::refresh() {
    status_->show(enabled_);
    if (inSetup_) {
        keyLabel_->setText(setupKey_);
        middle_->setCurrentWidget(setupView_);
    } else {
        // Outside the set-up the key is also removed from the hidden label, not just put out of
        // sight.
        keyLabel_->clear();
        middle_->setCurrentWidget(enabled_ ? emptyView_ : stepsView_);
    }
    // A stack by itself takes the size of its largest view, which would leave a gap below the
    // shorter ones. Its height is therefore fixed to the current view, after the view and the key
    // text have been set.
    middle_->setFixedHeight(middle_->currentWidget()->sizeHint().height());
    if (busy_)
        button_->setText(QString());
    else if (enabled_)
        button_->setText(QStringLiteral("Disable 2FA"));
    else if (inSetup_)
        button_->setText(QStringLiteral("Verify & Activate"));
    else
        button_->setText(QStringLiteral("Setup 2FA"));
    button_->showState(busy_, enabled_);
}

// Tests the members in the same order as refresh() does for the button's text, so a tap does what
// the button says. The tasks returned by the two coroutines are dropped, and they run on by
// themselves.
void TwoFactorAuthScreen::onMainButton() {
    if (busy_)
        return;
    if (enabled_)
        toggleDisable();
    else if (inSetup_)
        verifyAndEnable();
    else
        startSetup();
}

void TwoFactorAuthScreen::copyKey() {
    // There is a key only between a successful startSetup() and showEnabled(). Without one the
    // clipboard keeps its contents.
    if (setupKey_.isEmpty())
        return;
    platform::clipboard::setText(setupKey_);
    settings_kit::notify(this, QStringLiteral("Key Copied"), std::nullopt);
}

// Asks the back end for a new key and opens the set-up view with it. If anything fails, inSetup_
// and setupKey_ stay as they were, and the button offers the same action again.
QCoro::Task<> TwoFactorAuthScreen::startSetup() {
    if (busy_)
        co_return;
    // Taken before the first co_await, because the page can be closed while the request is under
    // way. Afterwards no member may be touched until this pointer has been checked.
    QPointer<TwoFactorAuthScreen> self(this);
    busy_ = true;
    refresh();
    std::optional<QString> key;
    QString failure;
    try {
        // Stands inside the try, so an exception from here ends in the same notice as a failed
        // request.
        const qint64 userId = settings_kit::signedInUserId();
        const QJsonObject reply = co_await ApiService::instance().generate2FA(userId);
        const QJsonValue secret = reply.value(QLatin1String("secret"));
        // toString() would turn a missing or non-text value into an empty string, and the set-up
        // would open without a key. Throwing sends that reply down the error path instead.
        if (!secret.isString())
            throw ApiException(QStringLiteral("The reply holds no key"));
        key = secret.toString();
    } catch (...) {
        // The exception can be fetched only inside the handler, so its text is kept for the notice
        // below. The key stays unset, which is how the code after the check recognises the
        // failure.
        failure = outcome::shownText(
            outcome::textForm(std::current_exception(), QStringLiteral("unknown error")));
    }
    if (!self)
        co_return;
    busy_ = false;
    if (key) {
        setupKey_ = *key;
        inSetup_ = true;
        refresh();
        // Comes after refresh(), which has brought the set-up view to the front, so the user can
        // type the code at once.
        codeEdit_->setFocus();
        co_return;
    }
    refresh();
    // The full text, prefix and all.
    settings_kit::notify(this, QStringLiteral("Error: ") + failure, AppColors::current().negative);
}

// Sends the key with the typed code and sorts the end into three: confirmed, refused or failed
// with a message, and unanswered. Only the first leaves the set-up.
QCoro::Task<> TwoFactorAuthScreen::verifyAndEnable() {
    if (busy_)
        co_return;
    const QString code = codeEdit_->text();
    // The field already limits the length from above, so a lower bound is enough. "12345" has five
    // characters and ends here, before busy_ is set or anything is sent.
    if (code.size() < codeLength) {
        settings_kit::notify(this, QStringLiteral("Please enter the 6-digit code"), std::nullopt);
        co_return;
    }
    QPointer<TwoFactorAuthScreen> self(this);
    busy_ = true;
    refresh();
    std::optional<QString> failure;
    // Tells a failure before the request from one after it. While this is false nothing can have
    // reached the back end, so the error is shown as it is and never as an open outcome.
    bool userKnown = false;
    // Declared outside the loop because followUnknown() needs the key of the last request after
    // the loop has ended.
    QByteArray sentAttempt;
    try {
        const qint64 userId = settings_kit::signedInUserId();
        userKnown = true;
        // A local copy, like the code above: both tries send the same values even if the field is
        // edited meanwhile, and the second try reads no member of a page that may be gone.
        const QString secret = setupKey_;
        bool answered = false;
        // Runs at most twice. If try 0 ends without a known outcome, the user is told and the loop
        // goes on; if try 1 ends that way too, the exception leaves the loop. An answer ends it
        // through answered, and a plain refusal leaves it at once.
        for (int attempt = 0; !answered; ++attempt) {
            try {
                // The order of these three steps matters. The key is read after the call has been
                // created and before it is awaited, because during the wait another action could
                // begin and lastBegun() would then name that one.
                auto call = ApiService::instance().verifyAndEnable2FA(userId, secret, code);
                sentAttempt = ActionKeys::instance().lastBegun().key;
                co_await std::move(call);
                answered = true;
            } catch (const ApiException& e) {
                if (!outcome::isUnknown(e) || attempt > 0)
                    throw;
                // Whether it is on is not known: say so and ask the back end again. The same
                // confirmation carries the same key while its outcome is open, so the back end
                // answers what it did instead of refusing the code as used.
                if (self)
                    settings_kit::notify(
                        this, outcome::noAnswer(QStringLiteral("security settings")), std::nullopt);
            }
        }
    } catch (const std::exception& e) {
        // Only a request that went out (the user id was known) can have been carried out.
        failure = userKnown && outcome::isUnknown(e)
                      ? outcome::noAnswer(QStringLiteral("security settings"))
                      : outcome::shownText(e);
    } catch (...) {
        // Reached by exceptions not derived from std::exception, which carry no text that could be
        // shown.
        failure = QStringLiteral("Verification Failed");
    }
    if (!self)
        co_return;
    busy_ = false;
    // An open outcome is recognised by its text, so the argument of noAnswer() has to be the same
    // here and in the handler above. If they differed, an unanswered request would be reported as
    // a plain failure and not followed.
    if (failure && *failure == outcome::noAnswer(QStringLiteral("security settings"))) {
        // Still no answer: the key and the code stay for another try, which repeats the key,
        // and the page tells how it ended once the back end answers for it.
        refresh();
        followUnknown(sentAttempt);
        co_return;
    }
    if (failure) {
        // The key and the code stay, so that a mistyped code can be corrected.
        refresh();
        settings_kit::notify(this, *failure, AppColors::current().negative);
        co_return;
    }
    showEnabled();
}

// The common end of a confirmed set-up, reached directly from verifyAndEnable() or later through
// followUnknown(). The members are changed before refresh(), which then clears the key label and
// offers "Disable 2FA".
void TwoFactorAuthScreen::showEnabled() {
    enabled_ = true;
    saveStatus(true);
    inSetup_ = false;
    setupKey_.clear();
    codeEdit_->clear();
    refresh();
    settings_kit::notify(this, QStringLiteral("2FA Enabled Successfully!"),
                         AppColors::current().positive);
}

// Passes the open attempt to the shared helper, with followed_ as the page's record of it, a way
// to ask whether the page is busy, and what to do once the attempt is settled.
void TwoFactorAuthScreen::followUnknown(const QByteArray& attempt) {
    settings_kit::followUnknown(
        this, followed_, attempt, QStringLiteral("2FA confirmation"), [this] { return busy_; },
        [this](ActionKeys::Settled how) {
            // Done finishes the set-up just as a direct answer would. Refused only shows the
            // notice and leaves the key and the code in place, and any other result changes
            // nothing on the page.
            if (how == ActionKeys::Settled::done)
                showEnabled();
            else if (how == ActionKeys::Settled::refused)
                settings_kit::notify(this, QStringLiteral("Verification Failed"),
                                     AppColors::current().negative);
        });
}

void TwoFactorAuthScreen::toggleDisable() {
    enabled_ = false;
    refresh();
    saveStatus(false);
    settings_kit::notify(this, QStringLiteral("2FA Disabled"), AppColors::current().negative);
}
