#pragma once

// The chart settings panel opened by the toolbar's gear: display and behaviour switches, the
// chart theme and, for the custom theme, eight custom colours picked in the colour picker. Every
// change goes straight to chartSettingsProvider, which stores it and repaints every open chart;
// the panel has no Save or Cancel.

#include "chart/chart_settings.h"

#include <QAbstractButton>
#include <QMap>
#include <QWidget>

#include <functional>

class QLabel;

namespace ui_kit {
class DialogSurface;
}

namespace chart {

using ChartOverlay = ui_kit::DialogSurface;
class ChartSwitch;

// A switch row: title, subtitle and a switch at the right. A click anywhere on the row calls
// onChanged with the opposite of the value shown.
class SettingsToggleRow : public QAbstractButton {
    Q_OBJECT
public:
    SettingsToggleRow(const QString& title, const QString& subtitle,
                      std::function<void(bool)> onChanged, QWidget* parent = nullptr);
    void setValue(bool value);
    bool value() const;
    QString title() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* title_;
    ChartSwitch* switch_;
    std::function<void(bool)> onChanged_;
};

// A theme choice: a small preview of the theme and its name.
class ThemeChip : public QAbstractButton {
    Q_OBJECT
public:
    ThemeChip(ChartTheme theme, QWidget* parent = nullptr);
    ChartTheme theme() const { return theme_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChartTheme theme_;
    bool selected_ = false;
};

// A custom colour tile: the colour's square and its label.
class ColorSwatchEditable : public QAbstractButton {
    Q_OBJECT
public:
    ColorSwatchEditable(const QString& label, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QColor color() const { return color_; }
    QSize sizeHint() const override { return {110, 26}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

// The custom theme's eight colours, one tile per colour key, and "Reset all".
class CustomColorGrid : public QWidget {
    Q_OBJECT
public:
    CustomColorGrid(std::function<void(const QString&, const QColor&)> onSetColor,
                    std::function<void()> onReset, QWidget* parent = nullptr);
    void setSettings(const ChartSettings& settings);

    // A key's colour: its custom value when set, otherwise the dark theme's.
    static QColor currentColor(const ChartSettings& settings, const QString& key);

    ColorSwatchEditable* tile(const QString& key) const { return tiles_.value(key); }
    QAbstractButton* resetButton() const { return reset_; }

private:
    QMap<QString, ColorSwatchEditable*> tiles_;
    QAbstractButton* reset_;
    std::function<void(const QString&, const QColor&)> onSetColor_;
};

class ChartSettingsPanel : public QWidget {
    Q_OBJECT
public:
    // Opens the panel centred over `context`'s window; it does not wait for it to close.
    static ChartSettingsPanel* open(QWidget* context);

    // The panel's content; it follows chartSettingsProvider for as long as it lives.
    explicit ChartSettingsPanel(QWidget* parent = nullptr);

    // Rows in the order "Grid lines", "Live price line", "Crosshair", "Ghost TP / SL handles",
    // "Auto-follow live price", "One-click trading".
    const QList<SettingsToggleRow*>& toggleRows() const { return rows_; }
    SettingsToggleRow* toggleRow(const QString& title) const;
    ThemeChip* themeChip(ChartTheme theme) const { return chips_.value(int(theme)); }
    // Shown only while the theme is custom.
    CustomColorGrid* customGrid() const { return grid_; }
    QAbstractButton* closeButton() const { return close_; }
    ChartOverlay* overlay() const;

private:
    void apply(const ChartSettings& settings);

    QList<SettingsToggleRow*> rows_;
    QList<ThemeChip*> chips_;
    QWidget* gridBlock_ = nullptr;
    CustomColorGrid* grid_ = nullptr;
    QAbstractButton* close_ = nullptr;
};

} // namespace chart
