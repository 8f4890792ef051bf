/*
 * Lets the user edit a selected chart drawing through a small floating bar, a context menu and two
 * dialogs for colour and label text. None of them changes a drawing itself: the bar and the menu
 * report a click, and applyDrawingMenuChoice() turns a menu value into a changed copy or an id,
 * which goes out through the DrawingEditActions callbacks. The menu's row values and the strings
 * tested there must therefore agree. The dialogs answer later, when their overlay closes, so what
 * they need is captured by value and the canvas is held by a guarded pointer.
 */
#include "screens/desktop/chart/drawing_edit_bar.h"

#include "app/app_theme.h"
#include "chart/chart_coords.h"
#include "screens/desktop/chart/chart_overlay.h"
#include "widgets/line_icons.h"

#include <QCursor>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace chart {

namespace {

// fromRgba() keeps the alpha byte, which the QColor constructor taking a QRgb would ignore.
QColor fixed(QRgb rgb) {
    return QColor::fromRgba(rgb);
}

// Adapts a fixed colour to the button's colour callback. The theme colours passed in are ignored,
// so these texts look the same in whichever theme is set.
ChartTextButton::ColorOf fixedOf(QRgb rgb) {
    return [rgb](const AppColors&) { return QColor::fromRgba(rgb); };
}

// Brings a plain number into the range from 100 to 900 before the cast: 0 becomes 100 and 1000
// becomes 900.
QFont::Weight weightOf(int weight) {
    return QFont::Weight(std::clamp(weight, 100, 900));
}

// A small square of the drawing's colour with a thin outline.
void paintColorSwatch(QPainter& p, const QRectF& box, QRgb color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(fixed(editColors::outline), 0.6));
    p.setBrush(fixed(color));
    // The box is drawn in by 0.3, half of the 0.6 pen, so that the outline stays inside it.
    p.drawRoundedRect(box.adjusted(0.3, 0.3, -0.3, -0.3), 3, 3);
    p.restore();
}

// Icons drawn on the 24-unit grid of the chart's other glyphs, with their stroke.
constexpr qreal kGridStroke = 1.8;

void paintClose(QPainter& p, const QRectF& box, const QColor& color) {
    const line_icons::IconGrid grid(p, box, color, kGridStroke);
    p.drawLine(QPointF(6, 6), QPointF(18, 18));
    p.drawLine(QPointF(18, 6), QPointF(6, 18));
}

void paintLock(QPainter& p, const QRectF& box, const QColor& color, bool open) {
    const line_icons::IconGrid grid(p, box, color, kGridStroke);
    p.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
    // The shackle runs up the left side to (8, 7.5), where the arc's box has its leftmost point,
    // and then over the top to (16, 7.5). A closed lock goes on down to the body at 10.5; an open
    // one stops there, leaving a gap of 3 units on the right.
    QPainterPath shackle;
    shackle.moveTo(8, 10.5);
    shackle.lineTo(8, 7.5);
    shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
    if (!open)
        shackle.lineTo(16, 10.5);
    p.drawPath(shackle);
    p.drawLine(QPointF(12, 14.5), QPointF(12, 16.5));
}

void paintGlyph(QPainter& p, const QRectF& box, ChartGlyph glyph, const QColor& color) {
    paintChartGlyph(p, box, glyph, color);
}

using MenuSpec = DrawingMenuItem::Spec;

MenuSpec menuSpec(DrawingMenuItem::Type type, const QString& value, const QString& text, int height,
                  int textPx = 13, int weight = 500, double letterSpacing = 0,
                  QRgb textColor = editColors::text) {
    // Fills the fields that the rows have in common. The lead painter, the line width and the tick
    // are left to the caller, since they concern particular row types.
    MenuSpec spec;
    spec.type = type;
    spec.value = value;
    spec.text = text;
    spec.height = height;
    spec.textPx = textPx;
    spec.weight = weight;
    spec.letterSpacing = letterSpacing;
    spec.textColor = textColor;
    return spec;
}

