/*
 * Draws the small themed controls of the wallet pages: buttons, badges, chips, notices, a combo
 * box and a text field frame. The buttons, the badge and the chip keep a colour function instead
 * of a colour and call it with the current AppColors on each paint, so a theme change needs no
 * more than a repaint. The combo box and the field also depend on styling applied ahead of
 * painting, which they apply again when the theme changes. Where an icon or arrow sits to one side
 * of the text, the paint code mirrors it by hand for right-to-left layouts.
 */
#include "screens/wallet/withdrawal_widgets.h"

#include "app/app_theme.h"
#include "widgets/themed_label.h"
#include "widgets/ui_kit.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace wallet {

namespace {

void wdFollowTheme(QWidget* widget) {
    // The widget is the connection's context object, so the connection ends with it. qOverload
    // picks the update() without arguments from its overloads.
    QObject::connect(&AppTheme::instance(), &AppTheme::changed, widget,
                     qOverload<>(&QWidget::update));
}

} // namespace

QFont monospaceFont(int px, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The hint matters when the system's fixed font can't be matched: the substitute should then
    // be monospaced too.
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(px);
    font.setWeight(weight);
    return font;
}

// --- TextIconButton --------------------------------------------------------------------------

TextIconButton::TextIconButton(Glyph glyph, const QString& text, ui_kit::ColorOf color, bool bold,
                               QWidget* parent)
    : QAbstractButton(parent)
    , glyph_(glyph)
    , color_(std::move(color)) {
    setText(text);
    setFont(AppTheme::font(13, bold ? QFont::Bold : QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    // Without a focus policy, a tap leaves the keyboard focus where it was, for instance in a text
    // field; the button can't be reached with Tab either.
    setFocusPolicy(Qt::NoFocus);
    wdFollowTheme(this);
}

QSize TextIconButton::sizeHint() const {
    const QFontMetrics fm(font());
    // Margin, icon, gap, text and margin; paintEvent uses the same 16 and 6, so the numbers must
    // change in both places. A text 50 pixels wide gives 96 by 36.
    return {12 + 16 + 6 + fm.horizontalAdvance(text()) + 12, 36};
}

void TextIconButton::paintEvent(QPaintEvent*) {
    const QColor color = color_(AppColors::current());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        p.fillPath(
            [&] {
                QPainterPath path;
                path.addRoundedRect(QRectF(rect()).adjusted(1, 2, -1, -2), 8, 8);
                return path;
            }(),
            withOpacity(color, 0.12));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QFontMetrics fm(font());
    const int textWidth = fm.horizontalAdvance(text());
    const int total = 16 + 6 + textWidth;
    // Icon and text are centred as one block, also when the button is wider than its hint. At 96
    // pixels with a 50-pixel text the block is 72 wide and starts at 12: left to right the icon is
    // at 12 and the text at 34, right to left the text is at 12 and the icon at 68.
    const int left = (width() - total) / 2;
    const QRectF icon(rtl ? left + textWidth + 6 : left, (height() - 16) / 2.0, 16, 16);
    paintGlyph(p, glyph_, icon, color);
    p.setPen(color);
    p.setFont(font());
    const QRect label(rtl ? left : left + 22, 0, textWidth + 1, height());
    p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, text());
}

// --- GlyphButton -----------------------------------------------------------------------------

GlyphButton::GlyphButton(Glyph glyph, int iconSize, int size, ui_kit::ColorOf color,
                         QWidget* parent)
    : QAbstractButton(parent)
    , glyph_(glyph)
    , iconSize_(iconSize)
    , color_(std::move(color)) {
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    wdFollowTheme(this);
}

void GlyphButton::paintEvent(QPaintEvent*) {
    const QColor color = color_(AppColors::current());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(color, 0.12));
        p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
    // Dividing by 2.0 keeps the icon exactly centred when the difference is odd: 19 in 36 starts
    // at 8.5.
    const QRectF box((width() - iconSize_) / 2.0, (height() - iconSize_) / 2.0, iconSize_,
                     iconSize_);
    paintGlyph(p, glyph_, box, color);
}

// --- TintBadge -------------------------------------------------------------------------------

