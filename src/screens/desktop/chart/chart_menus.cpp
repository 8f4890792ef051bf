/*
 * Builds the panels for choosing a drawing tool, a chart type or the indicators, along with the
 * rows, labels and icons they show. Each open() fills a parentless panel and then passes it to a
 * new ChartOverlay, which the click handlers look up again to close it. The two picking menus run
 * one callback and dismiss the overlay. The indicators menu stays open instead: a toggle goes out
 * through the model, and the rows are then filled again from what the model reports. Rows are
 * looked up by position, so the order in which they are added matters.
 */
#include "screens/desktop/chart/chart_menus.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "screens/desktop/chart/indicator_settings_dialog.h"
#include "widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace chart {

namespace {

constexpr int kDrawingToolsWidth = 240;
constexpr int kChartTypeWidth = 220;
constexpr int kIndicatorsWidth = 280;

// Sets the order of the rows and also the index that DrawingToolsMenu::row() uses. The size must
// grow with the list: too many entries do not compile, while a size left too large fills the tail
// with tools of value 0.
constexpr std::array<DrawingTool, 11> kMenuTools = {
    DrawingTool::cursor,    DrawingTool::horizontalLine, DrawingTool::verticalLine,
    DrawingTool::trendline, DrawingTool::rectangle,      DrawingTool::fibonacci,
    DrawingTool::ray,       DrawingTool::arrow,          DrawingTool::ellipse,
    DrawingTool::channel,   DrawingTool::textLabel};

// The menu's column: 14 px margins (10 at the bottom), the header, 12 px, then the rows.
QVBoxLayout* menuColumn(QWidget* menu, ChartGlyph glyph, const QString& title) {
    // Constructing the layout with the menu installs it there, so the menu owns it and callers
    // only append. With spacing 0, every gap has to be added explicitly or come from a row's own
    // padding.
    auto* column = new QVBoxLayout(menu);
    column->setContentsMargins(14, 14, 14, 10);
    column->setSpacing(0);
    column->addWidget(chartDialogHeader(glyph, 18, title, 14, menu));
    column->addSpacing(12);
    return column;
}

// A 24 px high gap with a faint line through its middle.
class MenuDivider : public QWidget {
public:
    explicit MenuDivider(QWidget* parent)
        : QWidget(parent) {
        setFixedHeight(24);
        // Colours are read at paint time, so a repaint is enough to follow a theme change. Having
        // this as the context object ends the connection with the widget.
        connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // At the fixed height of 24 the line covers y = 11.5 to 12.5.
        p.fillRect(QRectF(0, height() / 2.0 - 0.5, width(), 1),
                   ::withOpacity(AppColors::current().border, 0.5));
    }
};

// The 14 px square of an indicator's main colour.
class ColorDot : public QWidget {
public:
    explicit ColorDot(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(14, 14);
        // Lets the mouse through to the row beneath, so a click on the square counts as a click on
        // the row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setColor(QRgb color) {
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(color_));
        p.drawRoundedRect(rect(), 3, 3);
    }

private:
    // Alpha is 0 here, so the square stays invisible until setColor() is called.
    QRgb color_ = 0;
};

// A compact icon button (at least 24 x 24) with a round hover fill.
class RowIconButton : public QAbstractButton {
public:
    RowIconButton(ChartGlyph glyph, int iconPx, const QString& tooltip, QWidget* parent)
        : QAbstractButton(parent)
        , glyph_(glyph)
        , iconPx_(iconPx) {
        setFixedSize(26, 26);
        setToolTip(tooltip);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint on enter and leave; paintEvent() reads underMouse() and would otherwise
        // show a stale hover state.
        setAttribute(Qt::WA_Hover);
        connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(::withOpacity(c.textSecondary, isDown() ? 0.2 : 0.12));
            // The inset of 1 turns the 26 px button into a 24 px circle and keeps its smoothed
            // edge inside the widget.
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
        // Centres the icon: at 14 px in a 26 px button it starts at (26 - 14) / 2 = 6 on both
        // axes.
        const QRectF icon((width() - iconPx_) / 2.0, (height() - iconPx_) / 2.0, iconPx_, iconPx_);
        paintChartGlyph(p, icon, glyph_, underMouse() ? c.textPrimary : c.textSecondary);
    }

private:
    ChartGlyph glyph_;
    int iconPx_;
};

} // namespace