constexpr int kMenuMinWidth = 200;
// Used by both sizeHint() and paintEvent() of the menu rows; the two must agree or the text no
// longer fits its row.
constexpr int kMenuPadding = 14;
constexpr int kMenuRadius = 6;

} // namespace

const QList<QRgb>& drawingSwatchColors() {
    // The order here is the order in the colour dialog. The values are opaque, and the dialog
    // compares them whole, alpha included, so a drawing colour outside this list shows no swatch
    // as selected.
    static const QList<QRgb> colors = {0xFFFFD54F, 0xFFFFFFFF, 0xFF9E9E9E, 0xFF4DD0E1,
                                       0xFF4FC3F7, 0xFF7C5CFF, 0xFFE91E63, 0xFFE74C3C,
                                       0xFFFFA726, 0xFF26C281, 0xFF66BB6A, 0xFF000000};
    return colors;
}

// ---------------------------------------------------------------------------------------------
// EditBarButton

EditBarButton::EditBarButton(PaintIcon icon, QRgb color, const QString& tip, QWidget* parent)
    : HoverButton(parent)
    , icon_(std::move(icon))
    , color_(fixed(color)) {
    setFixedSize(36, 30);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tip);
    // Clicking the button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void EditBarButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The highlight goes under the icon, and a pressed button gets a stronger white (alpha 36)
    // than a hovered one (alpha 20).
    if (isHovered() || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, isDown() ? 36 : 20));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
    // Centres an 18 px icon: in the 36 x 30 button the box starts at x = 9 and y = 6.
    const QRectF box((width() - 18) / 2.0, (height() - 18) / 2.0, 18, 18);
    icon_(p, box, color_);
}

// ---------------------------------------------------------------------------------------------
// DrawingEditBar

namespace {

// The swatch of the bar: 14 x 14 with 6 px on either side.
class BarSwatch : public QWidget {
public:
    explicit BarSwatch(QWidget* parent)
        : QWidget(parent) {
        // As high as the buttons beside it, so the row lines up; the 14 px square then starts at y
        // = (30 - 14) / 2 = 8.
        setFixedSize(26, 30);
    }
    void setColor(QRgb color) {
        color_ = color;
        update();
    }
    QRgb color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintColorSwatch(p, QRectF(6, (height() - 14) / 2.0, 14, 14), color_);
    }

private:
    QRgb color_ = kDefaultDrawingColor;
};

} // namespace

