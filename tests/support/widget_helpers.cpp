#include "support/widget_helpers.h"

#include "app/navigator.h"

#include <QLabel>
#include <QTest>

namespace testing {

QStringList visibleTexts(QWidget* root) {
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisibleTo(root) && !label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

QString inputMessage(QWidget* page, const QString& field) {
    auto* label = child<QWidget>(page, field)->findChild<QLabel*>("inputMessage");
    return label && label->isVisibleTo(page) ? label->text() : QString();
}

std::unique_ptr<Navigator> showNavigator(QSize size, QWidget* home) {
    auto navigator = std::make_unique<Navigator>(home ? home : new QWidget);
    navigator->resize(size);
    navigator->show();
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(navigator.get());
    return navigator;
}

ScreenWindow::ScreenWindow(QSize size, std::optional<QColor> background) {
    window.resize(size);
    if (background) {
        QPalette palette;
        palette.setColor(QPalette::Window, *background);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
    }
    screen = new QWidget(&window);
    screen->setGeometry(window.rect());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

} // namespace testing