QString drawingToolLabel(DrawingTool tool) {
    // There is no default case, so a compiler that checks enum switches can report a tool without
    // a label. A value outside the enum falls through to the empty string below.
    switch (tool) {
    case DrawingTool::cursor:
        return QStringLiteral("Cursor");
    case DrawingTool::horizontalLine:
        return QStringLiteral("Horizontal line");
    case DrawingTool::verticalLine:
        return QStringLiteral("Vertical line");
    case DrawingTool::trendline:
        return QStringLiteral("Trendline");
    case DrawingTool::rectangle:
        return QStringLiteral("Rectangle");
    case DrawingTool::fibonacci:
        return QStringLiteral("Fibonacci retracement");
    case DrawingTool::ray:
        return QStringLiteral("Ray");
    case DrawingTool::arrow:
        return QStringLiteral("Arrow");
    case DrawingTool::ellipse:
        return QStringLiteral("Ellipse");
    case DrawingTool::channel:
        return QStringLiteral("Channel (3-click)");
    case DrawingTool::textLabel:
        return QStringLiteral("Text label");
    }
    return {};
}

ChartGlyph drawingToolGlyph(DrawingTool tool) {
    switch (tool) {
    case DrawingTool::cursor:
        return ChartGlyph::cursorArrow;
    case DrawingTool::horizontalLine:
        return ChartGlyph::horizontalRule;
    case DrawingTool::verticalLine:
        return ChartGlyph::verticalDoubleArrow;
    case DrawingTool::trendline:
        return ChartGlyph::risingPolyline;
    case DrawingTool::rectangle:
        return ChartGlyph::squareOutline;
    case DrawingTool::fibonacci:
        return ChartGlyph::linearScale;
    case DrawingTool::ray:
        return ChartGlyph::diagonalArrow;
    case DrawingTool::arrow:
        return ChartGlyph::rightArrow;
    case DrawingTool::ellipse:
        return ChartGlyph::circleOutline;
    case DrawingTool::channel:
        return ChartGlyph::swapVertical;
    case DrawingTool::textLabel:
        return ChartGlyph::textFields;
    }
    // Reached only for a value outside the cases above; the caller still gets a drawable icon.
    return ChartGlyph::cursorArrow;
}

QString chartTypeLabel(ChartType type) {
    switch (type) {
    case ChartType::candles:
        return QStringLiteral("Candles");
    case ChartType::line:
        return QStringLiteral("Line");
    case ChartType::area:
        return QStringLiteral("Area");
    case ChartType::heikinAshi:
        return QStringLiteral("Heikin-Ashi");
    }
    return {};
}

ChartGlyph chartTypeGlyph(ChartType type) {
    switch (type) {
    case ChartType::candles:
        return ChartGlyph::candlestick;
    case ChartType::line:
        return ChartGlyph::risingPolyline;
    case ChartType::area:
        return ChartGlyph::areaChart;
    case ChartType::heikinAshi:
        return ChartGlyph::barChart;
    }
    return ChartGlyph::candlestick;
}

// ---------------------------------------------------------------------------------------------
// DrawingToolRow

DrawingToolRow::DrawingToolRow(ChartGlyph icon, const QString& label, bool selected, bool danger,
                               QWidget* parent)
    : QAbstractButton(parent)
    , icon_(icon)
    , selected_(selected)
    , danger_(danger) {
    // The label is kept as the button's own text, which sizeHint() and paintEvent() read back.
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { update(); });
}

// Measures in bold and reserves room for the check mark whether or not the row is selected, so
// selection does not change the size. The width is 68 plus the text, and the height is at least 9
// + 16 + 9 = 34.
QSize DrawingToolRow::sizeHint() const {
    const QFontMetrics fm(AppTheme::font(12, QFont::Bold));
    return {8 + 16 + 10 + fm.horizontalAdvance(text()) + 10 + 16 + 8,
            9 + std::max(16, fm.height()) + 9};
}

