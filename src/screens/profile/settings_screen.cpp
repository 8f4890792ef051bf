/*
 * Builds the settings page and runs its actions: rows that open other pages, a stored screenshot
 * switch, an appearance sheet, and the deletion and logout flows. The constructor creates the
 * widgets, then retranslate fills in the translated texts and loadPreferences the stored values.
 * Deletion and logout are coroutines that can outlive the page, so they hold a QPointer to it and
 * test it after a wait before they touch the page again. deleting_ and loggingOut_ block a second
 * run while a request is under way. A logout ends in signOutHere, directly or later through
 * followLogout, unless the other devices turn out to be still signed in.
 */
#include "screens/profile/settings_screen.h"

#include "app/app_theme.h"
#include "app/navigator.h"
#include "app/translations.h"
#include "platform/app_version.h"
#include "platform/backend_settings.h"
#include "platform/preferences.h"
#include "platform/url_launcher.h"
#include "providers/auth_provider.h"
#include "providers/theme_provider.h"
#include "screens/profile/change_password_screen.h"
#include "screens/profile/language_screen.h"
#include "screens/profile/notification_settings_screen.h"
#include "screens/profile/settings_kit.h"
#include "screens/profile/two_factor_auth_screen.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "services/api_exception.h"
#include "services/api_service.h"
#include "services/push_service.h"
#include "state/provider_scope.h"
#include "widgets/bottom_sheet.h"
#include "widgets/modal_dialogs.h"
#include "widgets/page_header.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"
#include "widgets/themed_label.h"
#include "widgets/ui_kit.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

// File-local pieces live in the page's own namespace, so that no other source compiled in the
// same batch can clash with them.
namespace settings_page {

// Keys in the preferences store. The page reads all three but itself writes only the screenshot
// one; a changed key would lose the user's stored choice and bring back the default.
const QString languageKey = QStringLiteral("app_language");
const QString appearanceKey = QStringLiteral("app_appearance");
const QString screenshotsKey = QStringLiteral("disable_screenshots");

// bell, globe, info and checkCircle are drawn by the shared line_icons glyphs, the others by
// paintRowIcon itself. A value added here without a case there paints nothing.
enum class RowIcon {
    bell,
    globe,
    moon,
    sun,
    brightness,
    phoneCrossed,
    password,
    shield,
    document,
    privacy,
    info,
    trash,
    chevron,
    warning,
    checkCircle,
};

// Paints one icon into box. The first switch hands the shared glyphs on and returns; what falls
// through its default is drawn by the second switch.
void paintRowIcon(QPainter& p, RowIcon icon, const QRectF& box, const QColor& color) {
    using line_icons::Glyph;
    switch (icon) {
    case RowIcon::bell:
        line_icons::paintGlyph(p, Glyph::bell, box, color);
        return;
    case RowIcon::globe:
        line_icons::paintGlyph(p, Glyph::globe, box, color);
        return;
    case RowIcon::info:
        line_icons::paintGlyph(p, Glyph::info, box, color);
        return;
    case RowIcon::checkCircle:
        line_icons::paintGlyph(p, Glyph::checkCircle, box, color);
        return;
    default:
        break;
    }
    // From here on coordinates are units of the icon grid, with (12, 12) as the middle, and not
    // pixels of the widget, so the same shapes serve the 16 pixel chevron and the 28 pixel tile
    // icons.
    line_icons::IconGrid grid(p, box, color, 1.8);
    switch (icon) {
    case RowIcon::moon: {
        QPainterPath moon;
        moon.moveTo(20, 14.5);
        moon.cubicTo(18.8, 18.3, 15.3, 21, 11.3, 21);
        moon.cubicTo(6.3, 21, 3, 17.2, 3, 12.5);
        moon.cubicTo(3, 8.5, 5.7, 5, 9.5, 4);
        moon.cubicTo(8.6, 9.6, 13.5, 15.6, 20, 14.5);
        p.drawPath(moon);
        break;
    }
    case RowIcon::sun:
        p.drawEllipse(QPointF(12, 12), 4, 4);
        // Eight rays, 45 degrees apart, run from radius 7 to radius 9.5 and so stay clear of the
        // disc of radius 4. The first goes from (19, 12) to (21.5, 12).
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * std::numbers::pi / 4;
            p.drawLine(QPointF(12 + 7 * std::cos(a), 12 + 7 * std::sin(a)),
                       QPointF(12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a)));
        }
        break;
    case RowIcon::brightness: {
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        QPainterPath half;
        half.moveTo(12, 3.5);
        // arcTo counts degrees counter-clockwise from three o'clock, so a start of 90 and a sweep
        // of 180 go from the top over the left side to the bottom. Closing the path adds the
        // straight edge, and the left half is filled.
        half.arcTo(QRectF(3.5, 3.5, 17, 17), 90, 180);
        half.closeSubpath();
        p.setBrush(color);
        p.drawPath(half);
        break;
    }
    case RowIcon::phoneCrossed:
        p.drawRoundedRect(QRectF(7, 2.5, 10, 19), 2, 2);
        p.drawLine(QPointF(11, 18.5), QPointF(13, 18.5));
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
        break;
    case RowIcon::password:
        p.drawRoundedRect(QRectF(2.5, 7, 19, 10), 3, 3);
        // Three asterisks, each made of one upright and two slanted strokes that cross at height
        // 12.
        for (const qreal x : {7.5, 12.0, 16.5}) {
            p.drawLine(QPointF(x, 10), QPointF(x, 14));
            p.drawLine(QPointF(x - 1.8, 11), QPointF(x + 1.8, 13));
            p.drawLine(QPointF(x + 1.8, 11), QPointF(x - 1.8, 13));
        }
        break;
    case RowIcon::shield:
    // Both icons share the outline of the shield; a tick is set in it for shield, a small padlock
    // for privacy.
    case RowIcon::privacy: {
        p.drawPath(line_icons::shieldPath());
        if (icon == RowIcon::shield) {
            p.drawPolyline(QPolygonF{{8.5, 12}, {11, 14.5}, {15.5, 9.5}});
        } else {
            p.drawRoundedRect(QRectF(9, 11, 6, 5), 1, 1);
            // drawArc counts in sixteenths of a degree, unlike arcTo, so 180 * 16 is the half
            // circle of the padlock's shackle.
            p.drawArc(QRectF(10, 8, 4, 5), 0, 180 * 16);
        }
        break;
    }
    case RowIcon::document: {
        QPainterPath page;
        page.moveTo(14, 2.5);
        page.lineTo(5, 2.5);
        page.lineTo(5, 21.5);
        page.lineTo(19, 21.5);
        page.lineTo(19, 7.5);
        // Closing the path draws the slanted edge from (19, 7.5) back to (14, 2.5); the polyline
        // that follows adds the folded corner under it.
        page.closeSubpath();
        p.drawPath(page);
        p.drawPolyline(QPolygonF{{14, 2.5}, {14, 7.5}, {19, 7.5}});
        p.drawLine(QPointF(8.5, 12.5), QPointF(15.5, 12.5));
        p.drawLine(QPointF(8.5, 16.5), QPointF(15.5, 16.5));
        break;
    }
    case RowIcon::trash:
        p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        p.drawPolyline(QPolygonF{{9, 6.5}, {9, 3.5}, {15, 3.5}, {15, 6.5}});
        p.drawPolyline(QPolygonF{{6, 6.5}, {7, 20.5}, {17, 20.5}, {18, 6.5}});
        p.drawLine(QPointF(10, 10.5), QPointF(10, 16.5));
        p.drawLine(QPointF(14, 10.5), QPointF(14, 16.5));
        break;
    case RowIcon::chevron:
        p.drawPolyline(QPolygonF{{9, 5}, {16, 12}, {9, 19}});
        break;
    case RowIcon::warning: {
        QPainterPath triangle;
        triangle.moveTo(12, 3);
        triangle.lineTo(22, 20.5);
        triangle.lineTo(2, 20.5);
        triangle.closeSubpath();
        p.drawPath(triangle);
        p.drawLine(QPointF(12, 9.5), QPointF(12, 14));
        // A single point takes the width of the pen and makes the dot of the exclamation mark.
        p.drawPoint(QPointF(12, 17.2));
        break;
    }
    default:
        break;
    }
}

