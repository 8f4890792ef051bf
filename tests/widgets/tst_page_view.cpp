// The sideways pager: which page changes it reports while gliding, and a drag that starts on a
// control inside a page, added after the page itself.

#include "support/session_fixture.h"
#include "support/suite_registry.h"
#include "widgets/page_view.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace page_view_suite {

class TestPageView : public QObject {
    Q_OBJECT

    // Four empty pages in a shown 300 x 200 view.
    struct Pager {
        PageView view;
        Pager() {
            for (int i = 0; i < 4; ++i)
                view.addPage(new QWidget);
            view.resize(300, 200);
            view.show();
            (void)QTest::qWaitForWindowExposed(&view);
        }
    };

private slots:
    void initTestCase() { testing::prepareWidgetSuite(); }

    void glideReportsOnlyItsTarget() {
        Pager p;
        QSignalSpy changes(&p.view, &PageView::pageChanged);
        QSignalSpy revealed(&p.view, &PageView::pageRevealed);
        p.view.animateToPage(3);
        QVERIFY(p.view.isAnimating());
        QTRY_VERIFY(!p.view.isAnimating());
        QCOMPARE(p.view.position(), 3.0);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes[0][0].toInt(), 3);
        // Pages come into view on the way (which ones depends on the frames), the target last.
        QList<int> shown;
        for (const auto& args : revealed)
            shown << args[0].toInt();
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.last(), 3);
        QVERIFY(!shown.contains(0));
        QVERIFY(!p.view.page(0)->isVisible());

        // A jump to where it is reports nothing.
        p.view.jumpToPage(3);
        QCOMPARE(changes.count(), 1);
        p.view.jumpToPage(0);
        QCOMPARE(changes.count(), 2);
        QCOMPARE(p.view.currentPage(), 0);
    }

    void dragFromALaterControlTurnsThePageWithoutClickingIt() {
        Pager p;
        auto* button = new QPushButton("Row", p.view.page(0));
        new QVBoxLayout(p.view.page(0));
        p.view.page(0)->layout()->addWidget(button);
        button->show();
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QSignalSpy changes(&p.view, &PageView::pageChanged);

        const QPoint start = button->mapToGlobal(button->rect().center());
        QTest::mousePress(button, Qt::LeftButton, {}, button->mapFromGlobal(start));
        for (int dx = -20; dx >= -120; dx -= 20)
            QTest::mouseMove(button, button->mapFromGlobal(start + QPoint(dx, 0)));
        QVERIFY(p.view.isDragging());
        QVERIFY(!button->isDown());
        QTest::mouseRelease(button, Qt::LeftButton, {},
                            button->mapFromGlobal(start - QPoint(120, 0)));
        QTRY_COMPARE(p.view.position(), 1.0);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(clicked.count(), 0);

        // A press that goes mostly down is not the pager's.
        QTest::mousePress(p.view.page(1), Qt::LeftButton, {}, {150, 50});
        QTest::mouseMove(p.view.page(1), {160, 100});
        QVERIFY(!p.view.isDragging());
        QTest::mouseRelease(p.view.page(1), Qt::LeftButton, {}, {160, 100});
        QCOMPARE(p.view.position(), 1.0);
    }
};

BRENVOX_TEST_MAIN(TestPageView)

} // namespace page_view_suite

#include "tst_page_view.moc"
