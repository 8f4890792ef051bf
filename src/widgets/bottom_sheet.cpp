/*
 * Lays out, paints and drags a panel that rises from the bottom edge of its window. The keyboard
 * inset and the pull distance are two plain numbers; setKeyboardInset() and dragTo() store them
 * and call relayout(), which works out the panel's rectangle afresh from them, the options and the
 * content's size hints. The sheet filters the events of its panel and its content: mouse events on
 * the panel become a drag, and a layout request from the content leads to a new measurement.
 */
#include "widgets/bottom_sheet.h"

#include "app/app_theme.h"
#include "widgets/snack_bar.h"
#include "widgets/ui_kit.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ui_kit {

namespace {

// A pull past this share of the sheet's height closes it; a shorter one snaps it back.
constexpr double kCloseShare = 0.3;
// Movement that still counts as a tap.
constexpr int kDragSlop = 6;

// The sheet's surface: rounded at the top, square at the bottom edge of the window.
class SheetPanel : public QWidget {
public:
    SheetPanel(ColorOf fill, qreal radius, QWidget* parent)
        : QWidget(parent)
        , fill_(std::move(fill))
        , radius_(radius) {
        setObjectName(QStringLiteral("bottomSheetPanel"));
        // fill_ is called at each paint with the current colours, so a repaint is all a theme
        // change needs.
        connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill_(AppColors::current()));
        const QRectF r(rect());
        QPainterPath path;
        path.moveTo(r.left(), r.bottom() + 1);
        path.lineTo(r.left(), r.top() + radius_);
        path.quadTo(r.left(), r.top(), r.left() + radius_, r.top());
        path.lineTo(r.right() + 1 - radius_, r.top());
        path.quadTo(r.right() + 1, r.top(), r.right() + 1, r.top() + radius_);
        path.lineTo(r.right() + 1, r.bottom() + 1);
        path.closeSubpath();
        p.drawPath(path);
    }

private:
    ColorOf fill_;
    qreal radius_;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// SheetHandle

SheetHandle::SheetHandle(QWidget* parent)
    : SheetHandle(Look(), parent) {}

SheetHandle::SheetHandle(const Look& look, QWidget* parent)
    : QWidget(parent)
    , look_(look) {
    setObjectName(QStringLiteral("sheetHandle"));
    // 10 + 4 + 10 = 24 px with the default look; relayout() reads this height back through the
    // layout item.
    setFixedHeight(look_.topMargin + look_.size.height() + look_.bottomMargin);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Presses fall through to the sheet, which drags.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

void SheetHandle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(look_.color(AppColors::current()));
    const QSizeF s = look_.size;
    const QRectF bar((width() - s.width()) / 2.0, look_.topMargin, s.width(), s.height());
    p.drawRoundedRect(bar, s.height() / 2.0, s.height() / 2.0);
}

// ---------------------------------------------------------------------------------------------
// BottomSheet

BottomSheet* BottomSheet::open(QWidget* context, QWidget* content, const Options& options) {
    auto* sheet = new BottomSheet(context, content, options);
    sheet->present();
    return sheet;
}

BottomSheet::BottomSheet(QWidget* context, QWidget* content, const Options& options)
    : ModalOverlay(context, options.barrierOpacity)
    , options_(options)
    , content_(content) {
    setObjectName(QStringLiteral("bottomSheet"));
    setDismissible(options.dismissible);
    panel_ = new SheetPanel(options_.background, options_.radius, this);
    panel_->installEventFilter(this);
    column_ = new QVBoxLayout(panel_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // The handle has to go in before the scroller: relayout() measures item 0 as the handle.
    if (options_.handle)
        column_->addWidget(new SheetHandle(options_.handleLook, panel_));
    scroller_ = scroller(content_, panel_);
    scroller_->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 2px; }"
        "QScrollBar::handle:vertical { background: rgba(128,128,128,110); border-radius: 3px;"
        " min-height: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
    column_->addWidget(scroller_, 1);
    content_->installEventFilter(this);
    followInputMethod();
}

void BottomSheet::followInputMethod() {
    QInputMethod* im = QGuiApplication::inputMethod();
    if (!im)
        return;
    auto update = [this, im] {
        const QRectF keyboard = im->keyboardRectangle();
        if (!keyboard.isValid() || !isVisible()) {
            setKeyboardInset(0);
            return;
        }
        // Only the overlap with the sheet counts. For a sheet 800 px tall and a 300 px keyboard
        // whose top maps to y = 600, the inset is 200; without overlap it is 0.
        const QRect inWindow =
            QRect(mapFromGlobal(keyboard.topLeft().toPoint()), keyboard.size().toSize())
                .intersected(rect());
        setKeyboardInset(inWindow.isValid() ? inWindow.height() : 0);
    };
    // The lambda captures the sheet, which is also the context object, so the connection ends with
    // it.
    connect(im, &QInputMethod::keyboardRectangleChanged, this, update);
}

QRect BottomSheet::panelRect() const {
    return panel_->geometry();
}

BottomSheet* BottomSheet::of(const QWidget* widget) {
    // Starts at the widget itself, so a sheet given here returns itself; with nested sheets the
    // innermost wins, and null gives null.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* sheet = qobject_cast<BottomSheet*>(const_cast<QWidget*>(w)))
            return sheet;
    return nullptr;
}

void BottomSheet::setKeyboardInset(int pixels) {
    pixels = std::max(0, pixels);
    if (pixels == keyboardInset_)
        return;
    keyboardInset_ = pixels;
    relayout();
}

void BottomSheet::relayout() {
    const int w = width();
    const int h = height();
    const int lifted = keyboardInset_ > 0 ? keyboardInset_ + options_.keyboardGap : 0;
    // With h = 800, an inset of 300 and a gap of 10, the sheet is lifted 310 px and has 490 left.
    // The floor of 0 also keeps the bounds of the clamp below in order.
    const int room = std::max(0, h - lifted);
    int sheetHeight;
    if (options_.heightFactor) {
        sheetHeight = int(std::lround(h * *options_.heightFactor));
    } else {
        // Asked of the layout item because SheetHandle gives no size hint of its own; the item
        // takes the fixed height into account.
        const int handle = options_.handle ? column_->itemAt(0)->sizeHint().height() : 0;
        int wanted = content_->hasHeightForWidth() ? content_->heightForWidth(w)
                                                   : content_->sizeHint().height();
        // A widget without a layout may report -1 as its hint; minimumHeight() is never negative,
        // so the result is not either.
        wanted =
            std::max({wanted, content_->minimumSizeHint().height(), content_->minimumHeight()});
        // The cap covers handle and content together: 24 + 1000 in a window of 800 gives 720 at a
        // factor of 0.9.
        sheetHeight = std::min(handle + wanted, int(std::lround(h * options_.maxHeightFactor)));
    }
    sheetHeight = std::clamp(sheetHeight, 0, room);
    // A pull moves the top and leaves the height alone, so endDrag() can compare the offset with
    // the full height.
    panel_->setGeometry(0, h - lifted - sheetHeight + dragOffset_, w, sheetHeight);
    update();
    // A message showing keeps clear of the panel where it now stands.
    if (isVisible())
        SnackBar::restack(parentWidget());
}

void BottomSheet::dragTo(int offset) {
    dragOffset_ = std::max(0, offset);
    relayout();
}

void BottomSheet::endDrag() {
    dragging_ = false;
    // For a panel of 400 px the limit is 120: a pull of 121 closes without a result, one of 120
    // goes back.
    if (dragOffset_ > panel_->height() * kCloseShare) {
        finish();
        return;
    }
    dragTo(0);
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::LayoutRequest) {
        // Rows appeared or went away: measure again once the layout has settled.
        QMetaObject::invokeMethod(
            this, [this] { relayout(); }, Qt::QueuedConnection);
    } else if (watched == panel_) {
        // Presses that no control of the content took reach the panel: they drag the sheet.
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton) {
                // Global, because the panel moves under the pointer during the drag and its own
                // coordinates would shift with it.
                dragStartY_ = int(e->globalPosition().y());
                dragging_ = true;
                return true;
            }
            break;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (dragging_ && (e->buttons() & Qt::LeftButton)) {
                const int dy = int(e->globalPosition().y()) - dragStartY_;
                // A pull of 6 px is still ignored and one of 7 moves the sheet by 7. Once it is
                // off its resting place the slop no longer applies, so the panel also follows
                // small moves back up.
                if (std::abs(dy) > kDragSlop || dragOffset_ > 0)
                    dragTo(dy);
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            if (dragging_) {
                endDrag();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return ModalOverlay::eventFilter(watched, event);
}

} // namespace ui_kit