// A square icon of fixed size. It holds a function from the theme's colours to its own rather than
// a colour, and calls it at each paint, so a repaint after a theme change shows the new colour
// without further work.
class RowIconView : public QWidget {
public:
    RowIconView(RowIcon icon, int size, ui_kit::ColorOf color, QWidget* parent)
        : QWidget(parent)
        , icon_(icon)
        , color_(std::move(color)) {
        setFixedSize(size, size);
        // Mouse events pass through to the row beneath, so a tap on the icon counts as a tap on
        // the row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QRectF box(rect());
        if (icon_ == RowIcon::chevron && layoutDirection() == Qt::RightToLeft) {
            // The chevron points the way the page goes: to the left in right-to-left text.
            p.translate(width(), 0);
            // After the move to the right edge, the flip maps x to width - x. The order matters:
            // flipping first would put the drawing outside the widget.
            p.scale(-1, 1);
        }
        paintRowIcon(p, icon_, box, color_(AppColors::current()));
    }

private:
    RowIcon icon_;
    ui_kit::ColorOf color_;
};

// This and the next two return a function and not a colour, so that whoever holds it can ask again
// once the theme has changed.
ui_kit::ColorOf primaryText() {
    return [](const AppColors& c) { return c.textPrimary; };
}
ui_kit::ColorOf secondaryText() {
    return [](const AppColors& c) { return c.textSecondary; };
}
ui_kit::ColorOf negativeColor() {
    return [](const AppColors& c) { return c.negative; };
}

// Shared by the button rows and the plain ones, so that rows in a card are equally high.
constexpr int rowHeight = 50;

// Gives a row the margins and spacing common to the cards, which is what lines up icons and titles
// from one row to the next. The layout belongs to the row.
QHBoxLayout* rowLayout(QWidget* row) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 14, 0);
    layout->setSpacing(14);
    return layout;
}

// The line between two rows of a card.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent)
        : QWidget(parent) {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The line leaves 50 pixels free at the start side. A title begins at 16 margin + 22 icon
        // + 14 spacing = 52, so the line starts just before it; in right-to-left layout the gap is
        // at the right end.
        QPainter(this).fillRect(rect().adjusted(layoutDirection() == Qt::RightToLeft ? 0 : 50, 0,
                                                layoutDirection() == Qt::RightToLeft ? -50 : 0, 0),
                                withOpacity(AppColors::current().border, 0.6));
    }
};

