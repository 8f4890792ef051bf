/*
 * Shows three password fields and a button, checks the entries locally and sends the change
 * through ApiService. The coroutine submit() refuses a mismatch or a short password with a notice,
 * and otherwise keeps submitting_ set while the request is under way. A success leads to
 * showChanged(), which closes the page, and a definite failure to a notice. An unclear outcome
 * goes to followUnknown() with the attempt's key, which has to be picked up between starting the
 * call and awaiting it.
 */
#include "screens/profile/change_password_screen.h"

#include "app/app_theme.h"
#include "app/translations.h"
#include "providers/auth_provider.h"
#include "screens/profile/settings_kit.h"
#include "services/action_outcome.h"
#include "services/api_exception.h"
#include "services/api_service.h"
#include "state/provider_scope.h"
#include "widgets/page_header.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <optional>

namespace change_password {

namespace {
// The notice in submit() spells this number out, so the two have to change together.
constexpr int minPasswordLength = 6;
constexpr int fieldHeight = 60;
} // namespace

// A password input on the card colour without an outline: its label rests in the middle while
// the field is empty and unfocused, and floats small above the text otherwise.
class PasswordField : public QWidget {
public:
    // Both object names come from the one given: "oldPassword" makes "oldPasswordField" for this
    // widget and "oldPasswordInput" for the line edit.
    explicit PasswordField(const QString& name, QWidget* parent)
        : QWidget(parent)
        , edit_(new QLineEdit(this)) {
        setObjectName(name + QStringLiteral("Field"));
        setFixedHeight(fieldHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::IBeamCursor);
        edit_->setObjectName(name + QStringLiteral("Input"));
        edit_->setFrame(false);
        edit_->setEchoMode(QLineEdit::Password);
        edit_->setFont(AppTheme::font(15));
        // The label is painted by this widget but depends on the child's focus and text. Focus
        // changes arrive through this filter and text changes through the connection below;
        // without them the label would not reliably move.
        edit_->installEventFilter(this);
        connect(edit_, &QLineEdit::textChanged, this, qOverload<>(&QWidget::update));
        refreshColors();
        connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { refreshColors(); });
    }

    QLineEdit* edit() const { return edit_; }
    void setLabel(const QString& label) {
        label_ = label;
        update();
    }

protected:
    // The input takes y 24 to 52 of the 60 pixel field, which leaves the strip above it to the
    // floating label.
    void resizeEvent(QResizeEvent*) override { edit_->setGeometry(12, 24, width() - 24, 28); }
    // Presses beside the input, on the label strip or the margins, focus it as well, so the whole
    // card behaves as the input.
    void mousePressEvent(QMouseEvent*) override { edit_->setFocus(Qt::MouseFocusReason); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == edit_ &&
            (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            update();
        // The event is only observed. Returning true would keep the edit from handling its own
        // focus change.
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c.cardBackground);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        const bool floating = edit_->hasFocus() || !edit_->text().isEmpty();
        p.setPen(c.textSecondary);
        const Qt::Alignment side = Qt::AlignLeading | Qt::AlignVCenter;
        // The floating box covers y 6 to 24 and ends where the input begins; the resting one spans
        // the full height, so centring puts the label in the middle.
        const QRect box =
            floating ? QRect(14, 6, width() - 28, 18) : QRect(14, 0, width() - 28, height());
        p.setFont(AppTheme::font(floating ? 12 : 15));
        p.drawText(QStyle::visualRect(layoutDirection(), rect(), box), int(side), label_);
    }

private:
    void refreshColors() {
        ui_kit::styleFieldEdit(edit_, 0.6);
        update();
    }

    QLineEdit* edit_;
    QString label_;
};

} // namespace change_password

using change_password::PasswordField;

ChangePasswordScreen::ChangePasswordScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("changePasswordPage"));
    titleBar_ = new ui_kit::PageHeader(QString(), this);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 12, 20, 12);
    column->setSpacing(16);
    oldPassword_ = new PasswordField(QStringLiteral("oldPassword"), content);
    newPassword_ = new PasswordField(QStringLiteral("newPassword"), content);
    confirmPassword_ = new PasswordField(QStringLiteral("confirmPassword"), content);
    for (PasswordField* field : {oldPassword_, newPassword_, confirmPassword_})
        column->addWidget(field);
    column->addStretch(1);

    button_ = new ui_kit::SpinnerButton({.height = 52,
                                         .radius = 10,
                                         .spinnerSize = 20,
                                         .font = AppTheme::font(16, QFont::Bold),
                                         .sizeHint = QSize(240, 52)},
                                        this);
    button_->setObjectName(QStringLiteral("updatePasswordButton"));
    button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(button_, &QAbstractButton::clicked, this, [this] { submit(); });

    settings_kit::layOutPage(this, titleBar_, content, button_);

    // Comes last because it writes to the title bar, the three fields and the button, all of which
    // must exist by then.
    retranslate();
}

