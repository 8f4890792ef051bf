/*
 * Builds the desktop settings dialog and the update dialog as plain content widgets and hands each
 * to a ChartOverlay that shows it over the caller's window. The widgets hold little state of their
 * own: they watch the theme and update providers, repaint or rebuild from the value delivered, and
 * send clicks to the notifiers, so a change comes back through the watch. The update row and the
 * update dialog watch the same state, so the row moves on while the dialog is up. Closing goes
 * through `ChartOverlay::of`, looked up at the time of the click. Work that waits holds its widget
 * in a QPointer, since the dialog can be closed meanwhile.
 */
#include "screens/desktop/settings/desktop_settings_dialog.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "platform/backend_settings.h"
#include "platform/installer_launcher.h"
#include "platform/url_launcher.h"
#include "providers/auth_provider.h"
#include "providers/theme_provider.h"
#include "screens/desktop/chart/chart_overlay.h"
#include "screens/desktop/shell/desktop_layout_prefs.h"
#include "services/push_service.h"
#include "services/update_service.h"
#include "state/provider_scope.h"
#include "widgets/line_icons.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"
#include "widgets/themed_label.h"
#include "widgets/ui_kit.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using chart::ChartOverlay;
using chart::ChartTextButton;

namespace {

constexpr double kSettingsBarrier = 0.45;
constexpr double kUpdateBarrier = 0.5;
// The width and the side margin also decide how the update dialog's buttons are laid out: 420 - 2
// * 22 leaves 376 px for one line, so a change to either moves the point where the browser link
// drops to its own line.
constexpr int kUpdateDialogWidth = 420;
constexpr int kUpdateDialogSideMargin = 22;
constexpr int kToastMs = 1300;
// Opaque red with the alpha in the top byte, the same in every theme; the dot for a finished
// download takes the theme's positive colour instead.
constexpr QRgb kUpdateDotRed = 0xFFFF3B30;

// ---- icons -----------------------------------------------------------------------------------

enum class SettingsGlyph {
    // The gear and the globe are drawn by shared painters; the other glyphs have a case in the
    // switch of `paintGlyph`. A value added here without a case there paints nothing.
    gear,
    close,
    refresh,
    document,
    shield,
    systemUpdate,
    chevron,
    sun,
    moon,
    autoBrightness,
    cloudDownload,
    errorOutline,
    checkOutline,
    checkFilled,
    download,
    play,
    globe,
};

// Line icons on a 24-unit grid, stroked at 1.8 units.
void paintGlyph(QPainter& p, SettingsGlyph glyph, const QRectF& box, const QColor& color) {
    // The two shared glyphs return before `save()`, so the painter's state is still balanced.
    // Every case of the switch below must end in `break`, not `return`, or the `restore()` at the
    // end is skipped and the scaled grid leaks into the caller's drawing.
    if (glyph == SettingsGlyph::gear) {
        chart::paintChartGlyph(p, box, chart::ChartGlyph::gear, color);
        return;
    }
    if (glyph == SettingsGlyph::globe) {
        line_icons::paintGlyph(p, line_icons::Glyph::globe, box, color);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.topLeft());
    // The pen is scaled with the coordinates, so the stroke follows the size: in a 20 px box 1.8
    // units come out as 1.8 * 20 / 24 = 1.5 px. A box that is not square would stretch the glyph
    // and its strokes.
    p.scale(box.width() / 24.0, box.height() / 24.0);
    QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    // Most cases only collect lines in `path`, which is stroked once after the switch. Cases with
    // a filled part change the brush or draw that part directly first, so it lies under the
    // strokes.
    switch (glyph) {
    case SettingsGlyph::close:
        path.moveTo(6, 6);
        path.lineTo(18, 18);
        path.moveTo(18, 6);
        path.lineTo(6, 18);
        break;
    case SettingsGlyph::refresh:
        // Qt counts arc angles counter-clockwise from three o'clock: starting at 60° and sweeping
        // 300° leaves the gap between 0° and 60°, at the upper right, where the arrow head goes.
        // Without `arcMoveTo` the arc would be joined to the path's start at (0, 0) by a line.
        path.arcMoveTo(QRectF(5, 5, 14, 14), 60);
        path.arcTo(QRectF(5, 5, 14, 14), 60, 300);
        path.moveTo(15.5, 3.5);
        path.lineTo(15.5, 7.2);
        path.lineTo(19.2, 7.2);
        break;
    case SettingsGlyph::document:
        path.moveTo(14, 3);
        path.lineTo(6, 3);
        path.lineTo(6, 21);
        path.lineTo(18, 21);
        path.lineTo(18, 7);
        // Closing draws the slanted corner of the page, from (18, 7) back to the start at (14, 3).
        path.closeSubpath();
        path.moveTo(9, 12);
        path.lineTo(15, 12);
        path.moveTo(9, 16);
        path.lineTo(15, 16);
        break;
    case SettingsGlyph::shield:
        path.moveTo(12, 3);
        path.lineTo(19, 6);
        path.lineTo(19, 11);
        path.cubicTo(19, 16, 16, 19.5, 12, 21);
        path.cubicTo(8, 19.5, 5, 16, 5, 11);
        path.lineTo(5, 6);
        path.closeSubpath();
        path.moveTo(9, 12);
        path.lineTo(11, 14);
        path.lineTo(15, 10);
        break;
    case SettingsGlyph::systemUpdate:
        path.addRoundedRect(QRectF(6, 2.5, 12, 19), 2, 2);
        path.moveTo(12, 7);
        path.lineTo(12, 15);
        path.moveTo(9, 12);
        path.lineTo(12, 15);
        path.lineTo(15, 12);
        break;
    case SettingsGlyph::chevron:
        path.moveTo(9, 6);
        path.lineTo(15, 12);
        path.lineTo(9, 18);
        break;
    case SettingsGlyph::sun:
        path.addEllipse(QPointF(12, 12), 4, 4);
        // Eight rays, 45° apart, run from 7 to 9.2 units off the centre, which leaves 3 units
        // clear around the disc of radius 4.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            path.moveTo(12 + 7 * std::cos(a), 12 + 7 * std::sin(a));
            path.lineTo(12 + 9.2 * std::cos(a), 12 + 9.2 * std::sin(a));
        }
        break;
    case SettingsGlyph::moon: {
        QPainterPath disc;
        disc.addEllipse(QPointF(12, 12), 8, 8);
        QPainterPath bite;
        bite.addEllipse(QPointF(16.5, 8.5), 7, 7);
        // Cutting the second circle, set up and to the right, out of the disc leaves a crescent as
        // one closed outline; stroking the two circles as they are would show both rings.
        path = disc.subtracted(bite);
        break;
    }
    case SettingsGlyph::autoBrightness:
        path.addEllipse(QPointF(12, 12), 8.5, 8.5);
        p.setBrush(color);
        // Pie angles are in sixteenths of a degree: from 90° (the top) through 180°
        // counter-clockwise fills the left half. The brush is cleared right after, or the final
        // `drawPath` would fill the whole circle.
        p.drawPie(QRectF(3.5, 3.5, 17, 17), 90 * 16, 180 * 16);
        p.setBrush(Qt::NoBrush);
        break;
    case SettingsGlyph::cloudDownload:
        // The outline stops at (17, 18) without closing, so the underside stays open where the
        // arrow comes through down to 19.
        path.moveTo(7, 18);
        path.cubicTo(2, 18, 2, 11, 7, 11);
        path.cubicTo(8, 5, 16, 5, 17, 10);
        path.cubicTo(22, 10, 22, 18, 17, 18);
        path.moveTo(12, 11);
        path.lineTo(12, 19);
        path.moveTo(9.5, 16.5);
        path.lineTo(12, 19);
        path.lineTo(14.5, 16.5);
        break;
    case SettingsGlyph::errorOutline:
        path.addEllipse(QPointF(12, 12), 9, 9);
        path.moveTo(12, 7.5);
        path.lineTo(12, 13);
        // A line of 0.2 units with round caps shows as the dot of the exclamation mark.
        path.moveTo(12, 16.2);
        path.lineTo(12, 16.4);
        break;
    case SettingsGlyph::checkOutline:
        path.addEllipse(QPointF(12, 12), 9, 9);
        path.moveTo(8, 12.2);
        path.lineTo(11, 15);
        path.lineTo(16, 9.5);
        break;
    case SettingsGlyph::checkFilled: {
        // The disc is painted at once in the glyph's colour, and the pen then turns white for the
        // tick left in `path`. The brush must be cleared before that, because `drawPath` also
        // fills open paths and would turn the tick into a triangle.
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(12, 12), 10, 10);
        QPen white(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(white);
        p.setBrush(Qt::NoBrush);
        path.moveTo(7.5, 12.2);
        path.lineTo(10.8, 15.3);
        path.lineTo(16.5, 9.2);
        break;
    }
    case SettingsGlyph::download:
        path.moveTo(12, 4);
        path.lineTo(12, 15);
        path.moveTo(8, 11);
        path.lineTo(12, 15);
        path.lineTo(16, 11);
        path.moveTo(5, 19.5);
        path.lineTo(19, 19.5);
        break;
    case SettingsGlyph::play:
        // The brush stays set for the final `drawPath`, so the triangle is filled and its stroke
        // rounds the corners.
        p.setBrush(color);
        path.moveTo(8, 5);
        path.lineTo(19, 12);
        path.lineTo(8, 19);
        path.closeSubpath();
        break;
    default:
        break;
    }
    p.drawPath(path);
    p.restore();
}