// The rounded panel behind a group of rows. It paints only itself; the rows are its children, put
// in by SettingsScreen::groupCard, and are painted over it.
class GroupCard : public QWidget {
public:
    explicit GroupCard(QWidget* parent)
        : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.border, 1));
        p.setBrush(c.cardBackground);
        // Half a pixel inwards on each side keeps the 1 pixel outline wholly inside the widget,
        // where it is not cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
};

// A row that is a button: shows a light press tint.
class PressRow : public QAbstractButton {
public:
    explicit PressRow(QWidget* parent)
        : QAbstractButton(parent) {
        // A button hands its children the button-text role; the row's labels carry their own
        // colours in the window-text role.
        setBackgroundRole(QPalette::Window);
        setForegroundRole(QPalette::WindowText);
        setFixedHeight(rowHeight);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    // Nothing is painted unless the row is held down, so the card shows through; icon and labels
    // are children and lie above the tint.
    void paintEvent(QPaintEvent*) override {
        if (isDown())
            QPainter(this).fillRect(rect(), withOpacity(AppColors::current().textPrimary, 0.05));
    }
};

// The version row: not a button.
class InfoRow : public QWidget {
public:
    explicit InfoRow(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("row_version"));
        setFixedHeight(rowHeight);
        auto* row = rowLayout(this);
        row->addWidget(new RowIconView(RowIcon::info, 22, secondaryText(), this));
        row->addWidget(
            new ThemedLabel(QStringLiteral("App Version"), primaryText(), AppTheme::font(15), this),
            1);
        auto* value =
            new ThemedLabel(platform::appVersion(), secondaryText(), AppTheme::font(14), this);
        value->setObjectName(QStringLiteral("rowValue"));
        row->addWidget(value);
    }
};

// One option of the appearance sheet: marked, it is tinted and outlined in the accent with its
// icon and label in the info colour; the change of look fades over 150 ms.
class AppearanceTile : public QAbstractButton {
public:
    AppearanceTile(const QString& label, RowIcon icon, QWidget* parent)
        : QAbstractButton(parent)
        , label_(label)
        , icon_(icon) {
        setObjectName(QStringLiteral("appearance_") + label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(96);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        fade_.setDuration(150);
        connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            mark_ = v.toReal();
            update();
        });
    }
    QString label() const { return label_; }
    bool isMarked() const { return marked_; }
    // Brings mark_, the painted strength from 0 to 1, to the end that belongs to marked. Repeating
    // the current value does nothing while the tile is at rest; during a fade it either fades on
    // from the present strength or, with animate false, jumps to the end.
    void setMarked(bool marked, bool animate) {
        if (marked == marked_ && fade_.state() != QAbstractAnimation::Running)
            return;
        marked_ = marked;
        // The dynamic property lets the mark be read through QObject, without knowing this
        // file-local class.
        setProperty("marked", marked);
        fade_.stop();
        // A tile that is not on screen has nobody to show a fade to, so it takes its final look at
        // once.
        if (!animate || !isVisible()) {
            mark_ = marked ? 1 : 0;
            update();
            return;
        }
        // Starting from mark_ and not from 0 or 1 avoids a jump in colour when a fade is turned
        // round half way.
        fade_.setStartValue(mark_);
        fade_.setEndValue(marked ? 1.0 : 0.0);
        fade_.start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        p.setPen(QPen(lerpColor(c.border, c.accent, mark_), 1.5));
        // The tint grows with the mark: none at 0, the accent at 6 % at 0.5 and at 12 % at 1.
        p.setBrush(withOpacity(c.accent, 0.12 * mark_));
        p.drawRoundedRect(card, 12, 12);
        const QColor ink = lerpColor(c.textSecondary, c.info, mark_);
        paintRowIcon(p, icon_, QRectF(width() / 2.0 - 14, 18, 28, 28), ink);
        p.setPen(ink);
        // The weight follows marked_, not mark_: a font weight is switched here and not faded, so
        // the label turns bold at once while the colours are still moving.
        p.setFont(AppTheme::font(13, marked_ ? QFont::Bold : QFont::Normal));
        p.drawText(QRectF(4, 54, width() - 8, 30), Qt::AlignCenter | Qt::TextWordWrap, label_);
    }

private:
    QString label_;
    RowIcon icon_;
    QVariantAnimation fade_;
    bool marked_ = false;
    qreal mark_ = 0;
};

// The three lines of text a deletion dialog holds under its title (icon and words).
QWidget* dialogBody(std::optional<RowIcon> icon, ui_kit::ColorOf iconColor, const QString& title,
                    const QString& body) {
    // Created without a parent, since the dialog does not exist yet; the callers pass it straight
    // to ConfirmDialog::open.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* head = new QHBoxLayout();
    head->setSpacing(10);
    // iconColor is used only with an icon, so a caller without one may pass an empty function, as
    // the second deletion dialog does.
    if (icon)
        head->addWidget(new RowIconView(*icon, 24, std::move(iconColor), content));
    auto* titleLabel =
        new ThemedLabel(title, primaryText(), AppTheme::font(17, QFont::Bold), content);
    titleLabel->setObjectName(QStringLiteral("dialogHeading"));
    titleLabel->setWordWrap(true);
    head->addWidget(titleLabel, 1);
    column->addLayout(head);
    auto* text = new ThemedLabel(body, secondaryText(), AppTheme::font(14), content);
    text->setObjectName(QStringLiteral("dialogBody"));
    text->setWordWrap(true);
    column->addWidget(text);
    return content;
}

