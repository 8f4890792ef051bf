#pragma once

// Editing a drawing after it was placed: the small floating bar shown over the chart while a
// drawing is selected (colour swatch, menu, delete, deselect), the drawing's pop-up menu (text,
// colour, width, lock, delete) and its two small dialogs, a twelve-swatch colour picker and a
// text prompt. These surfaces are always dark, whatever the chart theme. None of them changes a
// drawing itself: the changed drawing, or the id to delete, goes back to the chart screen.

#include "chart/drawings.h"
#include "widgets/ui_kit.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace ui_kit {
class DialogSurface;
}

namespace chart {

using ChartOverlay = ui_kit::DialogSurface;

// The fixed colours of the edit surfaces.
namespace editColors {
inline constexpr QRgb surface = 0xFF1A1A1A;
inline constexpr QRgb text = 0xFFEFEFEF;
inline constexpr QRgb secondary = 0xFF9E9E9E;
inline constexpr QRgb outline = 0xFF444444;
inline constexpr QRgb danger = 0xFFE74C3C;
inline constexpr QRgb accent = 0xFF7C5CFF;
inline constexpr QRgb hint = 0xFF666666;
} // namespace editColors

// Stroke widths the menu offers.
inline constexpr double kThinWidth = 1.0;
inline constexpr double kNormalWidth = 1.6;
inline constexpr double kThickWidth = 2.5;

// The picker's swatches, in order.
const QList<QRgb>& drawingSwatchColors();

// Where the changed drawing goes.
struct DrawingEditActions {
    std::function<void(const DrawingPtr&)> onUpdateDrawing;
    std::function<void(const QString&)> onDeleteDrawing;
};

// A 36 x 30 button around an 18 px icon that acts when the press is released.
class EditBarButton : public ui_kit::HoverButton {
    Q_OBJECT
public:
    using PaintIcon = std::function<void(QPainter&, const QRectF&, const QColor&)>;
    EditBarButton(PaintIcon icon, QRgb color, const QString& tip, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {36, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PaintIcon icon_;
    QColor color_;
};

// The bar over the chart while a drawing is selected. The canvas owns it, keeps it in sync with
// the selection and places it with place().
class DrawingEditBar : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        // The tune button: open the drawing's menu at this screen position.
        std::function<void(QPoint)> onOpenMenu;
        // Deselect, and delete after the id went to the screen: clear the selection.
        std::function<void()> onDeselect;
    };

    DrawingEditBar(DrawingEditActions actions, Callbacks callbacks, QWidget* parent);

    // The drawing the bar edits; the bar hides when given nothing.
    void setDrawing(const DrawingPtr& drawing);
    const DrawingPtr& drawing() const { return drawing_; }

    // 10 px below the top of a canvas of `canvasSize`, centred over its plot (the width less the
    // 72 px price axis).
    void place(QSize canvasSize);
    static QPoint positionIn(QSize canvasSize, QSize barSize);

    QAbstractButton* tuneButton() const { return tune_; }
    QAbstractButton* deleteButton() const { return delete_; }
    QAbstractButton* closeButton() const { return close_; }
    // The colour the swatch shows.
    QRgb swatchColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DrawingEditActions actions_;
    Callbacks callbacks_;
    DrawingPtr drawing_;
    QWidget* swatch_;
    EditBarButton* tune_;
    EditBarButton* delete_;
    EditBarButton* close_;
};

// One entry of the drawing menu: a header, a divider or a choice with its value.
class DrawingMenuItem : public ui_kit::HoverButton {
    Q_OBJECT
public:
    enum class Type { header, divider, action, widthRow };
    struct Spec {
        Type type = Type::action;
        QString value; // the choice it hands back ("" for headers and dividers)
        QString text;
        int height = 32;
        int textPx = 13;
        int weight = 500;
        double letterSpacing = 0;
        QRgb textColor = editColors::text;
        std::function<void(QPainter&, const QRectF&)> paintLead; // icon or swatch, 16 px box
        double rowWidth = 0;                                     // width rows: the width it sets
        bool checked = false;
    };
    explicit DrawingMenuItem(Spec spec, QWidget* parent = nullptr);

    const Spec& spec() const { return spec_; }
    QString value() const { return spec_.value; }
    bool selectable() const { return !spec_.value.isEmpty(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Spec spec_;
};

// The drawing's pop-up menu. Choosing an item closes the menu and hands its value on; a click
// outside or Escape closes it without a choice.
class DrawingContextMenu : public QWidget {
    Q_OBJECT
public:
    // Opens the menu for `drawing` at `globalPos`; `onChoose` gets the chosen value, never after
    // `context` has gone.
    static DrawingContextMenu* open(QWidget* context, const DrawingPtr& drawing, QPoint globalPos,
                                    std::function<void(const QString&)> onChoose);

    // Header text for a drawing: "Horizontal line", "Trendline" or "Drawing".
    static QString headerText(const ChartDrawing& drawing);

    QList<DrawingMenuItem*> items() const { return items_; }
    // The item handing back `value`, or nothing.
    DrawingMenuItem* item(const QString& value) const;
    // Chooses `value` as a click on its item would.
    void choose(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    DrawingContextMenu(QWidget* context, const DrawingPtr& drawing,
                       std::function<void(const QString&)> onChoose);

    QPointer<QWidget> context_;
    std::function<void(const QString&)> onChoose_;
    QList<DrawingMenuItem*> items_;
    bool chosen_ = false;
};

// "Pick color": twelve swatches; a swatch closes it with its colour, "Cancel", Escape or a click
// outside with nothing.
class DrawingColorDialog : public QWidget {
    Q_OBJECT
public:
    static DrawingColorDialog* open(QWidget* context, QRgb current,
                                    std::function<void(std::optional<QRgb>)> onResult);
    QList<QAbstractButton*> swatches() const { return swatches_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    ChartOverlay* overlay() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit DrawingColorDialog(QRgb current);
    QList<QAbstractButton*> swatches_;
    QAbstractButton* cancel_ = nullptr;
    std::optional<QRgb> result_;
};

// "Text label": a text field starting with the current text; Enter or "Save" closes it with the
// field's text, "Cancel", Escape or a click outside with nothing.
class DrawingTextDialog : public QWidget {
    Q_OBJECT
public:
    static DrawingTextDialog* open(QWidget* context, const QString& current,
                                   std::function<void(std::optional<QString>)> onResult);
    QLineEdit* field() const { return field_; }
    QAbstractButton* saveButton() const { return save_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    ChartOverlay* overlay() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit DrawingTextDialog(const QString& current);
    void finish(std::optional<QString> result);
    QLineEdit* field_ = nullptr;
    QAbstractButton* save_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
    std::optional<QString> result_;
};

// Opens the drawing's menu over `canvas` and carries out the choice: "delete" hands the id to
// the screen; "edit-text" (text labels) asks for a new text and hands on the label with it
// trimmed, unless it is blank; "color" asks for a colour; "w-thin", "w-normal", "w-thick" set
// the width; "lock" flips the lock. Nothing happens once `canvas` has gone.
DrawingContextMenu* showDrawingContextMenu(QWidget* canvas, const DrawingPtr& drawing,
                                           QPoint globalPos, DrawingEditActions actions);

// Carries out one menu choice for `drawing` (the second half of showDrawingContextMenu).
void applyDrawingMenuChoice(QWidget* canvas, const DrawingPtr& drawing, const QString& value,
                            const DrawingEditActions& actions);

} // namespace chart
