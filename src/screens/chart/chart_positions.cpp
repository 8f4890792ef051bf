// The open positions of the phone chart: the trade info panel, the "Partial Close" sheet, the
// positions chip, the SL/TP line hit test, and the page's close, partial close, level deletion
// and drag commit.

#include "screens/chart/chart_positions.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "providers/account_overview.h"
#include "screens/chart/chart_prices.h"
#include "screens/chart/chart_screen.h"
#include "screens/trades/order_sheet_kit.h"
#include "screens/trades/trade_actions_kit.h"
#include "screens/trades/trade_modify_sheet.h"
#include "services/api_service.h"
#include "services/json_util.h"
#include "state/provider_scope.h"
#include "widgets/bottom_sheet.h"
#include "widgets/line_icons.h"
#include "widgets/snack_bar.h"
#include "widgets/typed_number.h"
#include "widgets/ui_kit.h"

#include <QAbstractButton>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <QDebug>

#include <cmath>
#include <limits>

namespace chart_screen {

namespace {

// Vertical reach of a level line in the units of the chart's y axis, exclusive: a point 21.9 away
// hits the line, one exactly 22 away does not. Only the height counts, since level lines are hit
// anywhere along the panel's width.
constexpr double levelReach = 22;
// Distance from the entry line to the handle offered for a missing TP or SL. As it exceeds
// levelReach, each handle answers from 28 to 72 away from the entry, so a touch on the entry line
// itself hits neither.
constexpr double ghostOffset = 50;
constexpr QRgb buyBlue = 0xFF2196F3;
constexpr QRgb sellOrange = 0xFFFF9800;
constexpr QRgb gainGreen = 0xFF00E676;
constexpr QRgb lossRed = 0xFFFF5252;
constexpr QRgb tpGreen = 0xFF2ECC71;
constexpr QRgb slRed = 0xFFE74C3C;
constexpr QRgb failRed = 0xFFF44336;
constexpr int doneMs = 2000;

// Fixed two decimals with a dot, whatever the user's locale. Chip values and the lots field both
// go through here, and that is what lets PartialCloseSheet::restyle find the lit chip by comparing
// text.
QString twoDecimals(double value) {
    return QString::number(value, 'f', 2);
}

enum class PositionGlyph { flag, shield, close, chart, minus, plus };

// Draws the glyph in a 24 by 24 design box scaled to `box`, so the coordinates below hold for any
// size. The chart glyph is handed to line_icons before the painter is changed, because that call
// takes the real box and not the scaled one.
void paintPositionGlyph(QPainter& p, PositionGlyph glyph, const QRectF& box, const QColor& c) {
    if (glyph == PositionGlyph::chart) {
        line_icons::paintGlyph(p, line_icons::Glyph::lineChart, box, c);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.topLeft());
    // The scale applies to the pen too: the 2.2 stroke comes out 1.1 wide in a 12 pixel box, so
    // strokes keep their proportion to the glyph.
    p.scale(box.width() / 24.0, box.height() / 24.0);
    QPen pen(c, 2.2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    switch (glyph) {
    case PositionGlyph::flag: {
        p.drawLine(QPointF(6, 3), QPointF(6, 21));
        QPainterPath cloth;
        cloth.moveTo(6, 4);
        cloth.lineTo(18, 4);
        cloth.lineTo(15, 8.5);
        cloth.lineTo(18, 13);
        cloth.lineTo(6, 13);
        cloth.closeSubpath();
        p.fillPath(cloth, c);
        break;
    }
    case PositionGlyph::shield:
        p.fillPath(line_icons::shieldPath(), c);
        break;
    case PositionGlyph::close:
        p.drawLine(QPointF(7, 7), QPointF(17, 17));
        p.drawLine(QPointF(7, 17), QPointF(17, 7));
        break;
    case PositionGlyph::minus:
        p.drawLine(QPointF(6, 12), QPointF(18, 12));
        break;
    case PositionGlyph::plus:
        p.drawLine(QPointF(6, 12), QPointF(18, 12));
        p.drawLine(QPointF(12, 6), QPointF(12, 18));
        break;
    // Not reached, because chart has returned above. The case keeps the switch complete without a
    // default, so a compiler can still warn when a new glyph is left out.
    case PositionGlyph::chart:
        break;
    }
    p.restore();
}

// A still glyph of one colour.
class PositionIcon : public QWidget {
public:
    PositionIcon(PositionGlyph glyph, int side, QColor colour, QWidget* parent)
        : QWidget(parent)
        , glyph_(glyph)
        , colour_(colour) {
        setFixedSize(side, side);
        // Clicks go through the icon to the widget beneath it, so the icon leaves no dead spot.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setColour(const QColor& colour) {
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintPositionGlyph(p, glyph_, QRectF(rect()), colour_);
    }

private:
    PositionGlyph glyph_;
    QColor colour_;
};

// A glyph button, on a tinted rounded square when `fill` is given; faded while disabled.
class PositionGlyphButton : public QAbstractButton {
public:
    // The colours come as functions and are called on each paint, so a theme change shows at the
    // next repaint without rebuilding the button. An empty `fill` means no square is drawn behind
    // the glyph.
    PositionGlyphButton(PositionGlyph glyph, int side, int glyphSide,
                        std::function<QColor()> colour, std::function<QColor()> fill,
                        QWidget* parent)
        : QAbstractButton(parent)
        , glyph_(glyph)
        , glyphSide_(glyphSide)
        , colour_(std::move(colour))
        , fill_(std::move(fill)) {
        setCursor(Qt::PointingHandCursor);
        // A tap must not take the keyboard focus, so stepping with minus or plus leaves the lots
        // field focused.
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Set before the square and the glyph are drawn, so that both fade together.
        if (!isEnabled())
            p.setOpacity(0.4);
        if (fill_) {
            p.setPen(Qt::NoPen);
            p.setBrush(fill_());
            p.drawRoundedRect(QRectF(rect()), 4, 4);
        }
        const QRectF box((width() - glyphSide_) / 2.0, (height() - glyphSide_) / 2.0, glyphSide_,
                         glyphSide_);
        paintPositionGlyph(p, glyph_, box, colour_());
    }

private:
    PositionGlyph glyph_;
    int glyphSide_;
    std::function<QColor()> colour_;
    std::function<QColor()> fill_;
};

// Sets the alpha outright and does not multiply it: a colour that was already translucent loses
// its former alpha.
QColor faded(QColor c, double opacity) {
    c.setAlphaF(opacity);
    return c;
}

ui_kit::SpinnerButton* panelButton(const QString& text, ui_kit::ColorOf fill, int height,
                                   QWidget* parent) {
    ui_kit::SpinnerButton::Look look;
    look.fill = std::move(fill);
    look.height = height;
    look.radius = 8;
    look.spinnerSize = 16;
    look.font = AppTheme::font(13, QFont::Bold);
    look.sizeHint = QSize(80, height);
    auto* button = new ui_kit::SpinnerButton(look, parent);
    button->setText(text);
    return button;
}

QLabel* plainLabel(QWidget* parent, int px, QFont::Weight weight = QFont::Normal) {
    auto* label = new QLabel(parent);
    // Plain text keeps Qt from guessing rich text, so a symbol or side holding markup characters
    // is shown as it is written.
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppTheme::font(px, weight));
    return label;
}

} // namespace

// --- Rules --------------------------------------------------------------------------------------

PositionView positionView(const QJsonObject& record) {
    // Reads one raw record into the fields the chart works with. A missing or unreadable number
    // becomes 0, which the rest of this code takes as "no level" for sl and tp and as "no entry"
    // for the open price.
    PositionView v;
    const std::optional<qint64> id = json::integerOf(record, {QStringLiteral("id")});
    // Ids are held as int here, so a negative one or one above the int range, such as 3000000000,
    // becomes -1 instead of wrapping round to another position's id. Code that looks up or hits
    // positions skips -1.
    v.id = id && *id >= 0 && *id <= std::numeric_limits<int>::max() ? int(*id) : -1;
    // A record without a side counts as a BUY. The comparison below is exact, so any other text,
    // lower case "buy" included, is treated as a sell.
    v.side = json::textOf(record, {QStringLiteral("side")}).value_or(QStringLiteral("BUY"));
    v.buy = v.side == QLatin1String("BUY");
    v.lots = json::numberOf(record, {QStringLiteral("volume_lots")}).value_or(0);
    v.open = json::numberOf(record, {QStringLiteral("open_price")}).value_or(0);
    v.sl = json::numberOf(record, {QStringLiteral("sl")}).value_or(0);
    v.tp = json::numberOf(record, {QStringLiteral("tp")}).value_or(0);
    v.profit = json::numberOf(record, {QStringLiteral("profit")}).value_or(0);
    return v;
}

std::optional<PositionView> findPosition(const QList<QJsonObject>& records, int id) {
    // -1 stands both for "nothing selected" and for a record with an unusable id. Without this
    // test an empty selection would match the first such record.
    if (id < 0)
        return std::nullopt;
    for (const QJsonObject& record : records) {
        const PositionView v = positionView(record);
        if (v.id == id)
            return v;
    }
    return std::nullopt;
}

// Builds the pair of levels for a modify request. The level that is not being changed is sent
// along when it is set, so moving one does not drop the other: with SL 1.0950 and TP 1.1100, a new
// SL of 1.0970 gives SL 1.0970 and TP 1.1100. An unset partner is left untouched in the result.
// Any field other than "sl" is taken as the TP.
LevelChange levelChange(const PositionView& position, const QString& field, double value) {
    LevelChange change;
    const bool sl = field == QLatin1String("sl");
    if (sl) {
        change.sl = value;
        if (position.tp > 0)
            change.tp = position.tp;
    } else {
        change.tp = value;
        if (position.sl > 0)
            change.sl = position.sl;
    }
    return change;
}

// Sums lots and profit over all records, those with an unusable id included. Profits of 12.50 and
// -20.00 on 0.10 and 0.25 lots give "2 pos · 0.35 lots · $-7.50". The minus comes from the number
// itself, so only a gain needs a sign added, and a sum of 0 counts as a gain.
ChipSummary positionsChip(const QList<QJsonObject>& records) {
    double lots = 0;
    double profit = 0;
    for (const QJsonObject& record : records) {
        const PositionView v = positionView(record);
        lots += v.lots;
        profit += v.profit;
    }
    ChipSummary chip;
    chip.gain = profit >= 0;
    chip.text = QStringLiteral("%1 pos \u00B7 %2 lots \u00B7 %3$%4")
                    .arg(QString::number(records.size()), twoDecimals(lots),
                         chip.gain ? QStringLiteral("+") : QString(), twoDecimals(profit));
    return chip;
}

// The first line within reach wins, not the nearest: records go in list order, and within a record
// the real TP, the real SL, then the ghosts. The last member of the hit tells a real level (false)
// from a ghost (true), whose drag would create a new level.
std::optional<SlTpHit> hitTestSlTpLines(const QPointF& point, const QRectF& priceRect,
                                        const std::function<double(double)>& yOf,
                                        const std::function<double(double)>& priceAt,
                                        const QList<QJsonObject>& records, int selectedId) {
    if (!priceRect.contains(point))
        return std::nullopt;
    auto near = [&](double h) { return std::abs(point.y() - h) < levelReach; };
    for (const QJsonObject& record : records) {
        const PositionView v = positionView(record);
        if (v.id < 0)
            continue;
        if (v.tp > 0 && near(yOf(v.tp)))
            return SlTpHit{v.id, QStringLiteral("tp"), v.tp, false};
        if (v.sl > 0 && near(yOf(v.sl)))
            return SlTpHit{v.id, QStringLiteral("sl"), v.sl, false};
        // Ghosts are offered for the selected position alone, and only when it has an entry price
        // to measure from. Real levels above can be hit on every position.
        if (v.id != selectedId || v.open <= 0)
            continue;
        const double entry = yOf(v.open);
        // Screen y grows downwards, so the smaller value is the higher line on the chart.
        const double upper = entry - ghostOffset;
        const double lower = entry + ghostOffset;
        // A level below 0 is no level, but it is no missing one either: it gets no ghost.
        if (v.tp == 0) {
            // A buy takes profit above its entry and a sell below it. With the entry at y 300, a
            // buy's TP ghost lies at 250 and its SL ghost at 350; for a sell they swap places. The
            // hit carries the price of the ghost line, not that of the touched point.
            const double h = v.buy ? upper : lower;
            if (near(h))
                return SlTpHit{v.id, QStringLiteral("tp"), priceAt(h), true};
        }
        if (v.sl == 0) {
            const double h = v.buy ? lower : upper;
            if (near(h))
                return SlTpHit{v.id, QStringLiteral("sl"), priceAt(h), true};
        }
    }
    return std::nullopt;
}

// Empty or unreadable text counts as 0, which partialValid refuses, so callers need no separate
// check for bad input.
double partialValue(const QString& text) {
    return ui_kit::readTypedNumber(text).value_or(0.0);
}

// The upper bound is included: closing exactly the open lots is allowed and means a full close.
// NaN fails both comparisons and is refused.
bool partialValid(double value, double lots) {
    return value > 0 && value <= lots;
}

QString partialChipText(double lots, int percent) {
    return twoDecimals(lots * percent / 100.0);
}

// Steps down by 0.01 but never below 0.01: "0.05" gives "0.04", "0.01" stays, and empty text, read
// as 0, also gives "0.01".
QString partialMinusText(const QString& text) {
    return twoDecimals(std::max(partialValue(text) - 0.01, 0.01));
}

// Steps up by 0.01 and stops at the open lots: with 0.50 open, "0.49" gives "0.50" and a further
// step changes nothing. A typed value above the open lots is pulled back to them.
QString partialPlusText(const QString& text, double lots) {
    return twoDecimals(std::min(partialValue(text) + 0.01, lots));
}

// Shows the text as typed, so "0.5" reads "CLOSE 0.5 LOTS". The label says nothing about validity:
// whether the button can be pressed is decided separately through partialValid.
QString partialButtonLabel(const QString& text, double lots) {
    if (partialValue(text) >= lots)
        return QStringLiteral("CLOSE FULL POSITION");
    return QStringLiteral("CLOSE %1 LOTS").arg(text);
}

// --- Trade info panel ---------------------------------------------------------------------------

TradeInfoPanel::TradeInfoPanel(ChartScreen* page, QWidget* parent)
    : QWidget(parent)
    , page_(page) {
    // Builds the widgets once with empty texts and leaves the panel hidden. refresh() fills them
    // and decides whether the panel shows, so texts, colours and enabled states belong there and
    // not here.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 8, 10);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    badge_ = plainLabel(this, 11, QFont::Bold);
    badge_->setObjectName(QStringLiteral("tradeSideBadge"));
    lots_ = plainLabel(this, 13, QFont::DemiBold);
    lots_->setObjectName(QStringLiteral("tradeLots"));
    pnl_ = plainLabel(this, 13, QFont::Bold);
    pnl_->setObjectName(QStringLiteral("tradePnl"));
    dismiss_ = new PositionGlyphButton(
        PositionGlyph::close, 28, 18, [] { return AppColors::current().textSecondary; }, {}, this);
    dismiss_->setObjectName(QStringLiteral("tradePanelClose"));
    header->addWidget(badge_);
    header->addWidget(lots_);
    header->addWidget(pnl_);
    header->addStretch(1);
    header->addWidget(dismiss_);
    column->addLayout(header);

    auto* levels = new QHBoxLayout;
    levels->setSpacing(6);
    const auto deleteFill = [] { return faded(QColor::fromRgba(lossRed), 0.15); };
    const auto deleteColour = [] { return QColor::fromRgba(lossRed); };
    tp_ = plainLabel(this, 12);
    tp_->setObjectName(QStringLiteral("tradeTp"));
    sl_ = plainLabel(this, 12);
    sl_->setObjectName(QStringLiteral("tradeSl"));
    deleteTp_ =
        new PositionGlyphButton(PositionGlyph::close, 20, 12, deleteColour, deleteFill, this);
    deleteTp_->setObjectName(QStringLiteral("deleteTpButton"));
    deleteTp_->setToolTip(QStringLiteral("Remove TP"));
    deleteSl_ =
        new PositionGlyphButton(PositionGlyph::close, 20, 12, deleteColour, deleteFill, this);
    deleteSl_->setObjectName(QStringLiteral("deleteSlButton"));
    deleteSl_->setToolTip(QStringLiteral("Remove SL"));
    levels->addWidget(new PositionIcon(PositionGlyph::flag, 14, QColor::fromRgba(tpGreen), this));
    levels->addWidget(tp_);
    levels->addWidget(deleteTp_);
    levels->addStretch(1);
    levels->addWidget(new PositionIcon(PositionGlyph::shield, 14, QColor::fromRgba(slRed), this));
    levels->addWidget(sl_);
    levels->addWidget(deleteSl_);
    levels->addStretch(1);
    column->addLayout(levels);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    edit_ = panelButton(
        QStringLiteral("Edit"), [](const AppColors& c) { return c.accent; }, 34, this);
    edit_->setObjectName(QStringLiteral("tradeEditButton"));
    partial_ = panelButton(
        QStringLiteral("Partial"), [](const AppColors&) { return QColor::fromRgba(sellOrange); },
        34, this);
    partial_->setObjectName(QStringLiteral("tradePartialButton"));
    close_ = panelButton(
        QStringLiteral("Close"), [](const AppColors&) { return QColor::fromRgba(lossRed); }, 34,
        this);
    close_->setObjectName(QStringLiteral("tradeCloseButton"));
    // The cast gives the braced list a single element type, without which the loop would not
    // compile. The equal stretch shares the row's width evenly among the three buttons.
    for (QAbstractButton* b : {edit_, partial_, static_cast<QAbstractButton*>(close_)})
        buttons->addWidget(b, 1);
    column->addLayout(buttons);

    // Each action works on the selection at the moment of the tap.
    connect(dismiss_, &QAbstractButton::clicked, this, [this] {
        // -1 is the "nothing selected" value that findPosition turns into no position, which makes
        // refresh() hide the panel.
        page_->trading_.selectedTradeId = -1;
        page_->rebuild();
    });
    // Looks the selected position up at the tap and does nothing if it has left the list since the
    // panel was drawn. The slots below capture this helper by value, because they outlive the
    // constructor's local variables.
    const auto withSelected = [this](auto&& action) {
        const std::optional<PositionView> v =
            findPosition(page_->trading_.openTrades, page_->trading_.selectedTradeId);
        if (v)
            action(*v);
    };
    connect(deleteTp_, &QAbstractButton::clicked, this, [this, withSelected] {
        withSelected(
            [this](const PositionView& v) { page_->deleteTradeSlTp(v.id, QStringLiteral("tp")); });
    });
    connect(deleteSl_, &QAbstractButton::clicked, this, [this, withSelected] {
        withSelected(
            [this](const PositionView& v) { page_->deleteTradeSlTp(v.id, QStringLiteral("sl")); });
    });
    // The edit sheet takes the raw record rather than a PositionView, so the list is walked here
    // instead of through withSelected. The check for 0 or more is needed for the same reason as in
    // findPosition: a record with an unusable id would otherwise equal an empty selection.
    connect(edit_, &QAbstractButton::clicked, this, [this] {
        const TradingOverlay& t = page_->trading_;
        for (const QJsonObject& record : t.openTrades) {
            if (positionView(record).id == t.selectedTradeId && t.selectedTradeId >= 0) {
                page_->openTradeEditModalFromChart(record);
                return;
            }
        }
    });
    connect(partial_, &QAbstractButton::clicked, this, [this, withSelected] {
        withSelected([this](const PositionView& v) { page_->partialCloseFromChart(v.id, v.lots); });
    });
    connect(close_, &QAbstractButton::clicked, this, [this, withSelected] {
        withSelected([this](const PositionView& v) { page_->closeTradeFromChart(v.id, v.lots); });
    });
    hide();
}

// Brings the panel in line with the page's state. It shows only while the selected position is in
// the list and no drawing is selected, so a selected drawing hides it without clearing the
// position's selection.
void TradeInfoPanel::refresh() {
    const TradingOverlay& t = page_->trading_;
    const std::optional<PositionView> v =
        page_->drawings_.selected ? std::nullopt : findPosition(t.openTrades, t.selectedTradeId);
    if (!v) {
        setVisible(false);
        return;
    }
    const int digits = digitsForSymbol(page_->symbol_);
    const QString action = t.tradeActions.value(v->id);
    const bool busy = !action.isEmpty();
    // A key of everything the panel shows, compared with the last one so that unchanged ticks skip
    // the costly style sheet work. Seventeen digits tell any two doubles apart. The text colour
    // stands in for the theme. A new value shown below must be added here too, or its changes will
    // not appear.
    const QString shown = QStringList{v->side,
                                      QString::number(v->lots, 'g', 17),
                                      QString::number(v->profit, 'g', 17),
                                      QString::number(v->sl, 'g', 17),
                                      QString::number(v->tp, 'g', 17),
                                      QString::number(digits),
                                      action,
                                      AppColors::current().textPrimary.name()}
                              .join(QLatin1Char('|'));
    if (shown != shown_) {
        shown_ = shown;
        // Kept as a member because paintEvent draws the card's border in it; the update() at the
        // end of this block repaints the border when the side changes.
        sideColour_ = QColor::fromRgba(v->buy ? buyBlue : sellOrange);
        badge_->setText(v->side);
        badge_->setStyleSheet(
            QStringLiteral("QLabel { color: white; background: %1; border-radius: 4px; "
                           "padding: 2px 6px; }")
                .arg(sideColour_.name()));
        lots_->setText(twoDecimals(v->lots) + QStringLiteral(" lots"));
        lots_->setStyleSheet(
            QStringLiteral("color: %1;").arg(AppColors::current().textPrimary.name()));
        pnl_->setText(formatPnL(v->profit));
        pnl_->setStyleSheet(
            QStringLiteral("color: %1;")
                .arg(QColor::fromRgba(v->profit >= 0 ? gainGreen : lossRed).name()));
        const QString secondary =
            QStringLiteral("color: %1;").arg(AppColors::current().textPrimary.name());
        tp_->setText(QStringLiteral("TP: ") +
                     (v->tp > 0 ? QString::number(v->tp, 'f', digits) : QStringLiteral("---")));
        sl_->setText(QStringLiteral("SL: ") +
                     (v->sl > 0 ? QString::number(v->sl, 'f', digits) : QStringLiteral("---")));
        tp_->setStyleSheet(secondary);
        sl_->setStyleSheet(secondary);
        // A level can only be removed when there is one: at 0 the text shows "---" and its delete
        // button disappears.
        deleteTp_->setVisible(v->tp > 0);
        deleteSl_->setVisible(v->sl > 0);
        // Only a close from this panel spins the button. During a drag, a partial close or a level
        // deletion the button is merely disabled, since those use other action names.
        close_->setLoading(action == QLatin1String("close"));
        close_->setEnabled(!busy);
        partial_->setEnabled(!busy);
        deleteTp_->setEnabled(!busy);
        deleteSl_->setEnabled(!busy);
        update();
    }
    // Outside the key check, because hiding leaves shown_ as it was: when the same position
    // returns with the same values, the widgets are still right and only need to be shown.
    setVisible(true);
}

QSize TradeInfoPanel::sizeHint() const {
    // A hidden panel asks for no room, so whoever places it by this hint leaves no gap. isHidden()
    // is used because it reflects the panel's own flag, while isVisible() would also be false
    // whenever a parent is not yet shown.
    if (isHidden())
        return {0, 0};
    return {QWidget::sizeHint().width(), layout()->sizeHint().height()};
}

void TradeInfoPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixels put the one pixel border on pixel centres so it is drawn sharp. The further
    // 8 on the left and right are the card's side margin within the widget.
    const QRectF card = QRectF(rect()).adjusted(8.5, 0.5, -8.5, -0.5);
    p.setPen(QPen(faded(sideColour_, 0.3), 1));
    p.setBrush(faded(AppColors::current().cardBackground, 0.96));
    p.drawRoundedRect(card, 10, 10);
}