// The look common to the three dialogs of confirmDeleteAccount. The background is given as a
// function of the theme's colours, not as a fixed colour.
ui_kit::ConfirmDialog::Look dialogLook() {
    ui_kit::ConfirmDialog::Look look;
    look.background = [](const AppColors& c) { return c.cardBackground; };
    look.radius = 14;
    return look;
}

// answer is the result the button stands for. confirmDeleteAccount compares what a dialog returns
// with true, so a button that should lead on has to be made with true and one that backs out with
// false.
ui_kit::ConfirmDialog::Action dialogAction(const QString& text, ui_kit::ColorOf color, bool bold,
                                           bool answer) {
    return {.text = text,
            .color = std::move(color),
            .style = ui_kit::DialogButton::Style::text,
            .bold = bold,
            .result = answer};
}

// A row that opens something: icon, title, the value when there is one, and a chevron.
class NavRow : public PressRow {
public:
    // name goes into the object name only and is not shown. The title starts empty: the translated
    // rows get theirs from retranslate, the two legal rows in the page's constructor.
    NavRow(const QString& name, RowIcon icon, QWidget* parent)
        : PressRow(parent) {
        setObjectName(QStringLiteral("row_") + name);
        auto* row = rowLayout(this);
        row->addWidget(new RowIconView(icon, 22, secondaryText(), this));
        title_ = new ThemedLabel(QString(), primaryText(), AppTheme::font(15), this);
        row->addWidget(title_);
        row->addStretch(1);
        value_ = new ThemedLabel(QString(), secondaryText(), AppTheme::font(14), this);
        value_->setObjectName(QStringLiteral("rowValue"));
        value_->hide();
        row->addWidget(value_);
        row->addWidget(new RowIconView(RowIcon::chevron, 16, secondaryText(), this));
    }
    void setTitle(const QString& title) { title_->setText(title); }
    // An empty value hides its label too, so the layout gives it neither room nor spacing.
    void setValue(const QString& value) {
        value_->setText(value);
        value_->setVisible(!value.isEmpty());
    }
    QString value() const { return value_->text(); }

private:
    ThemedLabel* title_;
    ThemedLabel* value_;
};

// "Delete Account": everything in the negative colour; a spinner in place of the chevron while
// the request runs, and no taps then.
class DangerRow : public PressRow {
public:
    explicit DangerRow(QWidget* parent)
        : PressRow(parent) {
        setObjectName(QStringLiteral("row_delete"));
        auto* row = rowLayout(this);
        row->addWidget(new RowIconView(RowIcon::trash, 22, negativeColor(), this));
        row->addWidget(new ThemedLabel(QStringLiteral("Delete Account"), negativeColor(),
                                       AppTheme::font(15, QFont::DemiBold), this));
        row->addStretch(1);
        chevron_ = new RowIconView(RowIcon::chevron, 16, negativeColor(), this);
        row->addWidget(chevron_);
        // Chevron and spinner both stand in the layout at the end of the row. setBusy shows one
        // and hides the other, and a hidden widget takes up no room.
        spinner_ = new Spinner(16, 2, this);
        spinner_->setObjectName(QStringLiteral("deleteSpinner"));
        spinner_->hide();
        row->addWidget(spinner_);
        // The spinner is given a plain colour and not a function of the theme, so it has to be set
        // once now and again at each theme change.
        refreshColor();
        connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { refreshColor(); });
    }
    // Disabling the row is what stops taps during a request, since a disabled button emits no
    // clicked signal.
    void setBusy(bool busy) {
        setEnabled(!busy);
        chevron_->setVisible(!busy);
        spinner_->setVisible(busy);
    }

private:
    void refreshColor() { spinner_->setColor(AppColors::current().negative); }
    QWidget* chevron_;
    Spinner* spinner_;
};

// Full width, outlined in the negative colour at 70 %, its label (or a spinner) in that colour.
class LogoutButton : public ui_kit::BusyButton {
public:
    explicit LogoutButton(QWidget* parent)
        : BusyButton(18, parent) {
        setObjectName(QStringLiteral("logoutButton"));
        setFixedHeight(52);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        setFont(AppTheme::font(16, QFont::Bold));
        spinner()->setObjectName(QStringLiteral("logoutSpinner"));
        // As in DangerRow, the spinner takes a plain colour and must be told about each theme
        // change; the outline and label read the current colour when they are painted.
        refreshColor();
        connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { refreshColor(); });
    }
    QSize sizeHint() const override { return {240, 52}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor negative = AppColors::current().negative;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withOpacity(negative, 0.7), 1.5));
        // The inside is filled only while the button is held down.
        p.setBrush(isDown() ? withOpacity(negative, 0.08) : QColor(Qt::transparent));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
        // The label is left out while busy, so that it does not lie under the spinner.
        if (isBusy())
            return;
        p.setPen(negative);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    void refreshColor() { spinner()->setColor(AppColors::current().negative); }
};

} // namespace settings_page

using namespace settings_page;

