#pragma once

// The quick-trading strip under the phone chart and the two small sheets it opens:
// - TradeDrawer: the lot toggle, the "+" and timeframe buttons, and below them the SELL / lot /
//   BUY panel that slides in while the drawer is expanded. Its height follows the page's layout
//   pass and slides with the panel.
// - LotPicker: the "Lot Size" sheet with a typed lot and the presets.
// - NewOrderMenu: the "+" button's sheet while one-click trading is off.
// They send nothing themselves: every press is a signal the page acts on.

#include "phone_chart/phone_chart_records.h"

#include <QWidget>

class QAbstractButton;
class QGraphicsOpacityEffect;
class QLineEdit;
class QVariantAnimation;

namespace chart_screen {

class DrawerButton;
class LotBox;

// What the drawer shows.
struct DrawerLook {
    double lot = 0.01;
    bool expanded = false;
    bool oneClick = false;
    bool wide = false;     // the window is wider than tall
    QString timeframe;     // the timeframe's label
    double spreadPips = 0; // shown with 1 decimal
    QColor sellColour;     // the chart palette's bear colour
    QColor buyColour;      // the chart palette's accent colour
};

class TradeDrawer : public QWidget {
    Q_OBJECT
public:
    // The drawer's slide and the panel's reveal.
    static constexpr int slideMs = 190;

    explicit TradeDrawer(QWidget* parent = nullptr);

    void setLook(const DrawerLook& look);
    const DrawerLook& look() const { return look_; }
    // Puts the drawer into its slot under the chart; a change of height alone slides over
    // slideMs, anything else (the first placing, a turned window) takes the slot at once.
    void place(const QRect& slot);
    // How far the panel is revealed, 0 … 1.
    double reveal() const { return reveal_; }

    QAbstractButton* toggleButton() const { return toggle_; }
    QAbstractButton* newOrderButton() const { return plus_; }
    QAbstractButton* timeframeButton() const { return timeframe_; }
    QAbstractButton* sellButton() const;
    QAbstractButton* buyButton() const;
    QAbstractButton* lotBox() const;

signals:
    void toggled();
    void newOrderPressed();
    void timeframesPressed();
    void lotPickerPressed();
    void tradePressed(const QString& side);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void relayout();
    int rowHeight() const;
    int panelHeight() const;

    DrawerLook look_;
    bool placed_ = false;
    QRect slot_;
    double reveal_ = 0;
    QVariantAnimation* slide_;
    QVariantAnimation* revealAnimation_;
    QAbstractButton* toggle_;
    QAbstractButton* plus_;
    QAbstractButton* timeframe_;
    QWidget* panel_;
    QGraphicsOpacityEffect* panelOpacity_;
    QWidget* badge_;
    DrawerButton* sell_;
    DrawerButton* buy_;
    LotBox* lotBox_;
};

// The content of the "Lot Size" sheet.
class LotPicker : public QWidget {
    Q_OBJECT
public:
    explicit LotPicker(double lot, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QAbstractButton* setButton() const { return set_; }
    // The preset buttons in the order offered; the marked one has the property "marked".
    const QList<QAbstractButton*>& presets() const { return presets_; }

signals:
    // A lot of at least 0.01 was set or a preset tapped.
    void chosen(double lot);

private:
    void submit();

    QLineEdit* field_;
    QAbstractButton* set_;
    QList<QAbstractButton*> presets_;
};

// The content of the "+" button's sheet: a new order or a price alert.
class NewOrderMenu : public QWidget {
    Q_OBJECT
public:
    NewOrderMenu(int alertCount, const QString& symbol, QWidget* parent = nullptr);

signals:
    void newOrderChosen();
    void setAlertChosen();
};

} // namespace chart_screen
