/*
 * Hosts the application root in a column without margins and ties the program's life to this
 * window: accepting its close event also quits the event loop.
 */
#include "app/app_window.h"

#include "app/startup.h"
#include "platform/window_service.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLayout>
#include <QVBoxLayout>

AppWindow::AppWindow(QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
}

void AppWindow::setContent(QWidget* content) {
    layout()->addWidget(content);
    content->show();
}

void AppWindow::showEvent(QShowEvent*) {
    // A window can be shown many times; the flag keeps the resize edges from being enabled again.
    if (app::isDesktop && !resizeEdges_) {
        resizeEdges_ = true;
        platform::enableFramelessResize(*this);
    }
}

void AppWindow::closeEvent(QCloseEvent* e) {
    e->accept();
    // The program ends with its window, whatever else is still open.
    QCoreApplication::quit();
}