// --- Partial Close sheet ------------------------------------------------------------------------

PartialCloseSheet::PartialCloseSheet(const QString& symbol, double lots, QWidget* parent)
    : QWidget(parent)
    , lots_(lots) {
    setObjectName(QStringLiteral("partialCloseSheet"));
    const AppColors& colours = AppColors::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    auto* title = plainLabel(this, 17, QFont::Bold);
    title->setText(QStringLiteral("Partial Close"));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(colours.textPrimary.name()));
    auto* symbolLabel = plainLabel(this, 13, QFont::DemiBold);
    symbolLabel->setText(symbol);
    symbolLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colours.accent.name()));
    dismiss_ = new PositionGlyphButton(
        PositionGlyph::close, 30, 20, [] { return AppColors::current().textSecondary; }, {}, this);
    dismiss_->setObjectName(QStringLiteral("partialDismiss"));
    header->addWidget(title);
    header->addWidget(symbolLabel);
    header->addStretch(1);
    header->addWidget(dismiss_);
    column->addLayout(header);

    auto* open = plainLabel(this, 13);
    open->setObjectName(QStringLiteral("partialOpenLots"));
    open->setText(twoDecimals(lots) + QStringLiteral(" lots open"));
    open->setStyleSheet(QStringLiteral("color: %1;").arg(colours.textSecondary.name()));
    column->addWidget(open);

    auto* chipRow = new QHBoxLayout;
    chipRow->setSpacing(8);
    for (int percent : {25, 50, 75, 100}) {
        auto* chip = new order_sheet_kit::PartialChip(QString::number(percent) + QLatin1Char('%'),
                                                      false, this);
        chip->setObjectName(QStringLiteral("partialChip%1").arg(percent));
        // Worked out once from the lots at opening, since the sheet does not follow later changes
        // of the position. The text is kept as a property so that restyle() and litChips() read
        // the same value the tap writes.
        const QString value = partialChipText(lots, percent);
        chip->setProperty("value", value);
        // field_ is created further down. This is sound because the slot reaches it through `this`
        // at the tap and not while the chips are being built.
        connect(chip, &QAbstractButton::clicked, this, [this, value] { field_->setText(value); });
        chips_.append(chip);
        chipRow->addWidget(chip, 1);
    }
    column->addLayout(chipRow);

    auto* stepper = new QHBoxLayout;
    stepper->setSpacing(10);
    const auto stepColour = [] { return AppColors::current().textPrimary; };
    const auto stepFill = [] { return AppColors::current().border; };
    minus_ = new PositionGlyphButton(PositionGlyph::minus, 44, 20, stepColour, stepFill, this);
    minus_->setObjectName(QStringLiteral("partialMinus"));
    plus_ = new PositionGlyphButton(PositionGlyph::plus, 44, 20, stepColour, stepFill, this);
    plus_->setObjectName(QStringLiteral("partialPlus"));
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("partialLotsField"));
    field_->setAlignment(Qt::AlignCenter);
    // Only a hint for the on-screen keyboard: it filters nothing, so any text can still arrive and
    // is judged by partialValue and partialValid.
    field_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field_->setFont(AppTheme::font(18, QFont::Bold));
    field_->setFixedHeight(44);
    field_->setStyleSheet(
        QStringLiteral("QLineEdit { color: %1; background: %2; border: 1px solid "
                       "%3; border-radius: 8px; }")
            .arg(colours.negative.name(), colours.inputFill.name(), colours.border.name()));
    stepper->addWidget(minus_);
    stepper->addWidget(field_, 1);
    stepper->addWidget(plus_);
    column->addLayout(stepper);
    // Setting the text emits textChanged, which runs restyle(), so neither the steppers nor the
    // chips refresh the button or the lit state themselves.
    connect(minus_, &QAbstractButton::clicked, this,
            [this] { field_->setText(partialMinusText(field_->text())); });
    connect(plus_, &QAbstractButton::clicked, this,
            [this] { field_->setText(partialPlusText(field_->text(), lots_)); });

    ui_kit::SpinnerButton::Look look;
    // The colour depends on the field's text, which the button does not know about. That is why
    // restyle() ends with an explicit update() of it.
    look.fill = [this](const AppColors& c) {
        return partialValid(partialValue(field_->text()), lots_) ? c.negative : c.border;
    };
    look.height = 50;
    look.radius = 12;
    look.font = AppTheme::font(15, QFont::Bold);
    look.sizeHint = QSize(200, 50);
    confirm_ = new ui_kit::SpinnerButton(look, this);
    confirm_->setObjectName(QStringLiteral("partialConfirm"));
    column->addWidget(confirm_);
    // The volume is read at the tap and checked again, so nothing is emitted for an invalid value
    // or while a request is running. The sheet does not close itself: its owner does that once the
    // outcome is known.
    connect(confirm_, &QAbstractButton::clicked, this, [this] {
        const double v = partialValue(field_->text());
        if (busy_ || !partialValid(v, lots_))
            return;
        emit confirmed(v);
    });
    connect(dismiss_, &QAbstractButton::clicked, this, [this] { emit dismissed(); });
    // Connected only after every widget exists, because restyle() touches all of them.
    connect(field_, &QLineEdit::textChanged, this, [this] { restyle(); });
    // Starts at half of the open lots: 0.10 gives "0.05", which is also the text of the 50% chip,
    // so that chip is lit at first.
    field_->setText(twoDecimals(lots / 2));
    restyle();
}

