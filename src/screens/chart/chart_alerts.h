#pragma once

// The price alerts of the phone chart: the alert kept from a server record, the hit test of the
// symbol's alert lines, the presets of the add dialog, the dialog's content and the menu
// drawer's alert rows. The page keeps every symbol's alerts and draws its own symbol's.

#include "phone_chart/phone_chart_records.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace chart_screen {

// "id" an integer or integer text (none otherwise), "symbol" and "direction" as text ("" and
// "ABOVE" when absent), "target_price" read as a number (0 when absent or not a number).
phone_chart::AlertObj alertFromRecord(const QJsonObject& record);
QList<phone_chart::AlertObj> alertsFromRecords(const QJsonArray& records);

// The index of an alert in `alerts`: by id when it has one, else -1.
int alertIndexById(const QList<phone_chart::AlertObj>& alerts, qint64 id);

// The index in `alerts` of the `symbol` alert line nearest to `point` within 24 px (the first
// of equally near ones), -1 when none or when the point lies outside `priceRect`.
int hitTestAlertLines(const QPointF& point, const QRectF& priceRect,
                      const std::function<double(double)>& yOf,
                      const QList<phone_chart::AlertObj>& alerts, const QString& symbol);

// A preset's step for a price of `digits` decimals, and the text it writes: base + offset ×
// step with those decimals.
double alertPresetStep(int digits);
QString alertPresetText(double base, int offset, int digits);

// The add dialog's content: its title line, the "Target Price" field and the four presets.
class AddAlertForm : public QWidget {
public:
    AddAlertForm(const QString& symbol, double base, int digits, QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }
    QList<QAbstractButton*> presets() const { return presets_; }

private:
    QLineEdit* field_;
    QList<QAbstractButton*> presets_;
};

// One alert row of the menu drawer: "@ <price>" and a cross that calls `onRemove`.
QWidget* makeAlertRow(const phone_chart::AlertObj& alert, int digits,
                      std::function<void()> onRemove, QWidget* parent);

} // namespace chart_screen
