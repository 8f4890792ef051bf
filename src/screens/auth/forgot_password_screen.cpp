/*
 * Walks the user through a password reset on one page: ask for a code by e-mail, enter the code,
 * choose a new password. The constructor builds the three step widgets, retranslate() fills in
 * their texts and showStep() picks the visible one. The coroutines requestCode(), resendCode() and
 * resetPassword() share loading_ as a lock, so one request runs at a time. sentTo_ links the
 * steps: it is set once a code request succeeds, and both the resend and the final reset use it
 * instead of the e-mail input. A one-second timer counts countdown_ down to reopen the resend
 * link.
 */
#include "screens/auth/forgot_password_screen.h"

#include "app/app_theme.h"
#include "app/translations.h"
#include "screens/auth/auth_kit.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "state/poll_clock.h"
#include "widgets/themed_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <chrono>
#include <optional>

using namespace auth_ui;

namespace {

constexpr int columnMaxWidth = 440;
constexpr int codeLength = 6;
// Compared in both refreshCheckRows() and resetPassword(). The error text there spells out the 6,
// so a change here needs that text changed too.
constexpr int minPasswordLength = 6;
constexpr std::chrono::milliseconds closeDelay{800};

// Drops everything but the digits 0 to 9 and keeps the first six.
QString codeDigits(const QString& text) {
    QString digits;
    // The explicit range keeps out digits of other scripts, which QChar::isDigit() would accept.
    // "12a-34 5678" gives "12345678", cut to "123456" below.
    for (QChar ch : text) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            digits += ch;
    }
    digits.truncate(codeLength);
    return digits;
}

// Created without text, like the other labels of the steps: retranslate() supplies it, so a
// language change needs no rebuilding.
ThemedLabel* stepTitle(QWidget* parent) {
    auto* title = new ThemedLabel(
        QString(), [](const AppColors& c) { return c.textPrimary; },
        AppTheme::font(22, QFont::Bold), parent);
    title->setWordWrap(true);
    return title;
}

SpanText* stepText(QWidget* parent) {
    return new SpanText(Qt::AlignLeading, 1.5, parent);
}

SpanText::Span quietSpan(const QString& text) {
    return {text, AppTheme::font(13),
            [](const AppColors& c) { return withOpacity(c.textSecondary, 0.5); }};
}

} // namespace

// ---------------------------------------------------------------------------------------------

// Three bars side by side; the current step's is long and in the accent colour.
class ForgotPasswordScreen::StepBars : public QWidget {
public:
    explicit StepBars(QWidget* parent)
        : QWidget(parent) {
        // Each bar takes its own width plus a gap on both sides, so the total is the same for
        // every step: 20 + 2 * 8 + 6 * 2 = 48.
        setFixedSize(current + 2 * other + 6 * gap, 4);
        setObjectName(QStringLiteral("stepBars"));
    }
    // Expects 0 to 2, the same index as in steps_. With another value no bar would be drawn long.
    void setStep(int step) {
        step_ = step;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The painter's x axis is not mirrored for right-to-left layouts, so the order of the bars
        // is reversed by hand: step 0 then has its long bar at the right end.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        qreal x = 0;
        for (int i = 0; i < 3; ++i) {
            const int bar = rtl ? 2 - i : i;
            const qreal w = bar == step_ ? current : other;
            p.setBrush(bar == step_ ? c.accent : c.border);
            p.drawRoundedRect(QRectF(x + gap, 0, w, 4), 2, 2);
            // Moves past the bar and the gaps on both sides of it. In step 1 the bars start at 2,
            // 14 and 38, and the last one ends at 46, one gap before the edge.
            x += w + 2 * gap;
        }
    }

private:
    static constexpr int current = 20;
    static constexpr int other = 8;
    static constexpr int gap = 2;
    int step_ = 0;
};

