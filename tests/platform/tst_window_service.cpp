/*
 * Checks how a window is placed on the displays: which display it is centred on, how its size is
 * cut down to the work area, and which edges a point near the border belongs to. The data-driven
 * tests pass hand-made display descriptions straight to the platform functions and compare the
 * results with positions worked out by hand. Two further tests run the option and ready steps on a
 * real QWidget, with a fake display source in place of the desktop, so the expected numbers do not
 * depend on the attached monitors.
 */
#include "platform/window_service.h"
#include "support/suite_registry.h"

#include <QWidget>
#include <QtTest>

namespace window_service_suite {

using platform::DisplayInfo;

namespace {

// Without a work area the two visible fields keep their defaults, which is how the rows ask for
// the full-size case.
DisplayInfo display(QSize size, std::optional<QRect> work = std::nullopt) {
    DisplayInfo d;
    d.size = size;
    if (work) {
        d.visibleSize = work->size();
        d.visiblePosition = work->topLeft();
    }
    return d;
}

// A test fills the fields it needs before calling the platform code. Left untouched, there is no
// primary, no display in the list and a pointer at (0, 0).
class FakeDisplays : public platform::DisplaySource {
public:
    std::optional<DisplayInfo> primaryDisplay;
    std::vector<DisplayInfo> displays;
    QPoint pointerAt;

    std::optional<DisplayInfo> primary() const override { return primaryDisplay; }
    std::vector<DisplayInfo> all() const override { return displays; }
    QPoint pointer() const override { return pointerAt; }
};

// The work area lacks the bottom 40 pixels, so a 1440x900 window centres at ((1920 - 1440) / 2,
// (1040 - 900) / 2) = (240, 70).
const DisplayInfo fullHd = display({1920, 1080}, QRect(0, 0, 1920, 1040));
// Joins the right side of fullHd, with x from 1920 to 4479. A 1440x900 window centres at (1920 +
// 560, 250) = (2480, 250).
const DisplayInfo secondary = display({2560, 1440}, QRect(1920, 0, 2560, 1400));

} // namespace

class TestWindowService : public QObject {
    Q_OBJECT
private slots:
    void centring_data() {
        QTest::addColumn<DisplayInfo>("primary");
        QTest::addColumn<std::vector<DisplayInfo>>("all");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("topLeft");

        QTest::newRow("pointer on the primary display")
            << fullHd << std::vector{fullHd, secondary} << QPoint(100, 100) << QSize(1440, 900)
            << QPoint(240, 70);
        QTest::newRow("pointer on a secondary display centres there")
            << fullHd << std::vector{fullHd, secondary} << QPoint(2000, 50) << QSize(1440, 900)
            << QPoint(1920 + 1280 - 720, 700 - 450);
        QTest::newRow("pointer on no display falls back to the primary")
            << fullHd << std::vector{fullHd, secondary} << QPoint(-500, -500) << QSize(1440, 900)
            << QPoint(240, 70);
        // The list is empty, so the primary decides. The work area's offset counts: y is 40 + 520
        // - 450 = 110.
        QTest::newRow("work area below a top taskbar")
            << display({1920, 1080}, QRect(0, 40, 1920, 1040)) << std::vector<DisplayInfo>{}
            << QPoint(5, 5) << QSize(1440, 900) << QPoint(240, 40 + 520 - 450);
        // The window is larger than the display, so its corner goes negative: (-37, -66).
        QTest::newRow("no visible area: full size at the origin, not clamped")
            << display({1366, 768}) << std::vector{display({1366, 768})} << QPoint(10, 10)
            << QSize(1440, 900) << QPoint(683 - 720, 384 - 450);
    }

    void centring() {
        QFETCH(DisplayInfo, primary);
        QFETCH(std::vector<DisplayInfo>, all);
        QFETCH(QPoint, pointer);
        QFETCH(QSize, window);
        QFETCH(QPoint, topLeft);
        QCOMPARE(platform::centredTopLeft(window, primary, all, pointer), topLeft);
    }