QStringList PartialCloseSheet::litChips() const {
    QStringList lit;
    for (QAbstractButton* chip : chips_) {
        if (chip->property("lit").toBool())
            lit << chip->property("value").toString();
    }
    return lit;
}

// Locks or unlocks the whole sheet apart from its dismiss button. The field keeps its text, so
// after a refusal the user can correct the lots and try again.
void PartialCloseSheet::setBusy(bool busy) {
    busy_ = busy;
    restyle();
}

void PartialCloseSheet::restyle() {
    const QString text = field_->text();
    for (QAbstractButton* chip : chips_) {
        // Compared as text, not as a number: typing "0.5" does not light a chip of "0.50". Chips
        // with equal texts light together; with 0.01 lots open, 75% and 100% both read "0.01".
        chip->setProperty("lit", chip->property("value").toString() == text);
        chip->update();
    }
    confirm_->setText(partialButtonLabel(text, lots_));
    confirm_->setLoading(busy_);
    confirm_->setEnabled(!busy_ && partialValid(partialValue(text), lots_));
    field_->setReadOnly(busy_);
    for (QAbstractButton* b : chips_)
        b->setEnabled(!busy_);
    minus_->setEnabled(!busy_);
    plus_->setEnabled(!busy_);
    confirm_->update();
}

} // namespace chart_screen

