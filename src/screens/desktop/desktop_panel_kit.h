#pragma once

// Small painted pieces that the desktop panels share: their icons, short colour fades keyed by
// row, filter chips, a search field and lines of text laid out once.

#include "app/app_colors.h"
#include "widgets/reading_order.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QHash>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QPainter;
class QTextLayout;

namespace panel_kit {

enum class Icon {
    receipt,
    search,
    searchOff,
    download,
    trendUp,
    trendDown,
    checkCircle,
    barChart,
    refresh,
    copy,
    tag,
    tray,
    account,
    chevronUp,
    chevronDown,
    arrowUp,
    arrowDown,
    candlestick,
    star,
    starFilled,
    dollar,
    bitcoin,
    barrel,
    label,
};

// Draws `icon` into `box` in `color`.
void paintIcon(QPainter& p, Icon icon, const QRectF& box, const QColor& color);

// Levels between 0 and 1 that move toward a target at a fixed pace, one per key, and call
// `repaint` on every step while any of them moves. A key whose level and target are both 0
// is forgotten.
template <class Key> class Fades {
public:
    Fades(int durationMs, std::function<void()> repaint)
        : durationMs_(durationMs)
        , repaint_(std::move(repaint)) {
        timer_.setInterval(16);
        QObject::connect(&timer_, &QTimer::timeout, [this] { step(); });
    }

    void setTarget(const Key& key, double target) {
        auto it = levels_.find(key);
        if (it == levels_.end()) {
            if (target == 0)
                return;
            it = levels_.insert(key, {0, target});
        }
        it->target = target;
        if (it->level != target && !timer_.isActive()) {
            clock_.start();
            timer_.start();
        }
    }
    double level(const Key& key) const {
        const auto it = levels_.constFind(key);
        return it == levels_.constEnd() ? 0 : it->level;
    }
    bool isMoving() const { return timer_.isActive(); }
    // Every level at its target now (pictures taken at once, tests).
    void finish() {
        for (auto& e : levels_)
            e.level = e.target;
        timer_.stop();
        prune();
    }

private:
    struct Entry {
        double level = 0;
        double target = 0;
    };
    void step() {
        const double delta = std::max<qint64>(clock_.restart(), 1) / double(durationMs_);
        bool moving = false;
        for (auto& e : levels_) {
            if (e.level < e.target)
                e.level = std::min(e.target, e.level + delta);
            else if (e.level > e.target)
                e.level = std::max(e.target, e.level - delta);
            moving = moving || e.level != e.target;
        }
        if (!moving) {
            timer_.stop();
            prune();
        }
        if (repaint_)
            repaint_();
    }
    void prune() {
        for (auto it = levels_.begin(); it != levels_.end();)
            it = it->level == 0 && it->target == 0 ? levels_.erase(it) : std::next(it);
    }

    int durationMs_;
    std::function<void()> repaint_;
    QHash<Key, Entry> levels_;
    QTimer timer_;
    QElapsedTimer clock_;
};

// A rounded filter chip. Its two looks: the history's (selected: accent border, accent fill at
// 18 %, bold primary text; others: input fill and border, secondary text) and the sidebar's
// (selected: accent semi-bold text, 1 px accent border, accent fill at 15 %; others: secondary
// text, 0.8 px border, no fill).
class Chip : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { history, sidebar };
    enum class Arrow { none, up, down };

    Chip(const QString& text, Look look, QWidget* parent);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setArrow(Arrow arrow);
    Arrow arrow() const { return arrow_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    static QFont font(Look look, bool selected);
    Look look_;
    bool selected_ = false;
    bool hovered_ = false;
    Arrow arrow_ = Arrow::none;
};

// A one-line search input on a painted, filled box with a search icon, no clear button. The
// outline is the input border, or the accent while focused, at the given widths.
class SearchBox : public QWidget {
    Q_OBJECT
public:
    SearchBox(const QString& hint, qreal borderWidth, qreal focusedBorderWidth, QWidget* parent);
    QLineEdit* edit() const { return edit_; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_;
    qreal borderWidth_;
    qreal focusedBorderWidth_;
};

// A widget that paints itself through a function (small pieces of a panel).
class Painted : public QWidget {
public:
    using Paint = std::function<void(QPainter&, const QRect&)>;
    Painted(Paint paint, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Paint paint_;
};

// The rounded card of a panel: fill, outline of `width`, radius.
void paintCard(QPainter& p, const QRectF& rect, const QColor& fill, const QColor& outline,
               qreal width, qreal radius);

// One line of text laid out once and drawn, without being shaped again, where
// QPainter::drawText(box, align | Qt::AlignVCenter, text) would draw it.
class TextLine {
public:
    TextLine() = default;
    TextLine(const QString& text, const QFont& font, Qt::LayoutDirection direction);
    qreal advance() const { return advance_; }
    void draw(QPainter& p, const QRectF& box, Qt::Alignment align) const;

    // Whether drawText would draw `text` as this one line does: it breaks lines at line feeds,
    // turns other control characters into spaces and aligns a line by its text without the
    // spaces at its ends, none of which a single laid-out line does.
    static bool drawsAsOneLine(const QString& text);

private:
    std::shared_ptr<QTextLayout> layout_;
    qreal height_ = 0;
    qreal advance_ = 0;
};

// The painted panes lay their cells out from the left and, on a right-to-left page, mirror the
// whole layout; the texts themselves (English words, signed figures) are drawn left to right so
// that "-$1.20" never reads "1.20-$".
using ui_kit::mirrored;
Qt::Alignment mirrored(Qt::Alignment align, bool rightToLeft);

} // namespace panel_kit
