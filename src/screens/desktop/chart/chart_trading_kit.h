#pragma once

// What the chart's trading pieces (line commits, position, order, alert and pending-order menus
// and dialogs) share: the lenient readers of trade and order records, the texts of failures, the
// chart window's pop-up menu and the small icons of its items.

#include "widgets/theme_color.h"
#include "widgets/ui_kit.h"

#include <QColor>
#include <QIcon>
#include <QJsonObject>
#include <QJsonValue>
#include <QMenu>
#include <QString>
#include <QStringList>

#include <optional>

class Spinner;

namespace chart::trading {

// Background of the chart window's error messages.
inline constexpr QRgb kErrorMessageColor = 0xFFE74C3C;
// How long the chart window's messages stay.
inline constexpr int kConfirmationMs = 2000;
inline constexpr int kErrorMs = 3000;
inline constexpr int kLongErrorMs = 4000;

// A number as the chart reads prices, levels and volumes: a JSON number unchanged, a text parsed
// as a decimal number; anything else, and a value that is not finite, is nothing.
std::optional<double> asDouble(const QJsonValue& value);
// The first present key's value read that way.
std::optional<double> numberAt(const QJsonObject& record, const QStringList& keys);
// The first present key's value read as a price (json::toPrice: finite and above 0); nothing
// for a level that is not set (0) and for anything that is not a price.
std::optional<double> priceAt(const QJsonObject& record, const QStringList& keys);
// The first present key's value as text (numbers in their shortest form); nothing when absent.
std::optional<QString> textAt(const QJsonObject& record, const QStringList& keys);
// The record's symbol upper-cased; "" when it has none.
QString symbolOf(const QJsonObject& record);
// A volume in lots with two decimals, such as 0.10.
QString lotsText(double lots);

// The icons of the chart's menu items and overlays.
enum class TradingGlyph {
    edit,
    close,
    arrowUp,
    arrowDown,
    bell,
    bin,
    lightning,
    undo,
    chart,
    editNote,
};
QIcon tradingIcon(TradingGlyph glyph, const QColor& color);
void paintTradingGlyph(QPainter& painter, const QRectF& box, TradingGlyph glyph,
                       const QColor& color);

// The chart window's pop-up menu, opened at the pointer: a header that cannot be chosen, items
// carrying a value, and dividers. It never blocks: a chosen item emits chosen() with its value,
// and the menu deletes itself once it has closed. Dismissing it emits nothing.
class ChartPopupMenu : public QMenu {
    Q_OBJECT
public:
    enum class Look {
        dark,  // a dark surface whatever the theme
        themed // the theme's card colour and text colour
    };
    explicit ChartPopupMenu(Look look, QWidget* parent);

    void addHeader(const QString& text);
    QAction* addChoice(const QIcon& icon, const QString& text, const QString& value,
                       bool enabled = true);
    // The item of a value, if there is one.
    QAction* choice(const QString& value) const;
    // The header's text; empty without a header.
    QString headerText() const { return header_; }

    // Opens at a global position.
    void open(const QPoint& globalPos);

signals:
    void chosen(const QString& value);

private:
    QString header_;
};

// A button of the chart's trading dialogs and bars: a text in its colour, or filled in its colour
// with white text. Disabled it fades; busy it shows a small spinner instead of its text.
class TradingButton : public ui_kit::HoverButton {
    Q_OBJECT
public:
    enum class Style { text, filled };
    using ColorOf = ui_kit::ColorOf;
    TradingButton(const QString& text, Style style, ColorOf color, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    // Takes the whole width of its row.
    void setWide(bool wide);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Style style_;
    ColorOf color_;
    Spinner* spinner_;
    bool busy_ = false;
};

} // namespace chart::trading
