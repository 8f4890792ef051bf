/*
 * Shows the referral page and runs the one-time entry of a referrer's code. A watched provider
 * loads the dashboard record, and showValue swaps the body between spinner, error line and a
 * dashboard built anew. The banner watches the auth state instead, so noteReferrer can hide it by
 * changing the user record in memory. submit sends the code from the dialog, reads the user record
 * again when the outcome is unknown, and passes an unresolved attempt to followUnknown. Dialog and
 * form can vanish during a wait, so they travel as QPointer and are tested before use.
 */
#include "screens/programmes/referral_program_screen.h"

#include "app/app_theme.h"
#include "app/translations.h"
#include "platform/clipboard.h"
#include "providers/auth_provider.h"
#include "screens/programmes/referral_levels.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "services/api_exception.h"
#include "services/api_service.h"
#include "services/json_util.h"
#include "widgets/line_icons.h"
#include "widgets/modal_dialogs.h"
#include "widgets/page_header.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"
#include "widgets/themed_label.h"
#include "widgets/ui_kit.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

using ui_kit::ColorOf;

namespace {

constexpr QRgb kSuccessGreen = 0xFF4CAF50;
constexpr int kSnackMs = 4000;

// Only the record in memory learns of the referrer; the next confirmation of the session brings
// the back end's own value.
void noteReferrer(const QJsonValue& referrer) {
    if (!state::ProviderScope::hasCurrent())
        return;
    state::ProviderScope& scope = state::ProviderScope::current();
    const AuthState auth = scope.read(authProvider);
    if (!auth.dbUser)
        return;
    // The record is changed in a copy and put back through setState, which is how the banner's
    // watcher learns of it. Callers pass either the referrer the back end reports or -1 when they
    // only know that there is one.
    QJsonObject user = *auth.dbUser;
    user.insert(QStringLiteral("referrer_id"), referrer);
    scope.notifier(authProvider).setState(auth.copyWith(std::nullopt, user));
}

// The user is taken by value because the coroutine outlives the caller's expression: a reference
// could dangle once the request is awaited. Without a user the result is an empty record and no
// error, so the page shows readDashboard's fallbacks.
QCoro::Task<QJsonObject> loadDashboard(std::optional<QJsonObject> user) {
    if (!user)
        co_return QJsonObject();
    QJsonObject dashboard;
    try {
        // The id goes out as the record holds it: the back end keys dashboards by that form.
        dashboard =
            co_await ApiService::instance().getReferralDashboard(user->value(QLatin1String("id")));
    } catch (...) {
        // Nothing is rethrown here. The record stays empty, so the check below turns every kind of
        // failure into the same ApiException.
        qWarning().noquote() << "[referral_program_screen] swallowed";
    }
    // The read answers an empty record only when it failed: shown as zero referrals and zero
    // earnings it would tell the user something the back end never said.
    if (dashboard.isEmpty())
        throw ApiException(QStringLiteral("Failed to load referral data"));
    co_return dashboard;
}

// ---- painted pieces -------------------------------------------------------------------------

// The page's icons that the shared set lacks, named as the ladder names them.
class ProgrammeIcon : public ui_kit::IconWidget {
public:
    ProgrammeIcon(QString name, int size, ColorOf color, QWidget* parent)
        : IconWidget(size, std::move(color), parent)
        , name_(std::move(name)) {}

