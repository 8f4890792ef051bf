/*
 * Builds the registration form, fills in a referral code found on the clipboard and sends the
 * registration to the auth provider. The constructor lays out a fixed header above a scrolling
 * form, fills the texts through retranslate() and lets the provider's loading flag drive the
 * button. The first show schedules the one clipboard check. A press of the button goes through
 * startSubmit() to the coroutine submit(), which checks the fields, then the terms, awaits the
 * provider and either shows the refusal or closes the page.
 */
#include "screens/auth/register_screen.h"

#include "app/app_theme.h"
#include "app/translations.h"
#include "platform/clipboard.h"
#include "platform/haptics.h"
#include "providers/auth_provider.h"
#include "screens/auth/auth_kit.h"
#include "widgets/snack_bar.h"
#include "widgets/themed_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

using namespace auth_ui;

namespace {

constexpr int columnMaxWidth = 440;
constexpr int referralNoticeMs = 2000;

// "First name is required" and the like; blanks count as text.
QString requiredError(const QString& text, const QString& label) {
    return text.isEmpty() ? label + QStringLiteral(" is required") : QString();
}

} // namespace

RegisterScreen::RegisterScreen(QWidget* parent)
    : QWidget(parent) {
    // The header goes straight into the page's layout and not into the scrolled content, so the
    // back button stays in view while the form scrolls.
    auto* header = new QHBoxLayout();
    header->setContentsMargins(8, 8, 16, 0);
    header->setSpacing(0);
    auto* back = new BackButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    connect(back, &QAbstractButton::clicked, this, [this] { closePage(this); });
    header->addWidget(back);
    header->addSpacing(4);
    title_ = new ThemedLabel(
        QString(), [](const AppColors& c) { return c.textPrimary; },
        AppTheme::font(17, QFont::Bold), this);
    header->addWidget(title_, 1);

    auto* content = new QWidget;
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(24, 0, 24, 0);
    outer->setSpacing(0);
    auto* column = new QWidget(content);
    column->setObjectName(QStringLiteral("registrationForm"));
    auto* form = new QVBoxLayout(column);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    outer->addLayout(centredRow(column, columnMaxWidth));
    outer->addStretch(1);

    subtitle_ = new ThemedLabel(
        QString(), [](const AppColors& c) { return withOpacity(c.textSecondary, 0.5); },
        AppTheme::font(12), column);
    subtitle_->setWordWrap(true);
    form->addWidget(subtitle_);
    form->addSpacing(20);

    // One look for all the fields, shared through the helper below.
    InputLook look;
    look.padV = 14;
    look.hintOpacity = 0.4;
    // Creates a field and derives two object names from one stem: "email" gives "emailField" for
    // the whole field and "emailInput" for the line edit inside it. The captures by reference are
    // fine because the helper is used only within the constructor.
    const auto field = [&](const char* name, Glyph glyph) {
        auto* input = new InputField(glyph, look, column);
        input->setObjectName(QString::fromLatin1(name) + QStringLiteral("Field"));
        input->edit()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Input"));
        return input;
    };

    auto* names = new QHBoxLayout();
    names->setSpacing(10);
    firstName_ = field("firstName", Glyph::person);
    lastName_ = field("lastName", Glyph::person);
    // Aligned to the top so that the upper edges stay level should the two fields differ in
    // height.
    names->addWidget(firstName_, 1, Qt::AlignTop);
    names->addWidget(lastName_, 1, Qt::AlignTop);
    form->addLayout(names);

    email_ = field("email", Glyph::envelope);
    email_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    phone_ = field("phone", Glyph::phone);
    phone_->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // The phone number is marked as optional here, and accordingly submit() runs no check on it.
    phone_->setTrailing(optionalPill(phone_));
    country_ = field("country", Glyph::globe);
    referral_ = field("referral", Glyph::giftCard);
    password_ = field("password", Glyph::padlock);
    password_->makePassword();
    confirm_ = field("confirm", Glyph::padlock);
    confirm_->makePassword();
    // The order of this list is the order on the page. The gap comes before each field, so it also
    // separates the e-mail from the row of names.
    for (InputField* input : {email_, phone_, country_, referral_, password_, confirm_}) {
        form->addSpacing(12);
        form->addWidget(input);
    }
    form->addSpacing(16);

    auto* termsLine = new QHBoxLayout();
    termsLine->setSpacing(8);
    terms_ = new TermsBox(column);
    terms_->setObjectName(QStringLiteral("termsBox"));
    terms_->setAccessibleName(QStringLiteral("I agree to the Terms & Conditions"));
    termsLine->addWidget(terms_, 0, Qt::AlignTop);
    termsText_ = new SpanText(Qt::AlignLeading, 1.45, column);
    termsText_->setObjectName(QStringLiteral("termsText"));
    termsText_->setTappable(true);
    const QFont plain = AppTheme::font(12);
    const QFont named = AppTheme::font(12, QFont::DemiBold);
    const ColorOf quiet = [](const AppColors& c) { return withOpacity(c.textSecondary, 0.5); };
    const ColorOf link = [](const AppColors& c) { return withOpacity(c.positive, 0.7); };
    // The sentence is fixed English and set once, which is why retranslate() leaves it out.
    termsText_->setSpans({{QStringLiteral("I agree to the "), plain, quiet},
                          {QStringLiteral("Terms & Conditions"), named, link},
                          {QStringLiteral(" and "), plain, quiet},
                          {QStringLiteral("Privacy Policy"), named, link}});
    // The names open nothing: a tap anywhere on the sentence ticks or unticks the box.
    connect(termsText_, &SpanText::clicked, terms_, &QAbstractButton::toggle);
    termsLine->addWidget(termsText_, 1);
    form->addLayout(termsLine);
    form->addSpacing(24);

    button_ = new ActionButton(column);
    button_->setObjectName(QStringLiteral("createButton"));
    connect(button_, &QAbstractButton::clicked, this, [this] { startSubmit(); });
    form->addWidget(button_);
    form->addSpacing(16);

    auto* signInLine = new QHBoxLayout();
    signInLine->setSpacing(0);
    signInLine->addStretch(1);
    alreadyAccount_ = new ThemedLabel(
        QString(), [](const AppColors& c) { return withOpacity(c.textSecondary, 0.5); },
        AppTheme::font(13), column);
    signInLine->addWidget(alreadyAccount_, 0, Qt::AlignVCenter);
    signIn_ = new TextLink(
        AppTheme::font(13, QFont::Bold), [](const AppColors& c) { return c.positive; }, 24, column);
    signIn_->setObjectName(QStringLiteral("signIn"));
    connect(signIn_, &QAbstractButton::clicked, this, [this] { closePage(this); });
    signInLine->addWidget(signIn_, 0, Qt::AlignVCenter);
    signInLine->addStretch(1);
    form->addLayout(signInLine);
    form->addSpacing(40);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addLayout(header);
    page->addSpacing(4);
    page->addWidget(scroller(content, this), 1);

    // All the widgets have to exist before these two calls, as both retranslate() and the callback
    // use the members unchecked.
    retranslate();
    state::ProviderScope::current().watch(
        authProvider, this, [this](const AuthState& s) { button_->setLoading(s.isLoading); });
}