// Fits `paintGlyph` into the shared icon widget: the base class gets the size and the colour
// function and hands back the box and the colour to paint with, so only the choice of glyph is
// kept here.
class GlyphView : public ui_kit::IconWidget {
public:
    GlyphView(SettingsGlyph glyph, int size, ui_kit::ColorOf color, QWidget* parent)
        : IconWidget(size, std::move(color), parent)
        , glyph_(glyph) {}
    void setGlyph(SettingsGlyph glyph) {
        glyph_ = glyph;
        update();
    }

protected:
    void paintIcon(QPainter& p, const QRectF& box, const QColor& color) override {
        paintGlyph(p, glyph_, box, color);
    }

private:
    SettingsGlyph glyph_;
};

// Makes the labels of both dialogs. The colour is passed as a function of the theme's colours and
// not as a fixed value, so it is not tied to the theme in force when the label is made.
ThemedLabel* label(const QString& text, ThemedLabel::ColorOf color, int px,
                   QFont::Weight weight = QFont::Normal, QWidget* parent = nullptr) {
    auto* l = new ThemedLabel(text, std::move(color), AppTheme::font(px, weight), parent);
    // By default a Qt label guesses the format and would show text that looks like markup as rich
    // text. Release notes and error messages pass through here and must appear as written.
    l->setTextFormat(Qt::PlainText);
    return l;
}

// This and `secondary` are plain functions so that they can be passed wherever a colour function
// is wanted, without a lambda at each place.
QColor primary(const AppColors& c) {
    return c.textPrimary;
}
QColor secondary(const AppColors& c) {
    return c.textSecondary;
}

// Floating message over the dialog's window, 1.3 s, replacing the one showing.
void toast(QWidget* context, const QString& message, bool ok = true) {
    if (!context)
        return;
    // Clearing first is what makes a new message take the place of the one showing.
    SnackBar::clear(context);
    const AppColors& c = appColors(context);
    SnackBar::show(context, message, {ok ? c.positive : c.negative, kToastMs});
}

// ---- rows ------------------------------------------------------------------------------------

// A clickable line of a group card: icon, title over subtitle, and a chevron at the right end.
class ItemRow : public ui_kit::HoverButton {
public:
    ItemRow(SettingsGlyph glyph, const QString& title, const QString& subtitle,
            ui_kit::ColorOf iconColor, bool chevron, QWidget* parent)
        : HoverButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(56);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 10, 14, 10);
        row->setSpacing(12);
        icon_ = new GlyphView(glyph, 20, std::move(iconColor), this);
        // The icon, the texts and the chevron let the mouse through, so the button itself gets the
        // press wherever the row is hit, and its hover state covers the whole row.
        icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon_, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        title_ = label(title, primary, 14, QFont::DemiBold, this);
        subtitle_ = label(subtitle, secondary, 12, QFont::Normal, this);
        for (QWidget* w : {static_cast<QWidget*>(title_), static_cast<QWidget*>(subtitle_)}) {
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
            // Inside a button a label would take the button's text role, which the theme does
            // not set; these labels carry their own colour.
            w->setForegroundRole(QPalette::WindowText);
            texts->addWidget(w);
        }
        // The texts take the spare width, which pushes the chevron to the right end.
        row->addLayout(texts, 1);
        if (chevron) {
            auto* mark = new GlyphView(SettingsGlyph::chevron, 16, secondary, this);
            mark->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(mark, 0, Qt::AlignVCenter);
        }
        // The hover tint is read from the theme while painting, so a theme change needs nothing
        // more than a repaint. The other self-painted widgets here connect for the same reason.
        connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { update(); });
    }
    // `UpdateRow` needs both of these: the icon's place for its dot and the subtitle for its
    // status line.
    GlyphView* icon() const { return icon_; }
    ThemedLabel* subtitle() const { return subtitle_; }