    // Static, so that buttons and tinted circles can draw a glyph inside their own paint event
    // without a child widget. The name picks the branch and a name without one draws no glyph, so
    // a new icon in the ladder needs a branch here.
    static void paint(QPainter& p, const QString& name, const QRectF& box, const QColor& color) {
        if (name == QLatin1String("person")) {
            line_icons::paintGlyph(p, line_icons::Glyph::person, box, color);
            return;
        }
        if (name == QLatin1String("gift")) {
            line_icons::paintGlyph(p, line_icons::Glyph::giftCard, box, color);
            return;
        }
        // The branches below use fixed coordinates whatever the size of the box, so they depend on
        // the grid being set up first. The two shared glyphs above take the box themselves and
        // return before this point.
        line_icons::IconGrid grid(p, box, color, 1.8);
        if (name == QLatin1String("star_border")) {
            QPolygonF star;
            for (int i = 0; i < 10; ++i) {
                // Ten points, 36 degrees apart, alternate between the tips at radius 9.5 and the
                // notches at 4.2. The angle starts at -90 degrees because y grows downwards: the
                // first tip lies at (12, 3.3), the first notch at about (14.5, 9.4).
                const double r = i % 2 ? 4.2 : 9.5;
                const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
                star << QPointF(12 + r * std::cos(a), 12.8 + r * std::sin(a));
            }
            p.drawPolygon(star);
        } else if (name == QLatin1String("military_tech")) {
            p.drawPolyline(QPolygonF{{7, 2.5}, {7, 7}, {12, 10}, {17, 7}, {17, 2.5}});
            p.drawEllipse(QPointF(12, 15.5), 5.5, 5.5);
            p.drawEllipse(QPointF(12, 15.5), 1.6, 1.6);
        } else if (name == QLatin1String("workspace_premium")) {
            p.drawEllipse(QPointF(12, 9.5), 6.5, 6.5);
            p.drawPolyline(QPolygonF{{8.3, 15}, {7.5, 22}, {12, 19.5}, {16.5, 22}, {15.7, 15}});
            p.drawEllipse(QPointF(12, 9.5), 2.5, 2.5);
        } else if (name == QLatin1String("diamond")) {
            p.drawPolygon(QPolygonF{{6.5, 4}, {17.5, 4}, {21.5, 9.5}, {12, 20.5}, {2.5, 9.5}});
            p.drawLine(QPointF(2.5, 9.5), QPointF(21.5, 9.5));
            p.drawPolyline(QPolygonF{{9, 4}, {12, 9.5}, {15, 4}});
            p.drawPolyline(QPolygonF{{8, 9.5}, {12, 20.5}, {16, 9.5}});
        } else if (name == QLatin1String("copy")) {
            p.drawRoundedRect(QRectF(8.5, 8.5, 12, 12), 2, 2);
            p.drawPolyline(
                QPolygonF{{5.5, 15.5}, {3.5, 15.5}, {3.5, 3.5}, {15.5, 3.5}, {15.5, 5.5}});
        } else if (name == QLatin1String("plus")) {
            p.drawLine(QPointF(12, 5), QPointF(12, 19));
            p.drawLine(QPointF(5, 12), QPointF(19, 12));
        } else if (name == QLatin1String("attach_money")) {
            QPainterPath s;
            s.moveTo(16.5, 7.5);
            s.cubicTo(15.5, 5.5, 8, 5, 8, 8.8);
            s.cubicTo(8, 12.3, 16.5, 11.3, 16.5, 15.2);
            s.cubicTo(16.5, 19, 8.5, 18.6, 7.5, 16.3);
            p.drawPath(s);
            p.drawLine(QPointF(12, 3), QPointF(12, 21));
        }
    }

protected:
    void paintIcon(QPainter& p, const QRectF& box, const QColor& color) override {
        paint(p, name_, box, color);
    }

private:
    QString name_;
};

// An icon centred in a circle filled with a tint of its colour.
class TintedIcon : public QWidget {
public:
    TintedIcon(QString icon, int size, ColorOf color, QWidget* parent)
        : QWidget(parent)
        , icon_(std::move(icon))
        , color_(std::move(color)) {
        setFixedSize(size, size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The colour is a function asked at each paint, so a theme change needs nothing but a
        // repaint. The widgets below that hold a ColorOf or read AppColors while painting do the
        // same. qOverload picks the update without arguments out of QWidget's overloads.
        connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = color_(AppColors::current());
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(color, 0.15));
        p.drawEllipse(QRectF(rect()));
        // The glyph takes half the circle's width: in a circle of 44 it is 22 wide and starts at
        // 11.
        const qreal icon = width() * 0.5;
        ProgrammeIcon::paint(
            p, icon_, QRectF((width() - icon) / 2, (height() - icon) / 2, icon, icon), color);
    }

private:
    QString icon_;
    ColorOf color_;
};

// The invitation card's ground: a diagonal gradient from the accent to the info colour at 60 %.
class InvitationCard : public QWidget {
public:
    explicit InvitationCard(QWidget* parent)
        : QWidget(parent) {
        connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = AppColors::current();
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, c.accent);
        g.setColorAt(1, withOpacity(c.info, 0.6));
        // Only the rounded shape is filled, so the page shows through at the four corners.
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 20, 20);
        p.fillPath(shape, g);
    }
};

// A rounded box in a fixed colour (the dark code box on the card).
class TintBox : public QWidget {
public:
    // The fill is a plain colour and not a function of the theme, so this box needs no link to
    // AppTheme::changed.
    TintBox(QColor fill, qreal radius, QWidget* parent)
        : QWidget(parent)
        , fill_(fill)
        , radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), radius_, radius_);
        p.fillPath(shape, fill_);
    }

private:
    QColor fill_;
    qreal radius_;
};

// A full-width button: a filled rounded rectangle with an optional leading icon and bold text.
class PillButton : public QAbstractButton {
public:
    PillButton(ColorOf fill, ColorOf ink, QString icon, QWidget* parent)
        : QAbstractButton(parent)
        , fill_(std::move(fill))
        , ink_(std::move(ink))
        , icon_(std::move(icon)) {
        setCursor(Qt::PointingHandCursor);
        setFont(AppTheme::font(14, QFont::Bold));
        setFixedHeight(44);
        connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }
    // The 48 pixels cover the side margins and, when there is an icon, its 18 pixels and the gap
    // of 8, which leaves 11 on each side.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 48, 44}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = AppColors::current();
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(shape, fill_(c));
        // The pressed state is a faint black veil over the fill, so it works for whatever colour
        // the button was given.
        if (isDown())
            p.fillPath(shape, QColor(0, 0, 0, 24));
        const QColor ink = ink_(c);
        const int textWidth = fontMetrics().horizontalAdvance(text());
        const int iconSize = icon_.isEmpty() ? 0 : 18;
        const int gap = icon_.isEmpty() ? 0 : 8;
        const int total = iconSize + gap + textWidth;
        // Icon, gap and text are centred as one block. In a width of 300 with 100 of text and an
        // icon, the block is 126 wide, the icon starts at 87 and the text at 113.
        int x = (width() - total) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        if (iconSize > 0) {
            // The painter does not mirror coordinates for right-to-left layouts, so positions are
            // counted from the other edge here. In the same example the icon moves to 195 and the
            // text to 87, which puts the icon on the right of the text.
            const int iconX = rtl ? width() - x - iconSize : x;
            ProgrammeIcon::paint(
                p, icon_, QRectF(iconX, (height() - iconSize) / 2.0, iconSize, iconSize), ink);
            x += iconSize + gap;
        }
        p.setPen(ink);
        p.setFont(font());
        const QRect textRect(rtl ? width() - x - textWidth : x, 0, textWidth, height());
        p.drawText(textRect, Qt::AlignCenter, text());
    }

private:
    ColorOf fill_;
    ColorOf ink_;
    QString icon_;
};

// A square button that shows only an icon.
class IconOnlyButton : public QAbstractButton {
public:
    IconOnlyButton(QString icon, int size, QColor color, QWidget* parent)
        : QAbstractButton(parent)
        , icon_(std::move(icon))
        , color_(color) {
        setFixedSize(size, size);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 40));
            p.drawEllipse(QRectF(rect()));
        }
        // The glyph fills 55 % of the button, so the 40 pixel copy button shows a glyph of 22 and
        // the rest is room for the finger or pointer.
        const qreal icon = width() * 0.55;
        ProgrammeIcon::paint(
            p, icon_, QRectF((width() - icon) / 2, (height() - icon) / 2, icon, icon), color_);
    }