DrawingEditBar::DrawingEditBar(DrawingEditActions actions, Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , actions_(std::move(actions))
    , callbacks_(std::move(callbacks)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(0);
    // Ties the bar's size to its contents: 4 + 26 + 3 * 36 + 4 = 142 px wide and 3 + 30 + 3 = 36
    // px high.
    row->setSizeConstraint(QLayout::SetFixedSize);

    swatch_ = new BarSwatch(this);
    row->addWidget(swatch_);

    tune_ = new EditBarButton([](QPainter& p, const QRectF& box,
                                 const QColor& c) { paintGlyph(p, box, ChartGlyph::sliders, c); },
                              editColors::text, QStringLiteral("Color, width, lock..."), this);
    delete_ = new EditBarButton([](QPainter& p, const QRectF& box,
                                   const QColor& c) { paintGlyph(p, box, ChartGlyph::trash, c); },
                                editColors::danger, QStringLiteral("Delete"), this);
    close_ = new EditBarButton(paintClose, editColors::text, QStringLiteral("Deselect"), this);
    row->addWidget(tune_);
    row->addWidget(delete_);
    row->addWidget(close_);

    connect(tune_, &QAbstractButton::clicked, this, [this] {
        // The bar does not build the menu itself; it passes on the cursor's global position and
        // leaves the opening to the callback.
        if (drawing_ && callbacks_.onOpenMenu)
            callbacks_.onOpenMenu(QCursor::pos());
    });
    connect(delete_, &QAbstractButton::clicked, this, [this] {
        if (!drawing_)
            return;
        // The id is copied before the callbacks run, because deleting may lead back to
        // setDrawing() and replace drawing_. Deselecting comes last and happens even if no delete
        // action was given.
        const QString id = drawing_->id();
        if (actions_.onDeleteDrawing)
            actions_.onDeleteDrawing(id);
        if (callbacks_.onDeselect)
            callbacks_.onDeselect();
    });
    connect(close_, &QAbstractButton::clicked, this, [this] {
        if (callbacks_.onDeselect)
            callbacks_.onDeselect();
    });

    // A raised surface: a soft shadow under it.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 110));
    setGraphicsEffect(shadow);
    // The bar has no drawing yet; setDrawing() shows it.
    hide();
}

void DrawingEditBar::setDrawing(const DrawingPtr& drawing) {
    // The bar follows the selection: a null drawing hides it, and another one updates the swatch.
    // The shared pointer keeps the drawing alive for as long as the bar shows it.
    drawing_ = drawing;
    if (!drawing_) {
        hide();
        return;
    }
    // The cast holds because the constructor puts a BarSwatch into swatch_. Whoever changes the
    // widget there must change it here and in swatchColor() too.
    static_cast<BarSwatch*>(swatch_)->setColor(drawing_->color());
    // Showing and raising happen on the way from hidden to visible, so an update of the selected
    // drawing does not change the stacking order.
    if (!isVisible()) {
        show();
        raise();
    }
}

QRgb DrawingEditBar::swatchColor() const {
    return static_cast<BarSwatch*>(swatch_)->color();
}

QPoint DrawingEditBar::positionIn(QSize canvasSize, QSize barSize) {
    // The bar is centred over the plot and not over the whole canvas, so the price axis is taken
    // off first. If the axis were 60 px wide, a canvas of 800 and a bar of 142 would give x = (740
    // - 142) / 2 = 299.
    const int band = canvasSize.width() - int(kPriceAxisWidth);
    return {(band - barSize.width()) / 2, 10};
}

void DrawingEditBar::place(QSize canvasSize) {
    // The size is settled first, because the centring below uses it.
    adjustSize();
    move(positionIn(canvasSize, size()));
}

void DrawingEditBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fixed(editColors::surface));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}

// ---------------------------------------------------------------------------------------------
// DrawingMenuItem

DrawingMenuItem::DrawingMenuItem(Spec spec, QWidget* parent)
    : HoverButton(parent)
    , spec_(std::move(spec)) {
    setText(spec_.text);
    setFixedHeight(spec_.height);
    setFocusPolicy(Qt::NoFocus);
    // A row that cannot be chosen is disabled, so it takes no clicks; its text is painted by hand
    // and keeps the colour of its spec.
    if (selectable())
        setCursor(Qt::PointingHandCursor);
    else
        setEnabled(false);
}

QSize DrawingMenuItem::sizeHint() const {
    const QFont font = AppTheme::font(spec_.textPx, weightOf(spec_.weight), spec_.letterSpacing);
    const int textWidth = QFontMetrics(font).horizontalAdvance(spec_.text);
    // These leads repeat the steps of x in paintEvent() and must change with them: 16 + 8 for an
    // icon and its gap, 16 + 18 + 8 for tick, line sample and gap. A width row with 40 px of text
    // asks for 28 + 42 + 40 = 110 px.
    int lead = 0;
    if (spec_.type == Type::action && spec_.paintLead)
        lead = 16 + 8;
    else if (spec_.type == Type::widthRow)
        lead = 16 + 18 + 8;
    return {kMenuPadding * 2 + lead + textWidth, spec_.height};
}

void DrawingMenuItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A divider is a line of 1 px at mid-height and has neither highlight nor text.
    if (spec_.type == Type::divider) {
        p.fillRect(QRectF(0, (height() - 1) / 2.0, width(), 1), fixed(editColors::outline));
        return;
    }
    if (selectable() && (isHovered() || isDown())) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, isDown() ? 30 : 16));
        p.drawRect(rect());
    }
    double x = kMenuPadding;
    const double midY = height() / 2.0;
    if (spec_.type == Type::action && spec_.paintLead) {
        spec_.paintLead(p, QRectF(x, midY - 8, 16, 16));
        x += 16 + 8;
    } else if (spec_.type == Type::widthRow) {
        // The tick is optional but its 16 px are taken in either case, so the line samples of
        // ticked and unticked rows stay aligned.
        if (spec_.checked)
            paintGlyph(p, QRectF(x + 1, midY - 7, 14, 14), ChartGlyph::check,
                       fixed(editColors::accent));
        x += 16;
        // The sample shows the stroke at its own thickness within 1 to 3 px: a width of 0.5 is
        // drawn as 1 and a width of 5 as 3.
        const double barHeight = std::clamp(spec_.rowWidth, 1.0, 3.0);
        p.fillRect(QRectF(x, midY - barHeight / 2, 18, barHeight), fixed(editColors::text));
        x += 18 + 8;
    }
    p.setFont(AppTheme::font(spec_.textPx, weightOf(spec_.weight), spec_.letterSpacing));
    p.setPen(fixed(spec_.textColor));
    p.drawText(QRectF(x, 0, width() - x - kMenuPadding, height()),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, spec_.text);
}

// ---------------------------------------------------------------------------------------------
// DrawingContextMenu

QString DrawingContextMenu::headerText(const ChartDrawing& drawing) {
    switch (drawing.kind()) {
    case DrawingKind::horizontalLine:
        return QStringLiteral("Horizontal line");
    case DrawingKind::trendline:
        return QStringLiteral("Trendline");
    // Other kinds, text labels among them, share the general name.
    default:
        return QStringLiteral("Drawing");
    }
}

DrawingContextMenu* DrawingContextMenu::open(QWidget* context, const DrawingPtr& drawing,
                                             QPoint globalPos,
                                             std::function<void(const QString&)> onChoose) {
    // Without a context or a drawing no menu is made, so callers must expect null.
    if (!context || !drawing)
        return nullptr;
    auto* menu = new DrawingContextMenu(context, drawing, std::move(onChoose));
    menu->adjustSize();
    QPoint at = globalPos;
    // Keeps the menu inside the usable area of the screen under the point. With an area from 0 to
    // 1919 and a menu 200 wide, a click at x = 1800 moves it to 1719. If no screen holds the
    // point, the position is used unchanged.
    if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
        const QRect room = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one when the menu is
        // larger than the screen; std::clamp is undefined for reversed bounds.
        at.setX(
            std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - menu->width())));
        at.setY(
            std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - menu->height())));
    }
    menu->move(at);
    menu->show();
    // The focus is set after showing, so that Escape reaches keyPressEvent().
    menu->setFocus(Qt::PopupFocusReason);
    return menu;
}