// One line of the password checks: a filled tick in the success colour once met, an empty
// circle before.
class ForgotPasswordScreen::CheckRow : public QWidget {
public:
    explicit CheckRow(QWidget* parent)
        : QWidget(parent)
        , icon_(new IconView(Glyph::circle, 14, {}, this))
        , label_(new ThemedLabel(QString(), {}, AppTheme::font(12), this)) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(icon_, 0, Qt::AlignVCenter);
        row->addWidget(label_, 1, Qt::AlignVCenter);
        // The icon and label were created with empty colour functions; this call gives them their
        // first real colour.
        setMet(false);
    }
    void setText(const QString& text) { label_->setText(text); }
    // Changes glyph and both colours together, so that the icon and the text cannot show different
    // states.
    void setMet(bool met) {
        met_ = met;
        // Each lambda has a type of its own; wrapping both in ColorOf gives the conditional a
        // single result type.
        const ColorOf color =
            met ? ColorOf([](const AppColors& c) { return c.positive; })
                : ColorOf([](const AppColors& c) { return withOpacity(c.textSecondary, 0.6); });
        icon_->setGlyph(met ? Glyph::checkCircle : Glyph::circle);
        icon_->setColor(color);
        label_->setColor(color);
    }
    bool isMet() const { return met_; }

private:
    IconView* icon_;
    ThemedLabel* label_;
    bool met_ = false;
};

// ---------------------------------------------------------------------------------------------

ForgotPasswordScreen::ForgotPasswordScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("passwordResetPage"));

    auto* header = new QHBoxLayout();
    header->setContentsMargins(8, 8, 8, 0);
    header->setSpacing(0);
    auto* back = new BackButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    connect(back, &QAbstractButton::clicked, this, [this] { goBack(); });
    header->addWidget(back);
    header->addStretch(1);
    bars_ = new StepBars(this);
    header->addWidget(bars_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    // As wide as the back arrow, so that the bars sit in the middle.
    header->addSpacing(40);

    auto* content = new QWidget;
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(28, 0, 28, 24);
    outer->setSpacing(0);
    auto* column = new QWidget(content);
    auto* body = new QVBoxLayout(column);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    outer->addLayout(centredRow(column, columnMaxWidth));
    outer->addStretch(1);
    // The position in steps_ is the step number that showStep(), the bars and goBack() work with,
    // so the order here is the order of the flow.
    steps_[0] = buildEmailStep();
    steps_[1] = buildCodeStep();
    steps_[2] = buildPasswordStep();
    for (QWidget* step : steps_) {
        // The build functions return widgets without a parent; from here on the column owns them.
        // All three stay in the layout, where hidden ones take up no room.
        step->setParent(column);
        body->addWidget(step);
    }

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addLayout(header);
    page->addSpacing(40);
    page->addWidget(scroller(content, this), 1);

    // Must come after the three build calls, because it uses the labels, inputs and buttons they
    // create. showStep(0) then hides the other two steps.
    retranslate();
    showStep(0);
}

ForgotPasswordScreen::~ForgotPasswordScreen() = default;

QWidget* ForgotPasswordScreen::buildEmailStep() {
    auto* step = new QWidget;
    step->setObjectName(QStringLiteral("emailStep"));
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    stepIcons_[0] = new IconView(
        Glyph::lockReset, 40, [](const AppColors& c) { return c.accent; }, step);
    column->addWidget(stepIcons_[0], 0, Qt::AlignLeading);
    column->addSpacing(16);
    emailTitle_ = stepTitle(step);
    column->addWidget(emailTitle_);
    column->addSpacing(8);
    emailText_ = stepText(step);
    column->addWidget(emailText_);
    column->addSpacing(32);
    email_ = new InputField(Glyph::envelope, InputLook{}, step);
    email_->setObjectName(QStringLiteral("emailField"));
    email_->edit()->setObjectName(QStringLiteral("emailInput"));
    // Only a hint for on-screen keyboards; it does not restrict what can be entered. requestCode()
    // does the checking.
    email_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    column->addWidget(email_);
    column->addSpacing(24);
    sendButton_ = new ActionButton(step);
    sendButton_->setObjectName(QStringLiteral("sendCodeButton"));
    // The returned task is dropped, so nobody would see an exception from it; requestCode()
    // therefore catches its own.
    connect(sendButton_, &QAbstractButton::clicked, this, [this] { requestCode(); });
    column->addWidget(sendButton_);
    return step;
}

