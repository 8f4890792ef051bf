// The two list pieces of the kit that the markets sheets use: a column reordered by dragging a
// row's handle, and a row swiped away towards the start edge.

#include "app/app_theme.h"
#include "support/suite_registry.h"
#include "support/test_support.h"
#include "widgets/reorderable_list.h"
#include "widgets/swipe_row.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace list_kit_suite {

using ui_kit::ReorderableList;
using ui_kit::SwipeRow;

namespace {

// Drags and expected positions are written as multiples of this, so row i rests at y = i * 40.
constexpr int rowHeight = 40;

// Five rows named "0" to "4" in a shown window. `window` must stay declared before `list`, because
// members are initialised in that order and the list takes the window as its parent. The window
// owns the list through that, and `handles` keeps bare pointers that are good for as long as the
// window lives.
struct ListFixture {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ReorderableList* list = new ReorderableList(window.get());
    QList<QWidget*> handles;

    ListFixture() {
        for (int i = 0; i < 5; ++i) {
            auto* row = new QWidget;
            row->setObjectName(QString::number(i));
            row->setFixedHeight(rowHeight);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            auto* handle = new QWidget(row);
            handle->setFixedSize(24, rowHeight);
            line->addWidget(handle);
            line->addStretch(1);
            list->addRow(row, handle);
            handles << handle;
        }
        // Exactly as high as its rows, 200 pixels, so there is no spare height to move them from
        // their multiples of 40.
        list->setGeometry(0, 0, 300, 5 * rowHeight);
        window->resize(300, 5 * rowHeight);
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
    }

    // Presses `index`'s handle, moves the pointer by `dy` in steps along a fixed path on the
    // screen (the handle moves with its row under it) and lets go.
    void drag(int index, int dy, const std::function<void()>& midway = {}) {
        // Positions are fixed on the screen and mapped back into the handle at each step.
        // Coordinates local to the handle would drift, as it shifts while the drag goes on.
        QWidget* handle = handles[index];
        const QPoint start = handle->mapToGlobal(handle->rect().center());
        QTest::mousePress(handle, Qt::LeftButton, {}, handle->mapFromGlobal(start));
        // Whole-number steps that end exactly on `dy`: for 170 they are 42, 85, 127 and 170.
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(handle, handle->mapFromGlobal(start + QPoint(0, dy * i / 4)));
        // Runs after the last move and before the release, the one moment when a test can look at
        // the row while it is lifted.
        if (midway)
            midway();
        QTest::mouseRelease(handle, Qt::LeftButton, {},
                            handle->mapFromGlobal(start + QPoint(0, dy)));
    }
};

// One swipe row of 300 by 60. The direction is set on the window before the row is made, so the
// row takes it over from its parent.
struct SwipeFixture {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    SwipeRow* row;

    explicit SwipeFixture(Qt::LayoutDirection direction) {
        window->setLayoutDirection(direction);
        auto* content = new QWidget;
        content->setFixedHeight(60);
        row = new SwipeRow(content, SwipeRow::Look(), window.get());
        row->setGeometry(0, 0, 300, 60);
        window->resize(300, 60);
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
    }

    // Moves from the middle of the row in six steps. A swipe of -200 ends at x = -50, outside the
    // row, but the events are addressed to the row and still arrive there.
    void swipe(QPoint by) {
        const QPoint start(150, 30);
        QTest::mousePress(row, Qt::LeftButton, {}, start);
        for (int i = 1; i <= 6; ++i)
            QTest::mouseMove(row, start + by * i / 6);
        QTest::mouseRelease(row, Qt::LeftButton, {}, start + by);
    }
};

} // namespace