RegisterScreen::~RegisterScreen() = default;

// Touches only captions and hints, so what the user has typed survives a change of language.
void RegisterScreen::retranslate() {
    title_->setText(i18n::tr("create_account"));
    subtitle_->setText(i18n::tr("join_traders"));
    firstName_->setHint(i18n::tr("first_name"));
    lastName_->setHint(i18n::tr("last_name"));
    email_->setHint(i18n::tr("email"));
    phone_->setHint(i18n::tr("phone_number"));
    country_->setHint(i18n::tr("country"));
    referral_->setHint(i18n::tr("referral_code"));
    password_->setHint(i18n::tr("password"));
    confirm_->setHint(i18n::tr("confirm_password"));
    button_->setText(i18n::tr("create_account"));
    alreadyAccount_->setText(i18n::tr("already_account"));
    signIn_->setText(i18n::tr("sign_in"));
    // The link's width changes with its text, so the layout has to ask for its size again.
    signIn_->updateGeometry();
}

void RegisterScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void RegisterScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), AppColors::current().pageBackground);
}

// A widget can be shown more than once, for instance after having been hidden; the flag limits the
// clipboard check to the first time, so a code the user has edited since is not overwritten.
void RegisterScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (clipboardChecked_)
        return;
    // Set before the timer is started, so a second show cannot queue another check. With the page
    // as its context, the timer's call is dropped if the page is destroyed first.
    clipboardChecked_ = true;
    // Once, after the first frame; later changes of the clipboard are not looked at.
    QTimer::singleShot(0, this, [this] { checkClipboardForReferralCode(); });
}