DrawingContextMenu::DrawingContextMenu(QWidget* context, const DrawingPtr& drawing,
                                       std::function<void(const QString&)> onChoose)
    : QWidget(context->window(), Qt::Popup | Qt::FramelessWindowHint)
    , context_(context)
    , onChoose_(std::move(onChoose)) {
    // The menu deletes itself once closed, so the pointer that open() returns is good only until
    // then.
    setAttribute(Qt::WA_DeleteOnClose);
    // Lets the corners outside the rounded surface stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);

    using Type = DrawingMenuItem::Type;
    using Spec = DrawingMenuItem::Spec;
    QList<Spec> specs;
    Spec header =
        menuSpec(Type::header, {}, headerText(*drawing), 28, 11, 600, 0.3, editColors::secondary);
    specs.append(header);
    specs.append(menuSpec(Type::divider, {}, {}, 1));
    if (drawing->kind() == DrawingKind::textLabel) {
        Spec edit = menuSpec(Type::action, QStringLiteral("edit-text"),
                             QStringLiteral("Edit text..."), 34, 13, 600);
        edit.paintLead = [](QPainter& p, const QRectF& box) {
            paintGlyph(p, box, ChartGlyph::textFields, fixed(editColors::text));
        };
        specs.append(edit);
    }
    Spec color = menuSpec(Type::action, QStringLiteral("color"), QStringLiteral("Change color..."),
                          34, 13, 600);
    // Taken by value: the row's painter runs long after this constructor has returned.
    const QRgb current = drawing->color();
    color.paintLead = [current](QPainter& p, const QRectF& box) {
        paintColorSwatch(p, QRectF(box.x() + 1, box.y() + 1, 14, 14), current);
    };
    specs.append(color);
    specs.append(menuSpec(Type::divider, {}, {}, 1));
    specs.append(menuSpec(Type::header, {}, QStringLiteral("Width"), 24, 10, 600, 0.4,
                          editColors::secondary));
    // The value strings are the ones applyDrawingMenuChoice() compares with; a preset added here
    // needs a branch there.
    const struct {
        const char* value;
        const char* label;
        double width;
    } widths[] = {{"w-thin", "Thin", kThinWidth},
                  {"w-normal", "Normal", kNormalWidth},
                  {"w-thick", "Thick", kThickWidth}};
    for (const auto& w : widths) {
        Spec row =
            menuSpec(Type::widthRow, QLatin1String(w.value), QLatin1String(w.label), 30, 13, 500);
        row.rowWidth = w.width;
        // The widths are floating point, so a small tolerance replaces equality: 0.04 away from a
        // preset still ticks it, 0.06 does not. A stroke that is near no preset leaves the three
        // rows unticked.
        row.checked = std::abs(drawing->strokeWidth() - w.width) < 0.05;
        specs.append(row);
    }
    specs.append(menuSpec(Type::divider, {}, {}, 1));
    // Text and icon show what the click will do and not the present state: a locked drawing offers
    // Unlock with an open lock.
    const bool locked = drawing->locked();
    Spec lock = menuSpec(Type::action, QStringLiteral("lock"),
                         locked ? QStringLiteral("Unlock") : QStringLiteral("Lock"), 32, 13, 500);
    lock.paintLead = [locked](QPainter& p, const QRectF& box) {
        paintLock(p, box, fixed(editColors::text), locked);
    };
    specs.append(lock);
    Spec remove =
        menuSpec(Type::action, QStringLiteral("delete"), QStringLiteral("Delete"), 32, 13, 500);
    remove.paintLead = [](QPainter& p, const QRectF& box) {
        paintGlyph(p, box, ChartGlyph::trash, fixed(editColors::danger));
    };
    specs.append(remove);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(0);
    // The widest row sets the width of the menu, which does not go below the minimum.
    int width = kMenuMinWidth;
    for (const Spec& spec : specs) {
        auto* item = new DrawingMenuItem(spec, this);
        width = std::max(width, item->sizeHint().width());
        items_.append(item);
        column->addWidget(item);
        if (item->selectable()) {
            // Copied for the click handler, because the specs list ends with this constructor.
            const QString value = spec.value;
            connect(item, &QAbstractButton::clicked, this, [this, value] { choose(value); });
        }
    }
    setFixedWidth(width);
}

DrawingMenuItem* DrawingContextMenu::item(const QString& value) const {
    for (DrawingMenuItem* i : items_) {
        // Headers and dividers carry an empty value, so an empty search text must not match them.
        if (i->value() == value && !value.isEmpty())
            return i;
    }
    return nullptr;
}