class TestMarketsListKit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::installStyle(); }

    // The target is a gap between rows, 0 to 5, counted with the dragged row still in its place.
    // Row 1 moved down by one lands behind row 2, which is gap 3; an owner that first takes the
    // row out has to insert at 3 - 1 = 2. Moving up needs no such step: row 3 goes to gap 2.
    void dropReportsPlacesBeforeTheRowIsTakenOut_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("dy");
        QTest::addColumn<int>("to");
        QTest::newRow("first to the end") << 0 << 4 * rowHeight + 10 << 5;
        QTest::newRow("last to the top") << 4 << -4 * rowHeight - 10 << 0;
        QTest::newRow("one place down") << 1 << rowHeight << 3;
        QTest::newRow("one place up") << 3 << -rowHeight << 2;
        QTest::newRow("a wobble stays") << 2 << 10 << 2;
    }
    void dropReportsPlacesBeforeTheRowIsTakenOut() {
        QFETCH(int, from);
        QFETCH(int, dy);
        QFETCH(int, to);
        ListFixture f;
        QSignalSpy dropped(f.list, &ReorderableList::reordered);
        f.drag(from, dy);
        // One signal per drop, also for the wobble of 10 pixels that ends where it began. Owners
        // therefore have to expect equal places, as in 2 to 2.
        QCOMPARE(dropped.count(), 1);
        QCOMPARE(dropped[0][0].toInt(), from);
        QCOMPARE(dropped[0][1].toInt(), to);
        // The list moves nothing itself: its owner fills it again.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(f.list->rowAt(i)->objectName(), QString::number(i));
        // The order is unchanged, so the last row must come back to rest at 160; this is waited
        // for, as the rows need not settle in the same turn.
        QTRY_COMPARE(f.list->rowAt(4)->y(), 4 * rowHeight);
    }

    void aLiftedRowFloatsWhileTheOthersMakeRoom() {
        ListFixture f;
        bool floating = false;
        int secondRowY = -1;
        // The findings are stored and checked after the drag. A QVERIFY inside the lambda would
        // return from the lambda alone, and the test would carry on.
        f.drag(0, 2 * rowHeight, [&] {
            floating = f.list->isDragging() && f.list->dragCard() &&
                       f.list->dragCard()->isVisible() &&
                       f.list->dragCard()->geometry() == f.list->rowAt(0)->geometry();
            secondRowY = f.list->rowAt(1)->y();
        });
        QVERIFY(floating);
        // Row 1 moved up into the lifted row's old place.
        QCOMPARE(secondRowY, 0);
        QVERIFY(!f.list->isDragging());
        // The floating card is gone right after the drop, so dragCard() is null whenever nothing
        // is lifted.
        QVERIFY(!f.list->dragCard());
    }

    // Twenty rows make 800 pixels of list in a view 200 high, so the lower places cannot be
    // reached without scrolling.
    void aLongListScrollsWithTheLiftedRow() {
        QWidget window;
        auto* area = new QScrollArea(&window);
        area->setWidgetResizable(true);
        auto* list = new ReorderableList;
        QWidget* firstHandle = nullptr;
        for (int i = 0; i < 20; ++i) {
            auto* row = new QWidget;
            row->setFixedHeight(rowHeight);
            auto* handle = new QWidget(row);
            handle->setGeometry(0, 0, 24, rowHeight);
            list->addRow(row, handle);
            if (!firstHandle)
                firstHandle = handle;
        }
        // The scroll area takes ownership of the list here, which is why it was created without a
        // parent.
        area->setWidget(list);
        area->setGeometry(0, 0, 300, 200);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy dropped(list, &ReorderableList::reordered);
        // The press is at y = 20 in the view and the moves go to 190, ten pixels above its lower
        // edge. Mapping from the screen again at each move matters here, since the handle shifts
        // when the list scrolls.
        const QPoint start = firstHandle->mapToGlobal(firstHandle->rect().center());
        QTest::mousePress(firstHandle, Qt::LeftButton, {}, firstHandle->mapFromGlobal(start));
        // The pointer rests at the bottom of the view; each move scrolls the list further.
        for (int i = 1; i <= 12; ++i)
            QTest::mouseMove(firstHandle, firstHandle->mapFromGlobal(start + QPoint(0, 170)));
        QVERIFY(area->verticalScrollBar()->value() > 0);
        QTest::mouseRelease(firstHandle, Qt::LeftButton, {},
                            firstHandle->mapFromGlobal(start + QPoint(0, 170)));
        // Without scrolling, y = 190 lies on row 4 (160 to 199), so place 5 would be the furthest
        // possible. A larger one shows that the scrolled distance is counted in.
        QCOMPARE(dropped.count(), 1);
        // Further down than the view alone would have let it go.
        QVERIFY2(dropped[0][1].toInt() > 5, qPrintable(dropped[0][1].toString()));
    }

    // The handle covers the first 24 pixels of the row and the press is at x = 200. The move of
    // 130 pixels would pass several rows if the press had lifted one.
    void aPressOutsideTheHandleLiftsNothing() {
        ListFixture f;
        QSignalSpy dropped(f.list, &ReorderableList::reordered);
        QWidget* row = f.list->rowAt(0);
        QTest::mousePress(row, Qt::LeftButton, {}, QPoint(200, 20));
        QTest::mouseMove(row, QPoint(200, 150));
        QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(200, 150));
        QCOMPARE(dropped.count(), 0);
        QVERIFY(!f.list->isDragging());
    }

    // The start edge is on the left, or on the right when mirrored, so the same QPoint(200, 0)
    // dismisses in one direction and springs back in the other. A travel of 60 in a row 300 wide
    // is too short, 200 is enough, and a mostly vertical move does not count as a swipe.
    void swipes_data() {
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<bool>("dismissed");
        QTest::newRow("towards the start") << false << QPoint(-200, 0) << true;
        QTest::newRow("too short springs back") << false << QPoint(-60, 0) << false;
        QTest::newRow("towards the end") << false << QPoint(200, 0) << false;
        QTest::newRow("upright is the list's") << false << QPoint(-30, 120) << false;
        QTest::newRow("mirrored towards the start") << true << QPoint(200, 0) << true;
        QTest::newRow("mirrored towards the end") << true << QPoint(-200, 0) << false;
    }
    void swipes() {
        QFETCH(bool, rtl);
        QFETCH(QPoint, by);
        QFETCH(bool, dismissed);
        SwipeFixture f(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        QSignalSpy gone(f.row, &SwipeRow::dismissed);
        f.swipe(by);
        if (dismissed) {
            QTRY_COMPARE(gone.count(), 1);
            // The offset is counted as a positive distance towards the start edge in both
            // directions; the sign appears in the content's x alone.
            QCOMPARE(f.row->offset(), f.row->width());
            // The content slid out towards the start edge.
            QCOMPARE(f.row->content()->x(), rtl ? f.row->width() : -f.row->width());
        } else {
            // Waits for the row to come to rest before looking at the signal count, so that a
            // dismissal sent while it moves would be noticed.
            QTRY_COMPARE(f.row->offset(), 0);
            QCOMPARE(f.row->content()->x(), 0);
            QCOMPARE(gone.count(), 0);
        }
    }

    void theUncoveredSpaceShowsTheTint() {
        SwipeFixture f(Qt::LeftToRight);
        const QPoint start(150, 30);
        QTest::mousePress(f.row, Qt::LeftButton, {}, start);
        QTest::mouseMove(f.row, start + QPoint(-40, 0));
        QTest::mouseMove(f.row, start + QPoint(-100, 0));
        // The offset is the whole distance from the press, 100; nothing is taken off for the
        // travel before the swipe was recognised.
        QCOMPARE(f.row->offset(), 100);
        const QImage image = f.row->grab().toImage();
        // The content has moved 100 pixels to the left, so x = 295 lies in the uncovered strip
        // from 200 to 299. The tint is judged by red clearly exceeding green, which leaves its
        // exact shade free.
        const QColor tint = image.pixelColor(f.row->width() - 5, 5);
        QVERIFY2(tint.red() > tint.green() + 10, qPrintable(tint.name()));
        QTest::mouseRelease(f.row, Qt::LeftButton, {}, start + QPoint(-100, 0));
        // Letting go after 100 of 300 pixels is still too short to dismiss, so the row returns.
        QTRY_COMPARE(f.row->offset(), 0);
    }
};

BRENVOX_TEST_MAIN(TestMarketsListKit)

} // namespace list_kit_suite

#include "tst_list_kit.moc"
