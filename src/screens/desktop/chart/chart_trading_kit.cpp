/*
 * Reads loosely typed JSON records, draws small vector icons, and implements a pop-up menu and a
 * push button. The record readers take the first present key and hand its value to one converter,
 * so an absent value and an unreadable one both come back empty. An icon is drawn by the glyph
 * painter into a transparent pixmap, ready to be passed to a menu item. A menu is filled first and
 * then opened; picking an item closes it and emits the item's value. The button measures and
 * paints its own text and leaves the busy state to a child spinner laid over its centre.
 */
#include "screens/desktop/chart/chart_trading_kit.h"

#include "app/app_colors.h"
#include "services/json_util.h"
#include "widgets/line_icons.h"
#include "widgets/spinner.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidgetAction>

namespace chart::trading {

std::optional<double> asDouble(const QJsonValue& value) {
    if (!::json::isPresent(value))
        return std::nullopt;
    return ::json::toNumber(value);
}

// The first present key decides alone: when its value does not read as a number the result is
// empty, and later keys are not tried.
std::optional<double> numberAt(const QJsonObject& record, const QStringList& keys) {
    const auto value = ::json::firstPresent(record, keys);
    return value ? asDouble(*value) : std::nullopt;
}

std::optional<double> priceAt(const QJsonObject& record, const QStringList& keys) {
    const auto value = ::json::firstPresent(record, keys);
    return value ? ::json::toPrice(*value) : std::nullopt;
}

std::optional<QString> textAt(const QJsonObject& record, const QStringList& keys) {
    const auto value = ::json::firstPresent(record, keys);
    return value ? ::json::toText(*value) : std::nullopt;
}

QString symbolOf(const QJsonObject& record) {
    static const QString key = QStringLiteral("symbol");
    // Given as text, the usual case, without building a list of keys: the charts read the symbol
    // of every record of every list.
    const QJsonValue value = record.value(key);
    if (value.isString())
        return value.toString().toUpper();
    // Reached when the symbol is missing or is not a JSON string. A missing one ends as "", so
    // callers get a plain string in either case.
    return textAt(record, {key}).value_or(QString()).toUpper();
}

QString lotsText(double lots) {
    // Fixed notation rounded to two decimals, with a point whatever the locale: 0.1 gives "0.10",
    // 1.256 gives "1.26", and 0.004 shows as "0.00".
    return QString::number(lots, 'f', 2);
}

// --- Icons -----------------------------------------------------------------------------------

void paintTradingGlyph(QPainter& p, const QRectF& box, TradingGlyph glyph, const QColor& color) {
    // All glyphs below share one coordinate space, with points between 2 and 22 whatever the size
    // of the box. The outline glyphs set no colour themselves, so theirs comes from what is passed
    // here.
    const line_icons::IconGrid grid(p, box, color, 2);
    switch (glyph) {
    case TradingGlyph::edit: {
        QPainterPath path;
        path.moveTo(4, 20);
        path.lineTo(4.5, 16);
        path.lineTo(16, 4.5);
        path.lineTo(19.5, 8);
        path.lineTo(8, 19.5);
        path.closeSubpath();
        p.drawPath(path);
        // Parallel to the pencil's blunt end, both running by (3.5, 3.5), so it marks off a band
        // there.
        p.drawLine(QPointF(13.5, 7), QPointF(17, 10.5));
        break;
    }
    case TradingGlyph::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case TradingGlyph::arrowUp:
        p.drawLine(QPointF(12, 20), QPointF(12, 5));
        // The middle point repeats the end of the shaft, (12, 5), so head and shaft meet;
        // arrowDown does the same at (12, 19).
        p.drawPolyline(QPolygonF({QPointF(6, 11), QPointF(12, 5), QPointF(18, 11)}));
        break;
    case TradingGlyph::arrowDown:
        p.drawLine(QPointF(12, 4), QPointF(12, 19));
        p.drawPolyline(QPolygonF({QPointF(6, 13), QPointF(12, 19), QPointF(18, 13)}));
        break;
    case TradingGlyph::bell: {
        QPainterPath path;
        path.moveTo(5, 17);
        path.lineTo(19, 17);
        path.lineTo(17.5, 15);
        path.lineTo(17.5, 10.5);
        // The ellipse is centred on (12, 10.5), so angle 0 is (17.5, 10.5), where the last line
        // ended. The half turn runs over the top at y = 4 to (6.5, 10.5). Changing the rectangle
        // alone would add a connecting stroke.
        path.arcTo(QRectF(6.5, 4, 11, 13), 0, 180);
        path.lineTo(6.5, 15);
        path.closeSubpath();
        // Fills the body, and the clapper too, since the brush stays set for the ellipse.
        p.setBrush(color);
        p.drawPath(path);
        p.drawEllipse(QPointF(12, 20), 1.3, 1.3);
        break;
    }
    case TradingGlyph::bin:
        p.drawLine(QPointF(4, 7), QPointF(20, 7));
        p.drawPolyline(QPolygonF({QPointF(9, 7), QPointF(9, 4), QPointF(15, 4), QPointF(15, 7)}));
        p.drawPolygon(QPolygonF({QPointF(6, 7), QPointF(7, 20), QPointF(17, 20), QPointF(18, 7)}));
        p.drawLine(QPointF(10, 11), QPointF(10, 16));
        p.drawLine(QPointF(14, 11), QPointF(14, 16));
        break;
    case TradingGlyph::lightning:
        p.setBrush(color);
        p.drawPolygon(QPolygonF({QPointF(13, 2), QPointF(5, 13), QPointF(11, 13), QPointF(10, 22),
                                 QPointF(19, 10), QPointF(13, 10)}));
        break;
    case TradingGlyph::undo: {
        QPainterPath path;
        path.moveTo(8, 9);
        path.lineTo(14, 9);
        // Starts at the top of the ellipse, (14, 9), where the line ended. The negative sweep goes
        // clockwise through (20, 14) to (14, 19), from which the next line runs left.
        path.arcTo(QRectF(8, 9, 12, 10), 90, -180);
        path.lineTo(7, 19);
        p.drawPath(path);
        p.drawPolyline(QPolygonF({QPointF(11, 5), QPointF(7, 9), QPointF(11, 13)}));
        break;
    }
    case TradingGlyph::chart:
        p.drawPolyline(QPolygonF({QPointF(4, 4), QPointF(4, 20), QPointF(20, 20)}));
        p.drawPolyline(
            QPolygonF({QPointF(7, 15), QPointF(11, 11), QPointF(14, 14), QPointF(19, 8)}));
        break;
    case TradingGlyph::editNote:
        p.drawLine(QPointF(4, 7), QPointF(14, 7));
        p.drawLine(QPointF(4, 11), QPointF(14, 11));
        // Shorter than the two lines above, leaving room for the pencil in the lower right corner.
        p.drawLine(QPointF(4, 15), QPointF(9, 15));
        p.drawPolygon(QPolygonF({QPointF(12, 20), QPointF(12.5, 17.5), QPointF(19, 11),
                                 QPointF(21, 13), QPointF(14.5, 19.5)}));
        break;
    }
}

QIcon tradingIcon(TradingGlyph glyph, const QColor& color) {
    QPixmap pixmap(48, 48);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintTradingGlyph(painter, QRectF(0, 0, 48, 48), glyph, color);
    // Painting has to be finished before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

// --- Menu ------------------------------------------------------------------------------------

namespace {

// Starts from the dark palette, and the themed look replaces all four colours. The theme is read
// once, when the menu is built, so a later theme change does not restyle that menu.
QString menuStyle(ChartPopupMenu::Look look) {
    QColor surface(0xFF1E222D);
    QColor text(0xFFE6E6E6);
    QColor hover(0xFF2A2E39);
    QColor line(0xFF363A45);
    if (look == ChartPopupMenu::Look::themed) {
        const AppColors& c = AppColors::current();
        surface = c.cardBackground;
        text = c.textPrimary;
        hover = c.raisedBackground;
        line = c.border;
    }
    // The arguments fill %1 to %5 in order: surface, text, hover, line, and faded text for
    // disabled items. HexArgb writes the alpha as well; without it the 0.38 opacity would be lost.
    return QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %4;"
                          " border-radius: 6px; padding: 4px 0; }"
                          "QMenu::item { padding: 7px 18px 7px 10px; font-size: 13px; }"
                          "QMenu::item:selected { background: %3; }"
                          "QMenu::item:disabled { color: %5; }"
                          "QMenu::separator { height: 1px; background: %4; margin: 4px 0; }")
        .arg(surface.name(QColor::HexArgb), text.name(QColor::HexArgb), hover.name(QColor::HexArgb),
             line.name(QColor::HexArgb), ::withOpacity(text, 0.38).name(QColor::HexArgb));
}

} // namespace

ChartPopupMenu::ChartPopupMenu(Look look, QWidget* parent)
    : QMenu(parent) {
    // The menu must therefore be created with new. The actions it hands out belong to it and must
    // not be used after it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(menuStyle(look));
}

void ChartPopupMenu::addHeader(const QString& text) {
    header_ = text;
    auto* label = new QLabel(text, this);
    // Markup in the text is shown literally instead of being interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(12, 4, 12, 4);
    label->setStyleSheet(QStringLiteral("color: #8A8F98; font-size: 11px;"));
    auto* action = new QWidgetAction(this);
    // The action takes ownership of the label.
    action->setDefaultWidget(label);
    action->setEnabled(false);
    addAction(action);
}

QAction* ChartPopupMenu::addChoice(const QIcon& icon, const QString& text, const QString& value,
                                   bool enabled) {
    // A menu reads "&" as a shortcut marker; the texts are shown as they are.
    QAction* action = addAction(icon, QString(text).replace(u'&', QStringLiteral("&&")));
    // The same value choice() later searches for.
    action->setData(value);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, [this, value] {
        // Closed first: what the choice starts may open a dialog of its own.
        close();
        // The menu still exists here, because closing only schedules its deletion for the event
        // loop, and the value is the lambda's own copy.
        emit chosen(value);
    });
    return action;
}