void DrawingToolRow::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    // Selection takes precedence over hover, so a selected row keeps its accent fill while the
    // mouse is over it or pressing it.
    if (selected_ || underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(selected_ ? ::withOpacity(c.accent, 0.1)
                             : ::withOpacity(c.textSecondary, isDown() ? 0.14 : 0.08));
        p.drawRoundedRect(box, 6, 6);
    }
    // Danger outranks selection for the icon and the label; the check mark below stays in the
    // accent colour regardless.
    const QColor ink = danger_ ? c.negative : (selected_ ? c.accent : c.textPrimary);
    const double mid = height() / 2.0;
    paintChartGlyph(p, QRectF(8, mid - 8, 16, 16), icon_, ink);
    const double textLeft = 8 + 16 + 10;
    // A selected row gives up 24 px more for the check mark and its gap. In a 200 px row the text
    // ends at 168 instead of 192, and the mark occupies 176 to 192.
    const double textRight = width() - 8 - (selected_ ? 16 + 8 : 0);
    const QFont font = AppTheme::font(12, selected_ ? QFont::Bold : QFont::Medium);
    p.setFont(font);
    p.setPen(ink);
    // Clamped at 0 because a very narrow row would give a negative width; text that does not fit
    // is elided.
    const QRectF textBox(textLeft, 0, std::max(0.0, textRight - textLeft), height());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(font).elidedText(text(), Qt::ElideRight, int(textBox.width())));
    if (selected_)
        paintChartGlyph(p, QRectF(width() - 8 - 16, mid - 8, 16, 16), ChartGlyph::check, c.accent);
}

// ---------------------------------------------------------------------------------------------
// DrawingToolsMenu

DrawingToolsMenu* DrawingToolsMenu::open(QWidget* context, DrawingTool current,
                                         std::function<void(DrawingTool)> onPick,
                                         std::function<void()> onClearAll) {
    auto* menu = new DrawingToolsMenu;
    QVBoxLayout* column = menuColumn(menu, ChartGlyph::pencil, QStringLiteral("Drawing tools"));
    // Runs the choice, then closes; nothing runs once the window that opened the menu is gone.
    const auto choose = [menu](const std::function<void()>& action) {
        // Looked up at click time because the overlay does not exist yet when the rows are
        // connected. The guarded pointer is needed because the action runs the window's code,
        // which may destroy the overlay; after the action only this pointer is used, not the menu.
        QPointer<ChartOverlay> overlay = menu->overlay();
        if (!overlay || overlay->isDismissed())
            return;
        // If the window has gone, the action is skipped but the overlay is still dismissed.
        if (overlay->contextAlive() && action)
            action();
        if (overlay)
            overlay->dismiss();
    };
    for (DrawingTool tool : kMenuTools) {
        auto* row = new DrawingToolRow(drawingToolGlyph(tool), drawingToolLabel(tool),
                                       tool == current, false, menu);
        column->addWidget(row);
        menu->rows_.append(row);
        connect(row, &QAbstractButton::clicked, menu, [choose, onPick, tool] {
            // Wraps the tool into the argumentless action that choose() expects. Capturing by
            // reference is fine because choose() runs the action before it returns.
            choose([&] {
                if (onPick)
                    onPick(tool);
            });
        });
    }
    column->addWidget(new MenuDivider(menu));
    menu->clearRow_ = new DrawingToolRow(ChartGlyph::trash, QStringLiteral("Clear all drawings"),
                                         false, true, menu);
    column->addWidget(menu->clearRow_);
    connect(menu->clearRow_, &QAbstractButton::clicked, menu,
            [choose, onClearAll] { choose(onClearAll); });
    // Created last, once the panel has all its rows. The pointer is not stored, since overlay()
    // finds it from the menu.
    new ChartOverlay(context, menu,
                     {ChartOverlay::Placement::topRight, kDrawingToolsWidth, kMenuBarrierOpacity});
    return menu;
}

DrawingToolRow* DrawingToolsMenu::row(DrawingTool tool) const {
    // For a tool that is not listed the index is 11, one past the last row, and value() then
    // returns null. The clear row is not in rows_ and has its own accessor.
    const auto index = std::find(kMenuTools.begin(), kMenuTools.end(), tool) - kMenuTools.begin();
    return rows_.value(index);
}

