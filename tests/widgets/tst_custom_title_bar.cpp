/*
 * Drives the title bar inside a real frameless window and checks what clicks, outside state
 * changes, hovering and layout direction do to it. Each test builds its own Window, reaches the
 * buttons by object name and sends them events. Window state is then polled, because the window
 * system may apply it after the call returns. Colours are read from pixels of the grabbed bar, not
 * from its properties.
 */
#include "support/suite_registry.h"
#include "widgets/custom_title_bar.h"

#include <QVBoxLayout>
#include <QtTest>

namespace custom_title_bar_suite {

namespace {

// A frameless window with the bar on top, as the application root builds it.
struct Window {
    QWidget window;
    CustomTitleBar* bar;

    Window() {
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        bar = new CustomTitleBar(&window);
        column->addWidget(bar);
        column->addStretch(1);
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    QWidget* button(const char* name) const { return bar->findChild<QWidget*>(name); }
};

// The bar as painted with the pointer over `button`, cut to the button's area.
QImage hovered(CustomTitleBar* bar, QWidget* button) {
    // The enter event is sent by hand, so the result does not depend on where the real pointer is.
    // Grabbing the bar rather than the button puts the bar's own colour behind the hover layer.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(button, &enter);
    return bar->grab(button->geometry()).toImage();
}

} // namespace

class TestCustomTitleBar : public QObject {
    Q_OBJECT
private slots:
    void buttonsMinimiseMaximiseRestoreAndClose() {
        Window w;
        QTest::mouseClick(w.button("maximizeButton"), Qt::LeftButton);
        QTRY_VERIFY(w.window.isMaximized());
        QTRY_VERIFY(w.bar->showsMaximized());
        QTest::mouseClick(w.button("maximizeButton"), Qt::LeftButton);
        QTRY_VERIFY(!w.window.isMaximized());
        QTRY_VERIFY(!w.bar->showsMaximized());

        QTest::mouseClick(w.button("minimizeButton"), Qt::LeftButton);
        QTRY_VERIFY(w.window.isMinimized());
        // Brings the window back first, so that the close button is clicked in a window that is on
        // screen again.
        w.window.showNormal();

        QTest::mouseClick(w.button("closeButton"), Qt::LeftButton);
        QTRY_VERIFY(!w.window.isVisible());
    }

    // Maximised or restored by the window system, not by the bar.
    void symbolFollowsTheWindowSystem() {
        Window w;
        QVERIFY(!w.bar->showsMaximized());
        w.window.showMaximized();
        QTRY_VERIFY(w.bar->showsMaximized());
        w.window.showNormal();
        QTRY_VERIFY(!w.bar->showsMaximized());
    }

    void doubleClickOnTheBrandTogglesMaximise() {
        Window w;
        const QPoint brand(60, CustomTitleBar::barHeight / 2);
        QWidget* area = w.bar->childAt(brand);
        QVERIFY(area);
        // childAt gives the widget that really lies under the point, so the position is mapped
        // into its coordinates, and mapped afresh for the second double click.
        QTest::mouseDClick(area, Qt::LeftButton, {}, area->mapFrom(w.bar, brand));
        QTRY_VERIFY(w.window.isMaximized());
        QTest::mouseDClick(area, Qt::LeftButton, {}, area->mapFrom(w.bar, brand));
        QTRY_VERIFY(!w.window.isMaximized());
    }

    void hoverColours() {
        Window w;
        // Close: red background and a fully white cross.
        const QImage close = hovered(w.bar, w.button("closeButton"));
        // Pixel (3, 3) lies near the corner, clear of the cross, so it shows the background alone;
        // the middle pixel lies where the strokes cross.
        QCOMPARE(close.pixelColor(3, 3), QColor::fromRgba(0xFFE81123));
        QCOMPARE(close.pixelColor(close.width() / 2, close.height() / 2), QColor(Qt::white));
        // Minimise: a faint white over the bar and a slightly transparent dash.
        const QImage minimise = hovered(w.bar, w.button("minimizeButton"));
        const QColor background = minimise.pixelColor(3, 3);
        // 0x0F is the bar's own red value: the overlay has to raise it, but only a little.
        QVERIFY(background.red() > 0x0F && background.red() < 0x40);
        const QColor dash = minimise.pixelColor(minimise.width() / 2, minimise.height() / 2);
        QVERIFY2(dash.red() > 0xC0 && dash.red() < 0xF5, qPrintable(dash.name()));
        // Not hovered: the bar's own colour.
        QCOMPARE(w.bar->grab(w.button("maximizeButton")->geometry()).toImage().pixelColor(3, 3),
                 QColor::fromRgba(0xFF0F0F0F));
    }

    void staysLeftToRightInARightToLeftWindow() {
        Window w;
        w.window.setLayoutDirection(Qt::RightToLeft);
        QCoreApplication::processEvents();
        // QRect::right() is x + width - 1, so a button flush with the bar's right edge ends at
        // width - 1 and not at width.
        QCOMPARE(w.button("closeButton")->geometry().right(), w.bar->width() - 1);
        QVERIFY(w.button("minimizeButton")->x() < w.button("closeButton")->x());
    }
};

BRENVOX_TEST_MAIN(TestCustomTitleBar)

} // namespace custom_title_bar_suite

#include "tst_custom_title_bar.moc"