// Creates the page from top to bottom and connects each row to its action. retranslate and
// loadPreferences write to the rows, captions, switch and logout button, so they can run only
// after all of these exist.
SettingsScreen::SettingsScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("settingsPage"));
    titleBar_ = new ui_kit::PageHeader(QString(), this);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(0);

    notificationsRow_ = new NavRow(QStringLiteral("notifications"), RowIcon::bell, content);
    notificationsRow_->setValue(QStringLiteral("Manage"));
    // The navigator is looked up at the tap and not here, because the page need not be inside one
    // while it is being built. Outside a navigator the tap does nothing.
    connect(notificationsRow_, &QAbstractButton::clicked, this, [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->push(new NotificationSettingsScreen);
    });
    languageRow_ = new NavRow(QStringLiteral("language"), RowIcon::globe, content);
    connect(languageRow_, &QAbstractButton::clicked, this, [this] { openLanguageScreen(); });
    appearanceRow_ = new NavRow(QStringLiteral("appearance"), RowIcon::moon, content);
    connect(appearanceRow_, &QAbstractButton::clicked, this, [this] { openAppearanceSheet(); });
    // A caption stands at the start side above its card, in either text direction.
    const auto addCaption = [column](ThemedLabel* caption) {
        // count() is 0 only before the first caption, which gets 8 pixels above it; the later ones
        // get 18 to part them from the card before.
        column->addSpacing(column->count() == 0 ? 8 : 18);
        column->addWidget(caption, 0, Qt::AlignLeading);
        column->addSpacing(8);
    };
    addCaption(sectionLabel(QStringLiteral("PREFERENCES"), content));
    column->addWidget(groupCard({notificationsRow_, languageRow_, appearanceRow_}, content));

    auto* screenshotsRow = new QWidget(content);
    screenshotsRow->setObjectName(QStringLiteral("row_screenshots"));
    screenshotsRow->setFixedHeight(rowHeight);
    {
        auto* row = rowLayout(screenshotsRow);
        row->addWidget(new RowIconView(RowIcon::phoneCrossed, 22, secondaryText(), screenshotsRow));
        screenshotsTitle_ = new ThemedLabel(QStringLiteral("Disable Screenshots"), primaryText(),
                                            AppTheme::font(15), screenshotsRow);
        row->addWidget(screenshotsTitle_);
        row->addStretch(1);
        screenshotsSwitch_ = new settings_kit::ToggleSwitch(screenshotsRow);
        screenshotsSwitch_->setObjectName(QStringLiteral("screenshotsSwitch"));
        screenshotsSwitch_->setChecked(disableScreenshots_);
        // clicked comes from the user's tap and not from setChecked, so the setChecked calls in
        // loadPreferences and toggleScreenshots do not start another write. The toggled signal
        // would.
        connect(screenshotsSwitch_, &QAbstractButton::clicked, this,
                [this](bool on) { toggleScreenshots(on); });
        row->addWidget(screenshotsSwitch_);
    }
    passwordRow_ = new NavRow(QStringLiteral("password"), RowIcon::password, content);
    connect(passwordRow_, &QAbstractButton::clicked, this, [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->push(new ChangePasswordScreen);
    });
    twoFactorRow_ = new NavRow(QStringLiteral("two_factor"), RowIcon::shield, content);
    twoFactorRow_->setValue(QStringLiteral("Manage"));
    connect(twoFactorRow_, &QAbstractButton::clicked, this, [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->push(new TwoFactorAuthScreen);
    });
    securityCaption_ = sectionLabel(QString(), content);
    addCaption(securityCaption_);
    column->addWidget(groupCard({screenshotsRow, passwordRow_, twoFactorRow_}, content));

    auto* termsRow = new NavRow(QStringLiteral("terms"), RowIcon::document, content);
    termsRow->setTitle(QStringLiteral("Terms of Service"));
    // The address is put together at the tap, so it follows the back-end settings that are current
    // then.
    connect(termsRow, &QAbstractButton::clicked, this,
            [this] { openUrl(legalPageUrl(QStringLiteral("/legal/terms"))); });
    auto* privacyRow = new NavRow(QStringLiteral("privacy"), RowIcon::privacy, content);
    privacyRow->setTitle(QStringLiteral("Privacy Policy"));
    connect(privacyRow, &QAbstractButton::clicked, this,
            [this] { openUrl(legalPageUrl(QStringLiteral("/legal/privacy"))); });
    aboutCaption_ = sectionLabel(QString(), content);
    addCaption(aboutCaption_);
    column->addWidget(groupCard({termsRow, privacyRow, new InfoRow(content)}, content));

    deleteRow_ = new DangerRow(content);
    connect(deleteRow_, &QAbstractButton::clicked, this, [this] { confirmDeleteAccount(); });
    addCaption(sectionLabel(QStringLiteral("ACCOUNT"), content));
    column->addWidget(groupCard({deleteRow_}, content));
    column->addSpacing(24);

    logoutButton_ = new LogoutButton(content);
    connect(logoutButton_, &QAbstractButton::clicked, this, [this] { handleLogout(); });
    column->addWidget(logoutButton_);
    column->addStretch(1);

    settings_kit::layOutPage(this, titleBar_, content);

    retranslate();
    loadPreferences();
}

SettingsScreen::~SettingsScreen() = default;

// path has to begin with a slash, since it is appended to the site's address as it stands.
QString SettingsScreen::legalPageUrl(const QString& path) {
    return platform::BackendSettings::current().webSiteUrl + path;
}

ThemedLabel* SettingsScreen::sectionLabel(const QString& text, QWidget* parent) {
    auto* label = new ThemedLabel(text, secondaryText(), AppTheme::font(12, QFont::Bold), parent);
    label->setContentsMargins(4, 0, 4, 0);
    return label;
}

