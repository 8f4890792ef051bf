#pragma once

// The editor of one indicator's configuration: its lengths in text fields, its line colours as
// rows of swatches, and Reset, Cancel and Save. It is opened from the indicators menu, centred
// over the chart's application window.

#include "chart/indicators.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLineEdit;
class QVBoxLayout;

namespace ui_kit {
class DialogSurface;
}

namespace chart {

using ChartOverlay = ui_kit::DialogSurface;

// The working values of an open dialog: the six field texts and the three colours.
struct IndicatorEdits {
    QString period;
    QString stdDev;
    QString macdFast;
    QString macdSlow;
    QString macdSignal;
    QString stochD;
    QRgb color = 0;
    std::optional<QRgb> secondaryColor;
    std::optional<QRgb> tertiaryColor;

    bool operator==(const IndicatorEdits&) const = default;
};

// What a dialog opened on `config` starts with: lengths in decimal, the width with one decimal.
IndicatorEdits indicatorEditsOf(const IndicatorConfig& config);

// The configuration Save makes. A length text, trimmed, that is a whole number from 1 to
// kMaxIndicatorLength replaces its value; a width text, trimmed, that is a finite number above 0
// replaces the width; any other text, and a text left as the dialog showed it, keeps the value.
// The working colours replace the configuration's (an unset one keeps the old, unset as well).
IndicatorConfig applyIndicatorEdits(const IndicatorConfig& config, const IndicatorEdits& edits);

// The 15 colours every colour row offers.
const QList<QRgb>& indicatorSwatchColors();

class IndicatorSettingsDialog : public QWidget {
    Q_OBJECT
public:
    using OnChange = std::function<void(const IndicatorConfig&)>;

    // Opens the dialog for `config` over `context`'s window. Save and Reset hand the kind's new
    // configuration to `onChange` (the window takes it and repaints), store it over the stored
    // configurations (storeIndicatorConfig, so the other kinds stay as stored) and close the
    // dialog. Cancel, Escape or a click outside close it without a change. `onClosed` runs once
    // the dialog has closed in any way. Neither runs after `context` has gone.
    static IndicatorSettingsDialog* open(QWidget* context, const IndicatorConfig& config,
                                         OnChange onChange, std::function<void()> onClosed = {});

    enum class Field { period, stdDev, macdFast, macdSlow, macdSignal, stochD };
    // The field's editor; nothing when the kind does not show that field.
    QLineEdit* field(Field which) const;
    // The swatches of a colour row: 0 main, 1 secondary, 2 tertiary; empty when not shown.
    QList<QAbstractButton*> swatches(int row) const;
    QAbstractButton* resetButton() const { return reset_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    QAbstractButton* saveButton() const { return save_; }
    ChartOverlay* overlay() const;

    const IndicatorConfig& config() const { return config_; }
    // The working values as they stand.
    IndicatorEdits edits() const;

private:
    IndicatorSettingsDialog(const IndicatorConfig& config, OnChange onChange);
    void addFieldRow(Field which, const QString& label, const QString& text);
    void addColorRow(int row, const QString& label);
    void finish(const IndicatorConfig& result);
    void refreshSwatches();

    IndicatorConfig config_;
    OnChange onChange_;
    QLineEdit* fields_[6] = {};
    QList<QAbstractButton*> swatches_[3];
    std::optional<QRgb> colors_[3];
    QAbstractButton* reset_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
    QAbstractButton* save_ = nullptr;
    QVBoxLayout* body_ = nullptr;
};

} // namespace chart
