/*
 * Builds the dark and light themes, turns a theme into a Qt palette and puts it in force for the
 * whole program. A theme passes through apply, which stores it, publishes its colours through
 * AppColors, sets the palette of the QWidget class and then emits changed(). The single AppTheme
 * object also filters the application's events, so that a platform palette change does not
 * displace the theme. installStyle is separate from this path and sets the style and base font on
 * which font() builds.
 */
#include "app/app_theme.h"

#include "app/reading_direction.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

ThemeData ThemeData::lerp(const ThemeData& other, double t) const {
    ThemeData out;
    // Brightness cannot be blended, so it jumps: t = 0.49 still has this theme's flag, t = 0.5
    // already the other's.
    out.dark = t < 0.5 ? dark : other.dark;
    out.colors = colors.lerp(&other.colors, t);
    out.primary = lerpColor(primary, other.primary, t);
    out.appBarBackground = lerpColor(appBarBackground, other.appBarBackground, t);
    out.appBarForeground = lerpColor(appBarForeground, other.appBarForeground, t);
    out.snackBarBackground = lerpColor(snackBarBackground, other.snackBarBackground, t);
    out.snackBarText = lerpColor(snackBarText, other.snackBarText, t);
    return out;
}

ThemeData AppTheme::darkTheme() {
    ThemeData t;
    t.dark = true;
    t.colors = AppColors::dark();
    t.primary = QColor::fromRgba(0xFF4A2DB6);
    t.appBarBackground = t.colors.cardBackground;
    t.appBarForeground = QColor::fromRgba(0xFFFFFFFF);
    t.snackBarBackground = QColor::fromRgba(0xFF2E2E33);
    t.snackBarText = QColor::fromRgba(0xFFFFFFFF);
    return t;
}

ThemeData AppTheme::lightTheme() {
    ThemeData t;
    t.dark = false;
    t.colors = AppColors::light();
    t.primary = QColor::fromRgba(0xFF290880);
    t.appBarBackground = QColor::fromRgba(0xFFFFFFFF);
    t.appBarForeground = QColor::fromRgba(0xFF1A1A2E);
    t.snackBarBackground = QColor::fromRgba(0xFF313033);
    t.snackBarText = QColor::fromRgba(0xFFF4EFF4);
    return t;
}

AppTheme& AppTheme::instance() {
    static AppTheme* theme = new AppTheme();
    return *theme;
}

AppTheme::AppTheme()
    : current_(darkTheme()) {
    // The constructor runs once, so the application object must exist before the first instance()
    // call. Otherwise there is neither a parent nor an event filter, and later calls do not add
    // them. With a parent, the theme is deleted together with the application.
    if (qApp) {
        setParent(qApp);
        qApp->installEventFilter(this);
    }
}

bool AppTheme::eventFilter(QObject* watched, QEvent* event) {
    // A change of the platform's palette drops the palettes set per widget class; the theme
    // in force is put back (only then, so that applying it does not loop).
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
        const QPalette wanted = paletteFor(current_);
        const QPalette now = QApplication::palette("QWidget");
        // Two roles stand for the whole palette here. Once the theme is back they match, so a
        // further palette event changes nothing and the chain ends.
        if (now.color(QPalette::Window) != wanted.color(QPalette::Window) ||
            now.color(QPalette::WindowText) != wanted.color(QPalette::WindowText))
            QApplication::setPalette(wanted, "QWidget");
    }
    // The event is only observed; returning false lets the application handle it as usual.
    return false;
}

QPalette AppTheme::paletteFor(const ThemeData& theme) {
    const AppColors& c = theme.colors;
    // Follows the brightness flag, so during a blend this text switches half-way, while the roles
    // taken from textPrimary fade gradually.
    const QColor text = theme.dark ? QColor(Qt::white) : c.textPrimary;
    QPalette p;
    // All three groups first get the same colours, so no role set here falls back to a default in
    // inactive or disabled widgets.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, c.pageBackground);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, c.inputFill);
        p.setColor(group, QPalette::AlternateBase, c.raisedBackground);
        p.setColor(group, QPalette::ToolTipBase, c.cardBackground);
        p.setColor(group, QPalette::ToolTipText, c.textPrimary);
        p.setColor(group, QPalette::PlaceholderText, withOpacity(c.textSecondary, 0.6));
        p.setColor(group, QPalette::Text, c.textPrimary);
        p.setColor(group, QPalette::Button, c.raisedBackground);
        p.setColor(group, QPalette::ButtonText, c.textPrimary);
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::Light, c.raisedBackground.lighter(130));
        p.setColor(group, QPalette::Midlight, c.raisedBackground);
        p.setColor(group, QPalette::Mid, c.border);
        p.setColor(group, QPalette::Dark, c.border.darker(130));
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0, theme.dark ? 160 : 60));
        p.setColor(group, QPalette::Highlight, theme.primary);
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::Link, c.info);
        p.setColor(group, QPalette::LinkVisited, c.info);
    }
    // Must come after the loop, which would otherwise overwrite these with the full-strength
    // colours. Disabled text gets alpha 128, from 0.5 of 255.
    const QColor disabledText = withOpacity(c.textSecondary, 0.5);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, withOpacity(theme.primary, 0.5));
    return p;
}

void AppTheme::apply(const ThemeData& theme) {
    // The state is stored before the palette is set, because setting it sends change events to
    // widgets, whose handlers may read AppColors::current() at once. changed() comes last, so its
    // listeners find theme, colours and palette already in agreement.
    current_ = theme;
    AppColors::setCurrent(theme.colors, theme.dark);
    QApplication::setPalette(paletteFor(theme), "QWidget");
    emit changed();
}

void AppTheme::installStyle() {
    // The factory returns null for a style it does not have; the style in use then stays.
    // QApplication takes ownership of the new one.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QFont font = QApplication::font();
    font.setPixelSize(14);
    QApplication::setFont(font);
    app::followReadingDirection();
}

QFont AppTheme::font(int pixelSize, QFont::Weight weight, qreal letterSpacing) {
    QFont f = QApplication::font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    // Zero means leave alone: any spacing of the application font is kept. Other values are extra
    // pixels between letters, and may be negative.
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}