QWidget* ForgotPasswordScreen::buildCodeStep() {
    auto* step = new QWidget;
    step->setObjectName(QStringLiteral("codeStep"));
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    stepIcons_[1] = new IconView(
        Glyph::mailOpen, 40, [](const AppColors& c) { return c.positive; }, step);
    column->addWidget(stepIcons_[1], 0, Qt::AlignLeading);
    column->addSpacing(16);
    codeTitle_ = stepTitle(step);
    column->addWidget(codeTitle_);
    column->addSpacing(8);
    codeText_ = stepText(step);
    codeText_->setObjectName(QStringLiteral("codeSentTo"));
    column->addWidget(codeText_);
    column->addSpacing(32);

    InputLook look;
    look.padV = 18;
    look.radius = 12;
    look.font = AppTheme::font(28, QFont::ExtraBold, 12);
    look.centred = true;
    code_ = new InputField(std::nullopt, look, step);
    code_->setObjectName(QStringLiteral("codeField"));
    QLineEdit* codeEdit = code_->edit();
    codeEdit->setObjectName(QStringLiteral("codeInput"));
    codeEdit->setInputMethodHints(Qt::ImhDigitsOnly);
    // Six bullets, one for each digit of codeLength.
    codeEdit->setPlaceholderText(QStringLiteral("\u2022 \u2022 \u2022 \u2022 \u2022 \u2022"));
    // Anything but a digit, typed or pasted, is dropped, and six digits is the most.
    connect(codeEdit, &QLineEdit::textChanged, this, [codeEdit](const QString& text) {
        // Filtering here instead of setting a maximum length lets a pasted "123 456" become
        // "123456"; a limit of six characters would cut it to "123 45" first.
        const QString digits = codeDigits(text);
        if (digits == text)
            return;
        // Has to be read before setText(), which moves the cursor to the end. With "12a34" and the
        // cursor behind the "a", two digits lie before it, so the cursor ends up between 2 and 3
        // in "1234".
        const int keptBeforeCursor = int(codeDigits(text.left(codeEdit->cursorPosition())).size());
        // This emits textChanged again and re-enters the lambda, which then finds the text already
        // filtered and returns at once.
        codeEdit->setText(digits);
        codeEdit->setCursorPosition(qMin(keptBeforeCursor, int(digits.size())));
    });
    column->addWidget(code_);
    column->addSpacing(16);

    resendLink_ = new TextLink(AppTheme::font(13, QFont::DemiBold), {}, 30, step);
    resendLink_->setObjectName(QStringLiteral("resendLink"));
    connect(resendLink_, &QAbstractButton::clicked, this, [this] {
        // The link is not disabled during the countdown, it only looks inactive; this test is what
        // makes clicks do nothing.
        if (countdown_ == 0 && !loading_)
            resendCode();
    });
    column->addWidget(resendLink_, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    verifyButton_ = new ActionButton(step);
    verifyButton_->setObjectName(QStringLiteral("verifyCodeButton"));
    connect(verifyButton_, &QAbstractButton::clicked, this, [this] { verifyCode(); });
    column->addWidget(verifyButton_);
    column->addSpacing(16);
    expires_ = new ThemedLabel(
        QString(), [](const AppColors& c) { return withOpacity(c.textSecondary, 0.25); },
        AppTheme::font(12), step);
    expires_->setAlignment(Qt::AlignCenter);
    expires_->setWordWrap(true);
    column->addWidget(expires_);
    return step;
}

QWidget* ForgotPasswordScreen::buildPasswordStep() {
    auto* step = new QWidget;
    step->setObjectName(QStringLiteral("passwordStep"));
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    stepIcons_[2] = new IconView(
        Glyph::key, 40, [](const AppColors& c) { return c.accent; }, step);
    column->addWidget(stepIcons_[2], 0, Qt::AlignLeading);
    column->addSpacing(16);
    passwordTitle_ = stepTitle(step);
    column->addWidget(passwordTitle_);
    column->addSpacing(8);
    passwordText_ = new ThemedLabel(
        QString(), [](const AppColors& c) { return withOpacity(c.textSecondary, 0.5); },
        AppTheme::font(13), step);
    passwordText_->setWordWrap(true);
    column->addWidget(passwordText_);
    column->addSpacing(32);
    newPassword_ = new InputField(Glyph::padlock, InputLook{}, step);
    newPassword_->setObjectName(QStringLiteral("newPasswordField"));
    newPassword_->edit()->setObjectName(QStringLiteral("newPasswordInput"));
    newPassword_->makePassword();
    column->addWidget(newPassword_);
    column->addSpacing(14);
    confirm_ = new InputField(Glyph::padlock, InputLook{}, step);
    confirm_->setObjectName(QStringLiteral("confirmPasswordField"));
    confirm_->edit()->setObjectName(QStringLiteral("confirmPasswordInput"));
    confirm_->makePassword();
    column->addWidget(confirm_);
    column->addSpacing(10);
    // The two rows only inform the user. They do not enable or block the button; resetPassword()
    // makes its own checks.
    lengthRow_ = new CheckRow(step);
    lengthRow_->setObjectName(QStringLiteral("lengthCheck"));
    column->addWidget(lengthRow_);
    column->addSpacing(6);
    matchRow_ = new CheckRow(step);
    matchRow_->setObjectName(QStringLiteral("matchCheck"));
    column->addWidget(matchRow_);
    column->addSpacing(24);
    resetButton_ = new ActionButton(step);
    resetButton_->setObjectName(QStringLiteral("resetPasswordButton"));
    connect(resetButton_, &QAbstractButton::clicked, this, [this] { resetPassword(); });
    column->addWidget(resetButton_);
    // The checks follow the typing in either input.
    connect(newPassword_->edit(), &QLineEdit::textChanged, this, [this] { refreshCheckRows(); });
    connect(confirm_->edit(), &QLineEdit::textChanged, this, [this] { refreshCheckRows(); });
    return step;
}

// Can be called again at any time: it only sets texts and reads the current state. It runs at
// construction, on a language change and whenever step 1 is shown.
void ForgotPasswordScreen::retranslate() {
    emailTitle_->setText(i18n::tr("forgot_password_title"));
    emailText_->setSpans({quietSpan(i18n::tr("forgot_password_desc"))});
    email_->setHint(i18n::tr("email_address"));
    sendButton_->setText(i18n::tr("send_reset_code"));
    codeTitle_->setText(i18n::tr("check_email"));
    // sentTo_ is empty until the first code request succeeds, which does not show, as step 1 is
    // hidden until then.
    codeText_->setSpans({quietSpan(QStringLiteral("We sent a 6-digit code to ")),
                         {sentTo_, AppTheme::font(13, QFont::DemiBold),
                          [](const AppColors& c) { return c.textPrimary; }}});
    verifyButton_->setText(i18n::tr("verify_code"));
    expires_->setText(i18n::tr("code_expires"));
    passwordTitle_->setText(i18n::tr("new_password"));
    passwordText_->setText(i18n::tr("new_password_desc"));
    newPassword_->setHint(i18n::tr("new_password"));
    confirm_->setHint(i18n::tr("confirm_password"));
    lengthRow_->setText(i18n::tr("at_least_6_chars"));
    matchRow_->setText(i18n::tr("passwords_match"));
    resetButton_->setText(i18n::tr("reset_password"));
    // The link's text depends on countdown_ as well as on the language, so it has its own
    // function, which every tick uses too.
    refreshResendLink();
    refreshCheckRows();
}

void ForgotPasswordScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ForgotPasswordScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), AppColors::current().pageBackground);
}