using namespace chart_screen;

namespace {

void positionSnack(QWidget* host, const QString& text, QRgb colour, int durationMs) {
    trade_actions::replaceSnack(host, text, QColor::fromRgba(colour), durationMs);
}

// In this file it is called only after a request that succeeded, when account figures held from
// before are out of date.
void invalidateOverview() {
    state::ProviderScope::current().invalidate(accountOverviewProvider);
}

} // namespace

TradeInfoPanel* ChartScreen::tradeInfoPanel() const {
    return tradeInfoPanel_;
}

PartialCloseSheet* ChartScreen::partialCloseSheet() const {
    return partialSheet_;
}

// Lets one action at a time run on a position and refuses a second, so two requests cannot race
// over the same levels or lots. The action's name marks the position as busy for
// TradeInfoPanel::refresh(). A caller that gets true must call endTradeAction on every path where
// the page still exists, or the position stays locked.
bool ChartScreen::beginTradeAction(int tradeId, const QString& action) {
    if (trading_.tradeActions.contains(tradeId)) {
        qDebug().noquote() << "[chart] trade" << tradeId << action
                           << "ignored: another action on it is in flight";
        return false;
    }
    trading_.tradeActions.insert(tradeId, action);
    rebuild();
    return true;
}

void ChartScreen::endTradeAction(int tradeId) {
    trading_.tradeActions.remove(tradeId);
    rebuild();
}