private:
    QString icon_;
    QColor color_;
};

// The level's progress: 8 px high, the level's colour over the border colour, filled from the
// leading edge.
class LevelBar : public QWidget {
public:
    // progress is a share from 0 to 1 and is not checked here; getTierInfo clamps it before
    // levelCard passes it on. There is no setter, because a new count brings a new dashboard with
    // a new bar.
    LevelBar(double progress, QColor color, QWidget* parent)
        : QWidget(parent)
        , progress_(progress)
        , color_(color) {
        setFixedHeight(8);
        connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }
    double progress() const { return progress_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF track(rect());
        p.setBrush(AppColors::current().border);
        p.drawRoundedRect(track, 4, 4);
        const qreal filled = track.width() * progress_;
        // At zero the track stays bare instead of getting a sliver of the level's colour.
        if (filled <= 0)
            return;
        QRectF bar(0, 0, filled, track.height());
        // The bar is built at the left and moved as a whole. A quarter of a 200 pixel track covers
        // 0 to 50, or 150 to 200 in a right-to-left page.
        if (layoutDirection() == Qt::RightToLeft)
            bar.moveRight(track.right());
        p.setBrush(color_);
        p.drawRoundedRect(bar, 4, 4);
    }

private:
    double progress_;
    QColor color_;
};

// The step number in a small accent circle.
class StepBadge : public QWidget {
public:
    StepBadge(QString number, QWidget* parent)
        : QWidget(parent)
        , number_(std::move(number)) {
        setFixedSize(30, 30);
        connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = AppColors::current().accent;
        p.setBrush(withOpacity(accent, 0.2));
        p.setPen(QPen(withOpacity(accent, 0.5), 1));
        // Half a pixel of inset puts the middle of the one-pixel outline on pixel centres. On the
        // bare rectangle the outer half of the line would be cut off at the widget's edge.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(accent);
        p.setFont(AppTheme::font(13, QFont::Bold));
        p.drawText(rect(), Qt::AlignCenter, number_);
    }

private:
    QString number_;
};

// The code input's outline and fill, around a frameless line edit.
class CodeFieldBox : public QWidget {
public:
    explicit CodeFieldBox(QWidget* parent)
        : QWidget(parent) {
        connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }
    void setFailed(bool failed) {
        failed_ = failed;
        update();
    }
    // Set by ApplyCodeForm after the edit is created, since the edit needs this box as its parent
    // first. Until then it is null, which painting allows for.
    QLineEdit* edit = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const AppColors& c = AppColors::current();
        const bool focused = edit && edit->hasFocus();
        // A failure outranks focus: the outline stays in the negative colour while the user
        // corrects the code, until setFailed(false) lifts it.
        const QColor outline = failed_ ? c.negative : focused ? c.accent : c.border;
        ui_kit::paintFieldBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), focused, outline,
                              c.pageBackground, 10);
    }
    // Only children that arrive or leave cause a repaint here. A change of focus goes to the edit
    // itself and reaches the box through the event filter of ApplyCodeForm.
    bool event(QEvent* e) override {
        // The outline follows the edit's focus.
        if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildRemoved)
            update();
        return QWidget::event(e);
    }

private:
    bool failed_ = false;
};

ThemedLabel* label(const QString& text, ColorOf color, int px, QWidget* parent,
                   QFont::Weight weight = QFont::Normal, qreal spacing = 0) {
    auto* l = new ThemedLabel(text, std::move(color), AppTheme::font(px, weight, spacing), parent);
    return l;
}

// White in both themes, because these labels sit on the coloured invitation card and not on the
// page. The opacity is copied into the function, which is called long after this one has returned.
ThemedLabel* whiteLabel(const QString& text, double opacity, int px, QWidget* parent,
                        QFont::Weight weight = QFont::Normal, qreal spacing = 0) {
    return label(
        text, [opacity](const AppColors&) { return withOpacity(QColor(Qt::white), opacity); }, px,
        parent, weight, spacing);
}

using ui_kit::fixedColor;

// A card on the page: the card colour with a thin outline.
ui_kit::Box* card(
    QWidget* parent, ColorOf border = [](const AppColors& c) { return c.border; }) {
    return new ui_kit::Box([](const AppColors& c) { return c.cardBackground; }, std::move(border),
                           16, parent);
}

// Without a user record the answer is false, so the banner is not offered before it is known
// whether a referrer exists. Otherwise only the presence of a value counts, which is why
// noteReferrer can write -1.
bool lacksReferrer(const AuthState& auth) {
    if (!auth.dbUser)
        return false;
    return !json::isPresent(auth.dbUser->value(QLatin1String("referrer_id")));
}

} // namespace

// The user is read once when a load starts and is not watched. When noteReferrer changes the auth
// state, the banner disappears but the dashboard is not fetched again.
const state::FutureProvider<QJsonObject> referralDataProvider(
    QStringLiteral("referralDataProvider"),
    [](state::Ref& ref) { return loadDashboard(ref.read(authProvider).dbUser); },
    state::Lifetime::autoDispose);

// ---- apply-code dialog ----------------------------------------------------------------------

