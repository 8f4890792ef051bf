#pragma once

// Pieces the trades table and its dialogs share: their line icons, the surface the dialogs open
// on, how long a tool tip waits for the pointer to rest, and the dialogs' text buttons.
// Everything paints with the theme in force.

#include "screens/desktop/trades/symbol_specs.h"
#include "widgets/dialog_surface.h"
#include "widgets/ui_kit.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace trades_kit {

// One gesture, one action: the order buttons of the ticket, the trades table and the chart ask
// it before they send. A press is ignored while the action of an earlier press is in flight and
// within the platform's double-click interval after it, whichever ends later, so that a double
// click or a bouncing mouse sends one order. The interval runs on the poll clock, so suites move
// it by hand.
class GestureGuard : public QObject {
    Q_OBJECT
public:
    explicit GestureGuard(QObject* parent = nullptr);

    // Whether this press starts an action; when it does, the guard is busy until finish().
    bool begin();
    void finish();
    // An action is in flight.
    bool isBusy() const { return busy_; }
    // A press now would be ignored.
    bool isBlocked() const { return busy_ || settling_; }

signals:
    void changed();

private:
    bool busy_ = false;
    bool settling_ = false;
    QPointer<QObject> settleTimer_;
};

// How an action that the user started came to an end.
struct ActionEnd {
    // `gone`: the pane that sent it went before the answer came.
    enum How { done, refused, unknown, gone } how = gone;
    // The back end's refusal, or the no-answer notice.
    QString message;
    // The attempt's key and the action as the user made it ("Close #1000001"): an unknown end is
    // followed until the back end answers for that attempt.
    QByteArray key{};
    QString action{};
};

// After an action whose outcome is not known, every pane that shows positions, pending orders or
// accounts reads them again at once, so the user sees what the back end did before pressing
// again. A pane registers how it reads; the registration ends with `owner`.
void addReReader(QObject* owner, std::function<QCoro::Task<>()> reRead);
// Asks the chart's streams and the account list for a fresh read and waits until every
// registered pane has read its lists again.
QCoro::Task<> reReadTrading();

// The volumes the back end takes for `symbol`, from its details record once read (the first ask
// starts the read), the ticket's own limits until then: the ticket, the trades table's and the
// chart's partial closes judge a volume by the same figures.
VolumeLimits volumeLimitsOf(const QString& symbol);

enum class Glyph {
    edit,
    close,
    trash,
    inbox,
    wifiOff,
    trendingUp,
    trendingDown,
    closeFullscreen,
    chevronRight,
};

void paintGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color);

// A glyph in a theme colour; clicks pass through it.
class GlyphView : public ui_kit::IconWidget {
public:
    GlyphView(Glyph glyph, int size, ui_kit::ColorOf color, QWidget* parent);
    void setGlyph(Glyph glyph);

protected:
    void paintIcon(QPainter& p, const QRectF& box, const QColor& color) override;

private:
    Glyph glyph_;
};

// How long the pointer rests on a control before its tooltip shows.
inline constexpr int kTooltipDelayMs = 400;

// The trades dialogs open on the desktop dialog surface over the darker barrier, on a card of
// their own radius that takes the height of its content as it is.
using ModalSurface = ui_kit::DialogSurface;
ModalSurface* openModal(QWidget* context, QWidget* content, int maxWidth, qreal radius);

// A dialog's text button: `filled` puts white text on the colour, otherwise the text is in the
// colour with a faint fill while hovered.
class TextButton : public ui_kit::HoverButton {
public:
    TextButton(const QString& text, ui_kit::ColorOf color, bool filled, QWidget* parent,
               int fontPx = 12, qreal radius = 4);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ui_kit::ColorOf color_;
    bool filled_;
    int fontPx_;
    qreal radius_;
};

} // namespace trades_kit