std::optional<SlTpHit> ChartScreen::hitTestOpenTradeSlTp(const QPointF& p) const {
    // One view for the whole test, so that turning prices into heights and heights back into
    // prices agree with each other and with the panel's rectangle.
    const ChartView v = view();
    return hitTestSlTpLines(
        p, viewport_.priceRect(v), [&](double price) { return viewport_.yOfPrice(v, price); },
        [&](double y) { return viewport_.priceFromY(v, y); }, trading_.openTrades,
        trading_.selectedTradeId);
}

void ChartScreen::commitOpenTradeSlTpDrag(int tradeId, const QString& field, double price,
                                          bool isNew) {
    commitSlTpDrag(tradeId, field, price, isNew);
}

// The field is taken by value because the coroutine outlives the call: a reference to the caller's
// string could dangle after the first co_await.
QCoro::Task<> ChartScreen::commitSlTpDrag(int tradeId, QString field, double price, bool isNew) {
    const std::optional<PositionView> position = findPosition(trading_.openTrades, tradeId);
    // The order matters: the position is looked up first, so that an id no longer in the list is
    // never marked as busy.
    if (!position || !beginTradeAction(tradeId, QStringLiteral("drag")))
        co_return;
    // Worked out before the wait, from the position as it was at the drop. The same values are
    // recorded on success, so what the chart is given matches what was sent even if the list was
    // replaced meanwhile.
    const LevelChange levels = levelChange(*position, field, price);
    const QString verb = isNew ? QStringLiteral("Set") : QStringLiteral("Moved");
    const QString name = field.toUpper();
    const int digits = digitsForSymbol(symbol_);
    // The page may be destroyed while the request runs. After each wait no member may be touched
    // until this pointer has been checked.
    QPointer<ChartScreen> self(this);
    const trade_actions::Failure error = co_await trade_actions::failureOf(
        ApiService::instance().modifyTrade(QString::number(tradeId), levels.sl, levels.tp));
    // Whether it was carried out is not known: the action stays busy until the back end's
    // positions and orders are on the chart.
    if (self && trade_actions::isUnknown(error))
        co_await trade_actions::recheckPositions(this);
    // Covers both waits above, since the page can go away during the recheck as well. There is
    // nothing to release then: the busy mark went with the page.
    if (!self)
        co_return;
    endTradeAction(tradeId);
    if (trade_actions::isUnknown(error)) {
        rebuild();
        trade_actions::followUnknown(
            this,
            {error.key, QStringLiteral("%1 %2 of #%3").arg(verb, name).arg(tradeId),
             QStringLiteral("%1 %2 to %3").arg(verb, name, QString::number(price, 'f', digits)),
             QStringLiteral("Failed to %1 %2: ").arg(verb, name)});
        co_return;
    }
    if (error) {
        // The arguments are filled in by a single call, so a "%1" inside the failure text is shown
        // as written and not replaced.
        positionSnack(this,
                      QStringLiteral("Failed to %1 %2: %3")
                          .arg(verb, name,
                               trade_actions::failureText(error, QStringLiteral("Modify Failed"))),
                      failRed, 4000);
        co_return;
    }
    // Recorded before the rebuild so that the redraw already works from the accepted levels and
    // need not wait for the next overview.
    trading_.commitPosition(tradeId, chart_screen::CommittedPosition::levels(levels.sl, levels.tp));
    rebuild();
    positionSnack(
        this, QStringLiteral("%1 %2 to %3").arg(verb, name, QString::number(price, 'f', digits)),
        field == QLatin1String("tp") ? tpGreen : slRed, doneMs);
    invalidateOverview();
}