// ---------------------------------------------------------------------------------------------
// ChartTypeMenu

ChartTypeMenu* ChartTypeMenu::open(QWidget* context, ChartType current,
                                   std::function<void(ChartType)> onPick) {
    auto* menu = new ChartTypeMenu;
    QVBoxLayout* column = menuColumn(menu, ChartGlyph::candlestick, QStringLiteral("Chart type"));
    for (ChartType type : kAllChartTypes) {
        auto* row = new DrawingToolRow(chartTypeGlyph(type), chartTypeLabel(type), type == current,
                                       false, menu);
        column->addWidget(row);
        menu->rows_.append(row);
        connect(row, &QAbstractButton::clicked, menu, [menu, onPick, type] {
            // Follows the same order as the drawing tools menu: check the overlay, run the
            // callback, then dismiss through the guarded pointer in case the callback destroyed
            // the overlay.
            QPointer<ChartOverlay> overlay = menu->overlay();
            if (!overlay || overlay->isDismissed())
                return;
            if (overlay->contextAlive() && onPick)
                onPick(type);
            if (overlay)
                overlay->dismiss();
        });
    }
    new ChartOverlay(context, menu,
                     {ChartOverlay::Placement::topRight, kChartTypeWidth, kMenuBarrierOpacity});
    return menu;
}

DrawingToolRow* ChartTypeMenu::row(ChartType type) const {
    // Correct only while kAllChartTypes lists the types in the order of their enum values,
    // starting from 0. A value out of range gives null.
    return rows_.value(int(type));
}

// ---------------------------------------------------------------------------------------------
// IndicatorRow

IndicatorRow::IndicatorRow(QWidget* parent)
    : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 8, 6, 8);
    row->setSpacing(0);
    auto* dot = new ColorDot(this);
    // Held as a plain QWidget because ColorDot is local to this source file; setConfig() casts it
    // back.
    swatch_ = dot;
    row->addWidget(dot);
    row->addSpacing(10);
    name_ = new ThemedLabel(
        QString(), [](const AppColors& c) { return c.textPrimary; },
        AppTheme::font(12, QFont::Medium), this);
    name_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The stretch gives the name all the spare width, which keeps the settings button and the
    // switch at the right edge.
    row->addWidget(name_, 1);
    settings_ = new RowIconButton(ChartGlyph::sliders, 14, QStringLiteral("Settings"), this);
    row->addWidget(settings_);
    row->addSpacing(6);
    switch_ = new ChartSwitch(QSize(32, 18), this);
    row->addWidget(switch_);
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { update(); });
}

void IndicatorRow::setConfig(const IndicatorConfig& config) {
    config_ = config;
    // The cast is valid because swatch_ is only ever set to the ColorDot made in the constructor.
    static_cast<ColorDot*>(swatch_)->setColor(config.color);
    name_->setText(config.displayName());
}

void IndicatorRow::setOn(bool on) {
    // The switch holds the only copy of the on state, and isOn() reads it from there.
    switch_->setOn(on);
}

bool IndicatorRow::isOn() const {
    return switch_->isOn();
}

QString IndicatorRow::name() const {
    return name_->text();
}

void IndicatorRow::paintEvent(QPaintEvent*) {
    // Only the hover or press background is painted here; the child widgets draw themselves on top
    // of it.
    if (!underMouse() && !isDown())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(::withOpacity(AppColors::current().textSecondary, isDown() ? 0.14 : 0.07));
    p.drawRoundedRect(rect(), 6, 6);
}

// ---------------------------------------------------------------------------------------------
// IndicatorsMenu

IndicatorsMenu* IndicatorsMenu::open(QWidget* context, Model model) {
    auto* menu = new IndicatorsMenu(context, std::move(model));
    new ChartOverlay(context, menu,
                     {ChartOverlay::Placement::topRight, kIndicatorsWidth, kMenuBarrierOpacity});
    // Must come after the overlay is created: refresh() returns early while windowAlive() is
    // false, and that needs an overlay. Called earlier, it would leave the rows without names,
    // colours or switch states.
    menu->refresh();
    return menu;
}

