/*
 * Builds the sign-in form and carries a press of its button through to the auth provider. The
 * constructor creates the widgets without texts, has retranslate() fill them and then watches the
 * provider, whose loading flag drives the button's busy look. A press passes startSubmit(), which
 * drops it while the provider is loading, and reaches submit(), a coroutine that checks the
 * fields, awaits the login and shows a notice on refusal. The two links push their pages on the
 * enclosing Navigator.
 */
#include "screens/auth/login_screen.h"

#include "app/app_theme.h"
#include "app/navigator.h"
#include "app/translations.h"
#include "platform/haptics.h"
#include "providers/auth_provider.h"
#include "screens/auth/auth_kit.h"
#include "screens/auth/forgot_password_screen.h"
#include "screens/auth/register_screen.h"
#include "widgets/themed_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace auth_ui;

namespace {
constexpr int columnMaxWidth = 440;
} // namespace

LoginScreen::LoginScreen(QWidget* parent)
    : QWidget(parent) {
    // Has no parent yet: scroller() receives it at the end, once the form inside it is built.
    auto* content = new QWidget;
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(28, 24, 28, 0);
    outer->setSpacing(0);
    auto* column = new QWidget(content);
    column->setObjectName(QStringLiteral("signInForm"));
    auto* form = new QVBoxLayout(column);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    // Equal stretches above and below keep the form in the vertical middle when the page is taller
    // than the form.
    outer->addStretch(1);
    outer->addLayout(centredRow(column, columnMaxWidth));
    outer->addStretch(1);

    form->addWidget(new LogoTile(column), 0, Qt::AlignHCenter);
    form->addSpacing(24);
    title_ = new ThemedLabel(
        QString(), [](const AppColors& c) { return c.textPrimary; },
        AppTheme::font(24, QFont::Bold), column);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    form->addWidget(title_);
    form->addSpacing(6);
    subtitle_ = new ThemedLabel(
        QString(), [](const AppColors& c) { return withOpacity(c.textSecondary, 0.5); },
        AppTheme::font(13), column);
    subtitle_->setAlignment(Qt::AlignCenter);
    subtitle_->setWordWrap(true);
    form->addWidget(subtitle_);
    form->addSpacing(36);

    email_ = new InputField(Glyph::envelope, InputLook{}, column);
    email_->setObjectName(QStringLiteral("emailField"));
    email_->edit()->setObjectName(QStringLiteral("emailInput"));
    // Only a hint for on-screen keyboards; the address itself is checked in submit().
    email_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    form->addWidget(email_);
    form->addSpacing(14);

    password_ = new InputField(Glyph::padlock, InputLook{}, column);
    password_->setObjectName(QStringLiteral("passwordField"));
    password_->edit()->setObjectName(QStringLiteral("passwordInput"));
    password_->makePassword();
    form->addWidget(password_);
    form->addSpacing(8);

    forgot_ = new TextLink(
        AppTheme::font(12), [](const AppColors& c) { return withOpacity(c.textSecondary, 0.7); },
        30, column);
    forgot_->setObjectName(QStringLiteral("forgotPassword"));
    connect(forgot_, &QAbstractButton::clicked, this, [this] { openPasswordReset(); });
    // Trailing rather than right, so the link changes sides in a right-to-left layout.
    form->addWidget(forgot_, 0, Qt::AlignTrailing);
    form->addSpacing(20);

    button_ = new ActionButton(column);
    button_->setObjectName(QStringLiteral("signInButton"));
    connect(button_, &QAbstractButton::clicked, this, [this] { startSubmit(); });
    form->addWidget(button_);
    form->addSpacing(24);

    auto* signUpLine = new QHBoxLayout();
    signUpLine->setSpacing(0);
    signUpLine->addStretch(1);
    noAccount_ = new ThemedLabel(
        QString(), [](const AppColors& c) { return withOpacity(c.textSecondary, 0.7); },
        AppTheme::font(13), column);
    signUpLine->addWidget(noAccount_, 0, Qt::AlignVCenter);
    signUp_ = new TextLink(
        AppTheme::font(13, QFont::Bold), [](const AppColors& c) { return c.positive; }, 24, column);
    signUp_->setObjectName(QStringLiteral("signUp"));
    connect(signUp_, &QAbstractButton::clicked, this, [this] { openRegistration(); });
    signUpLine->addWidget(signUp_, 0, Qt::AlignVCenter);
    signUpLine->addStretch(1);
    form->addLayout(signUpLine);
    form->addSpacing(40);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(scroller(content, this));

    // Every widget must exist by now: retranslate() and the watch callback use the members without
    // a null check.
    retranslate();
    state::ProviderScope::current().watch(authProvider, this,
                                          [this](const AuthState& s) { setLoading(s.isLoading); });
    tellSessionEnded(this);
}