// The dialog's own content: the code field with its error line. It lives as long as the dialog,
// and with it the submitting flag and the error text.
class ReferralProgramScreen::ApplyCodeForm : public QWidget {
public:
    explicit ApplyCodeForm(QWidget* parent = nullptr)
        : QWidget(parent) {
        setObjectName(QStringLiteral("applyCodeForm"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 4, 8, 0);
        column->setSpacing(6);
        box_ = new CodeFieldBox(this);
        box_->setFixedHeight(48);
        auto* inBox = new QHBoxLayout(box_);
        inBox->setContentsMargins(14, 0, 14, 0);
        edit_ = new QLineEdit(box_);
        edit_->setObjectName(QStringLiteral("referralCodeInput"));
        edit_->setFrame(false);
        edit_->setFont(AppTheme::font(15, QFont::DemiBold, 1.5));
        edit_->setPlaceholderText(QStringLiteral("e.g. BRVX4844"));
        // Asks the keyboard for capitals; what is typed is sent as typed.
        edit_->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
        ui_kit::styleFieldEdit(edit_, 1.0);
        // The edit receives the focus events while the box around it draws the focus outline, so
        // the form listens in and passes the change on.
        edit_->installEventFilter(this);
        box_->edit = edit_;
        inBox->addWidget(edit_);
        column->addWidget(box_);
        error_ = label(
            QString(), [](const AppColors& c) { return c.negative; }, 12, this);
        error_->setObjectName(QStringLiteral("referralCodeError"));
        error_->setWordWrap(true);
        error_->setContentsMargins(12, 0, 0, 0);
        error_->hide();
        column->addWidget(error_);
    }

    QLineEdit* edit() const { return edit_; }
    bool isSubmitting() const { return submitting_; }
    QString errorText() const { return error_->text(); }

    // Text, visibility and outline change together here, so no caller can leave a red outline
    // without its message. An absent value clears all three; an empty string would still mark the
    // field as failed.
    void setError(const std::optional<QString>& error) {
        error_->setText(error.value_or(QString()));
        error_->setVisible(error.has_value());
        box_->setFailed(error.has_value());
    }

    // Locks or unlocks the dialog around a request. Calls must come in pairs, true and then false:
    // the first stores the button's text and the second puts it back, so a second true in a row
    // would store the empty text. submit prevents that by asking isSubmitting first.
    void setSubmitting(bool submitting, ui_kit::ConfirmDialog* dialog) {
        submitting_ = submitting;
        if (!dialog)
            return;
        // A tap outside while the request runs would leave its answer nothing to act on.
        dialog->setDismissible(!submitting);
        // The indexes follow the order in which showAddReferralDialog adds its actions, Cancel at
        // 0 and Apply at 1. A button added before them would shift both.
        QAbstractButton* cancel = dialog->actionButton(0);
        QAbstractButton* apply = dialog->actionButton(1);
        cancel->setEnabled(!submitting);
        apply->setEnabled(!submitting);
        // Created on first use because the Apply button belongs to the dialog, which does not
        // exist yet when the form is constructed. As the button's child the spinner is destroyed
        // with it.
        if (!spinner_) {
            spinner_ = new Spinner(16, 2, apply);
            spinner_->setObjectName(QStringLiteral("applySpinner"));
            spinner_->setColor(Qt::white);
            spinner_->hide();
        }
        if (submitting) {
            // The order matters: the text is kept and the present size pinned before the text is
            // emptied. Otherwise the button could shrink around nothing, and the spinner's
            // position, worked out from the button's size, would no longer be its middle.
            applyText_ = apply->text();
            apply->setMinimumSize(apply->size());
            apply->setText(QString());
            spinner_->move((apply->width() - spinner_->width()) / 2,
                           (apply->height() - spinner_->height()) / 2);
            spinner_->show();
        } else {
            spinner_->hide();
            apply->setText(applyText_);
        }
    }

protected:
    // The result comes from the base class and not from the test above, so the focus event still
    // reaches the edit and its cursor works as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == edit_ &&
            (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            box_->update();
        return QWidget::eventFilter(watched, event);
    }

private:
    CodeFieldBox* box_;
    QLineEdit* edit_;
    ThemedLabel* error_;
    Spinner* spinner_ = nullptr;
    QString applyText_;
    bool submitting_ = false;
};

// ---- page -----------------------------------------------------------------------------------

ReferralProgramScreen::ReferralProgramScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("referralProgramScreen"));
    setAutoFillBackground(true);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* header = new ui_kit::PageHeader(i18n::tr("referral_program"), this);
    header->setObjectName(QStringLiteral("referralHeader"));
    page->addWidget(header);
    body_ = new QVBoxLayout();
    body_->setContentsMargins(0, 0, 0, 0);
    // The stretch gives the body all the height that the header leaves.
    page->addLayout(body_, 1);

    // showValue puts its widgets into body_, so the layout has to exist before the watch can
    // deliver a first value.
    state::ProviderScope::current().watch(
        referralDataProvider, this,
        [this](const state::AsyncValue<QJsonObject>& value) { showValue(value); });
}

// Replaces the whole body for each state of the load. The value is asked for first, so a state
// that carried both a value and an error would still show the dashboard.
void ReferralProgramScreen::showValue(const state::AsyncValue<QJsonObject>& value) {
    QWidget* next = nullptr;
    if (value.hasValue()) {
        next = buildDashboard(referral::readDashboard(value.value()));
    } else if (value.hasError()) {
        auto* error = label(
            QStringLiteral("Error loading data"), [](const AppColors& c) { return c.negative; }, 14,
            this);
        error->setObjectName(QStringLiteral("loadError"));
        error->setAlignment(Qt::AlignCenter);
        next = error;
    } else {
        next = new QWidget(this);
        auto* centre = new QVBoxLayout(next);
        auto* spinner = new Spinner(28, 2.5, next);
        spinner->setObjectName(QStringLiteral("loadingSpinner"));
        centre->addWidget(spinner, 0, Qt::AlignCenter);
    }
    // The new view is built before the old one goes, and deletion waits for the event loop. That
    // way an old widget is not destroyed while one of its own signals may still be on the call
    // stack.
    if (view_)
        view_->deleteLater();
    view_ = next;
    body_->addWidget(view_);
    // In Qt a child created after its parent became visible stays hidden until it is shown, and
    // every later state arrives at a visible page.
    view_->show();
}

