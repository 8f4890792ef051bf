/*
 * Keeps pages in a stacked widget whose highest index is the one showing; pushing appends, and
 * popping uncovers the page below.
 */
#include "app/navigator.h"

Navigator::Navigator(QWidget* home, QWidget* parent)
    : QStackedWidget(parent) {
    addWidget(home);
    setCurrentWidget(home);
}

Navigator* Navigator::of(const QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* nav = qobject_cast<Navigator*>(w))
            return nav;
    }
    return nullptr;
}

void Navigator::push(QWidget* page) {
    addWidget(page);
    setCurrentWidget(page);
}

bool Navigator::pop() {
    if (count() <= 1)
        return false;
    QWidget* top = widget(count() - 1);
    removeWidget(top);
    // removeWidget() only detaches the page; deferred deletion lets a page close itself from its
    // own handler.
    top->deleteLater();
    setCurrentIndex(count() - 1);
    return true;
}

void Navigator::popToRoot() {
    while (pop()) {
    }
}

void Navigator::goToLogin(const QWidget* context) {
    if (Navigator* nav = of(context))
        nav->popToRoot();
}