void DrawingContextMenu::choose(const QString& value) {
    // One menu gives one answer; a second click that arrives while it is closing is ignored.
    if (chosen_)
        return;
    chosen_ = true;
    // Both are copied to locals before close(), which sets off the menu's deletion, so the call
    // below does not depend on the members. The menu is closed before the choice runs, since a
    // choice may open a dialog.
    const auto onChoose = onChoose_;
    const QPointer<QWidget> context = context_;
    close();
    if (context && onChoose)
        onChoose(value);
}

void DrawingContextMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 0.5 puts the 1 px pen on whole pixels and keeps it inside the widget.
    p.setPen(QPen(fixed(editColors::outline), 1));
    p.setBrush(fixed(editColors::surface));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kMenuRadius, kMenuRadius);
}

void DrawingContextMenu::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape closes the menu without a choice, so onChoose_ is not called.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Dialogs

namespace {

QLabel* dialogTitle(const QString& text, QWidget* parent) {
    auto* title = new QLabel(text, parent);
    title->setTextFormat(Qt::PlainText);
    title->setFont(AppTheme::font(14, QFont::Bold));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, fixed(editColors::text));
    title->setPalette(palette);
    return title;
}

void paintDialogSurface(QWidget* w) {
    // Opens a painter on the given widget, which Qt allows only during that widget's own paint
    // event; call it from there.
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fixed(editColors::surface));
    p.drawRoundedRect(QRectF(w->rect()), 8, 8);
}

// The outlined field of the text prompt: corner radius 4, 10 px by 8 px inside.
class PromptField : public QWidget {
public:
    PromptField(const QString& text, QWidget* parent)
        : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 8, 10, 8);
        edit_ = new QLineEdit(text, this);
        edit_->setFrame(false);
        edit_->setFont(AppTheme::font(13));
        edit_->setPlaceholderText(QStringLiteral("e.g. Resistance, breakout, …"));
        QPalette palette = edit_->palette();
        // Set for the three groups so that the field keeps its look when the window loses focus.
        // The transparent base lets the dialog's surface show through.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Base, Qt::transparent);
            palette.setColor(group, QPalette::Text, fixed(editColors::text));
            palette.setColor(group, QPalette::PlaceholderText, fixed(editColors::hint));
        }
        edit_->setPalette(palette);
        // The border is painted by this widget but depends on the focus of its child, whose focus
        // changes would not repaint it otherwise.
        edit_->installEventFilter(this);
        row->addWidget(edit_);
        setFixedWidth(280);
    }
    QLineEdit* edit() const { return edit_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only asks for a repaint. The event goes on to the line edit, and by the time
        // paintEvent() runs, hasFocus() gives the new state.
        if (watched == edit_ &&
            (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            update();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool focused = edit_->hasFocus();
        p.setPen(QPen(fixed(focused ? editColors::accent : editColors::outline), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }

private:
    QLineEdit* edit_;
};

} // namespace

DrawingColorDialog* DrawingColorDialog::open(QWidget* context, QRgb current,
                                             std::function<void(std::optional<QRgb>)> onResult) {
    auto* dialog = new DrawingColorDialog(current);
    auto* overlay = new ChartOverlay(
        context, dialog, {ChartOverlay::Placement::centred, 300, kEditorBarrierOpacity});
    // The answer is given when the overlay closes, whichever way that comes about. result_ is
    // empty unless a swatch was clicked, so the receiver gets no value after Cancel. If the
    // context is gone by then, nothing is reported.
    QObject::connect(overlay, &ChartOverlay::closed, overlay,
                     [overlay, dialog, onResult = std::move(onResult)] {
                         if (onResult && overlay->contextAlive())
                             onResult(dialog->result_);
                     });
    return dialog;
}

DrawingColorDialog::DrawingColorDialog(QRgb current) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* titleBox = new QVBoxLayout();
    titleBox->setContentsMargins(20, 18, 20, 4);
    titleBox->addWidget(dialogTitle(QStringLiteral("Pick color"), this));
    column->addLayout(titleBox);

    auto* grid = new QWidget(this);
    grid->setFixedWidth(260);
    auto* wrap = new WrapLayout(8, 8, grid);
    wrap->setContentsMargins(0, 0, 0, 0);
    const ChartSwatch::Look look{32, 5, fixedOf(editColors::text), 2, fixedOf(editColors::outline),
                                 0.8};
    for (const QRgb color : drawingSwatchColors()) {
        auto* swatch = new ChartSwatch(color, look, grid);
        swatch->setSelected(color == current);
        wrap->addWidget(swatch);
        swatches_.append(swatch);
        connect(swatch, &QAbstractButton::clicked, this, [this, color] {
            // The result must be stored before dismiss(), because the closed handler reads it.
            result_ = color;
            if (ChartOverlay* o = overlay())
                o->dismiss();
        });
    }
    auto* contentBox = new QVBoxLayout();
    contentBox->setContentsMargins(20, 12, 20, 8);
    contentBox->addWidget(grid);
    column->addLayout(contentBox);

    auto* actions = new QHBoxLayout();
    actions->setContentsMargins(8, 0, 8, 8);
    actions->addStretch(1);
    auto* cancel =
        new ChartTextButton(QStringLiteral("Cancel"), fixedOf(editColors::secondary), this);
    cancel_ = cancel;
    actions->addWidget(cancel);
    column->addLayout(actions);
    // Cancel leaves result_ untouched, and that is what tells the receiver that nothing was
    // picked.
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        if (ChartOverlay* o = overlay())
            o->dismiss();
    });
}