QWidget* ReferralProgramScreen::buildDashboard(const referral::Dashboard& d) {
    // The blocks are built without a parent and get one when they are added to this layout. The
    // banner is the exception: it is given the content widget at once, because its watch can
    // change its visibility while it is being built.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("referralDashboard"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 0);
    column->setSpacing(0);

    column->addWidget(orphanReferrerBanner(content));
    column->addWidget(invitationCard(d));
    column->addSpacing(24);
    // bonusBlock reads d.bonus without testing it, so this is the check it depends on. Heading and
    // gap are inside it too, which leaves no empty section when no bonus is granted.
    if (d.bonus) {
        column->addWidget(heading(i18n::tr("referral_bonus_title")));
        column->addWidget(bonusBlock(d));
        column->addSpacing(24);
    }
    column->addWidget(heading(i18n::tr("your_level")));
    column->addWidget(levelCard(d.referrals));
    column->addSpacing(16);

    auto* tiles = new QHBoxLayout();
    tiles->setSpacing(12);
    // The amount has exactly two decimals and a decimal point in every language, because
    // QString::number ignores the locale: 12.5 is shown as $12.50. Equal stretch factors make both
    // tiles the same width.
    tiles->addWidget(buildStatTile([](const AppColors& c) { return c.positive; }, "attach_money",
                                   i18n::tr("total_earned"),
                                   QStringLiteral("$") + QString::number(d.earnings, 'f', 2),
                                   QStringLiteral("totalEarned")),
                     1);
    tiles->addWidget(buildStatTile([](const AppColors& c) { return c.info; }, "person",
                                   i18n::tr("active_traders"), QString::number(d.referrals),
                                   QStringLiteral("activeTraders")),
                     1);
    column->addLayout(tiles);
    column->addSpacing(24);

    column->addWidget(heading(i18n::tr("how_it_works")));
    auto* steps = card(content);
    steps->setObjectName(QStringLiteral("referralSteps"));
    auto* inSteps = new QVBoxLayout(steps);
    inSteps->setContentsMargins(16, 4, 16, 4);
    inSteps->setSpacing(0);
    inSteps->addWidget(
        buildStepRow(QStringLiteral("1"), i18n::tr("share_link"), i18n::tr("referral_step_1")));
    inSteps->addWidget(buildDivider());
    inSteps->addWidget(
        buildStepRow(QStringLiteral("2"), i18n::tr("friends_trade"), i18n::tr("referral_step_2")));
    inSteps->addWidget(buildDivider());
    inSteps->addWidget(
        buildStepRow(QStringLiteral("3"), i18n::tr("earn_money"), i18n::tr("referral_step_3")));
    column->addWidget(steps);
    column->addSpacing(40);
    // On a tall window the stretch takes the spare height, so the cards keep their natural size at
    // the top.
    column->addStretch(1);
    return ui_kit::scroller(content, this);
}

QWidget* ReferralProgramScreen::heading(const QString& text) {
    auto* h = label(
        text, [](const AppColors& c) { return c.textPrimary; }, 16, nullptr, QFont::Bold);
    // The gap below a heading is part of the label, since the column itself has no spacing.
    h->setContentsMargins(0, 0, 0, 12);
    return h;
}