TintBadge::TintBadge(const QString& text, ui_kit::ColorOf color, const QFont& font, QWidget* parent)
    : QLabel(text, parent)
    , color_(std::move(color)) {
    // paintEvent draws the text as plain characters, so QLabel must measure it that way too; by
    // default it would treat text that looks like markup as rich text and report another size.
    setTextFormat(Qt::PlainText);
    setFont(font);
    // These margins enter the label's size hint and so leave room around the text; the painting
    // itself centres the text in the full rectangle.
    setContentsMargins(6, 2, 6, 2);
    connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

QColor TintBadge::color() const {
    return color_(AppColors::current());
}

// Painted here rather than through the palette, which the theme resets.
void TintBadge::paintEvent(QPaintEvent*) {
    const QColor shown = color();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(shown, 0.15));
    p.drawRoundedRect(QRectF(rect()), 4, 4);
    // The base class's paintEvent is not called, so the text has to be drawn here as well.
    p.setPen(shown);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

// --- StatusChip ------------------------------------------------------------------------------

StatusChip::StatusChip(Glyph glyph, const QString& text, ui_kit::ColorOf color, QWidget* parent)
    : QWidget(parent)
    , glyph_(glyph)
    , text_(text)
    , color_(std::move(color)) {
    setFont(AppTheme::font(11, QFont::Bold));
    // Layouts keep the chip at its size hint, so the tint hugs the text instead of stretching
    // across a row.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The text is only painted, so a screen reader would find nothing to read without this name.
    setAccessibleName(text);
    wdFollowTheme(this);
}

QColor StatusChip::color() const {
    return color_(AppColors::current());
}

QSize StatusChip::sizeHint() const {
    const QFontMetrics fm(font());
    // Inset, icon, gap, text and end inset. The first three add up to the 26 at which paintEvent
    // starts the label, and the 10 is the space it leaves at the other end.
    return {8 + 14 + 4 + fm.horizontalAdvance(text_) + 10, 24};
}

void StatusChip::paintEvent(QPaintEvent*) {
    const QColor color = this->color();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(withOpacity(color, 0.15));
    p.setPen(QPen(withOpacity(color, 0.4), 1));
    // The half-pixel inset puts the one-pixel outline on whole pixels and inside the widget. The
    // radius of 12 is half the height of 24, which rounds the ends fully.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF icon(rtl ? width() - 8 - 14 : 8, (height() - 14) / 2.0, 14, 14);
    paintGlyph(p, glyph_, icon, color);
    p.setPen(color);
    p.setFont(font());
    const QRect label =
        rtl ? QRect(10, 0, width() - 10 - 26, height()) : QRect(26, 0, width() - 26 - 10, height());
    p.drawText(label, Qt::AlignVCenter | Qt::AlignLeading, text_);
}

// --- Notice ----------------------------------------------------------------------------------

QWidget* tintedNotice(Glyph glyph, const QString& text, ui_kit::ColorOf color,
                      ui_kit::ColorOf textColor, qreal fillOpacity, qreal outlineOpacity,
                      QWidget* parent) {
    // The box keeps these functions after the call returns, so they capture the colour and
    // opacities by value. An outline opacity of 0 or less gives a transparent outline.
    auto* box = new ui_kit::Box(
        [color, fillOpacity](const AppColors& c) { return withOpacity(color(c), fillOpacity); },
        [color, outlineOpacity](const AppColors& c) {
            return outlineOpacity > 0 ? withOpacity(color(c), outlineOpacity)
                                      : QColor(Qt::transparent);
        },
        10, parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    // Aligned to the top so the icon stays beside the first line when the text wraps.
    row->addWidget(new IconView(glyph, 18, color, box), 0, Qt::AlignTop);
    // Only textColor is moved: color is copied into both functions above and handed to the icon as
    // well.
    auto* label = new ThemedLabel(text, std::move(textColor), AppTheme::font(12), box);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return box;
}

// --- ThemedComboBox --------------------------------------------------------------------------

ThemedComboBox::ThemedComboBox(QWidget* parent)
    : QComboBox(parent) {
    setFixedHeight(48);
    setFont(AppTheme::font(14));
    // The width hint follows the minimum length of 8 characters, not the longest entry, so a long
    // entry doesn't widen the page around it.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
    restyle();
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { restyle(); });
}

void ThemedComboBox::restyle() {
    const AppColors& c = AppColors::current();
    // A style sheet holds colours as fixed text, so it must be built again after each theme
    // change. HexArgb keeps the alpha of the translucent colours; plain name() writes only red,
    // green and blue.
    setStyleSheet(QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3; "
                                 "border-radius: 12px; padding: 0 36px 0 14px; }"
                                 "QComboBox:focus { border-color: %4; }"
                                 "QComboBox::drop-down { border: none; width: 32px; }"
                                 "QComboBox QAbstractItemView { background: %5; color: %2; "
                                 "selection-background-color: %6; }")
                      .arg(c.inputFill.name(QColor::HexArgb), c.textPrimary.name(),
                           c.inputBorder.name(QColor::HexArgb), c.accent.name(),
                           c.raisedBackground.name(),
                           withOpacity(c.accent, 0.25).name(QColor::HexArgb)));
}

void ThemedComboBox::paintEvent(QPaintEvent* event) {
    // The base class paints first, since its background would cover the arrow otherwise.
    QComboBox::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(
        QPen(AppColors::current().textSecondary, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // 18 pixels from the edge is the middle of the 36 pixels of padding that the style sheet keeps
    // free of text on the right.
    const QPointF c(rtl ? 18 : width() - 18, height() / 2.0);
    p.drawPolyline(QPolygonF{c + QPointF(-4, -2), c + QPointF(0, 2), c + QPointF(4, -2)});
}

// --- OutlinedField ---------------------------------------------------------------------------

OutlinedField::OutlinedField(QLineEdit* edit, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
    , edit_(edit) {
    auto* row = new QHBoxLayout(this);
    // A trailing widget sits closer to the edge, 4 pixels instead of 14. It may be null; the edit
    // may not, as it is used unconditionally.
    row->setContentsMargins(14, 4, trailing ? 4 : 14, 4);
    row->setSpacing(4);
    // The field becomes the parent and so deletes the edit with itself. The edit's own frame is
    // turned off because paintEvent draws one around the whole row.
    edit_->setParent(this);
    edit_->setFrame(false);
    edit_->setMinimumHeight(40);
    // Focus goes to the edit, not to this widget, so the filter is how the field learns when its
    // border must change.
    edit_->installEventFilter(this);
    ui_kit::styleFieldEdit(edit_, 0.6);
    row->addWidget(edit_, 1);
    if (trailing) {
        trailing->setParent(this);
        row->addWidget(trailing);
    }
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] {
        // update() alone would refresh only the box; the edit's own styling has to be applied
        // again for the new theme.
        ui_kit::styleFieldEdit(edit_, 0.6);
        update();
    });
}

void OutlinedField::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    const bool focused = edit_->hasFocus();
    ui_kit::paintFieldBox(p, QRectF(rect()), focused, focused ? c.accent : c.inputBorder,
                          c.inputFill, 12);
}

bool OutlinedField::eventFilter(QObject* watched, QEvent* event) {
    // update() only schedules a paint, and paintEvent then asks the edit for its focus. The event
    // is not consumed here, so the edit still handles it.
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

} // namespace wallet