// `lots` serves only the messages; the request names the position by id and closes whatever is
// open on it.
QCoro::Task<> ChartScreen::closeTradeFromChart(int tradeId, double lots) {
    if (!beginTradeAction(tradeId, QStringLiteral("close")))
        co_return;
    QPointer<ChartScreen> self(this);
    const trade_actions::Failure error = co_await trade_actions::failureOf(
        ApiService::instance().closeTrade(QString::number(tradeId)));
    // Whether it was carried out is not known: the action stays busy until the back end's
    // positions and orders are on the chart.
    if (self && trade_actions::isUnknown(error))
        co_await trade_actions::recheckPositions(this);
    if (!self)
        co_return;
    endTradeAction(tradeId);
    if (trade_actions::isUnknown(error)) {
        rebuild();
        // Passes on both possible texts, success and failure, because at this point neither
        // outcome can be claimed.
        trade_actions::followUnknown(this, {error.key, QStringLiteral("Close #%1").arg(tradeId),
                                            QStringLiteral("Closed trade #%1 (%2 lots)")
                                                .arg(QString::number(tradeId), twoDecimals(lots)),
                                            QStringLiteral("Failed to close: ")});
        co_return;
    }
    if (error) {
        positionSnack(this,
                      QStringLiteral("Failed to close: ") +
                          trade_actions::failureText(error, QStringLiteral("Close Failed")),
                      failRed, 4000);
        co_return;
    }
    trading_.selectedTradeId = -1;
    trading_.commitPosition(tradeId, chart_screen::CommittedPosition::gone());
    rebuild();
    positionSnack(this,
                  QStringLiteral("Closed trade #%1 (%2 lots)")
                      .arg(QString::number(tradeId), twoDecimals(lots)),
                  lossRed, doneMs);
    invalidateOverview();
}