QWidget* ReferralProgramScreen::orphanReferrerBanner(QWidget* parent) {
    // The slot keeps its place in the column; the banner inside follows the session. It has its
    // parent before the first call back shows or hides it.
    auto* slot = new QWidget(parent);
    auto* slotLayout = new QVBoxLayout(slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->setSpacing(0);
    auto* banner =
        new ui_kit::Box([](const AppColors& c) { return withOpacity(c.accent, 0.08); },
                        [](const AppColors& c) { return withOpacity(c.accent, 0.3); }, 16, slot);
    banner->setObjectName(QStringLiteral("orphanReferrerBanner"));
    auto* column = new QVBoxLayout(banner);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    auto* top = new QHBoxLayout();
    top->setSpacing(10);
    top->addWidget(new ProgrammeIcon(
        QStringLiteral("gift"), 22, [](const AppColors& c) { return c.accent; }, banner));
    auto* question = label(
        QStringLiteral("Were you referred by someone?"),
        [](const AppColors& c) { return c.textPrimary; }, 14, banner, QFont::Bold);
    question->setWordWrap(true);
    top->addWidget(question, 1);
    column->addLayout(top);
    auto* explain = label(
        QStringLiteral("Enter their referral code to credit them. This can only be set once."),
        [](const AppColors& c) { return c.textSecondary; }, 12, banner);
    explain->setWordWrap(true);
    column->addWidget(explain);
    auto* add = new PillButton([](const AppColors& c) { return c.accent; }, fixedColor(Qt::white),
                               QStringLiteral("plus"), banner);
    add->setObjectName(QStringLiteral("addReferralButton"));
    add->setText(QStringLiteral("Add Referral Code"));
    connect(add, &QAbstractButton::clicked, this, [this] { showAddReferralDialog(); });
    column->addSpacing(4);
    column->addWidget(add);
    slotLayout->addWidget(banner);
    // The gap below the banner is inside the slot, so hiding the slot removes it as well and the
    // invitation card moves up to the top.
    slotLayout->addSpacing(16);

    // The watch is tied to the slot and not to the page, because a reload replaces the slot while
    // the page lives on, and the captured pointer must not be used after that. After a successful
    // code noteReferrer triggers this call, and the banner goes without a rebuild.
    state::ProviderScope::current().watch(authProvider, slot, [slot](const AuthState& auth) {
        slot->setVisible(lacksReferrer(auth));
    });
    return slot;
}

QWidget* ReferralProgramScreen::invitationCard(const referral::Dashboard& d) {
    auto* cardWidget = new InvitationCard(nullptr);
    cardWidget->setObjectName(QStringLiteral("invitationCard"));
    auto* column = new QVBoxLayout(cardWidget);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    column->addWidget(whiteLabel(i18n::tr("invite_friends_earn"), 0.85, 14, cardWidget));
    column->addSpacing(6);
    // The commission figure is the programme's fixed headline, not a value of the back end.
    auto* headline = whiteLabel(QStringLiteral("25% ") + i18n::tr("commission"), 1.0, 28,
                                cardWidget, QFont::Bold);
    headline->setWordWrap(true);
    column->addWidget(headline);
    column->addSpacing(18);

    // Black at 77 of 255, about 30 %, darkens the gradient without hiding it, whatever accent the
    // theme has.
    auto* codeBox = new TintBox(QColor(0, 0, 0, 77), 12, cardWidget);
    auto* codeRow = new QHBoxLayout(codeBox);
    codeRow->setContentsMargins(16, 10, 8, 10);
    auto* codeColumn = new QVBoxLayout();
    codeColumn->setSpacing(4);
    codeColumn->addWidget(whiteLabel(i18n::tr("your_referral_code"), 0.7, 12, codeBox));
    auto* code = whiteLabel(d.code, 1.0, 20, codeBox, QFont::Bold, 2);
    code->setObjectName(QStringLiteral("referralCode"));
    code->setTextInteractionFlags(Qt::NoTextInteraction);
    // Codes and amounts read left to right; in a right-to-left page they still sit at the start.
    codeColumn->addWidget(code, 0, Qt::AlignLeading);
    codeRow->addLayout(codeColumn, 1);
    auto* copy = new IconOnlyButton(QStringLiteral("copy"), 40, Qt::white, codeBox);
    copy->setObjectName(QStringLiteral("copyCodeButton"));
    // Copied because d is only a reference to a value that is gone once the page is built, while
    // the button can be clicked much later. The link below is copied for the same reason.
    const QString codeText = d.code;
    connect(copy, &QAbstractButton::clicked, this,
            [this, codeText] { copyToClipboard(codeText, "code_copied"); });
    codeRow->addWidget(copy, 0, Qt::AlignVCenter);
    column->addWidget(codeBox);
    column->addSpacing(14);

    // White with accent text, the reverse of the banner's button, because the card behind it is
    // already accent coloured. The empty icon name makes PillButton centre the text alone.
    auto* share = new PillButton(
        fixedColor(Qt::white), [](const AppColors& c) { return c.accent; }, QString(), cardWidget);
    share->setObjectName(QStringLiteral("shareLinkButton"));
    share->setText(i18n::tr("share_link"));
    const QString link = d.link;
    // Sharing means copying here: the link goes to the clipboard and nowhere else.
    connect(share, &QAbstractButton::clicked, this,
            [this, link] { copyToClipboard(link, "link_copied"); });
    column->addWidget(share);
    return cardWidget;
}

// Requires d.bonus to be set; buildDashboard calls it only then.
QWidget* ReferralProgramScreen::bonusBlock(const referral::Dashboard& d) {
    auto* block = card(nullptr, [](const AppColors& c) { return withOpacity(c.positive, 0.3); });
    block->setObjectName(QStringLiteral("bonusBlock"));
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(14);
    row->addWidget(
        new TintedIcon(
            QStringLiteral("gift"), 44, [](const AppColors& c) { return c.positive; }, block),
        0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout();
    column->setSpacing(6);
    auto* desc = label(
        i18n::tr("referral_bonus_desc"), [](const AppColors& c) { return c.textSecondary; }, 12,
        block);
    desc->setWordWrap(true);
    column->addWidget(desc);
    auto* amounts = new QHBoxLayout();
    amounts->setSpacing(0);
    const auto secondary = [](const AppColors& c) { return c.textSecondary; };
    const auto positive = [](const AppColors& c) { return c.positive; };
    amounts->addWidget(label(i18n::tr("you_get") + QStringLiteral(": "), secondary, 13, block));
    // The amount is text and goes out as received, without number formatting: "7.5" appears as
    // $7.5, unlike the earnings tile with its two decimals.
    auto* you =
        label(QStringLiteral("$") + d.bonus->referrerAmount, positive, 13, block, QFont::Bold);
    you->setObjectName(QStringLiteral("bonusYouGet"));
    amounts->addWidget(you);
    amounts->addSpacing(16);
    amounts->addWidget(label(i18n::tr("friend_gets") + QStringLiteral(": "), secondary, 13, block));
    auto* friendGets =
        label(QStringLiteral("$") + d.bonus->refereeAmount, positive, 13, block, QFont::Bold);
    friendGets->setObjectName(QStringLiteral("bonusFriendGets"));
    amounts->addWidget(friendGets);
    amounts->addStretch(1);
    column->addLayout(amounts);
    row->addLayout(column, 1);
    return block;
}

// For 20 referrals the card names Gold, announces Platinum as next, fills a third of the bar and
// puts 20 and 30 at the two ends below it. For 60 it names Diamond with a full bar.
QWidget* ReferralProgramScreen::levelCard(int referrals) {
    const referral::TierInfo tier = referral::getTierInfo(referrals);
    auto* box = card(nullptr);
    box->setObjectName(QStringLiteral("levelCard"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* top = new QHBoxLayout();
    top->setSpacing(10);
    top->addWidget(new ProgrammeIcon(tier.icon, 28, fixedColor(tier.color), box));
    auto* name = label(
        tier.name, [](const AppColors& c) { return c.textPrimary; }, 18, box, QFont::Bold);
    name->setObjectName(QStringLiteral("levelName"));
    top->addWidget(name);
    top->addStretch(1);
    ThemedLabel* next = nullptr;
    // The top level has no successor to name, so its place is taken by the maximum notice in the
    // level's own colour at 70 %. The target under the bar is left out by the same test further
    // down.
    if (tier.next) {
        next = label(i18n::tr("next") + QStringLiteral(": ") + QString::fromLatin1(tier.next->name),
                     fixedColor(QColor::fromRgba(tier.next->color)), 13, box, QFont::DemiBold);
    } else {
        next = label(i18n::tr("max_tier"), fixedColor(withOpacity(tier.color, 0.7)), 12, box,
                     QFont::Bold);
    }
    next->setObjectName(QStringLiteral("levelNext"));
    top->addWidget(next);
    column->addLayout(top);

    auto* bar = new LevelBar(tier.progress, tier.color, box);
    bar->setObjectName(QStringLiteral("levelBar"));
    // LevelBar is local to this source file, so its getter is out of reach elsewhere. The dynamic
    // property makes the share readable through a plain QObject.
    bar->setProperty("progress", tier.progress);
    column->addWidget(bar);

    auto* bottom = new QHBoxLayout();
    const auto secondary = [](const AppColors& c) { return c.textSecondary; };
    auto* friends = label(QString::number(referrals) + QLatin1Char(' ') + i18n::tr("friends"),
                          secondary, 12, box);
    friends->setObjectName(QStringLiteral("levelFriends"));
    bottom->addWidget(friends);
    bottom->addStretch(1);
    if (tier.next) {
        auto* target = label(QString::number(tier.nextMin) + QLatin1Char(' ') + i18n::tr("target"),
                             secondary, 12, box);
        target->setObjectName(QStringLiteral("levelTarget"));
        bottom->addWidget(target);
    }
    column->addLayout(bottom);
    return box;
}

QWidget* ReferralProgramScreen::buildStatTile(const ColorOf& color, const char* icon,
                                              const QString& caption, const QString& value,
                                              const QString& name) {
    auto* tile = card(nullptr);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    column->addWidget(new TintedIcon(QString::fromLatin1(icon), 36, color, tile));
    auto* valueLabel = label(
        value, [](const AppColors& c) { return c.textPrimary; }, 20, tile, QFont::Bold);
    valueLabel->setObjectName(name);
    // Leading alignment keeps the label at its own width at the start of the tile; without it the
    // label would be stretched over the tile's whole width.
    column->addWidget(valueLabel, 0, Qt::AlignLeading);
    auto* captionLabel = label(
        caption, [](const AppColors& c) { return c.textSecondary; }, 12, tile);
    captionLabel->setWordWrap(true);
    column->addWidget(captionLabel);
    return tile;
}

QWidget* ReferralProgramScreen::buildStepRow(const QString& number, const QString& title,
                                             const QString& description) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 12, 0, 12);
    line->setSpacing(14);
    // Top alignment keeps the badge beside the title when a long description wraps onto several
    // lines.
    line->addWidget(new StepBadge(number, row), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(3);
    auto* titleLabel = label(
        title, [](const AppColors& c) { return c.textPrimary; }, 14, row, QFont::Bold);
    titleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    auto* descLabel = label(
        description, [](const AppColors& c) { return c.textSecondary; }, 12, row);
    descLabel->setWordWrap(true);
    texts->addWidget(descLabel);
    line->addLayout(texts, 1);
    return row;
}

QWidget* ReferralProgramScreen::buildDivider() {
    // Fill and outline share one colour, so the line looks the same whichever of the two covers
    // its single pixel of height.
    auto* divider = new ui_kit::Box([](const AppColors& c) { return c.border; },
                                    [](const AppColors& c) { return c.border; }, 0, nullptr);
    divider->setFixedHeight(1);
    return divider;
}

void ReferralProgramScreen::copyToClipboard(const QString& text, const char* messageKey) {
    platform::clipboard::setText(text);
    // Any earlier notice is removed first, so after quick taps on both buttons the user sees the
    // message for the text that is now in the clipboard.
    SnackBar::clear(this);
    SnackBar::show(this, i18n::tr(messageKey), SnackBar::Options{std::nullopt, kSnackMs});
}

void ReferralProgramScreen::showAddReferralDialog() {
    auto* form = new ApplyCodeForm;
    std::vector<ui_kit::ConfirmDialog::Action> actions;
    // Cancel carries a result and so ends the dialog by itself. The order of the two actions is
    // relied on elsewhere: index 1 means Apply in the handler below and in setSubmitting.
    actions.push_back({.text = QStringLiteral("Cancel"),
                       .color = [](const AppColors& c) { return c.textSecondary; },
                       .style = ui_kit::DialogButton::Style::text,
                       .bold = false,
                       .result = false});
    // Without a result Apply leaves the dialog open: the answer decides.
    actions.push_back({.text = QStringLiteral("Apply"),
                       .color = [](const AppColors& c) { return c.accent; },
                       .style = ui_kit::DialogButton::Style::filled,
                       .bold = true,
                       .result = QVariant()});
    ui_kit::ConfirmDialog::Look look;
    look.background = [](const AppColors& c) { return c.cardBackground; };
    auto* dialog = ui_kit::ConfirmDialog::open(
        this, QStringLiteral("Enter Referral Code"),
        QStringLiteral(
            "Enter the partner code of whoever referred you. This can only be set once."),
        form, actions, look);
    dialog->setObjectName(QStringLiteral("applyReferralDialog"));
    // submit keeps these across its waits, and a QPointer turns null when its object is destroyed,
    // where a plain pointer would dangle.
    QPointer<ui_kit::ConfirmDialog> guard(dialog);
    QPointer<ApplyCodeForm> formGuard(form);
    connect(dialog, &ui_kit::ConfirmDialog::triggered, this, [this, guard, formGuard](int index) {
        if (index == 1)
            submit(guard, formGuard);
    });
    // Enter in the field does the same as Apply. The button's enabled state is asked because
    // setSubmitting turns it off, so Enter cannot start a second request during the first.
    connect(form->edit(), &QLineEdit::returnPressed, this, [this, guard, formGuard] {
        if (guard && guard->actionButton(1)->isEnabled())
            submit(guard, formGuard);
    });
    form->edit()->setFocus();
}

// Sends the code and brings the dialog to one of three ends. A confirmed success closes it, a
// refusal unlocks it with the reason, and an unknown outcome is first checked against the user
// record and then followed. The pointers are taken by value, so the coroutine has its own copies
// across each wait.
QCoro::Task<> ReferralProgramScreen::submit(QPointer<ui_kit::ConfirmDialog> dialog,
                                            QPointer<ApplyCodeForm> form) {
    if (!dialog || !form || form->isSubmitting())
        co_return;
    const QString code = form->edit()->text().trimmed();
    // An empty or blank field is answered on the spot: nothing is sent and the form was never
    // locked, so there is nothing to undo.
    if (code.isEmpty()) {
        form->setError(QStringLiteral("Code required"));
        co_return;
    }
    // The form is locked before the request starts, so no second click can come between. The
    // message of an earlier try is cleared at the same time.
    form->setSubmitting(true, dialog);
    form->setError(std::nullopt);
    // The page may be closed during a wait. From here on, members of the page are used only after
    // this pointer has been tested.
    QPointer<ReferralProgramScreen> self(this);

    QJsonObject result;
    bool unknown = false;
    QByteArray attempt;
    try {
        auto call = ApiService::instance().applyReferralCode(code);
        // A QCoro task starts running when it is called, so the attempt has its key by now. It is
        // read before the wait because another action begun meanwhile would change what lastBegun
        // returns.
        attempt = ActionKeys::instance().lastBegun().key;
        result = co_await std::move(call);
    } catch (const ApiException& e) {
        // Separates failures that leave open whether the code was applied from those with a
        // definite answer. The message is stored as an ordinary refusal, so a definite failure
        // takes the same path as an error sent by the back end.
        unknown = outcome::isUnknown(e);
        result.insert(QStringLiteral("success"), false);
        result.insert(QStringLiteral("error"), e.message());
        qWarning().noquote() << "[referral_program_screen] apply failed:" << e.what();
    } catch (const std::exception& e) {
        // The result stays empty here, so neither success nor an error text is found below and the
        // form shows the plain "Failed".
        qWarning().noquote() << "[referral_program_screen] apply failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << "[referral_program_screen] apply failed";
    }
    if (unknown && self && dialog && form) {
        // The code may have been taken: said in the form, which stays busy while the user
        // record is read again; its referrer tells what the back end holds.
        form->setError(outcome::noAnswer(QStringLiteral("referrals")));
        const std::optional<QJsonObject> user = co_await ApiService::instance().currentUser();
        if (!self)
            co_return;
        // The banner is offered only to users without a referrer, so one that is on record now is
        // taken as the effect of this attempt and reported as success.
        if (user && json::isPresent(user->value(QStringLiteral("referrer_id")))) {
            noteReferrer(user->value(QStringLiteral("referrer_id")));
            showApplied(dialog);
            co_return;
        }
        // Reached when the record shows no referrer or could not be read. The form is unlocked so
        // that the user can try again, while followUnknown keeps watching the first attempt by its
        // key.
        if (dialog && form) {
            form->setSubmitting(false, dialog);
            form->setError(outcome::noAnswer(QStringLiteral("referrals")));
            followUnknown(attempt, code, dialog, form);
        }
        co_return;
    }

    // Only the boolean true counts; a missing field, a number or the text "true" is treated as a
    // failure.
    if (result.value(QLatin1String("success")) == QJsonValue(true)) {
        // Done before the page is tested, so the session's record is right even if the user has
        // left meanwhile. The answer is not searched for an id, and -1 is enough for
        // lacksReferrer.
        noteReferrer(-1);
        if (!self)
            co_return;
        showApplied(dialog);
        co_return;
    }
    if (!dialog || !form)
        co_return;
    const QJsonValue error = result.value(QLatin1String("error"));
    // Unlocking comes first and brings back the Apply text, then the reason appears. An error that
    // cannot be read as text, such as an object, is shown as its JSON, and a missing one becomes
    // "Failed".
    form->setSubmitting(false, dialog);
    form->setError(json::isPresent(error)
                       ? json::toText(error).value_or(QString::fromUtf8(json::encodeValue(error)))
                       : QStringLiteral("Failed"));
}

// Shared by the direct answer, the second look at the user record and the late report of an
// attempt. In the last case the dialog may be long closed, and then only the notice appears.
void ReferralProgramScreen::showApplied(QPointer<ui_kit::ConfirmDialog> dialog) {
    if (dialog)
        dialog->finish(true);
    // A retry answered while the first attempt's end is told says it once.
    SnackBar::clear(this);
    SnackBar::show(this, QStringLiteral("Referral code applied successfully!"),
                   SnackBar::Options{QColor::fromRgba(kSuccessGreen), kSnackMs});
}

void ReferralProgramScreen::followUnknown(const QByteArray& key, const QString& code,
                                          QPointer<ui_kit::ConfirmDialog> dialog,
                                          QPointer<ApplyCodeForm> form) {
    ActionKeys& keys = ActionKeys::instance();
    // With the form gone there is no place left for a message, so the attempt is not followed any
    // further.
    if (!form)
        return;
    // An attempt that ended while the user record was read again is told at once by
    // whenSettled.
    const QString notice = outcome::stillUnknown(QStringLiteral("Referral code ") + code);
    // The notice is only for an attempt that is still open. For one that has ended it would be out
    // of date, and whenSettled reports the real end instead.
    if (keys.isOpen(key))
        form->setError(notice);
    // The callback may run much later, so it holds the guarded pointers and its own copy of the
    // notice, which it needs to recognise the text it put up.
    keys.whenSettled(
        this, key, [this, dialog, form, notice](ActionKeys::Settled how, const QString& message) {
            switch (how) {
            // The late success is handled like a direct one: the record is updated, which hides
            // the banner, and the dialog closes if it is still open.
            case ActionKeys::Settled::done:
                noteReferrer(-1);
                showApplied(dialog);
                break;
            case ActionKeys::Settled::refused:
                // The refusal replaces whatever the form shows at that moment; a refusal without
                // words becomes "Failed".
                if (form)
                    form->setError(message.isEmpty() ? QStringLiteral("Failed") : message);
                break;
            case ActionKeys::Settled::notSent:
            case ActionKeys::Settled::unknown:
                // Nothing definite was learnt, so only the waiting notice is withdrawn. If the
                // user has tried again in the meantime, the line may hold the message of that
                // newer try, and comparing the text leaves it in place.
                if (form && form->errorText() == notice)
                    form->setError(std::nullopt);
                break;
            }
        });
}