// Stacks rows in a card with a line between neighbours: three rows get two lines, a single row
// none. Each row is made a child of the card, which from then on owns it, whatever parent it was
// created with.
QWidget* SettingsScreen::groupCard(const std::vector<QWidget*>& rows, QWidget* parent) {
    auto* card = new GroupCard(parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(0);
    bool first = true;
    for (QWidget* row : rows) {
        if (!first)
            column->addWidget(new Divider(card));
        first = false;
        row->setParent(card);
        column->addWidget(row);
    }
    return card;
}

// Sets the texts that come from the translations. It runs once from the constructor and again at
// each LanguageChange event, so it must only set texts and not create anything. The two captions
// are upper-cased after translation to match the captions written in capitals.
void SettingsScreen::retranslate() {
    titleBar_->setTitle(i18n::tr("settings"));
    notificationsRow_->setTitle(i18n::tr("notifications"));
    languageRow_->setTitle(i18n::tr("language"));
    appearanceRow_->setTitle(i18n::tr("appearance"));
    passwordRow_->setTitle(i18n::tr("change_password"));
    twoFactorRow_->setTitle(i18n::tr("two_factor_auth"));
    securityCaption_->setText(i18n::tr("security").toUpper());
    aboutCaption_->setText(i18n::tr("about").toUpper());
    logoutButton_->setText(i18n::tr("log_out"));
}

void SettingsScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void SettingsScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), AppColors::current().pageBackground);
}

// A key that is absent gives its default: English, Always Dark, and screenshots disabled. Fields
// and widgets are set together because later code goes by the fields: appearance_ decides which
// tile is marked, and disableScreenshots_ is what the switch falls back to.
void SettingsScreen::loadPreferences() {
    // The store reads synchronously: the page opens with the stored values.
    const platform::Preferences& store = platform::Preferences::instance();
    language_ = store.getString(languageKey).value_or(QStringLiteral("English"));
    appearance_ = store.getString(appearanceKey).value_or(QStringLiteral("Always Dark"));
    disableScreenshots_ = store.getBool(screenshotsKey).value_or(true);
    languageRow_->setValue(language_);
    appearanceRow_->setValue(appearance_);
    screenshotsSwitch_->setChecked(disableScreenshots_);
    applyScreenshotProtection(disableScreenshots_);
}

void SettingsScreen::applyScreenshotProtection(bool) {}

// The tap has already turned the switch when this runs, while disableScreenshots_ still holds the
// old value. With true stored, a tap calls this with false; if the write fails, the switch is set
// to true again and the field was never touched. The field changes only after a successful write.
void SettingsScreen::toggleScreenshots(bool disable) {
    // The switch shows the stored value only: a failed write puts it back.
    if (!platform::Preferences::instance().setBool(screenshotsKey, disable)) {
        qWarning().noquote() << "[settings_screen] could not store the screenshot switch";
        screenshotsSwitch_->setChecked(disableScreenshots_);
        return;
    }
    applyScreenshotProtection(disable);
    disableScreenshots_ = disable;
    screenshotsSwitch_->setChecked(disable);
}

// Passes the choice to the theme's notifier and shows it in the row. Without a provider scope only
// the field and the row change. The page writes nothing to the preferences store here itself.
void SettingsScreen::saveAppearance(const QString& appearance) {
    if (state::ProviderScope::hasCurrent())
        state::ProviderScope::current().notifier(themeProvider).setTheme(appearance);
    appearance_ = appearance;
    appearanceRow_->setValue(appearance_);
}