ChartOverlay* DrawingColorDialog::overlay() const {
    return ChartOverlay::of(this);
}

void DrawingColorDialog::paintEvent(QPaintEvent*) {
    paintDialogSurface(this);
}

DrawingTextDialog* DrawingTextDialog::open(QWidget* context, const QString& current,
                                           std::function<void(std::optional<QString>)> onResult) {
    auto* dialog = new DrawingTextDialog(current);
    auto* overlay = new ChartOverlay(
        context, dialog, {ChartOverlay::Placement::centred, 340, kEditorBarrierOpacity});
    // Works as in the colour dialog: the closing overlay hands over result_, which holds text only
    // after Save or Enter.
    QObject::connect(overlay, &ChartOverlay::closed, overlay,
                     [overlay, dialog, onResult = std::move(onResult)] {
                         if (onResult && overlay->contextAlive())
                             onResult(dialog->result_);
                     });
    // The field takes the keys at once, over the overlay's own focus.
    dialog->field_->setFocus(Qt::PopupFocusReason);
    return dialog;
}

DrawingTextDialog::DrawingTextDialog(const QString& current) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 8);
    column->setSpacing(0);
    column->addWidget(dialogTitle(QStringLiteral("Text label"), this));
    column->addSpacing(16);
    auto* field = new PromptField(current, this);
    // The dialog keeps the inner line edit, not the framed field around it, because focus and text
    // belong to the edit.
    field_ = field->edit();
    column->addWidget(field);
    column->addSpacing(12);

    auto* actions = new QHBoxLayout();
    actions->setContentsMargins(0, 0, 0, 0);
    actions->addStretch(1);
    auto* cancel =
        new ChartTextButton(QStringLiteral("Cancel"), fixedOf(editColors::secondary), this);
    auto* save = new ChartTextButton(QStringLiteral("Save"), fixedOf(editColors::accent), this);
    save->setBold(true);
    cancel_ = cancel;
    save_ = save;
    actions->addWidget(cancel);
    actions->addWidget(save);
    column->addLayout(actions);

    // The three ways out of the dialog's own controls pass through finish(). Enter counts as Save,
    // and the text is handed over untrimmed.
    connect(cancel, &QAbstractButton::clicked, this, [this] { finish(std::nullopt); });
    connect(save, &QAbstractButton::clicked, this, [this] { finish(field_->text()); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { finish(field_->text()); });
}