// Keeps step_, the visible widget and the bars in agreement; change steps through this function
// only. Inputs are left untouched.
void ForgotPasswordScreen::showStep(int step) {
    step_ = step;
    for (int i = 0; i < 3; ++i)
        steps_[i]->setVisible(i == step);
    bars_->setStep(step);
    if (step == 1)
        retranslate(); // the address the code went to
}

// Does not look at loading_, so the page can be left while a request is still waiting. The
// coroutines check their QPointer for that reason.
void ForgotPasswordScreen::goBack() {
    switch (step_) {
    case 0:
        closePage(this);
        return;
    case 1:
        // Only the code is forgotten; the other inputs and the countdown stay.
        code_->edit()->clear();
        showStep(0);
        return;
    default:
        // From the password step back to the code step; the code and both passwords stay filled
        // in.
        showStep(1);
        return;
    }
}

// Covers the buttons of the hidden steps too, because the user can change steps while a request
// runs. The resend link is not among them; its handler reads loading_ instead.
void ForgotPasswordScreen::setLoading(bool loading) {
    loading_ = loading;
    for (ActionButton* button : {sendButton_, verifyButton_, resetButton_})
        button->setLoading(loading);
}

void ForgotPasswordScreen::refreshResendLink() {
    // Zero means a resend is allowed; any other value is the number of seconds left.
    if (countdown_ == 0) {
        resendLink_->setText(i18n::tr("resend_code"));
        resendLink_->setFont(AppTheme::font(13, QFont::DemiBold));
        resendLink_->setColor([](const AppColors& c) { return c.accent; });
        resendLink_->setCursor(Qt::PointingHandCursor);
    } else {
        resendLink_->setText(QStringLiteral("Resend code in %1s").arg(countdown_));
        resendLink_->setFont(AppTheme::font(13));
        resendLink_->setColor([](const AppColors& c) { return withOpacity(c.textSecondary, 0.6); });
        resendLink_->setCursor(Qt::ArrowCursor);
    }
    // Text and font weight have changed, and with them the width; the layout has to ask for the
    // new size to keep the link centred.
    resendLink_->updateGeometry();
}