IndicatorsMenu::IndicatorsMenu(QWidget* context, Model model)
    : context_(context)
    , model_(std::move(model)) {
    QVBoxLayout* column = menuColumn(this, ChartGlyph::trendingUp, QStringLiteral("Indicators"));
    // Every kind gets a row, even one without a configuration, so that row() can index by enum
    // value; refresh() hides those not in use. This relies on kAllIndicatorKinds following the
    // enum order from 0.
    for (IndicatorKind kind : kAllIndicatorKinds) {
        auto* row = new IndicatorRow(this);
        column->addWidget(row);
        rows_.append(row);
        connect(row, &QAbstractButton::clicked, this, [this, kind] { toggle(kind); });
        connect(row->settingsButton(), &QAbstractButton::clicked, this,
                [this, kind] { openSettings(kind); });
    }
    column->addSpacing(6);
    auto* actions = new QHBoxLayout();
    actions->setContentsMargins(0, 0, 0, 0);
    actions->addStretch(1);
    auto* done = new ChartTextButton(
        QStringLiteral("Done"), [](const AppColors& c) { return c.accent; }, this);
    actions->addWidget(done);
    column->addLayout(actions);
    done_ = done;
    connect(done, &QAbstractButton::clicked, this, [this] {
        // Nothing has to be applied here, since each toggle was already passed to the model when
        // it was clicked.
        if (ChartOverlay* o = overlay())
            o->dismiss();
    });
}

IndicatorRow* IndicatorsMenu::row(IndicatorKind kind) const {
    return rows_.value(int(kind));
}

bool IndicatorsMenu::windowAlive() const {
    const ChartOverlay* o = overlay();
    // Also false before open() has attached an overlay, not only after the window has gone.
    return context_ && o && o->contextAlive();
}

void IndicatorsMenu::refresh() {
    if (!windowAlive())
        return;
    // Without a configs callback the map is empty and every row is hidden.
    const IndicatorConfigs configs = model_.configs ? model_.configs() : IndicatorConfigs{};
    for (IndicatorKind kind : kAllIndicatorKinds) {
        IndicatorRow* r = row(kind);
        const auto it = configs.constFind(kind);
        r->setVisible(it != configs.constEnd());
        if (it == configs.constEnd())
            continue;
        r->setConfig(*it);
        // A missing isEnabled callback counts as off.
        r->setOn(model_.isEnabled && model_.isEnabled(kind));
    }
}

void IndicatorsMenu::toggle(IndicatorKind kind) {
    if (!windowAlive())
        return;
    // The current state comes from the model and not from the row's switch. If isEnabled reports
    // true, onToggle receives false, and refresh() then shows whatever the model reports, so a
    // change the window did not accept leaves the switch as it was.
    const bool on = model_.isEnabled && model_.isEnabled(kind);
    if (model_.onToggle)
        model_.onToggle(kind, !on);
    refresh();
}

void IndicatorsMenu::openSettings(IndicatorKind kind) {
    // Allows one settings dialog at a time. A dialog that has been dismissed but not yet deleted
    // does not block opening the next one.
    if (!windowAlive() || (dialog_ && dialog_->overlay() && !dialog_->overlay()->isDismissed()))
        return;
    // Read afresh, so the dialog starts from the window's present configuration and not from the
    // copy held by the row. A kind without one opens nothing.
    const IndicatorConfigs configs = model_.configs ? model_.configs() : IndicatorConfigs{};
    const auto it = configs.constFind(kind);
    if (it == configs.constEnd())
        return;
    // The dialog's callbacks may run after this menu is destroyed, so they hold a guarded pointer
    // and do nothing once it is null.
    QPointer<IndicatorsMenu> self(this);
    dialog_ = IndicatorSettingsDialog::open(
        context_, *it,
        [self](const IndicatorConfig& config) {
            if (self && self->model_.onConfigChanged)
                self->model_.onConfigChanged(config);
        },
        [self] {
            if (self)
                self->refresh();
        });
}

} // namespace chart