protected:
    // Draws nothing but a 4 % tint while hovered. The background and border come from the card
    // underneath, and the icon and labels are child widgets that paint themselves.
    void paintEvent(QPaintEvent*) override {
        if (!isHovered())
            return;
        QPainter p(this);
        p.fillRect(rect(), withOpacity(appColors(this).textPrimary, 0.04));
    }

private:
    GlyphView* icon_;
    ThemedLabel* title_;
    ThemedLabel* subtitle_;
};

// A card with a thin border and curved corners; its rows one under another with a 1 px divider
// between each two, inset 14 px.
class GroupCard : public QWidget {
public:
    explicit GroupCard(QWidget* parent)
        : QWidget(parent) {
        column_ = new QVBoxLayout(this);
        // The margin of 1 px keeps the rows off the card's border, and the spacing of 1 px leaves
        // the line in which `paintEvent` draws the dividers. A spacing of 0 would put each divider
        // on the last pixel line of the row above it, where that row could paint over it.
        column_->setContentsMargins(1, 1, 1, 1);
        column_->setSpacing(1);
        connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { update(); });
    }
    // Rows must come in through here and not through the layout alone: the dividers are placed
    // from `rows_`, so a row missing there would get none.
    void add(QWidget* row) {
        column_->addWidget(row);
        rows_.append(row);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = appColors(this);
        p.setPen(QPen(c.border, 1));
        p.setBrush(c.cardBackground);
        // A 1 px pen is centred on its path, so insetting by half a pixel puts the border on whole
        // pixels inside the widget instead of blurring it over two.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.setRenderHint(QPainter::Antialiasing, false);
        for (int i = 1; i < rows_.size(); ++i) {
            const int y = rows_[i]->geometry().top() - 1;
            p.fillRect(QRect(14, y, width() - 28, 1), c.border);
        }
    }

private:
    QVBoxLayout* column_;
    QList<QWidget*> rows_;
};

// The dialog's close cross: 32 px, a faint round fill while hovered.
class CloseButton : public ui_kit::HoverButton {
public:
    explicit CloseButton(QWidget* parent)
        : HoverButton(parent) {
        setObjectName(QStringLiteral("closeButton"));
        setFixedSize(32, 32);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = appColors(this);
        if (isHovered()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(c.textPrimary, 0.08));
            p.drawEllipse(QRectF(rect()));
        }
        // The 20 px glyph box is centred in the 32 px button: (32 - 20) / 2 = 6 on each side. The
        // cross spans half of its 24-unit grid, so it shows 10 px wide.
        paintGlyph(p, SettingsGlyph::close, QRectF(6, 6, 20, 20), c.textSecondary);
    }
};

// The margins of the label make the gaps around a section, 14 px above and 6 px below, since the
// dialog's column has a spacing of 0.
QWidget* sectionLabel(const QString& text, QWidget* parent) {
    auto* l = label(text.toUpper(), secondary, 11, QFont::DemiBold, parent);
    l->setContentsMargins(4, 14, 0, 6);
    return l;
}

// ---- appearance ------------------------------------------------------------------------------

class AppearanceOption : public ui_kit::HoverButton {
public:
    // `name` does three jobs: it is the painted text, the object name, and the value by which the
    // picker matches and sets the theme. Changing the wording here therefore changes the value
    // sent to the theme notifier too.
    AppearanceOption(SettingsGlyph glyph, const QString& name, QWidget* parent)
        : HoverButton(parent)
        , glyph_(glyph)
        , name_(name) {
        setObjectName(name);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(72);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { update(); });
    }
    const QString& name() const { return name_; }
    void setSelected(bool selected) {
        if (selected_ == selected)
            return;
        selected_ = selected;
        // Mirrors the flag as a dynamic property, so the selection can be read from outside
        // through the object; painting uses `selected_`.
        setProperty("selected", selected);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = appColors(this);
        const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
        // Selection goes before hover, so the chosen option keeps its accent fill under the mouse.
        if (selected_) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(c.accent, 0.18));
            p.drawRoundedRect(r, 8, 8);
        } else if (isHovered()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(c.textPrimary, 0.04));
            p.drawRoundedRect(r, 8, 8);
        }
        const QColor iconColor = selected_ ? c.accent : c.textSecondary;
        // Measured from the inset box: the icon takes 12 to 34 px from the top, centred by half
        // its 22 px width, and the name starts at 40. At the minimum height of 72 the box is 66 px
        // high, so the 20 px text line ends 6 px above its bottom.
        paintGlyph(p, glyph_, QRectF(r.center().x() - 11, r.top() + 12, 22, 22), iconColor);
        p.setPen(selected_ ? c.textPrimary : c.textSecondary);
        p.setFont(AppTheme::font(12, selected_ ? QFont::Bold : QFont::Normal));
        p.drawText(QRectF(r.left(), r.top() + 40, r.width(), 20), Qt::AlignHCenter | Qt::AlignTop,
                   name_);
    }

private:
    SettingsGlyph glyph_;
    QString name_;
    bool selected_ = false;
};

// Turns the mode into the name of its option. The strings must equal those listed in
// `AppearancePicker`, or no option is marked as selected. The system mode leaves the switch for
// the final return, which also catches a value outside the enum.
QString appearanceName(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::dark:
        return QStringLiteral("Always Dark");
    case ThemeMode::light:
        return QStringLiteral("Always Light");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("Device Settings");
}