void ChartScreen::partialCloseFromChart(int tradeId, double lots) {
    // Closes an earlier sheet first, so that partialSheet_ and partialSheetFrame_ refer to the one
    // on screen. The lots given here stay fixed for this sheet: they cap the input and are the
    // base for the remainder.
    if (partialSheetFrame_)
        partialSheetFrame_->close();
    auto* sheet = new PartialCloseSheet(symbol_, lots);
    ui_kit::BottomSheet* frame = trade_actions::openSheet(this, sheet);
    partialSheet_ = sheet;
    partialSheetFrame_ = frame;
    // The signal may come again after a refusal, as the sheet stays open, and each time it starts
    // a new request with the lots then typed.
    connect(sheet, &PartialCloseSheet::confirmed, this,
            [this, tradeId, lots](double v) { partialClose(tradeId, lots, v); });
}

// Serves two sheets: `fromModify` picks the modify sheet in place of the partial close sheet for
// the busy state and the closing. The volume is checked before the action begins, so a bad value
// leaves no busy mark behind.
QCoro::Task<> ChartScreen::partialClose(int tradeId, double lots, double volume, bool fromModify) {
    if (!partialValid(volume, lots) || !beginTradeAction(tradeId, QStringLiteral("partial")))
        co_return;
    // The sheet stays while the request runs, so a refusal leaves the typed lots in it.
    QPointer<PartialCloseSheet> partialSheet;
    // Local copies of the sheet that started the request. The page's own pointers may refer to
    // another sheet by the time the answer comes, and these turn null by themselves if the user
    // dismisses the sheet during the wait.
    QPointer<trades_tab::ModifySheet> modifySheet;
    QPointer<ui_kit::BottomSheet> frame;
    if (fromModify) {
        modifySheet = modifySheet_;
        frame = modifySheetFrame_;
    } else {
        partialSheet = partialSheet_;
        frame = partialSheetFrame_;
    }
    if (partialSheet)
        partialSheet->setBusy(true);
    if (modifySheet)
        modifySheet->setBusy(true);
    QPointer<ChartScreen> self(this);
    const trade_actions::Failure error = co_await trade_actions::failureOf(
        ApiService::instance().partialClose(QString::number(tradeId), volume));
    // Whether it was carried out is not known: the action stays busy until the back end's
    // positions and orders are on the chart.
    if (self && trade_actions::isUnknown(error))
        co_await trade_actions::recheckPositions(this);
    if (!self)
        co_return;
    // The position and the sheet are both released before the outcome is looked at, so no branch
    // below can leave either of them locked.
    endTradeAction(tradeId);
    if (partialSheet)
        partialSheet->setBusy(false);
    if (modifySheet)
        modifySheet->setBusy(false);
    if (trade_actions::isUnknown(error)) {
        // With an unknown outcome the sheet is closed, unlike after a refusal, so the same volume
        // is not simply sent again from it; the outcome is then followed outside the sheet.
        if (frame)
            frame->close();
        rebuild();
        trade_actions::followUnknown(
            this,
            {error.key, QStringLiteral("Partial close of #%1").arg(tradeId),
             volume >= lots ? QStringLiteral("Position closed")
                            : QStringLiteral("Partial close: %1 lots").arg(twoDecimals(volume)),
             QStringLiteral("Failed: ")});
        co_return;
    }
    if (error) {
        positionSnack(this,
                      QStringLiteral("Failed: ") +
                          trade_actions::failureText(error, QStringLiteral("Partial close failed")),
                      AppColors::current().negative.rgba(), 4000);
        co_return;
    }
    if (frame)
        frame->close();
    // partialValid has capped the volume at the lots, so this holds only for a full close.
    // Otherwise the remainder is recorded: 0.20 closed of 0.50 leaves 0.30.
    if (volume >= lots)
        trading_.commitPosition(tradeId, chart_screen::CommittedPosition::gone());
    else
        trading_.commitPosition(tradeId, chart_screen::CommittedPosition::remaining(lots - volume));
    rebuild();
    positionSnack(this,
                  volume >= lots
                      ? QStringLiteral("Position closed")
                      : QStringLiteral("Partial close: %1 lots").arg(twoDecimals(volume)),
                  AppColors::current().positive.rgba(), doneMs);
    invalidateOverview();
}

