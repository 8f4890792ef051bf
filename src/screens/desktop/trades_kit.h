#pragma once

// Pieces the trades table and its dialogs share: their line icons, the modal surface the dialogs
// open on, a wrapping layout, a tooltip that shows after a short rest of the pointer, and the
// dialogs' text buttons. Everything paints with the theme in force.

#include "widgets/ui_kit.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QLayout>
#include <QPointer>
#include <QTimer>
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
};

// After an action whose outcome is not known, every pane that shows positions, pending orders or
// accounts reads them again at once, so the user sees what the back end did before pressing
// again. A pane registers how it reads; the registration ends with `owner`.
void addReReader(QObject* owner, std::function<QCoro::Task<>()> reRead);
// Asks the chart's streams and the account list for a fresh read and waits until every
// registered pane has read its lists again.
QCoro::Task<> reReadTrading();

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

// Shows `text` as the tooltip of `target` once the pointer has rested on it for 400 ms; leaving
// or pressing cancels it.
class DelayedTooltip : public QObject {
public:
    DelayedTooltip(QWidget* target, QString text);
    bool isArmed() const { return timer_.isActive(); }
    QString text() const { return text_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* target_;
    QString text_;
    QTimer timer_;
};

// A modal surface over the window of `context`: a dim barrier with one rounded card in its
// middle holding `content`. A click on the barrier or Escape closes it; so does the destruction
// of `context`, after which no callback of the dialog may run (contextAlive() says so).
class ModalSurface : public QWidget {
    Q_OBJECT
public:
    ModalSurface(QWidget* context, QWidget* content, int maxWidth, qreal radius);

    QWidget* content() const { return content_; }
    QRect cardRect() const { return card_->geometry(); }
    bool contextAlive() const { return !contextGone_ && !context_.isNull(); }

    // Hides, emits closed() once and deletes itself later; repeated calls do nothing.
    void dismiss();
    bool isDismissed() const { return dismissed_; }

    // The surface holding `widget`, if any.
    static ModalSurface* of(const QWidget* widget);

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();

    QPointer<QWidget> context_;
    QWidget* host_;
    QWidget* card_;
    QWidget* content_;
    int maxWidth_;
    qreal radius_;
    bool pressedOutside_ = false;
    bool dismissed_ = false;
    bool contextGone_ = false;
};

// Lays its items out left to right and wraps them onto further lines.
class FlowLayout : public QLayout {
public:
    FlowLayout(int hSpacing, int vSpacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int place(const QRect& rect, bool apply) const;
    QList<QLayoutItem*> items_;
    int hSpacing_;
    int vSpacing_;
};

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