// For example, "page?ref=ab12cd" passes the first test through "ref=", fails the "/ref/" pattern,
// matches the second one and gives "AB12CD". A bare "ref=ab12cd" passes the first test too but
// gives nothing, because the pattern needs a "?" or "&" in front. A code of three characters is
// too short to match.
QString RegisterScreen::referralCodeIn(const QString& clipboardText) {
    const QString text = clipboardText.trimmed();
    if (text.isEmpty())
        return {};
    const QString lower = text.toLower();
    // A cheap filter that spares most texts the regular expressions. Passing it is not enough: a
    // text that merely names the brand still ends with an empty result.
    const bool mayHoldACode =
        lower.contains(QLatin1String("brenvox")) || lower.contains(QLatin1String("/ref/")) ||
        lower.contains(QLatin1String("ref=")) || lower.contains(QLatin1String("referralcode="));
    if (!mayHoldACode)
        return {};
    // Static, so the expressions are built on the first call that gets this far and reused
    // afterwards.
    static const std::array<QRegularExpression, 3> patterns{
        QRegularExpression(QStringLiteral("/ref/([A-Za-z0-9]{4,16})"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("[?&]ref=([A-Za-z0-9]{4,16})"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("[?&]referralCode=([A-Za-z0-9]{4,16})"),
                           QRegularExpression::CaseInsensitiveOption),
    };
    // The order of the patterns decides, not the position in the text: with both "?ref=BBBB" and a
    // later "/ref/AAAA" the result is "AAAA".
    for (const QRegularExpression& pattern : patterns) {
        const QRegularExpressionMatch match = pattern.match(text);
        if (match.hasMatch())
            return match.captured(1).toUpper();
    }
    return {};
}

// Runs from the event loop, where an exception must not escape into Qt, hence the try around the
// whole body.
void RegisterScreen::checkClipboardForReferralCode() {
    try {
        const QString code = referralCodeIn(platform::clipboard::text());
        if (code.isEmpty())
            return;
        // Replaces the whole content of the field; the notice below tells the user where the code
        // came from.
        referral_->edit()->setText(code);
        SnackBar::clear(this);
        SnackBar::Options options;
        options.background = withOpacity(AppColors::current().positive, 0.9);
        options.durationMs = referralNoticeMs;
        SnackBar::show(this, QStringLiteral("Referral code applied: ") + code, options);
    } catch (...) {
        // An unreadable clipboard changes nothing.
    }
}

// Relies on the provider's flag, so the page keeps no busy state of its own that could get out of
// step.
void RegisterScreen::startSubmit() {
    // A second press while the first request is out sends nothing.
    if (state::ProviderScope::hasCurrent() &&
        state::ProviderScope::current().read(authProvider).isLoading)
        return;
    // The task runs on without its returned object, so the result can be ignored.
    submit();
}

QCoro::Task<> RegisterScreen::submit() {
    // Guards the time after the co_await, when the page may already have been destroyed.
    QPointer<RegisterScreen> self(this);
    try {
        const QString password = password_->edit()->text();
        // Every check runs, so all messages show at once.
        bool valid = true;
        // The message is set before the result is combined, so a field after the first failure
        // still gets its own message, and one that now passes has its old message replaced by an
        // empty one. Once false, valid stays false.
        const auto check = [&valid](InputField* input, const QString& message) {
            input->setError(message);
            valid = valid && message.isEmpty();
        };
        check(firstName_, requiredError(firstName_->edit()->text(), QStringLiteral("First name")));
        check(lastName_, requiredError(lastName_->edit()->text(), QStringLiteral("Last name")));
        check(email_, emailError(email_->edit()->text()));
        // The label is the translated word, while the rest of the message is English.
        check(country_, requiredError(country_->edit()->text(), i18n::tr("country")));
        check(password_, passwordError(password));
        // Compared with the password exactly as typed, blanks and case included. Two empty fields
        // count as equal, so this check reports nothing for them.
        check(confirm_, confirm_->edit()->text() == password
                            ? QString()
                            : QStringLiteral("Passwords don't match"));
        if (!valid)
            co_return;
        // Looked at only when all the fields pass, so the notice about the terms does not appear
        // together with field messages.
        if (!terms_->isChecked()) {
            notify(this, QStringLiteral("Please agree to Terms & Conditions"),
                   AppColors::current().negative);
            co_return;
        }

        platform::haptics::lightImpact();
        // The password goes out exactly as typed and checked; the other texts trimmed.
        Registration details{
            email_->edit()->text().trimmed(),     password,
            firstName_->edit()->text().trimmed(), lastName_->edit()->text().trimmed(),
            phone_->edit()->text().trimmed(),     country_->edit()->text().trimmed(),
            referral_->edit()->text().trimmed()};
        // Empty means success; otherwise it holds the text to show the user.
        std::optional<QString> refusal;
        try {
            refusal = co_await state::ProviderScope::current()
                          .notifier(authProvider)
                          .registerWithEmail(std::move(details));
        } catch (const std::exception& e) {
            // Turned into a refusal so that the failure reaches the user through the same notice
            // as one reported by the provider.
            refusal = QStringLiteral("Registration Error: ") + QString::fromUtf8(e.what());
        }
        // The first thing after the await: no member may be used until the page is known to exist.
        if (!self)
            co_return;
        if (refusal) {
            notify(self, *refusal, AppColors::current().negative);
            // The page stays open with its input, so the user can correct it and try again.
            co_return;
        }
        // The new session is stored: the signed-in home already shows beneath.
        closePage(self);
    } catch (...) {
        // Nothing more to do: the page shows what it had.
    }
}