void DrawingTextDialog::finish(std::optional<QString> result) {
    // Stored before dismissing, since closing the overlay is what delivers it.
    result_ = std::move(result);
    if (ChartOverlay* o = overlay())
        o->dismiss();
}

ChartOverlay* DrawingTextDialog::overlay() const {
    return ChartOverlay::of(this);
}

void DrawingTextDialog::paintEvent(QPaintEvent*) {
    paintDialogSurface(this);
}

// ---------------------------------------------------------------------------------------------
// Menu choices

void applyDrawingMenuChoice(QWidget* canvas, const DrawingPtr& drawing, const QString& value,
                            const DrawingEditActions& actions) {
    if (!drawing || !canvas)
        return;
    // Holds its own copy of the actions, because the dialogs below call it after this function has
    // returned.
    const auto update = [actions](const DrawingPtr& changed) {
        if (actions.onUpdateDrawing && changed)
            actions.onUpdateDrawing(changed);
    };
    // The values are those of the menu's rows; an unknown one falls through the chain without
    // effect. Unlike the bar's delete button, this branch reports the deletion alone and does not
    // deselect.
    if (value == QLatin1String("delete")) {
        if (actions.onDeleteDrawing)
            actions.onDeleteDrawing(drawing->id());
    } else if (value == QLatin1String("edit-text")) {
        const auto label = std::dynamic_pointer_cast<const TextLabelDrawing>(drawing);
        // The cast fails for other kinds of drawing, which have no text to edit.
        if (!label)
            return;
        // The dialog may outlast the canvas, and this pointer turns null when the canvas is
        // destroyed. The label is a shared pointer and so stays valid until the answer comes.
        const QPointer<QWidget> alive(canvas);
        DrawingTextDialog::open(canvas, label->text,
                                [alive, label, update](std::optional<QString> answer) {
                                    if (!alive || !answer)
                                        return;
                                    // Spaces around the text are cut off, and a blank answer
                                    // leaves the label as it was: "  Resistance " is saved as
                                    // "Resistance", while a few spaces alone save nothing.
                                    const QString text = answer->trimmed();
                                    if (!text.isEmpty())
                                        update(label->withText(text));
                                });
    } else if (value == QLatin1String("color")) {
        const QPointer<QWidget> alive(canvas);
        DrawingColorDialog::open(canvas, drawing->color(),
                                 [alive, drawing, update](std::optional<QRgb> color) {
                                     // No colour means that the dialog was cancelled, so no update
                                     // goes out.
                                     if (alive && color)
                                         update(drawing->copyWith({.color = *color}));
                                 });
    } else if (value == QLatin1String("w-thin")) {
        update(drawing->copyWith({.strokeWidth = kThinWidth}));
    } else if (value == QLatin1String("w-normal")) {
        update(drawing->copyWith({.strokeWidth = kNormalWidth}));
    } else if (value == QLatin1String("w-thick")) {
        update(drawing->copyWith({.strokeWidth = kThickWidth}));
    } else if (value == QLatin1String("lock")) {
        // Passes on the opposite of the drawing's present state, which matches the Lock or Unlock
        // wording of the row.
        update(drawing->copyWith({.locked = !drawing->locked()}));
    }
}

DrawingContextMenu* showDrawingContextMenu(QWidget* canvas, const DrawingPtr& drawing,
                                           QPoint globalPos, DrawingEditActions actions) {
    // Joins the menu to the handling of its choices. The canvas is checked again when a choice
    // arrives, and the drawing and the actions live in the callback until the menu is gone.
    const QPointer<QWidget> alive(canvas);
    return DrawingContextMenu::open(
        canvas, drawing, globalPos,
        [alive, drawing, actions = std::move(actions)](const QString& value) {
            if (alive)
                applyDrawingMenuChoice(alive, drawing, value, actions);
        });
}

} // namespace chart