    void readyBounds_data() {
        QTest::addColumn<DisplayInfo>("primary");
        QTest::addColumn<QRect>("bounds");

        QTest::newRow("1366x728 work area gives exactly that at its top-left")
            << display({1366, 768}, QRect(0, 0, 1366, 728)) << QRect(0, 0, 1366, 728);
        QTest::newRow("smaller work area away from the origin")
            << display({1366, 768}, QRect(60, 0, 1306, 768)) << QRect(60, 0, 1306, 768);
        QTest::newRow("no visible area uses the full size at the origin")
            << display({1280, 720}) << QRect(0, 0, 1280, 720);
        // The spare space is halved and added to the work area's corner: (2560 - 1440) / 2 = 560
        // and 40 + (1400 - 900) / 2 = 290.
        QTest::newRow("larger work area centres 1440x900")
            << display({2560, 1440}, QRect(0, 40, 2560, 1400)) << QRect(560, 40 + 250, 1440, 900);
        // Each dimension is limited on its own: 1440 fits into 1920 and is centred at 240, while
        // 900 is cut to 760 and starts at the top.
        QTest::newRow("only the height is clamped")
            << display({1920, 800}, QRect(0, 0, 1920, 760)) << QRect(240, 0, 1440, 760);
    }

    void readyBounds() {
        QFETCH(DisplayInfo, primary);
        QFETCH(QRect, bounds);
        QCOMPARE(platform::readyBounds(primary), bounds);
    }

    // The options step centres on the pointer's display; the ready step then moves the window
    // into the primary display's work area.
    void optionsThenReadyStep() {
        FakeDisplays displays;
        displays.primaryDisplay = fullHd;
        displays.displays = {fullHd, secondary};
        displays.pointerAt = QPoint(3000, 700);

        QWidget window;
        // Maximized beforehand, so that the isMaximized() check proves the options step clears the
        // state.
        window.setWindowState(Qt::WindowMaximized);
        platform::applyWindowOptions(window, displays);
        QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!window.isMaximized());
        QCOMPARE(window.size(), QSize(1440, 900));
        QCOMPARE(window.pos(), QPoint(2480, 250));
        QCOMPARE(window.minimumSize(), QSize(1280, 720));
        QCOMPARE(window.windowTitle(), QStringLiteral("Brenvox"));
        QCOMPARE(window.palette().color(QPalette::Window), QColor::fromRgba(0xFF050505));

        platform::showWindowWhenReady(window, displays);
        QVERIFY(window.isVisible());
        QCOMPARE(window.geometry(), QRect(240, 70, 1440, 900));
    }

    void readyStepWithoutPrimaryUsesTheCentringRule() {
        FakeDisplays displays;
        // primaryDisplay stays empty, so the pointer's display has to decide the position.
        displays.displays = {secondary};
        displays.pointerAt = QPoint(2000, 10);
        QWidget window;
        window.resize(1440, 900);
        platform::showWindowWhenReady(window, displays);
        QCOMPARE(window.pos(), QPoint(2480, 250));
    }

    void resizeEdges_data() {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("edges");
        const int left = Qt::LeftEdge, right = Qt::RightEdge, top = Qt::TopEdge,
                  bottom = Qt::BottomEdge;
        QTest::newRow("inside") << QPoint(100, 100) << 0;
        QTest::newRow("left border") << QPoint(2, 300) << left;
        QTest::newRow("right border") << QPoint(1437, 300) << right;
        QTest::newRow("bottom-right corner") << QPoint(1439, 899) << (right | bottom);
        QTest::newRow("top-left corner") << QPoint(0, 5) << (left | top);
        // With a margin of 6, pixels 0 to 5 belong to the edge and pixel 6 no longer does.
        QTest::newRow("just inside the margin") << QPoint(6, 6) << 0;
        // -1 is also less than the margin, but a point off the window must give no edge.
        QTest::newRow("outside the window") << QPoint(-1, 10) << 0;
    }

    void resizeEdges() {
        QFETCH(QPoint, point);
        QFETCH(int, edges);
        QCOMPARE(int(platform::resizeEdgesAt(point, QSize(1440, 900), 6)), edges);
    }
};

BRENVOX_TEST_MAIN(TestWindowService)

} // namespace window_service_suite

#include "tst_window_service.moc"
