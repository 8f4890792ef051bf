#pragma once

// The phone chart's menu drawer: a panel over the page from its end edge (the left one in
// right-to-left languages) with the price-alert entry, the indicators, the eleven drawing tools,
// the drawing objects of the symbol with single and bulk deletion, and the chart settings. It
// closes by a tap outside; each line closes it first and then acts. It shows the page's state of
// the moment: the page refreshes it after each of its state changes.
//
// And the timeframe sheet: nine chips, the current one filled.

#include "chart/timeframe.h"
#include "phone_chart/phone_chart_records.h"
#include "widgets/modal_overlay.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

class ChartScreen;
class QScrollArea;
class QVBoxLayout;

namespace chart_screen {

struct DrawingsState;

// One line of the objects list.
struct ShapeEntry {
    phone_chart::SelectedKind list = phone_chart::SelectedKind::none; // the list it is in
    int index = 0;
    QString text; // kind, two spaces, detail
    QColor color;
};

// The objects list in the order the drawer shows it: by kind, then in list order. `digits` are
// the price decimals of the symbol.
QList<ShapeEntry> shapeEntries(const DrawingsState& drawings, int digits);
// Removes the object an entry names; false when there is none.
bool removeShape(DrawingsState& drawings, phone_chart::SelectedKind list, int index);
int objectCount(const DrawingsState& drawings);

// The drawer's label of a drawing tool; empty for none.
QString toolLabel(phone_chart::DrawTool tool);

class EndDrawer : public ui_kit::ModalOverlay {
    Q_OBJECT
public:
    static constexpr int panelWidth = 240;

    static EndDrawer* open(ChartScreen* page);

    QRect panelRect() const override;
    // Builds the lines again when what they show has changed.
    void refresh();

protected:
    void relayout() override;

private:
    explicit EndDrawer(ChartScreen* page);
    void rebuildLines();
    // Closes the drawer, then runs the action.
    void closeThen(std::function<void()> action);

    ChartScreen* page_;
    QWidget* panel_;
    QScrollArea* scroller_;
    QWidget* lines_ = nullptr;
    QString shown_; // what the lines show, to tell when they must change
};

// The sheet's content: the title and one chip per timeframe; a tap on a chip reports it.
QWidget* timeframeChips(chart::TF current, std::function<void(chart::TF)> onChosen);

} // namespace chart_screen
