#include "app/reading_direction.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

namespace app {

namespace {

// The side a widget was asked for, kept so that a change of direction can place it again.
constexpr char logicalProperty[] = "readingAlignment";

bool sided(Qt::Alignment alignment) {
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    return horizontal == Qt::AlignLeft || horizontal == Qt::AlignRight ||
           horizontal == Qt::Alignment();
}

template <class W> void place(W* widget, bool directionChanged) {
    const Qt::Alignment now = widget->alignment();
    Qt::Alignment logical;
    if (!(now & Qt::AlignAbsolute)) {
        if (!sided(now))
            return;
        logical = now;
        widget->setProperty(logicalProperty, int(logical));
    } else {
        // Absolute already: ours to move again only when the direction changed.
        const QVariant stored = widget->property(logicalProperty);
        if (!directionChanged || !stored.isValid())
            return;
        logical = Qt::Alignment(stored.toInt());
    }
    const Qt::Alignment visual =
        QStyle::visualAlignment(widget->layoutDirection(), logical) | Qt::AlignAbsolute;
    if (visual != now)
        widget->setAlignment(visual);
}

class ReadingDirection : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // Paint too: an alignment set after the widget was first shown is placed before it
        // shows.
        if (type != QEvent::Polish && type != QEvent::Paint &&
            type != QEvent::LayoutDirectionChange)
            return false;
        const bool changed = type == QEvent::LayoutDirectionChange;
        if (auto* label = qobject_cast<QLabel*>(watched))
            place(label, changed);
        else if (auto* edit = qobject_cast<QLineEdit*>(watched))
            place(edit, changed);
        return false;
    }
};

} // namespace

void followReadingDirection() {
    static QObject* installed = nullptr;
    if (installed || !qApp)
        return;
    installed = new ReadingDirection(qApp);
    qApp->installEventFilter(installed);
}

} // namespace app
