#pragma once

// The head of the trades tab: the dashboard of the shown account (its label, the floating P&L,
// the header's actions and the figures that unfold under them) and the one-line summary of the
// open positions.

#include "screens/trades/trades_values.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <tuple>
#include <vector>

class QGraphicsOpacityEffect;
class QLabel;
class QVBoxLayout;
class QVariantAnimation;

namespace trades_tab {

enum class HeaderGlyph { close, sort, add, chevron };

// A tappable icon of the dashboard's header.
class HeaderIcon : public QAbstractButton {
public:
    HeaderIcon(HeaderGlyph glyph, std::function<QColor()> colour, QWidget* parent);
    // 0 points down, 1 up (half a turn).
    void setTurn(double turn);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    HeaderGlyph glyph_;
    std::function<QColor()> colour_;
    double turn_ = 0;
};

// The account label with its up-down chevron; cut with an ellipsis at 90 px.
class AccountButton : public QAbstractButton {
public:
    explicit AccountButton(QWidget* parent);
    QSize sizeHint() const override;
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent*) override;
};

class Dashboard : public QWidget {
public:
    explicit Dashboard(QWidget* parent);

    // The figures, as label over value, in their two columns.
    // The figures, as label over value, in their two columns; a row left out is hidden. Cells
    // are made once and then only change their texts, as the page rebuilds every second.
    using Row = std::tuple<QString, QString, QColor, bool>;
    void setFigures(const QList<Row>& leftRows, const QList<Row>& rightRows);

    // The figures fade in as the panel grows, and out as it shrinks, over 200 ms while shown.
    void setExpanded(bool expanded);

    std::function<void()> onToggle;
    AccountButton* account;
    QLabel* pnl;
    HeaderIcon* close;
    HeaderIcon* sort;
    HeaderIcon* add;
    HeaderIcon* chevron;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Cell {
        QWidget* box;
        QLabel* label;
        QLabel* value;
    };
    Cell& cellFor(QVBoxLayout* layout, const QString& label);

    void showReveal(double t);

    std::vector<Cell> cells;
    QVariantAnimation* reveal;
    QGraphicsOpacityEffect* fade;
    double revealed = 0;
    bool expanded_ = false;
    QWidget* figuresBox;
    QWidget* divider;
    QVBoxLayout* left;
    QVBoxLayout* right;
};

class SummaryStrip : public QWidget {
public:
    explicit SummaryStrip(QWidget* parent);

    // `stale`: the feed has fallen silent, and the best and worst figures are dimmed.
    void setSummary(const Summary& sum, bool stale);

    QLabel* count;
    QLabel* best;
    QLabel* bestSub;
    QLabel* worst;
    QLabel* worstSub;
};

} // namespace trades_tab