void ForgotPasswordScreen::refreshCheckRows() {
    const QString password = newPassword_->edit()->text();
    // size() counts UTF-16 units, so a character outside the basic plane, such as an emoji, counts
    // as two. resetPassword() measures the same way.
    lengthRow_->setMet(password.size() >= minPasswordLength);
    // Two empty inputs are equal, but they must not earn a tick before anything is typed.
    matchRow_->setMet(!password.isEmpty() && password == confirm_->edit()->text());
}

void ForgotPasswordScreen::snack(const QString& text, bool error) {
    const AppColors& c = AppColors::current();
    notify(this, text, error ? c.negative : c.positive);
}

QCoro::Task<> ForgotPasswordScreen::requestCode() {
    // One request at a time, whichever of the page's controls started it.
    if (loading_)
        co_return;
    // Becomes null if the page is destroyed during a co_await. After each wait it must be tested
    // before any member is touched.
    QPointer<ForgotPasswordScreen> self(this);
    try {
        const QString email = email_->edit()->text().trimmed();
        // A rough check only: "a@b" passes, "ab" and a blank input are refused without sending a
        // request.
        if (email.isEmpty() || !email.contains(QLatin1Char('@'))) {
            snack(QStringLiteral("Enter a valid email"), true);
            co_return;
        }
        setLoading(true);
        // The error is only noted in the catch block, so that one test of self covers success and
        // failure alike. The optional also keeps an empty message distinct from no failure.
        std::optional<QString> failure;
        try {
            co_await ApiService::instance().forgotPassword(email);
        } catch (const std::exception& e) {
            failure = outcome::shownText(e);
        }
        if (!self)
            co_return;
        if (failure) {
            setLoading(false);
            snack(*failure, true);
            co_return;
        }
        // Takes the address that was sent, not the input, which can be edited during the wait.
        // This and the timer start come before showStep(1), because that rewrites the step's texts
        // from sentTo_ and countdown_.
        sentTo_ = email;
        startResendTimer();
        showStep(1);
        setLoading(false);
    } catch (...) {
        // Reached by exceptions the inner handler does not take, such as ones not derived from
        // std::exception. Without the reset, loading_ would stay set and block further requests.
        if (self)
            setLoading(false);
    }
}

// Checks the length alone, since the input's filter has already removed everything but digits:
// "12345" is refused, "123456" opens step 2. Whether the code is right shows only in
// resetPassword().
void ForgotPasswordScreen::verifyCode() {
    // Nothing is sent yet: the code goes out with the new password.
    if (code_->edit()->text().trimmed().size() == codeLength)
        showStep(2);
    else
        snack(QStringLiteral("Enter the 6-digit code"), true);
}