class AppearancePicker : public QWidget {
public:
    // A click does not mark the option itself. It sends the option's name to the theme notifier,
    // and the watch below then marks whichever option matches the mode delivered, so the marking
    // follows the provider and not the last click.
    explicit AppearancePicker(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("appearancePicker"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(4, 4, 4, 4);
        row->setSpacing(4);
        const std::pair<SettingsGlyph, QString> options[] = {
            {SettingsGlyph::sun, QStringLiteral("Always Light")},
            {SettingsGlyph::moon, QStringLiteral("Always Dark")},
            {SettingsGlyph::autoBrightness, QStringLiteral("Device Settings")}};
        for (const auto& [glyph, name] : options) {
            auto* option = new AppearanceOption(glyph, name, this);
            // The name is copied into the handler because `options` is local to the constructor
            // and is gone by the time of a click.
            connect(option, &QAbstractButton::clicked, this, [choice = name] {
                if (state::ProviderScope::hasCurrent())
                    state::ProviderScope::current().notifier(themeProvider).setTheme(choice);
            });
            row->addWidget(option);
            options_.append(option);
        }
        // Comes after the loop because the callback walks `options_`; a value delivered at once
        // must find the full list. Without a current scope no option is marked and clicks do
        // nothing.
        if (state::ProviderScope::hasCurrent()) {
            state::ProviderScope::current().watch(themeProvider, this, [this](ThemeMode mode) {
                const QString selected = appearanceName(mode);
                for (AppearanceOption* o : options_)
                    o->setSelected(o->name() == selected);
            });
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = appColors(this);
        p.setPen(QPen(c.border, 1));
        p.setBrush(c.cardBackground);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    QList<AppearanceOption*> options_;
};

// ---- confirmation ----------------------------------------------------------------------------

// A small confirmation over the window; `onDone(true)` for the confirming button only (the
// other button and a click beside it give false).
void confirm(QWidget* context, const QString& title, const QString& message,
             const QString& confirmLabel, std::function<void(bool)> onDone) {
    // Made without a parent, as the content of the overlay created below. The call returns at
    // once, and the answer arrives later through `onDone`.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("confirmDialog"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(10);
    column->addWidget(label(title, primary, 16, QFont::Bold, content));
    auto* text = label(message, secondary, 13, QFont::Normal, content);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new ChartTextButton(QStringLiteral("Cancel"), secondary, content);
    auto* ok = new ChartTextButton(
        confirmLabel, [](const AppColors& c) { return c.negative; }, content);
    ok->setStyle(ChartTextButton::Style::filled);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addSpacing(6);
    column->addLayout(buttons);
    auto* overlay =
        new ChartOverlay(context, content, {ChartOverlay::Placement::centred, 380, 0.5});
    // The three handlers below each hold their own copy of `finish`, so the flag and the callback
    // sit behind shared pointers. With a plain captured bool each copy would count for itself and
    // the callback could run twice.
    auto answered = std::make_shared<bool>(false);
    auto done = std::make_shared<std::function<void(bool)>>(std::move(onDone));
    // The first answer wins and later ones are dropped. `onDone` is not called when it is empty or
    // when the overlay reports its context gone, so a caller must not count on an answer in every
    // case.
    const auto finish = [overlay, answered, done](bool value) {
        if (*answered)
            return;
        *answered = true;
        // The flag is set before this call on purpose: if dismissing emits `closed`, the handler
        // for it calls `finish(false)`, which would otherwise answer before the confirming
        // button's true gets through.
        overlay->dismiss();
        if (overlay->contextAlive() && *done)
            (*done)(value);
    };
    QObject::connect(cancel, &QAbstractButton::clicked, overlay, [finish] { finish(false); });
    QObject::connect(ok, &QAbstractButton::clicked, overlay, [finish] { finish(true); });
    // Covers the ways of closing that press neither button, such as a click beside the box.
    QObject::connect(overlay, &ChartOverlay::closed, overlay, [finish] { finish(false); });
}

// ---- update row ------------------------------------------------------------------------------

class UpdateRow : public ItemRow {
public:
    // The subtitle starts empty and is filled by `refresh` once the watch delivers a state;
    // without a current scope it stays empty and no status is shown.
    explicit UpdateRow(QWidget* parent)
        : ItemRow(SettingsGlyph::systemUpdate, QStringLiteral("App updates"), QString(), secondary,
                  true, parent) {
        setObjectName(QStringLiteral("updateRow"));
        // The row itself is the context, so the update dialog opens over the settings dialog, and
        // nothing here closes the latter.
        connect(this, &QAbstractButton::clicked, this, [this] { showDesktopUpdateDialog(this); });
        if (state::ProviderScope::hasCurrent()) {
            state::ProviderScope::current().watch(desktopUpdateProvider, this,
                                                  [this](const DesktopUpdateState& s) {
                                                      // The copy is kept for `paintEvent`, which runs
                                                      // later and needs the status for the dot.
                                                      state_ = s;
                                                      refresh();
                                                  });
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        // The hover tint goes first so that the dot is not dimmed by it.
        ItemRow::paintEvent(event);
        // A finished download outranks a mere offer: with both set the dot is green, and with
        // `hasUpdate` alone it is red. With neither, no dot is drawn.
        const bool ready = state_.downloadStatus == DownloadStatus::ready;
        if (!ready && !state_.hasUpdate)
            return;
        // The 8 px dot on the icon's top-right corner, ringed in the card colour.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = appColors(this);
        const QRectF box = icon()->geometry();
        // The centre lies 2 px inside the icon's corner, so the dot of radius 4 hangs 2 px over
        // the top and right edges.
        const QPointF centre(box.right() - 2, box.top() + 2);
        p.setPen(QPen(c.cardBackground, 2));
        p.setBrush(ready ? c.positive : QColor::fromRgba(kUpdateDotRed));
        p.drawEllipse(centre, 4, 4);
    }

private:
    void refresh() {
        subtitle()->setText(desktop_settings::updateStatusLine(state_));
        const DownloadStatus status = state_.downloadStatus;
        // The colour function takes copies of the two values it needs, so it holds no reference to
        // the row. It tests in the same order as `updateStatusLine`, which keeps colour and
        // wording on the same status.
        subtitle()->setColor([status, hasUpdate = state_.hasUpdate](const AppColors& c) {
            if (status == DownloadStatus::downloading)
                return c.accent;
            if (status == DownloadStatus::ready)
                return c.positive;
            return hasUpdate ? c.accent : c.textSecondary;
        });
        // The dot is painted by the row and not by the subtitle, so changing the label would not
        // redraw it.
        update();
    }

    DesktopUpdateState state_;
};

// ---- settings dialog -------------------------------------------------------------------------

QCoro::Task<> logoutThisDevice(QPointer<QWidget> dialog) {
    // Removing the push registration is awaited before the logout starts. A failure there is
    // logged and swallowed, so it does not keep the user signed in. The dialog comes in as a
    // QPointer because it can be closed during the wait.
    try {
        co_await PushService::instance().unregister();
    } catch (...) {
        qWarning().noquote() << "[desktop_settings_dialog] swallowed";
    }
    if (!dialog)
        co_return;
    if (state::ProviderScope::hasCurrent()) {
        // The logout is not awaited, so the dialog closes without waiting for it. The task object
        // can be dropped: a QCoro coroutine starts when it is called and runs on after its Task is
        // gone. The same holds for the other tasks put in a local variable and left there.
        auto task = state::ProviderScope::current().notifier(authProvider).logout();
        Q_UNUSED(task);
    }
    if (ChartOverlay* overlay = ChartOverlay::of(dialog))
        overlay->dismiss();
}

// Asks whether the address can be opened before trying, and turns an exception into a message too.
// It is called from click handlers, and Qt does not support exceptions leaving a slot.
void openUrl(QWidget* context, const QString& address) {
    try {
        if (!platform::canOpenExternalUrl(address)) {
            toast(context, QStringLiteral("Could not open browser"), false);
            return;
        }
        platform::openExternalUrl(address);
    } catch (...) {
        toast(context, QStringLiteral("Could not open URL"), false);
    }
}

QWidget* buildSettingsContent() {
    auto* dialog = new QWidget;
    dialog->setObjectName(QStringLiteral("desktopSettingsDialog"));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 16, 20, 20);
    // With no spacing of its own the column takes its gaps from the section labels' margins and
    // the explicit `addSpacing` calls.
    column->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setSpacing(10);
    header->addWidget(new GlyphView(
        SettingsGlyph::gear, 20, [](const AppColors& c) { return c.accent; }, dialog));
    header->addWidget(label(QStringLiteral("Settings"), primary, 18, QFont::Bold, dialog), 1);
    auto* close = new CloseButton(dialog);
    // The overlay does not exist yet while the content is being built, so it is looked up when the
    // button is clicked and not captured here.
    QObject::connect(close, &QAbstractButton::clicked, dialog, [dialog] {
        if (ChartOverlay* overlay = ChartOverlay::of(dialog))
            overlay->dismiss();
    });
    header->addWidget(close);
    column->addLayout(header);
    column->addSpacing(6);

    column->addWidget(sectionLabel(QStringLiteral("Appearance"), dialog));
    column->addWidget(new AppearancePicker(dialog));

    column->addWidget(sectionLabel(QStringLiteral("Desktop"), dialog));
    auto* desktopCard = new GroupCard(dialog);
    // No chevron here, unlike the rows below: this one acts in place after a confirmation and
    // opens nothing else.
    auto* reset = new ItemRow(
        SettingsGlyph::refresh, QStringLiteral("Reset Layout"),
        QStringLiteral("Restore default panel sizes and positions"),
        [](const AppColors& c) { return c.accent; }, false, desktopCard);
    reset->setObjectName(QStringLiteral("resetLayout"));
    QObject::connect(reset, &QAbstractButton::clicked, dialog, [dialog] {
        // The answer comes after this handler has returned, and the dialog may be gone by then.
        // The QPointer turns that case into a null that the callback tests, where a raw pointer
        // would dangle.
        QPointer<QWidget> alive(dialog);
        confirm(dialog, QStringLiteral("Reset Desktop Layout?"),
                QStringLiteral("This will restore default panel widths and positions. Window "
                               "settings reset on next launch."),
                QStringLiteral("Reset"), [alive](bool confirmed) {
                    if (!confirmed || !alive)
                        return;
                    DesktopLayoutPrefs::reset();
                    toast(alive, QStringLiteral("Layout will reset on next app launch"));
                });
    });
    desktopCard->add(reset);
    column->addWidget(desktopCard);

    column->addWidget(sectionLabel(QStringLiteral("About"), dialog));
    auto* about = new GroupCard(dialog);
    // Each entry is a glyph, the row's title, and the path added to the site address. The title
    // serves as the row's object name too.
    const std::pair<SettingsGlyph, std::pair<QString, QString>> links[] = {
        {SettingsGlyph::document,
         {QStringLiteral("Terms of Service"), QStringLiteral("/terms-of-service")}},
        {SettingsGlyph::shield,
         {QStringLiteral("Privacy Policy"), QStringLiteral("/privacy-policy")}}};
    for (const auto& [glyph, link] : links) {
        auto* item = new ItemRow(glyph, link.first, QStringLiteral("Opens in browser"), secondary,
                                 true, about);
        item->setObjectName(link.first);
        // Copied out because `links` ends with this function, while the handler needs the path at
        // the time of the click.
        const QString path = link.second;
        // The site address is read at the click, so the link follows the settings in force then.
        // The paths begin with a slash, so an address ending in one would give a double slash.
        QObject::connect(item, &QAbstractButton::clicked, dialog,
                         [dialog, path] { openUrl(dialog, desktop_settings::siteUrl() + path); });
        about->add(item);
    }
    about->add(new UpdateRow(about));
    column->addWidget(about);

    column->addSpacing(18);
    auto* logout = new ChartTextButton(
        QStringLiteral("Log Out"), [](const AppColors& c) { return c.negative; }, dialog);
    logout->setObjectName(QStringLiteral("logOut"));
    logout->setMinimumHeight(44);
    logout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The outline: the negative colour at 40 %.
    auto* outline = new ui_kit::Box([](const AppColors&) { return QColor(Qt::transparent); },
                                    [](const AppColors& c) { return withOpacity(c.negative, 0.4); },
                                    10, dialog);
    // The 1 px margin keeps the button off the box's edge, so the outline stays visible around it.
    auto* outlineRow = new QVBoxLayout(outline);
    outlineRow->setContentsMargins(1, 1, 1, 1);
    outlineRow->addWidget(logout);
    QObject::connect(logout, &QAbstractButton::clicked, dialog, [dialog] {
        auto task = logoutThisDevice(QPointer<QWidget>(dialog));
        Q_UNUSED(task);
    });
    column->addWidget(outline);
    // Takes up spare height at the bottom, so the sections stay together at the top.
    column->addStretch(1);
    return dialog;
}

// ---- update dialog ---------------------------------------------------------------------------

class UpdateDialog : public QWidget {
public:
    // Lays down an empty column that `rebuild` fills. With a scope the watch triggers the
    // rebuilds; without one `rebuild` is called directly, so the dialog still has content.
    UpdateDialog() {
        setObjectName(QStringLiteral("updateDialog"));
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(kUpdateDialogSideMargin, 20, kUpdateDialogSideMargin, 18);
        column_->setSpacing(10);
        if (state::ProviderScope::hasCurrent()) {
            state::ProviderScope::current().watch(desktopUpdateProvider, this,
                                                  [this](const DesktopUpdateState& s) {
                                                      state_ = s;
                                                      rebuild();
                                                  });
        } else {
            rebuild();
        }
        // The check runs after the first frame, every time the dialog opens.
        QTimer::singleShot(0, this, [this] {
            auto task = check(QPointer<UpdateDialog>(this));
            Q_UNUSED(task);
        });
    }

private:
    // Static and working through a QPointer because the dialog may be deleted while the check is
    // awaited; in a member function `this` would then dangle. `checking_` is raised and the dialog
    // rebuilt before the wait to show the spinner, and both are repeated afterwards to take it
    // away.
    static QCoro::Task<> check(QPointer<UpdateDialog> self) {
        if (!self || !state::ProviderScope::hasCurrent())
            co_return;
        self->checking_ = true;
        self->rebuild();
        co_await state::ProviderScope::current()
            .notifier(desktopUpdateProvider)
            .triggerStartupCheck(true);
        // Must be tested again after the wait: the test at the top says nothing about a dialog
        // closed in between.
        if (!self)
            co_return;
        self->checking_ = false;
        self->rebuild();
    }

    // A start that succeeds shows nothing here. The message appears for a failed start, and then
    // only if the dialog is still there to carry it.
    static QCoro::Task<> install(QPointer<UpdateDialog> self) {
        if (!state::ProviderScope::hasCurrent())
            co_return;
        const bool started = co_await state::ProviderScope::current()
                                 .notifier(desktopUpdateProvider)
                                 .launchInstaller();
        if (!started && self)
            SnackBar::showError(self, QStringLiteral("Could not launch the installer."), 4000);
    }

    void openInstaller() {
        const QString address = desktop_settings::installerBrowserAddress(state_);
        if (!platform::openExternalUrl(address)) {
            // Just the host is put in the message, without scheme or path, so it is short enough
            // to read and type by hand.
            const QString domain = QUrl(desktop_settings::siteUrl()).host();
            SnackBar::showError(this,
                                QStringLiteral("Could not open browser — visit %1 to download the "
                                               "Windows app.")
                                    .arg(domain),
                                4000);
        }
    }

    // Gives null without a current scope, so the handlers test the result. They call this at the
    // click instead of keeping a pointer from the time the buttons were built.
    DesktopUpdateNotifier* notifier() {
        if (!state::ProviderScope::hasCurrent())
            return nullptr;
        return &state::ProviderScope::current().notifier(desktopUpdateProvider);
    }

    ChartTextButton* button(const QString& text, ui_kit::ColorOf color, bool filled,
                            std::function<void()> onClick) {
        auto* b = new ChartTextButton(text, std::move(color), this);
        // The object name is taken from the text at creation and stays when the text changes, so
        // the check button can still be found by name while its spinner shows.
        b->setObjectName(text);
        if (filled)
            b->setStyle(ChartTextButton::Style::filled);
        connect(b, &QAbstractButton::clicked, this, std::move(onClick));
        return b;
    }

    // Builds the dialog from nothing but `state_` and `checking_`, so a caller sets those first
    // and then calls this. The order of the additions is the order on screen: title, message,
    // current version, notes, progress, errors, buttons.
    void rebuild() {
        // Rebuilt whole on every change (progress included): the dialog is small. The old
        // widgets may be running a click handler, so they go later, hidden and nameless now.
        const auto retire = [](QWidget* w) {
            // `deleteLater` leaves the old widgets alive until control returns to the event loop.
            // Hiding keeps them from showing beside the new ones, and clearing the name makes a
            // search by object name find the new widget.
            w->hide();
            w->setObjectName(QString());
            w->deleteLater();
        };
        // `takeAt` gives up the layout item but leaves its widget alive as a child of the dialog,
        // so the two are disposed of separately.
        while (QLayoutItem* item = column_->takeAt(0)) {
            if (QWidget* w = item->widget())
                retire(w);
            if (QLayout* l = item->layout()) {
                // Goes one level down, which is enough for the title and button rows. A layout
                // nested deeper inside one of those would keep its widgets on screen. Layouts set
                // on a widget, as in the notes box, go with that widget.
                while (QLayoutItem* inner = l->takeAt(0)) {
                    if (QWidget* w = inner->widget())
                        retire(w);
                    delete inner;
                }
            }
            // For a nested row the item is the layout itself, which is freed here; for a widget it
            // is only the wrapper around it.
            delete item;
        }
        const DesktopUpdateState& s = state_;
        const bool ready = s.downloadStatus == DownloadStatus::ready;
        const bool downloading = s.downloadStatus == DownloadStatus::downloading;

        // The starting values stand for a failed check, the one case no branch below takes. The
        // branches test in the same order as `updateDialogTitle`, so the icon and the title
        // describe the same status; a change in one belongs in the other.
        SettingsGlyph glyph = SettingsGlyph::errorOutline;
        ui_kit::ColorOf iconColor = [](const AppColors& c) { return c.negative; };
        if (ready) {
            glyph = SettingsGlyph::checkFilled;
            iconColor = [](const AppColors& c) { return c.positive; };
        } else if (downloading) {
            glyph = SettingsGlyph::cloudDownload;
            iconColor = [](const AppColors& c) { return c.accent; };
        } else if (s.hasUpdate) {
            glyph = SettingsGlyph::systemUpdate;
            iconColor = [](const AppColors& c) { return c.accent; };
        } else if (!s.checkError) {
            glyph = SettingsGlyph::checkOutline;
            iconColor = [](const AppColors& c) { return c.positive; };
        }
        auto* titleRow = new QHBoxLayout();
        titleRow->setSpacing(10);
        titleRow->addWidget(new GlyphView(glyph, 22, iconColor, this));
        auto* title = label(desktop_settings::updateDialogTitle(s), primary, 17, QFont::Bold, this);
        title->setObjectName(QStringLiteral("updateTitle"));
        titleRow->addWidget(title, 1);
        column_->addLayout(titleRow);

        // A download that is running or finished counts as an offer even when `hasUpdate` is not
        // set, so the text below does not claim that the version is the latest.
        const bool offered = s.hasUpdate || ready || downloading;
        // A check that failed knows nothing about the latest version: its reason stands where
        // the verdict would.
        const bool checkFailed = s.checkError && !offered;
        // `checkFailed` already means that `checkError` holds a value, so it can be dereferenced
        // here. An offer without a known version shows a dash in its place.
        auto* body = label(checkFailed ? *s.checkError
                           : offered   ? QStringLiteral("Brenvox %1 is available.")
                                           .arg(s.latestVersion.value_or(QStringLiteral("—")))
                                     : QStringLiteral("You are running the latest version."),
                           primary, 14, QFont::Normal, this);
        body->setObjectName(QStringLiteral("updateBody"));
        body->setWordWrap(true);
        column_->addWidget(body);
        column_->addWidget(label(QStringLiteral("Current: ") + s.currentVersion, secondary, 12,
                                 QFont::Normal, this));
        // Notes made only of white space are treated as missing, which avoids an empty bordered
        // box.
        if ((s.hasUpdate || ready) && s.notes && !s.notes->trimmed().isEmpty()) {
            auto* box = new ui_kit::Box(
                [](const AppColors& c) { return withOpacity(c.pageBackground, 0.4); },
                [](const AppColors& c) { return c.border; }, 8, this);
            auto* boxColumn = new QVBoxLayout(box);
            boxColumn->setContentsMargins(12, 10, 12, 10);
            auto* notes = label(*s.notes, secondary, 12, QFont::Normal, box);
            notes->setWordWrap(true);
            boxColumn->addWidget(notes);
            column_->addWidget(box);
        }
        if (downloading) {
            auto* bar = new ProgressBar(s.downloadProgress, this);
            column_->addWidget(bar);
            column_->addWidget(
                label(QStringLiteral("%1%").arg(std::lround(s.downloadProgress * 100)), secondary,
                      12, QFont::Normal, this));
        }
        if (s.downloadStatus == DownloadStatus::error && s.downloadError) {
            auto* error = label(
                QStringLiteral("Download error: ") + *s.downloadError,
                [](const AppColors& c) { return c.negative; }, 12, QFont::Normal, this);
            error->setWordWrap(true);
            column_->addWidget(error);
        }
        // With `checkError` set and `checkFailed` false something is on offer, and the last two
        // tests rule out `hasUpdate` and `ready`. What remains is a running download without
        // `hasUpdate`: the check's error then appears under the progress.
        if (s.checkError && !checkFailed && !s.hasUpdate && !ready) {
            auto* error = label(*s.checkError, secondary, 12, QFont::Normal, this);
            error->setWordWrap(true);
            column_->addWidget(error);
        }

        // The browser link goes first; the buttons of the state follow at the right end.
        auto* browser = button(QStringLiteral("Download in browser"), secondary, false,
                               [this] { openInstaller(); });
        // The buttons are collected first and laid out at the end, because the choice between one
        // line and two needs the width of them all. The order of appending is their order from
        // left to right.
        QList<QWidget*> trailing;
        const auto accent = [](const AppColors& c) { return c.accent; };
        if (!s.hasUpdate && !ready && !downloading) {
            auto* checkNow = button(QStringLiteral("Check now"), accent, false, [this] {
                auto task = check(QPointer<UpdateDialog>(this));
                Q_UNUSED(task);
            });
            // Disabling the button while a check runs keeps a second one from being started from
            // here.
            checkNow->setEnabled(!checking_);
            if (checking_) {
                // Keeps its width while the spinner stands in for the text, so the row holds still.
                checkNow->setFixedSize(checkNow->sizeHint());
                checkNow->setText(QString());
                auto* spinner = new Spinner(14, 1.6, checkNow);
                spinner->setObjectName(QStringLiteral("checkSpinner"));
                auto* centre = new QHBoxLayout(checkNow);
                centre->setContentsMargins(0, 0, 0, 0);
                centre->addWidget(spinner, 0, Qt::AlignCenter);
            }
            trailing.append(checkNow);
        }
        // Only closes the dialog and changes nothing in the update state, so the settings row goes
        // on showing the offer.
        const auto later = [this] {
            if (ChartOverlay* overlay = ChartOverlay::of(this))
                overlay->dismiss();
        };
        // Where the released installer cannot run, fetching it can only fail: the browser link
        // is the one way to the update offered.
        const bool installs = platform::InstallerLauncher::instance().canRunInstaller();
        if (s.hasUpdate && !downloading && !ready && !s.mandatory)
            trailing.append(button(QStringLiteral("Later"), secondary, false, later));
        if (installs && s.hasUpdate && !downloading && !ready) {
            trailing.append(button(QStringLiteral("Download"), accent, true, [this] {
                // Starting the download changes nothing in the dialog directly; its status and
                // progress arrive through the watch, which rebuilds these buttons.
                if (auto* n = notifier()) {
                    auto task = n->startDownload();
                    Q_UNUSED(task);
                }
            }));
        }
        if (downloading) {
            trailing.append(button(
                QStringLiteral("Cancel"), [](const AppColors& c) { return c.negative; }, false,
                [this] {
                    if (auto* n = notifier())
                        n->cancelDownload();
                }));
        }
        // The same button as for an offer, repeated for a finished download so that it stands to
        // the left of the install button. A mandatory update gets it in neither case.
        if (ready && !s.mandatory)
            trailing.append(button(QStringLiteral("Later"), secondary, false, later));
        if (installs && ready) {
            trailing.append(button(
                QStringLiteral("Install now"), [](const AppColors& c) { return c.positive; }, true,
                [this] {
                    auto task = install(QPointer<UpdateDialog>(this));
                    Q_UNUSED(task);
                }));
        }
        if (installs && s.downloadStatus == DownloadStatus::error) {
            trailing.append(button(QStringLiteral("Retry"), accent, true, [this] {
                if (auto* n = notifier()) {
                    auto task = n->startDownload();
                    Q_UNUSED(task);
                }
            }));
        }
        column_->addSpacing(4);
        constexpr int spacing = 6;
        // Adds the link's width and, for each further button, its width plus one gap. With widths
        // of 150 for the link and 60, 90 and 70 for three buttons, that is 150 + 66 + 96 + 76 =
        // 388, more than the 376 available, so the link moves down; without the last button it is
        // 312 and fits.
        int wanted = browser->sizeHint().width();
        for (QWidget* w : trailing)
            wanted += spacing + w->sizeHint().width();
        auto* actions = new QHBoxLayout();
        actions->setSpacing(spacing);
        // Too many for one line at the dialog's width (a failed download with an update on
        // offer): the link takes a line of its own under the buttons, which keep their order.
        const bool oneLine = wanted <= kUpdateDialogWidth - 2 * kUpdateDialogSideMargin;
        if (oneLine)
            actions->addWidget(browser);
        // The stretch stands before the buttons in both arrangements, so they stay at the right
        // end whether or not the link precedes them.
        actions->addStretch(1);
        for (QWidget* w : trailing)
            actions->addWidget(w);
        column_->addLayout(actions);
        if (!oneLine) {
            auto* linkRow = new QHBoxLayout();
            linkRow->addWidget(browser);
            linkRow->addStretch(1);
            column_->addLayout(linkRow);
        }
    }

    // The download's progress: 6 px, filled in the accent colour on the page background at 50 %.
    class ProgressBar : public QWidget {
    public:
        // Clamped so that the fill cannot run past the track or get a negative width. The value is
        // fixed for the bar's life, since each change of progress rebuilds the dialog with a new
        // bar.
        ProgressBar(double value, QWidget* parent)
            : QWidget(parent)
            , value_(std::clamp(value, 0.0, 1.0)) {
            setFixedHeight(6);
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const AppColors& c = appColors(this);
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(c.pageBackground, 0.5));
            p.drawRoundedRect(QRectF(rect()), 3, 3);
            p.setBrush(c.accent);
            // Drawn over the track, from the left edge: at 376 px and a value of 0.25 the fill is
            // 94 px wide. The radius of 3 is half the height, which rounds the ends fully.
            p.drawRoundedRect(QRectF(0, 0, width() * value_, height()), 3, 3);
        }

    private:
        double value_;
    };

    QVBoxLayout* column_;
    DesktopUpdateState state_;
    // Belongs to this dialog and not to the provider's state. It is set while `check` awaits its
    // result, and a rebuild caused by the watch in that time keeps the spinner because of it.
    bool checking_ = false;
};

} // namespace

namespace desktop_settings {

// Several conditions can hold together, so the order decides: a running or finished download goes
// before the offer, and the offer before a failed check. A failed download has no line of its own
// and falls through to the later tests. The last return is reached only with `checkError` set.
QString updateStatusLine(const DesktopUpdateState& s) {
    if (s.downloadStatus == DownloadStatus::downloading)
        return QStringLiteral("Downloading %1%").arg(std::lround(s.downloadProgress * 100));
    if (s.downloadStatus == DownloadStatus::ready)
        return QStringLiteral("Ready to install — tap to apply");
    if (s.hasUpdate)
        return QStringLiteral("New version %1 available").arg(s.latestVersion.value_or(QString()));
    if (!s.checkError)
        return QStringLiteral("Version %1 · up to date").arg(s.currentVersion);
    return QStringLiteral("Couldn't check: ") + *s.checkError;
}

// Uses the same order of tests as `updateStatusLine`, so the row and the dialog's title speak of
// the same status.
QString updateDialogTitle(const DesktopUpdateState& s) {
    if (s.downloadStatus == DownloadStatus::ready)
        return QStringLiteral("Update ready to install");
    if (s.downloadStatus == DownloadStatus::downloading)
        return QStringLiteral("Downloading update…");
    if (s.hasUpdate)
        return QStringLiteral("Update available");
    if (!s.checkError)
        return QStringLiteral("You are up to date");
    return QStringLiteral("Couldn't check for updates");
}

// Prefers the address that came with the update, but only if it is not empty and the update
// service accepts it. Otherwise it falls back to the installer's fixed path on the backend's host.
QString installerBrowserAddress(const DesktopUpdateState& s) {
    if (s.downloadUrl && !s.downloadUrl->isEmpty() &&
        UpdateService::isAllowedAddress(QUrl(*s.downloadUrl, QUrl::StrictMode)))
        return *s.downloadUrl;
    QUrl base(platform::BackendSettings::current().baseUrl);
    // `setPath` replaces the whole path and the next two calls drop the query and the fragment, so
    // a base ending in "/api/v1?x=1" leaves only its scheme, host and port, plus any user part.
    base.setPath(QStringLiteral("/win/Brenvox-Setup.exe"));
    base.setQuery(QString());
    base.setFragment(QString());
    return base.toString();
}

QString siteUrl() {
    return platform::BackendSettings::current().webSiteUrl;
}

} // namespace desktop_settings

// Returns the content and not the overlay, which can be reached from it through
// `ChartOverlay::of`. The user can close the dialog at any time, so a caller that keeps the
// pointer should hold it in a QPointer.
QWidget* showDesktopSettingsDialog(QWidget* context) {
    QWidget* content = buildSettingsContent();
    new ChartOverlay(context, content, {ChartOverlay::Placement::centred, 640, kSettingsBarrier});
    return content;
}

// Each call makes a new dialog, which starts its own check. The overlay gets the same width
// constant that `rebuild` uses to fit the buttons, so the two must stay tied together.
QWidget* showDesktopUpdateDialog(QWidget* context) {
    auto* content = new UpdateDialog;
    new ChartOverlay(context, content,
                     {ChartOverlay::Placement::centred, kUpdateDialogWidth, kUpdateBarrier});
    return content;
}