LoginScreen::~LoginScreen() = default;

// Sets hints and captions only, so a language change while the page is open leaves the typed text
// alone.
void LoginScreen::retranslate() {
    title_->setText(i18n::tr("welcome_back"));
    subtitle_->setText(i18n::tr("sign_in_subtitle"));
    email_->setHint(i18n::tr("email"));
    password_->setHint(i18n::tr("password"));
    forgot_->setText(i18n::tr("forgot_password"));
    button_->setText(i18n::tr("sign_in"));
    noAccount_->setText(i18n::tr("no_account"));
    signUp_->setText(i18n::tr("sign_up"));
    // The links' widths depend on their texts; this makes the layout ask for their size again
    // instead of keeping that of the previous language.
    forgot_->updateGeometry();
    signUp_->updateGeometry();
}

void LoginScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void LoginScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), AppColors::current().pageBackground);
}

void LoginScreen::setLoading(bool loading) {
    button_->setLoading(loading);
}

// The flag belongs to the provider, not to this page, so a request started elsewhere through the
// same provider blocks the press too.
void LoginScreen::startSubmit() {
    // A second press while the first request is out sends nothing.
    if (state::ProviderScope::hasCurrent() &&
        state::ProviderScope::current().read(authProvider).isLoading)
        return;
    // A QCoro task starts at once and goes on after the returned object is dropped, so ignoring
    // the result does not cancel the sign-in.
    submit();
}

QCoro::Task<> LoginScreen::submit() {
    // The page can be destroyed while the login is awaited. The pointer then turns null, so after
    // the co_await it has to be tested before the page is touched.
    QPointer<LoginScreen> self(this);
    try {
        const QString email = email_->edit()->text();
        const QString password = password_->edit()->text();
        // Both checks run, so both messages can show at once.
        const QString emailMessage = emailError(email);
        const QString passwordMessage = passwordError(password);
        // Set even when the message is empty, which replaces the message of an earlier attempt.
        email_->setError(emailMessage);
        password_->setError(passwordMessage);
        if (!emailMessage.isEmpty() || !passwordMessage.isEmpty())
            co_return;

        platform::haptics::lightImpact();
        // Only the e-mail is trimmed: the password goes out exactly as typed and checked, so a
        // password that begins or ends with a blank still works.
        bool signedIn = false;
        try {
            signedIn = co_await state::ProviderScope::current()
                           .notifier(authProvider)
                           .loginWithEmail(email.trimmed(), password);
        } catch (...) {
            // Treated like a refusal, so the user still gets a notice; left to the outer catch,
            // the attempt would end silently.
            signedIn = false;
        }
        // On success the home replaces this page; nothing more to do here.
        if (signedIn || !self || !state::ProviderScope::hasCurrent())
            co_return;
        // The login returns only a bool, so the reason is read from the provider's state; without
        // one the fixed text is shown.
        const QString error = state::ProviderScope::current().read(authProvider).error;
        notify(self, error.isEmpty() ? QStringLiteral("Login failed") : error,
               AppColors::current().negative);
    } catch (...) {
        // Nothing more to do: the page shows what it had.
    }
}

// Outside a Navigator this does nothing. The new page is created inside the check, so none is left
// without an owner in that case.
void LoginScreen::openPasswordReset() {
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(new ForgotPasswordScreen);
}

// Nothing is connected to the new page: it closes itself, both on success and when the user goes
// back.
void LoginScreen::openRegistration() {
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(new RegisterScreen);
}