QCoro::Task<> ForgotPasswordScreen::resendCode() {
    if (loading_)
        co_return;
    QPointer<ForgotPasswordScreen> self(this);
    try {
        setLoading(true);
        // A local copy, so the message after the wait names the address this request was made for,
        // even if sentTo_ changes meanwhile.
        const QString email = sentTo_;
        std::optional<QString> failure;
        try {
            co_await ApiService::instance().forgotPassword(email);
        } catch (const std::exception& e) {
            failure = outcome::shownText(e);
        }
        if (!self)
            co_return;
        // Only a success restarts the countdown. After a failure it stays at zero and the user can
        // try again at once.
        if (!failure) {
            startResendTimer();
            snack(QStringLiteral("New code sent to ") + email);
        } else {
            snack(*failure, true);
        }
        setLoading(false);
    } catch (...) {
        if (self)
            setLoading(false);
    }
}

// Starts the wait over from resendSeconds, replacing a timer that is still running. Both
// requestCode() and resendCode() use it after a success.
void ForgotPasswordScreen::startResendTimer() {
    countdown_ = resendSeconds;
    if (timer_)
        timer_->deleteLater();
    // A tick of a timer that has been replaced does nothing, even before it is gone.
    const quint64 generation = ++timerGeneration_;
    // The generation is captured by value. If timer 1 is replaced by timer 2, a late tick still
    // carries 1, no longer matches timerGeneration_ and is ignored.
    timer_ = state::PollClock::current().every(this, std::chrono::seconds(1), [this, generation] {
        if (generation == timerGeneration_)
            tick();
    });
    // Shows the full count straight away instead of after the first tick.
    refreshResendLink();
}

void ForgotPasswordScreen::tick() {
    // The last second is handled by the other branch: from 2, one tick gives 1 and the next ends
    // the countdown at 0, so the wait takes as many ticks as resendSeconds.
    if (countdown_ > 1) {
        --countdown_;
    } else {
        // This runs inside the timer's own callback, so the timer is removed with deleteLater()
        // instead of being deleted on the spot. The new generation silences it until then.
        ++timerGeneration_;
        if (timer_)
            timer_->deleteLater();
        // Cleared so that the next startResendTimer() does not touch a timer that is already on
        // its way out.
        timer_ = nullptr;
        countdown_ = 0;
    }
    refreshResendLink();
}

QCoro::Task<> ForgotPasswordScreen::resetPassword() {
    if (loading_)
        co_return;
    QPointer<ForgotPasswordScreen> self(this);
    try {
        // Step 2 is entered from verifyCode(), so the code has its six digits by now and its
        // length is not tested again.
        const QString code = code_->edit()->text().trimmed();
        // Exactly as typed: the length is measured on the text that is sent.
        const QString password = newPassword_->edit()->text();
        if (password.size() < minPasswordLength) {
            snack(QStringLiteral("Password must be at least 6 characters"), true);
            co_return;
        }
        // Tested after the length, so a password that is both too short and different from its
        // repetition gets the length message.
        if (password != confirm_->edit()->text()) {
            snack(QStringLiteral("Passwords do not match"), true);
            co_return;
        }
        // From here the buttons stay locked until a failure or the end of the page; the checks
        // above return before it and leave nothing to undo.
        setLoading(true);
        std::optional<QString> failure;
        try {
            co_await ApiService::instance().resetPassword(sentTo_, code, password);
        } catch (const std::exception& e) {
            failure = outcome::shownText(e);
        }
        if (!self)
            co_return;
        if (failure) {
            setLoading(false);
            // The text also decides the step: contains() is case-sensitive, so a message with
            // "expired" leads back to the code, one with "Expired" does not. Changing the wording
            // of these messages changes the flow.
            snack(*failure, true);
            // A code that has run out or is wrong is asked for again; the input keeps it.
            if (failure->contains(QLatin1String("expired")) ||
                failure->contains(QLatin1String("Invalid code")))
                showStep(1);
            // Any other failure stays on the password step with both inputs kept, ready for
            // another try.
            co_return;
        }
        snack(QStringLiteral("Password updated! Please sign in."));
        // The button keeps its spinner until the page closes. The delay runs on the polling
        // clock, which tests move by hand.
        const bool waited = co_await state::waitFor(this, closeDelay);
        // The back button still works during the delay and may already have closed the page, hence
        // the second look at self.
        if (waited && self)
            closePage(self);
    } catch (...) {
        if (self)
            setLoading(false);
    }
}