void SettingsScreen::openAppearanceSheet() {
    // Keeps a second sheet from being opened while appearanceSheet_ still points to one.
    if (appearanceSheet_)
        return;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("appearanceSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 0, 20, 28);
    column->setSpacing(18);
    auto* title = new ThemedLabel(QStringLiteral("Appearance"), primaryText(),
                                  AppTheme::font(18, QFont::Bold), content);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* tiles = new QHBoxLayout();
    tiles->setSpacing(12);
    // The labels double as the values: the tapped tile's label goes to saveAppearance, and the
    // tile whose label equals appearance_ is marked. A stored value that is none of these three
    // leaves every tile unmarked.
    const std::pair<QString, RowIcon> options[] = {
        {appearance::alwaysLight, RowIcon::sun},
        {appearance::alwaysDark, RowIcon::moon},
        {appearance::deviceSettings, RowIcon::brightness}};
    std::vector<AppearanceTile*> all;
    for (const auto& [label, icon] : options) {
        auto* tile = new AppearanceTile(label, icon, content);
        tile->setMarked(label == appearance_, false);
        tiles->addWidget(tile);
        all.push_back(tile);
    }
    column->addLayout(tiles);
    ui_kit::BottomSheet* sheet = ui_kit::BottomSheet::open(this, content);
    appearanceSheet_ = sheet;
    for (AppearanceTile* tile : all) {
        // The sheet is the context of the connection, so the connection ends with it. The list is
        // captured by value because the local one is gone by the time of a tap. Each tile is set
        // anew, so the old mark fades out while the new one fades in.
        connect(tile, &QAbstractButton::clicked, sheet, [this, tile, all, sheet] {
            saveAppearance(tile->label());
            for (AppearanceTile* other : all)
                other->setMarked(other == tile, true);
            sheet->close();
        });
    }
}

void SettingsScreen::openLanguageScreen() {
    Navigator* nav = Navigator::of(this);
    // Tested before the picker is created, so that none is left without an owner.
    if (!nav)
        return;
    auto* picker = new LanguageScreen;
    // The picker applies the language itself; a name comes back only when one was chosen.
    connect(picker, &LanguageScreen::closedWith, this, [this](std::optional<QString> name) {
        if (!name)
            return;
        language_ = *name;
        // Only the row's value is set here; the translated titles change through changeEvent and
        // retranslate.
        languageRow_->setValue(language_);
    });
    nav->push(picker);
}

void SettingsScreen::openUrl(const QString& address) {
    // Opening can fail in two ways, by returning false or by throwing, and both end in a notice.
    // The exception is caught here because it must not escape from a slot into Qt's event loop.
    try {
        if (platform::openExternalUrl(address))
            return;
        settings_kit::notify(this, QStringLiteral("Could not open ") + address,
                             AppColors::current().negative);
    } catch (const std::exception& e) {
        settings_kit::notify(this, QStringLiteral("Error: ") + QString::fromUtf8(e.what()),
                             AppColors::current().negative);
    }
}

// Field and row change together: deleting_ is what confirmDeleteAccount tests, and the busy row is
// what the user sees. Setting one without the other would leave a spinner with no request, or the
// reverse.
void SettingsScreen::setDeleting(bool deleting) {
    deleting_ = deleting;
    deleteRow_->setBusy(deleting);
}

void SettingsScreen::setLoggingOut(bool loggingOut) {
    loggingOut_ = loggingOut;
    logoutButton_->setBusy(loggingOut);
}

// Asks twice, sends the request, then reports the result. Nothing is sent before the second yes.
// At each co_await control goes back to the event loop and the page may be destroyed before the
// coroutine goes on, so self is tested before any further use of the page.
QCoro::Task<> SettingsScreen::confirmDeleteAccount() {
    if (deleting_)
        co_return;
    QPointer<SettingsScreen> self(this);
    try {
        // A copy kept in the coroutine, so that the texts further down name the same address even
        // if the settings change while a dialog is open.
        const QString email = platform::BackendSettings::current().supportEmail;
        auto* first = ui_kit::ConfirmDialog::open(
            this, QString(), QString(),
            dialogBody(
                RowIcon::warning, negativeColor(), QStringLiteral("Delete Account"),
                QStringLiteral("This will request permanent deletion of your Brenvox account.\n\n"
                               "• Any open trades will be closed.\n"
                               "• Your funds will switch to withdrawal-only mode.\n"
                               "• Once processed, this cannot be undone.\n\n"
                               "Do you want to continue?")),
            {dialogAction(QStringLiteral("Cancel"), secondaryText(), false, false),
             dialogAction(QStringLiteral("Continue"), negativeColor(), true, true)},
            dialogLook());
        first->setObjectName(QStringLiteral("deleteDialog"));
        const QVariant firstAnswer = co_await ui_kit::ModalOverlay::waitFinished(first);
        // Only a result equal to true leads on; anything else, an empty QVariant included, ends
        // the flow without a request.
        if (firstAnswer != QVariant(true) || !self)
            co_return;

        auto* second = ui_kit::ConfirmDialog::open(
            this, QString(), QString(),
            dialogBody(std::nullopt, {}, QStringLiteral("Confirm Deletion"),
                       QStringLiteral("Are you sure you want to permanently request deletion "
                                      "of your account?\n\n"
                                      "Our team will process your request and contact you by "
                                      "email. For any questions, email ") +
                           email + QStringLiteral(".")),
            {dialogAction(QStringLiteral("Keep my account"), secondaryText(), false, false),
             dialogAction(QStringLiteral("Yes, delete"), negativeColor(), true, true)},
            dialogLook());
        second->setObjectName(QStringLiteral("confirmDeletionDialog"));
        const QVariant secondAnswer = co_await ui_kit::ModalOverlay::waitFinished(second);
        // deleting_ is tested again because it is set only after the second yes: until then
        // another run could have passed the test at the top and sent its own request.
        if (secondAnswer != QVariant(true) || !self || deleting_)
            co_return;

        setDeleting(true);
        bool failed = false;
        // The failure is only noted here. The page has to be tested before anything is shown, and
        // success and failure both need the row released first.
        try {
            co_await ApiService::instance().requestAccountDeletion();
        } catch (...) {
            failed = true;
        }
        if (!self)
            co_return;
        setDeleting(false);
        if (failed) {
            settings_kit::notify(
                this,
                QStringLiteral("Could not submit request. Please try again or email ") + email +
                    QStringLiteral("."),
                AppColors::current().negative);
            co_return;
        }
        auto* done = ui_kit::ConfirmDialog::open(
            this, QString(), QString(),
            dialogBody(
                RowIcon::checkCircle, [](const AppColors& c) { return c.positive; },
                QStringLiteral("Request Submitted"),
                QStringLiteral("Your account is now marked as pending deletion. Our team "
                               "will process it shortly and reach out by email.\n\n"
                               "If this was a mistake, contact ") +
                    email + QStringLiteral(" right away.")),
            {dialogAction(
                QStringLiteral("OK"), [](const AppColors& c) { return c.info; }, true, true)},
            dialogLook());
        done->setObjectName(QStringLiteral("deletionSubmittedDialog"));
        co_await ui_kit::ModalOverlay::waitFinished(done);
    } catch (...) {
        // An exception from outside the inner try would otherwise leave the row disabled and
        // spinning. self comes first in the test, since deleting_ cannot be read once the page is
        // gone.
        if (self && deleting_)
            setDeleting(false);
    }
}

// Asks the back end to log the user out on all devices, then signs out here. Success, a refusal
// and a definite error all lead to signOutHere. When the outcome is unknown, the session is
// checked: if it is still active the page stays signed in and followLogout waits for the result,
// otherwise this device signs out as well.
QCoro::Task<> SettingsScreen::handleLogout() {
    if (loggingOut_)
        co_return;
    QPointer<SettingsScreen> self(this);
    // Set before the first wait, so that a second tap finds loggingOut_ true and returns.
    setLoggingOut(true);
    try {
        // Without a provider scope or a signed-in user there is no call to make, and the flow goes
        // straight on to signOutHere.
        const std::optional<qint64> userId =
            state::ProviderScope::hasCurrent()
                ? state::ProviderScope::current().read(authProvider).userId()
                : std::nullopt;
        // Whatever the back end answers, this device signs out; only an answer that never
        // came is checked first, so that the page can tell whether the other devices are out.
        if (userId) {
            std::optional<ApiException> failure;
            bool refused = false;
            QByteArray attempt;
            try {
                // The call is started first and awaited only after its key has been read.
                // lastBegun gives the latest attempt, so after the wait it could already belong to
                // another action. This relies on the call registering its key before it first
                // suspends.
                auto call = ApiService::instance().logoutFromAllDevices(*userId);
                attempt = ActionKeys::instance().lastBegun().key;
                refused = !co_await std::move(call);
            } catch (const ApiException& e) {
                // Copied out of the handler because C++ allows no co_await inside a catch block,
                // and the session check has to be awaited.
                failure = e;
            }
            if (refused)
                qWarning().noquote() << "[settings_screen] logout from all devices refused";
            // With the page gone there is no one to ask for another try, so an unknown outcome
            // then falls to the branch below, which only logs it, and this device signs out.
            if (failure && outcome::isUnknown(*failure) && self) {
                SnackBar::clear(this);
                SnackBar::show(this, outcome::noAnswer(QStringLiteral("sessions")));
                // An empty result counts as not active: the device stays signed in only on a clear
                // yes.
                const std::optional<bool> active =
                    co_await ApiService::instance().sessionIsActive();
                // A page closed meanwhile leaves nobody to tell: this device signs out as ever.
                if (self && active.value_or(false)) {
                    // The back end still knows this session: the other devices are still
                    // signed in, so this one stays, to try again or to learn how the logout
                    // ended.
                    setLoggingOut(false);
                    // loggingOut_ must be false by now, because the call back of followUnknown
                    // stays silent while it is true.
                    followLogout(attempt);
                    co_return;
                }
            } else if (failure) {
                qWarning().noquote()
                    << "[settings_screen] logout from all devices refused:" << failure->message();
            }
        }
    } catch (...) {
        // Whatever else was thrown, for instance by the session check, is logged and goes no
        // further, so that the sign-out below still takes place.
        qWarning().noquote() << "[settings_screen] swallowed";
    }
    // A page closed meanwhile leaves nobody to tell: this device signs out as ever.
    co_await signOutHere(self);
}

// Waits for the result of a logout that got no answer. A result of done signs this device out as
// well; any other tells the user to try again and leaves the device signed in.
void SettingsScreen::followLogout(const QByteArray& attempt) {
    const auto notLoggedOut = [this] {
        SnackBar::clear(this);
        SnackBar::Options options;
        options.background = AppColors::current().negative;
        SnackBar::show(this, QStringLiteral("Your devices were not logged out. Please try again."),
                       options);
    };
    // An attempt without a key cannot be followed, so the user is told at once.
    if (attempt.isEmpty()) {
        notLoggedOut();
        return;
    }
    // followedLogout_ has to be a member: followUnknown keeps a reference to it in its call back,
    // long after this method has returned. The busy test keeps the call back quiet while a newer
    // logout, which reports for itself, is running.
    settings_kit::followUnknown(
        this, followedLogout_, attempt, QStringLiteral("Log out from all devices"),
        [this] { return loggingOut_; },
        [this, notLoggedOut](ActionKeys::Settled how) {
            if (how != ActionKeys::Settled::done) {
                notLoggedOut();
                return;
            }
            // The other devices are out, and so is this one's session.
            setLoggingOut(true);
            // Not awaited, since a plain call back cannot wait. The coroutine runs on by itself,
            // and its QPointer parameter covers a page that is closed in the meantime.
            signOutHere(this);
        });
}

// Signs this device out, with or without a page. The coroutine may outlive the page it was called
// on, so it reaches the page only through self, which is copied into its frame, and never through
// this.
QCoro::Task<> SettingsScreen::signOutHere(QPointer<SettingsScreen> self) {
    try {
        // Awaited before the logout, so that it runs while the user is still signed in. A failure
        // is logged and does not hold up the sign-out.
        co_await PushService::instance().unregister();
    } catch (...) {
        qWarning().noquote() << "[settings_screen] swallowed";
    }
    if (state::ProviderScope::hasCurrent()) {
        // The logout is started but not awaited, so the way to the login page does not depend on
        // how long it takes.
        auto task = state::ProviderScope::current().notifier(authProvider).logout();
        Q_UNUSED(task);
    }
    // Without the page there is no button to release and no widget from which to reach the login
    // page; the logout itself has already been started.
    if (!self)
        co_return;
    self->setLoggingOut(false);
    Navigator::goToLogin(self);
}