QAction* ChartPopupMenu::choice(const QString& value) const {
    // The first match in menu order wins, so values should be distinct. An action without data,
    // such as the header, compares as an empty text.
    for (QAction* action : actions()) {
        if (action->data().toString() == value)
            return action;
    }
    return nullptr;
}

void ChartPopupMenu::open(const QPoint& globalPos) {
    // Returns at once, unlike exec(); the result arrives later through chosen().
    popup(globalPos);
}

// --- Button ----------------------------------------------------------------------------------

TradingButton::TradingButton(const QString& text, Style style, ColorOf color, QWidget* parent)
    : HoverButton(parent)
    , style_(style)
    , color_(std::move(color))
    , spinner_(new Spinner(16, 2, this)) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    spinner_->setColor(style == Style::filled ? QColor(Qt::white) : QColor());
    spinner_->hide();
}

void TradingButton::setBusy(bool busy) {
    // Only the look changes. The button stays enabled, so a caller that wants no clicks while busy
    // must disable it too.
    busy_ = busy;
    spinner_->setVisible(busy);
    update();
}

void TradingButton::setWide(bool wide) {
    setSizePolicy(wide ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TradingButton::sizeHint() const {
    // Size and weight must match the font set in paintEvent, or the text would no longer fit the
    // width worked out here. A text 60 px wide gives 96 px filled and 84 px as plain text.
    QFont f = font();
    f.setPixelSize(13);
    f.setBold(true);
    const QFontMetrics fm(f);
    return {fm.horizontalAdvance(text()) + 2 * (style_ == Style::filled ? 18 : 12), 34};
}

void TradingButton::resizeEvent(QResizeEvent*) {
    const QSize s = spinner_->sizeHint();
    // Centred by hand, as no layout holds the spinner: a 16 by 16 spinner in a 96 by 34 button
    // sits at (40, 9).
    spinner_->setGeometry(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
}

void TradingButton::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.45);
    // Resolved at each paint, so the next repaint after a theme change uses the new colour.
    const QColor ink = color_ ? color_(c) : c.accent;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor textColor = ink;
    if (style_ == Style::filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(isHovered() && isEnabled() ? ink.lighter(112) : ink);
        p.drawRoundedRect(box, 6, 6);
        textColor = Qt::white;
    } else if ((isHovered() || hasFocus()) && isEnabled()) {
        p.setPen(Qt::NoPen);
        p.setBrush(::withOpacity(ink, 0.09));
        p.drawRoundedRect(box, 6, 6);
    }
    // The background is already drawn; only the text is left out, and the spinner child shows in
    // its place.
    if (busy_)
        return;
    QFont f = font();
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(textColor);
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace chart::trading