// Removes one level by setting it to 0 through the same modify request a drag uses. The field name
// doubles as the action name, so the panel goes busy without spinning its Close button.
QCoro::Task<> ChartScreen::deleteTradeSlTp(int tradeId, QString field) {
    const std::optional<PositionView> position = findPosition(trading_.openTrades, tradeId);
    if (!position || !beginTradeAction(tradeId, field))
        co_return;
    // The other level goes along unchanged: removing "tp" from a position with SL 1.0950 and TP
    // 1.1100 sends TP 0 and SL 1.0950.
    const LevelChange levels = levelChange(*position, field, 0.0);
    const QString name = field.toUpper();
    QPointer<ChartScreen> self(this);
    const trade_actions::Failure error = co_await trade_actions::failureOf(
        ApiService::instance().modifyTrade(QString::number(tradeId), levels.sl, levels.tp));
    // Whether it was carried out is not known: the action stays busy until the back end's
    // positions and orders are on the chart.
    if (self && trade_actions::isUnknown(error))
        co_await trade_actions::recheckPositions(this);
    if (!self)
        co_return;
    endTradeAction(tradeId);
    if (trade_actions::isUnknown(error)) {
        rebuild();
        trade_actions::followUnknown(
            this,
            {error.key, QStringLiteral("Remove %1 of #%2").arg(name).arg(tradeId),
             QStringLiteral("Removed ") + name, QStringLiteral("Failed to remove %1: ").arg(name)});
        co_return;
    }
    if (error) {
        positionSnack(
            this,
            QStringLiteral("Failed to remove %1: %2")
                .arg(name, trade_actions::failureText(error, QStringLiteral("Modify Failed"))),
            failRed, 4000);
        co_return;
    }
    trading_.commitPosition(tradeId, chart_screen::CommittedPosition::levels(levels.sl, levels.tp));
    rebuild();
    positionSnack(this, QStringLiteral("Removed ") + name, sellOrange, doneMs);
    invalidateOverview();
}

// Updates the positions chip's text, colour and place from the current list. With no open
// positions it is hidden and nothing else is touched.
void ChartScreen::showPositionsChip() {
    const bool show = !trading_.openTrades.isEmpty();
    positionsChip_->setVisible(show);
    if (!show)
        return;
    const ChipSummary chip = positionsChip(trading_.openTrades);
    const QColor colour = QColor::fromRgba(chip.gain ? gainGreen : lossRed);
    // Restyled only on a change: every tick runs a layout pass.
    const QString style = QStringLiteral("color: %1;").arg(colour.name());
    if (positionsChipText_->styleSheet() != style) {
        positionsChipText_->setStyleSheet(style);
        // Sound only because makePositionsChipIcon creates a PositionIcon. A different widget
        // there would make this cast undefined behaviour.
        static_cast<PositionIcon*>(positionsChipIcon_)->setColour(colour);
    }
    if (positionsChipText_->text() != chip.text)
        positionsChipText_->setText(chip.text);
    // Must come before the size is read below, since a longer text makes the chip wider.
    positionsChip_->adjustSize();
    // The chip's corner is also where a position's entry pill sits when its price is near the
    // top of the panel: the chip then gives way to the panel's bottom left corner.
    const ChartView v = view();
    const QRectF panel = viewport_.priceRect(v);
    // Always the chip's usual top left place, not where it is now. Testing the current place would
    // make it jump back and forth: once moved down it would no longer cover the pill and would
    // return.
    const QRectF chipBox(QPointF(12, 16), QSizeF(positionsChip_->size()));
    constexpr double pillHeight = 22;
    bool coversPill = false;
    for (const QJsonObject& record : trading_.openTrades) {
        const PositionView position = positionView(record);
        // Written as a negation so that a NaN price is skipped along with 0 and negative ones.
        if (!(position.open > 0))
            continue;
        const double entryY = viewport_.yOfPrice(v, position.open);
        // Entries scrolled out of the panel are left out, as the clamp below would otherwise place
        // a pill at the edge for them.
        if (entryY < panel.top() || entryY > panel.bottom())
            continue;
        // The pill is centred on the entry but kept 2 inside the panel: with the panel from 0 to
        // 400 and the entry at 5, its top goes from -6 to 2, and it reaches 24, under a chip
        // starting at 16. The inner max keeps the upper bound from falling below the lower one in
        // a panel under 26 high, where std::clamp would be undefined.
        const double top = std::clamp(entryY - pillHeight / 2, panel.top() + 2,
                                      std::max(panel.top() + 2, panel.bottom() - pillHeight - 2));
        // The pill is taken to span the panel's full width, so in effect only the vertical overlap
        // decides.
        coversPill =
            coversPill || chipBox.intersects(QRectF(panel.left(), top, panel.width(), pillHeight));
    }
    // Leaves 8 under the chip: with the panel's bottom at 400 and a chip 28 high, it lands at 364.
    // When the panel is so low that this would not be below 16, the chip stays at the top even
    // over a pill.
    const int bottomY = int(panel.bottom()) - positionsChip_->height() - 8;
    positionsChip_->move(12, coversPill && bottomY > 16 ? bottomY : 16);
}

// The type returned is the plain QWidget, but showPositionsChip casts it back to recolour it, so
// it has to remain a PositionIcon. The green is only the starting colour.
QWidget* ChartScreen::makePositionsChipIcon(QWidget* parent) {
    return new PositionIcon(PositionGlyph::chart, 14, QColor::fromRgba(gainGreen), parent);
}