ChangePasswordScreen::~ChangePasswordScreen() = default;

void ChangePasswordScreen::retranslate() {
    titleBar_->setTitle(i18n::tr("change_password"));
    oldPassword_->setLabel(i18n::tr("old_password"));
    newPassword_->setLabel(i18n::tr("new_password"));
    confirmPassword_->setLabel(i18n::tr("confirm_new_password"));
    button_->setText(i18n::tr("update_password"));
}

void ChangePasswordScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ChangePasswordScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), AppColors::current().pageBackground);
}

// Sets the flag that turns away a second submit() together with the button's spinner, so that the
// two always agree.
void ChangePasswordScreen::setSubmitting(bool submitting) {
    submitting_ = submitting;
    button_->setLoading(submitting);
}

QCoro::Task<> ChangePasswordScreen::submit() {
    if (submitting_)
        co_return;
    // The page can be destroyed while the request is awaited. This pointer turns null then, and it
    // is checked after the wait before a member is touched.
    QPointer<ChangePasswordScreen> self(this);
    try {
        const QColor negative = AppColors::current().negative;
        // Exactly as typed: blanks are part of a password.
        const QString oldPassword = oldPassword_->edit()->text();
        const QString newPassword = newPassword_->edit()->text();
        // The mismatch is tested before the length, so "abc" against "abd" is told as a mismatch.
        // Both tests come before setSubmitting(true), so a refused entry leaves the button ready.
        if (newPassword != confirmPassword_->edit()->text()) {
            settings_kit::notify(this, QStringLiteral("New passwords do not match"), negative);
            co_return;
        }
        if (newPassword.size() < change_password::minPasswordLength) {
            settings_kit::notify(this, QStringLiteral("Password must be at least 6 characters"),
                                 negative);
            co_return;
        }
        setSubmitting(true);
        std::optional<QString> failure;
        bool unknown = false;
        bool sent = false;
        QByteArray attempt;
        try {
            // If this throws, `sent` is still false, so the failure is shown as a plain one and
            // not followed as an unknown outcome.
            const qint64 userId = settings_kit::signedInUserId();
            sent = true;
            auto call = ApiService::instance().changePassword(userId, oldPassword, newPassword);
            // Read before the wait, because another action begun while this one is suspended would
            // become the last. It relies on changePassword() beginning its attempt when called,
            // not when awaited.
            attempt = ActionKeys::instance().lastBegun().key;
            co_await std::move(call);
        } catch (const std::exception& e) {
            failure = outcome::shownText(e);
            // Only a request that went out can have been carried out.
            unknown = sent && outcome::isUnknown(e);
        }
        if (!self)
            co_return;
        // Cleared ahead of the branches below, so the button is ready again whichever way the
        // request ended.
        setSubmitting(false);
        if (unknown) {
            // The new password may be in force: never told as a failure. The fields stay, so
            // the same change can be sent again, and the page tells how it ended once the back
            // end answers for it.
            followUnknown(attempt);
            co_return;
        }
        if (failure) {
            settings_kit::notify(this, *failure, AppColors::current().negative);
            co_return;
        }
        showChanged();
    } catch (...) {
        // Nobody awaits this coroutine, so an exception from outside the inner block ends here,
        // and the button must not be left loading.
        if (self)
            setSubmitting(false);
    }
}

void ChangePasswordScreen::showChanged() {
    settings_kit::notify(this, QStringLiteral("Password updated successfully!"),
                         AppColors::current().positive);
    settings_kit::closePage(this);
}

void ChangePasswordScreen::followUnknown(const QByteArray& attempt) {
    // The helper gets followed_ to work on and a callback that tells it whether another submit is
    // running at that moment.
    settings_kit::followUnknown(
        this, followed_, attempt, QStringLiteral("Password change"), [this] { return submitting_; },
        [this](ActionKeys::Settled how) {
            // A success that comes late ends like one in time, with the notice and the page
            // closed. An ending that is neither done nor refused changes nothing here.
            if (how == ActionKeys::Settled::done)
                showChanged();
            else if (how == ActionKeys::Settled::refused)
                // As a refusal that comes in time reads, whatever the back end says.
                settings_kit::notify(this, QStringLiteral("Failed to change password"),
                                     AppColors::current().negative);
        });
}
