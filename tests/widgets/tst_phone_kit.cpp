// The phone pages' kit: bottom sheet, spinner and confirmation dialogs, segmented tabs, pull to
// refresh, the page header, the gradient card and the wrap layout, driven offscreen with mouse,
// wheel and keys.

#include "app/app_theme.h"
#include "app/navigator.h"
#include "support/suite_registry.h"
#include "support/test_support.h"
#include "support/widget_helpers.h"
#include "widgets/bottom_sheet.h"
#include "widgets/date_range_picker.h"
#include "widgets/header_card.h"
#include "widgets/modal_dialogs.h"
#include "widgets/page_header.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/segmented_tabs.h"
#include "widgets/wrap_layout.h"

#include <QCalendarWidget>
#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace phone_kit_suite {

using namespace ui_kit;

namespace {

// The expected sheet positions below follow from this size: the page is 844 px high, so its last
// pixel row is 843.
constexpr QSize kPhone(390, 844);

// A block of content with a fixed height.
QWidget* block(int height) {
    // The height is fixed so that a sheet sized by its content has a height that can be worked out
    // exactly.
    auto* w = new QWidget;
    w->setFixedHeight(height);
    return w;
}

// `pos` is in the coordinates of `frame` (the target itself unless given): a sheet moves under
// the finger, the finger does not move with it.
void sendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons,
               QWidget* frame = nullptr) {
    // The point is fixed on the screen first and only then mapped into the target. With a `frame`
    // that stays in place, a target that has moved 50 px down gets a local position 50 px higher,
    // as it would under a real finger.
    const QPointF global = (frame ? frame : target)->mapToGlobal(QPointF(pos));
    // A move names no button as its cause, while press and release name the left one. `buttons` is
    // the set still held after the event, which is why releases pass NoButton.
    QMouseEvent e(type, target->mapFromGlobal(global), global,
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, {});
    // The event goes straight to `target`, whatever lies on top of it, and has been handled when
    // this returns, so tests can check state right after a drag.
    QApplication::sendEvent(target, &e);
}

// Presses at `from` on `target`, moves by `dy` in steps and releases there.
void drag(QWidget* target, QPoint from, int dy) {
    sendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Multiplying before dividing keeps the steps whole: 60 px gives 15, 30, 45 and 60. Several
    // moves are sent because a gesture is recognised along the way, not from a single jump.
    for (int step = 1; step <= 4; ++step)
        sendMouse(target, QEvent::MouseMove, from + QPoint(0, dy * step / 4), Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, from + QPoint(0, dy), Qt::NoButton);
}

void wheelUp(QWidget* target, QPoint pos, int notches) {
    // One wheel notch is an angle of 120, in eighths of a degree, and a positive value scrolls
    // towards the top. The pixel delta is left empty, as with an ordinary mouse wheel.
    QWheelEvent e(QPointF(pos), target->mapToGlobal(QPointF(pos)), QPoint(),
                  QPoint(0, 120 * notches), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

// A gate that a refresh action waits on until the test opens it.
class Gate : public QObject {
    Q_OBJECT
public:
    // Counts the passes that have begun, including one still waiting; it rises before the wait, so
    // a test can see that an action started while it is still running.
    int entered = 0;
    QCoro::Task<> pass() {
        ++entered;
        // Each pass waits for the next emission of the signal; one emitted before the wait began
        // does not count.
        co_await qCoro(this, &Gate::opened);
    }
signals:
    void opened();
};

// A list of `rows` buttons 60 px high inside a scroll area, as the pages build theirs.
struct ListFixture {
    QScrollArea* area = new QScrollArea;
    // Borrowed pointers: the buttons belong to the content widget, which the scroll area owns once
    // setWidget has been called.
    std::vector<QPushButton*> rows;
    explicit ListFixture(int count) {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        for (int i = 0; i < count; ++i) {
            auto* row = new QPushButton(QStringLiteral("row %1").arg(i), content);
            row->setFixedHeight(60);
            rows.push_back(row);
            column->addWidget(row);
        }
        area->setWidget(content);
        // Lets the content fill the viewport's width while its layout keeps its height. Thirty
        // rows need at least 1800 px and so scroll on an 844 px page; three rows fit.
        area->setWidgetResizable(true);
    }
};

} // namespace

class TestPhoneKit : public QObject {
    Q_OBJECT
private slots:
    // The style is installed once, before a test builds its first widget, since sizes and painting
    // can depend on it.
    void initTestCase() { AppTheme::installStyle(); }

    // ---- wrap layout ------------------------------------------------------------------------

    // Chips flow from the reading start: the first at the left or the right edge, the next
    // beside it, and a line that is full starts again at the same edge.
    void wrapLayoutFlowsFromTheReadingStart_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void wrapLayoutFlowsFromTheReadingStart() {
        QFETCH(Qt::LayoutDirection, direction);
        QWidget run;
        run.setLayoutDirection(direction);
        // The two sixes are the gaps between chips in a line and between lines.
        auto* flow = new ui_kit::WrapLayout(6, 6, &run);
        QList<QWidget*> chips;
        for (int i = 0; i < 3; ++i) {
            chips << new QWidget(&run);
            chips.last()->setFixedSize(40, 20);
            flow->addWidget(chips.last());
        }
        // Two chips need 40 + 6 + 40 = 86 px of the 100; a third would need 132, so it goes to the
        // next line, at 20 + 6 = 26.
        flow->setGeometry(QRect(0, 0, 100, 60));
        const bool rtl = direction == Qt::RightToLeft;
        const auto start = [&](QWidget* chip) {
            // Measures from the reading edge, so both directions share the expected numbers.
            // right() is the last pixel inside the chip: right to left the first chip ends at 99,
            // and 100 - 1 - 99 = 0.
            return rtl ? 100 - 1 - chip->geometry().right() : chip->geometry().left();
        };
        QCOMPARE(start(chips[0]), 0);
        QCOMPARE(start(chips[1]), 46);
        QCOMPARE(start(chips[2]), 0);
        QCOMPARE(chips[2]->y(), 26);
    }

    // ---- bottom sheet ---------------------------------------------------------------------

    void sheetHeights_data() {
        QTest::addColumn<int>("contentHeight");
        QTest::addColumn<double>("factor"); // 0: content-sized
        QTest::addColumn<int>("expected");
        // The handle row is 24 px (10 + 4 + 10).
        QTest::newRow("content-sized") << 300 << 0.0 << 324;
        // The content would need 2024 px; 90 % of 844 is 759.6, rounded to 760.
        QTest::newRow("tall content stops at 90 %") << 2000 << 0.0 << 760;
        // 0.55 * 844 is 464.2, so 464; the content's 100 px play no part once a share is given.
        QTest::newRow("share of the page") << 100 << 0.55 << 464;
    }
    void sheetHeights() {
        QFETCH(int, contentHeight);
        QFETCH(double, factor);
        QFETCH(int, expected);
        auto nav = testing::showNavigator(kPhone);
        BottomSheet::Options options;
        if (factor > 0)
            options.heightFactor = factor;
        auto* sheet = BottomSheet::open(nav->currentWidget(), block(contentHeight), options);
        QCOMPARE(sheet->panelRect().height(), expected);
        // bottom() is the last row inside the rectangle, so a sheet standing on the page's lower
        // edge ends at 843.
        QCOMPARE(sheet->panelRect().bottom(), kPhone.height() - 1);
        QCOMPARE(sheet->panelRect().width(), kPhone.width());
    }

    void sheetRisesAboveTheKeyboard() {
        auto nav = testing::showNavigator(kPhone);
        BottomSheet::Options options;
        options.keyboardGap = 16;
        auto* sheet = BottomSheet::open(nav->currentWidget(), block(300), options);
        sheet->setKeyboardInset(300);
        // The gap is added on top of the keyboard: 843 - 300 - 16 = 527. The sheet moves as a
        // whole and keeps its 300 + 24 px.
        QCOMPARE(sheet->panelRect().bottom(), kPhone.height() - 1 - 300 - 16);
        QCOMPARE(sheet->panelRect().height(), 324);
        // A keyboard that leaves too little room squeezes the sheet instead of pushing it off.
        sheet->setKeyboardInset(700);
        // Only 844 - 700 - 16 = 128 px are left for a sheet of 324, so its top stops at the page's
        // top and its height gives way.
        QCOMPARE(sheet->panelRect().top(), 0);
        sheet->setKeyboardInset(0);
        // Each inset replaces the one before it, and without a keyboard the 16 px gap is not
        // applied either.
        QCOMPARE(sheet->panelRect().bottom(), kPhone.height() - 1);
    }

    void sheetClosesWithItsResultOrWithoutOne() {
        auto nav = testing::showNavigator(kPhone);
        QWidget* page = nav->currentWidget();

        // Closed by its owner: the awaiting task gets the result.
        QPointer<BottomSheet> sheet = BottomSheet::open(page, block(200));
        QSignalSpy finished(sheet.data(), &ModalOverlay::finished);
        // The optional tells a task that has not resumed from one that resumed with an invalid
        // result.
        std::optional<QVariant> awaited;
        // The lambda is kept in a variable because its captures live in the lambda object, not in
        // the coroutine: called as a temporary, it would resume with dangling references.
        auto wait = [&]() -> QCoro::Task<> {
            awaited = co_await ModalOverlay::waitFinished(sheet.data());
        };
        // The task runs up to its co_await during this call, so it is already waiting when the
        // sheet closes on the next line.
        auto waiter = wait();
        sheet->close(QStringLiteral("H1"));
        QTRY_VERIFY(awaited.has_value());
        QCOMPARE(*awaited, QVariant(QStringLiteral("H1")));
        QCOMPARE(finished.count(), 1);
        // The sheet deletes itself some time after closing, so the QPointer is polled until it
        // turns null.
        QTRY_VERIFY(sheet.isNull());

        // A tap on the barrier: no result. A tap on the sheet itself keeps it open.
        sheet = BottomSheet::open(page, block(200));
        QSignalSpy tapped(sheet.data(), &ModalOverlay::finished);
        QTest::mouseClick(sheet.data(), Qt::LeftButton, {}, sheet->panelRect().center());
        QVERIFY(!sheet->isFinished());
        // The sheet is 224 px high and starts at y = 620, so y = 100 is well inside the barrier.
        QTest::mouseClick(sheet.data(), Qt::LeftButton, {}, QPoint(200, 100));
        QCOMPARE(tapped.count(), 1);
        // The signal is sent without a result too; an invalid QVariant is how an owner recognises
        // a dismissal.
        QVERIFY(!tapped.at(0).at(0).isValid());

        // Escape closes it too; a sheet that is not dismissible ignores both.
        BottomSheet::Options locked;
        locked.dismissible = false;
        sheet = BottomSheet::open(page, block(200), locked);
        QTest::mouseClick(sheet.data(), Qt::LeftButton, {}, QPoint(200, 100));
        QTest::keyClick(sheet.data(), Qt::Key_Escape);
        QVERIFY(!sheet->isFinished());
        // close() still works on a locked sheet: the option stops the user's ways out, not the
        // owner's.
        sheet->close();
        sheet = BottomSheet::open(page, block(200));
        QTest::keyClick(sheet.data(), Qt::Key_Escape);
        QVERIFY(sheet->isFinished());
    }

    void draggingDownClosesOnlyPastAThird() {
        auto nav = testing::showNavigator(kPhone);
        // 276 px of content and the 24 px handle row make a sheet of 300 px, so a third is 100 px.
        QPointer<BottomSheet> sheet = BottomSheet::open(nav->currentWidget(), block(276));
        QWidget* panel = sheet->findChild<QWidget*>("bottomSheetPanel");
        const QRect before = sheet->panelRect();
        // 12 px below the top edge is inside the 24 px handle row, and 195 is the middle of the
        // page.
        const QPoint handle = before.topLeft() + QPoint(195, 12);
        auto dragTo = [&](int dy, bool release) {
            // Events go to the panel but are placed in the sheet's frame, because the panel moves
            // during the drag and its own coordinates would move with it.
            sendMouse(panel, QEvent::MouseButtonPress, handle, Qt::LeftButton, sheet);
            for (int step = 1; step <= 3; ++step)
                sendMouse(panel, QEvent::MouseMove, handle + QPoint(0, dy * step / 3),
                          Qt::LeftButton, sheet);
            // Without a release the drag stays open, so the caller can look at the sheet halfway
            // and carry on with the same gesture.
            if (release)
                sendMouse(panel, QEvent::MouseButtonRelease, handle + QPoint(0, dy), Qt::NoButton,
                          sheet);
        };
        // From the handle: 60 px is a fifth of 300 px, so it springs back.
        dragTo(60, true);
        QVERIFY(!sheet->isFinished());
        QCOMPARE(sheet->panelRect(), before);
        // While dragging the sheet follows the finger.
        dragTo(50, false);
        QCOMPARE(sheet->panelRect().top(), before.top() + 50);
        // Continues the open drag. The distance counts from the press, not from the last move, so
        // this is 120 of 300 px and past the third.
        sendMouse(panel, QEvent::MouseMove, handle + QPoint(0, 120), Qt::LeftButton, sheet);
        sendMouse(panel, QEvent::MouseButtonRelease, handle + QPoint(0, 120), Qt::NoButton, sheet);
        QVERIFY(sheet->isFinished());
        QVERIFY(!sheet->result().isValid());
    }

    void sheetGoesWithItsPage() {
        auto nav = testing::showNavigator(kPhone);
        auto* page = new QWidget;
        // The sheet is opened on a pushed page, not on the first one, so that pop() can take the
        // page away beneath it.
        nav->push(page);
        QPointer<BottomSheet> sheet = BottomSheet::open(page, block(200));
        std::optional<QVariant> awaited;
        auto wait = [&]() -> QCoro::Task<> {
            awaited = co_await ModalOverlay::waitFinished(sheet.data());
        };
        auto waiter = wait();
        nav->pop();
        QTRY_VERIFY(sheet.isNull());
        // The waiting task has to resume even though nobody closed the sheet; otherwise its caller
        // would hang for good. It gets the same invalid result as after a dismissal.
        QVERIFY(awaited.has_value());
        QVERIFY(!awaited->isValid());
    }

    // ---- dialogs ----------------------------------------------------------------------------

    void spinnerDialogOnlyItsOwnerCloses() {
        auto nav = testing::showNavigator(kPhone);
        auto* page = nav->currentWidget();
        auto* underneath = new QPushButton(QStringLiteral("Send"), page);
        // The button covers the whole page, so a tap that got through the dialog at any point
        // would be counted.
        underneath->setGeometry(0, 0, 390, 844);
        underneath->show();
        QSignalSpy clicks(underneath, &QAbstractButton::clicked);
        QPointer<SpinnerDialog> dialog = SpinnerDialog::open(page);
        QTest::mouseClick(nav.get(), Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseClick(dialog.data(), Qt::LeftButton, {}, QPoint(20, 20));
        QTest::keyClick(dialog.data(), Qt::Key_Escape);
        QVERIFY(!dialog->isFinished());
        // The page under it takes no tap: nothing is sent twice.
        QCOMPARE(clicks.count(), 0);
        // widgetAt tells which widget a real tap would reach at that point; a click sent directly
        // to a widget does not show what covers it.
        QCOMPARE(QApplication::widgetAt(nav->mapToGlobal(QPoint(20, 20))), dialog.data());
        dialog->close();
        QTRY_VERIFY(dialog.isNull());
    }

    void confirmDialogAnswers_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("yes");
        QTest::newRow("confirm") << "confirm" << true;
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("tap outside") << "outside" << false;
        QTest::newRow("escape") << "escape" << false;
    }
    // Each way of answering runs in its own dialog. Dismissing it by a tap outside or by Escape
    // counts as a plain no and not as a missing answer.
    void confirmDialogAnswers() {
        QFETCH(QString, how);
        QFETCH(bool, yes);
        auto nav = testing::showNavigator(kPhone);
        QPointer<ConfirmDialog> dialog = ConfirmDialog::ask(
            nav->currentWidget(), QStringLiteral("Close 3 positions?"),
            QStringLiteral("<b>This will close 3 profitable trades.</b>"), QStringLiteral("Cancel"),
            QStringLiteral("CLOSE"), [](const AppColors& c) { return c.negative; });
        // Texts are shown as they are.
        const auto labels = dialog->findChildren<QLabel*>();
        // Plain text format keeps the tags in the message as visible characters; with automatic
        // detection a label would take them for markup and hide them.
        QVERIFY(std::all_of(labels.begin(), labels.end(),
                            [](QLabel* l) { return l->textFormat() == Qt::PlainText; }));
        QVERIFY(testing::visibleTexts(dialog.data())
                    .contains(QStringLiteral("<b>This will close 3 profitable trades.</b>")));
        std::optional<bool> answer;
        auto wait = [&]() -> QCoro::Task<> { answer = co_await ConfirmDialog::confirmed(dialog); };
        auto waiter = wait();
        QSignalSpy answered(dialog.data(), &ConfirmDialog::answered);
        // The buttons are numbered in the order their texts were given: 0 is cancel, 1 is confirm.
        if (how == "confirm")
            QTest::mouseClick(dialog->actionButton(1), Qt::LeftButton);
        else if (how == "cancel")
            QTest::mouseClick(dialog->actionButton(0), Qt::LeftButton);
        else if (how == "outside")
            QTest::mouseClick(dialog.data(), Qt::LeftButton, {}, QPoint(10, 10));
        else
            QTest::keyClick(dialog.data(), Qt::Key_Escape);
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, yes);
        // One tap may produce only one answer, on the signal as well as in the waiting task.
        QCOMPARE(answered.count(), 1);
        QCOMPARE(answered.at(0).at(0).toBool(), yes);
    }

    void confirmActionWithoutResultLeavesTheDialogToItsOwner() {
        auto nav = testing::showNavigator(kPhone);
        auto* field = new QLineEdit;
        // An action with a valid result finishes the dialog with it. An invalid QVariant means
        // that the tap is only reported through `triggered` and the dialog stays open.
        std::vector<ConfirmDialog::Action> actions{
            {.text = QStringLiteral("Cancel"), .result = false},
            {.text = QStringLiteral("Top Up"), .result = QVariant()}};
        QPointer<ConfirmDialog> dialog =
            ConfirmDialog::open(nav->currentWidget(), QStringLiteral("Top Up Demo"), QString(),
                                field, actions, ConfirmDialog::Look());
        QCOMPARE(dialog->content(), field);
        // The handler decides when to finish: the empty field does not parse as a number, so the
        // first tap leaves the dialog open, while "250" passes. With the dialog as context object
        // the connection ends together with it.
        connect(dialog.data(), &ConfirmDialog::triggered, dialog.data(), [&](int index) {
            bool ok = false;
            field->text().toDouble(&ok);
            if (index == 1 && ok)
                dialog->finish(field->text());
        });
        QTest::mouseClick(dialog->actionButton(1), Qt::LeftButton);
        QVERIFY(!dialog->isFinished());
        field->setText(QStringLiteral("250"));
        QTest::mouseClick(dialog->actionButton(1), Qt::LeftButton);
        QVERIFY(dialog->isFinished());
        QCOMPARE(dialog->result(), QVariant(QStringLiteral("250")));
    }

    // ---- segmented tabs ---------------------------------------------------------------------

    void tabsSelectByTapAndSlide() {
        QWidget window;
        window.resize(390, 60);
        auto* tabs = new SegmentedTabs(
            {QStringLiteral("Trading Accounts"), QStringLiteral("Demo Accounts")}, &window);
        tabs->setGeometry(0, 0, 390, 44);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // `tapped` reports each completed tap, also on the selected tab, while `currentChanged`
        // reports only a new selection; the counts below keep the two apart.
        QSignalSpy tapped(tabs, &SegmentedTabs::tapped);
        QSignalSpy changed(tabs, &SegmentedTabs::currentChanged);
        // Equal halves inside the 4 px padding.
        QCOMPARE(tabs->tabRect(0), QRect(4, 4, 191, 36));
        // 390 - 2 * 4 leaves 382 px, so each half is 191 wide and the second starts at 4 + 191 =
        // 195. The height is 44 - 2 * 4 = 36.
        QCOMPARE(tabs->tabRect(1), QRect(195, 4, 191, 36));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(300, 22));
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(changed.count(), 1);
        // The selected tab again: a tap, no change.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(300, 22));
        QCOMPARE(tapped.count(), 2);
        QCOMPARE(changed.count(), 1);
        // A press on one tab released on the other selects nothing.
        QTest::mousePress(tabs, Qt::LeftButton, {}, QPoint(300, 22));
        QTest::mouseRelease(tabs, Qt::LeftButton, {}, QPoint(50, 22));
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(tapped.count(), 2);

        // Right to left the first tab sits at the right.
        tabs->setLayoutDirection(Qt::RightToLeft);
        // The rectangles swap places but the indexes keep their meaning, so the tap at x = 300
        // that selected tab 1 before now selects tab 0.
        QCOMPARE(tabs->tabRect(0), QRect(195, 4, 191, 36));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(300, 22));
        QCOMPARE(tabs->currentIndex(), 0);
    }

    void tabHighlightAndBadgePaint() {
        SegmentedTabs::Look look;
        // Without an animation the highlight is at its new place at once, so the grab after
        // setCurrentIndex does not catch it halfway.
        look.animationMs = 0;
        SegmentedTabs tabs({QStringLiteral("Open Positions"), QStringLiteral("Pending Orders")},
                           look);
        tabs.resize(390, 44);
        tabs.setCount(1, 3);
        QCOMPARE(tabs.countOf(1), 3);
        // The theme is applied before the colours are read and the tabs are grabbed, so both use
        // the same palette whatever an earlier test left behind.
        AppTheme::instance().apply(AppTheme::darkTheme());
        const QColor accent = AppColors::current().accent;
        const QColor track = AppColors::current().cardBackground;
        QImage image = tabs.grab().toImage();
        // Both sample points lie near a tab's upper left corner, away from its text: x = 12 is in
        // the first tab (4 to 194) and x = 205 in the second (195 to 385).
        QCOMPARE(image.pixelColor(12, 8).rgb(), accent.rgb());
        QCOMPARE(image.pixelColor(205, 8).rgb(), track.rgb());
        tabs.setCurrentIndex(1);
        image = tabs.grab().toImage();
        QCOMPARE(image.pixelColor(12, 8).rgb(), track.rgb());
        QCOMPARE(image.pixelColor(205, 8).rgb(), accent.rgb());
    }

    // ---- pull to refresh --------------------------------------------------------------------

    void pullingPastTheTopRunsTheActionOnceUntilItEnds() {
        QWidget window;
        window.resize(kPhone);
        ListFixture list(30);
        Gate gate;
        // The action hands back the gate's task, so the refresh lasts until the test emits
        // `opened` and the state in between can be checked.
        auto* pull = new PullToRefresh(
            list.area, [&] { return gate.pass(); }, &window);
        pull->setGeometry(window.rect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicked(list.rows[0], &QAbstractButton::clicked);
        QSignalSpy finished(pull, &PullToRefresh::refreshFinished);
        auto* indicator = pull->findChild<QWidget*>("refreshIndicator");

        // A short drag is not enough.
        drag(list.rows[0], QPoint(100, 20), 60);
        // Checked without polling: the action would have started within the release event, so a
        // count of 0 here is final.
        QCOMPARE(gate.entered, 0);
        QVERIFY(!indicator->isVisible());
        // A long one runs the action; the row under the finger is not clicked by it.
        drag(list.rows[0], QPoint(100, 20), 300);
        QCOMPARE(gate.entered, 1);
        // The press landed on the row's button, so the pull has to take the gesture away from it;
        // otherwise letting go would also click the row.
        QCOMPARE(clicked.count(), 0);
        QVERIFY(pull->isRefreshing());
        QVERIFY(indicator->isVisible());
        // A second pull while it runs starts nothing.
        drag(list.rows[1], QPoint(100, 20), 300);
        wheelUp(list.area->viewport(), QPoint(100, 100), 5);
        // Neither the drag nor five notches of the wheel, more than enough when idle, may start a
        // second run beside the first.
        QCOMPARE(gate.entered, 1);
        emit gate.opened();
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!pull->isRefreshing());
        QVERIFY(!indicator->isVisible());
        // A plain tap still reaches the row.
        QTest::mouseClick(list.rows[0], Qt::LeftButton);
        // The count is a total, so 1 also shows that none of the drags above clicked the row.
        QCOMPARE(clicked.count(), 1);
    }

    void onlyAPullAtTheTopCounts() {
        QWidget window;
        window.resize(kPhone);
        ListFixture list(30);
        int runs = 0;
        auto* pull = new PullToRefresh(
            list.area,
            [&]() -> QCoro::Task<> {
                // This action ends at once, so `runs` counts the starts and no refresh is left
                // open to block the next pull.
                ++runs;
                co_return;
            },
            &window);
        pull->setGeometry(window.rect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Scrolled down, a drag or the wheel only scrolls.
        list.area->verticalScrollBar()->setValue(300);
        drag(list.area->viewport(), QPoint(100, 400), 300);
        QCOMPARE(runs, 0);
        // At the top two notches are a pull, one is not.
        list.area->verticalScrollBar()->setValue(0);
        wheelUp(list.area->viewport(), QPoint(100, 100), 1);
        QCOMPARE(runs, 0);
        // The first notch is remembered as an unfinished pull, which is why the second one
        // completes it instead of starting from nothing.
        QVERIFY(pull->pullDistance() > 0);
        wheelUp(list.area->viewport(), QPoint(100, 100), 1);
        QTRY_COMPARE(runs, 1);
        // The owner can forbid pulling (an empty list).
        pull->setPullEnabled(false);
        wheelUp(list.area->viewport(), QPoint(100, 100), 5);
        drag(list.rows[2], QPoint(100, 20), 300);
        // Still the one run from before: while pulling is off, neither the wheel nor a long drag
        // at the top adds another.
        QCOMPARE(runs, 1);
    }

    void aFailingActionStillEndsTheSpinner() {
        QWidget window;
        ListFixture list(3);
        auto* pull = new PullToRefresh(
            list.area, []() -> QCoro::Task<> { throw std::runtime_error("offline"); }, &window);
        window.resize(kPhone);
        pull->setGeometry(window.rect());
        window.show();
        // Has to be registered before the refresh. It also makes the warning a requirement, since
        // the test fails if this exact message never comes.
        QTest::ignoreMessage(QtWarningMsg, "[pull_to_refresh] swallowed: offline");
        pull->refresh();
        // The exception stops at the widget, which has to leave the refreshing state just as it
        // does after a success.
        QTRY_VERIFY(!pull->isRefreshing());
    }

    // ---- page header and gradient card ------------------------------------------------------

    void backArrowClosesThePage() {
        auto nav = testing::showNavigator(kPhone);
        auto* page = new QWidget;
        auto* header = new PageHeader(QStringLiteral("Assets"), page);
        nav->push(page);
        QCOMPARE(header->title(), QStringLiteral("Assets"));
        QSignalSpy back(header, &PageHeader::backClicked);
        QTest::mouseClick(header->backButton(), Qt::LeftButton);
        QCOMPARE(back.count(), 1);
        // The first page counts too, so the depth was 2 after the push and is 1 once the arrow has
        // closed the page.
        QCOMPARE(nav->depth(), 1);

        // An owner that closes the page itself.
        auto* other = new QWidget;
        auto* ownHeader = new PageHeader(QStringLiteral("Language"), other);
        ownHeader->setPopsPage(false);
        nav->push(other);
        QTest::mouseClick(ownHeader->backButton(), Qt::LeftButton);
        // With popping turned off, the click leaves the page where it is: the first page and this
        // one make 2.
        QCOMPARE(nav->depth(), 2);
    }

    // The picker reads in the theme: weekends like other days, the days it does not offer (after
    // the last day, before the first) greyed, and those cannot be picked.
    void dateRangePickerThemedDays_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void dateRangePickerThemedDays() {
        QFETCH(bool, dark);
        // The theme is set before the dialog opens, so the picker takes its colours from the theme
        // under test.
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        const AppColors& c = AppColors::current();
        auto nav = testing::showNavigator(kPhone);
        const QDate first(2020, 1, 1);
        const QDate last(2026, 3, 18); // a Wednesday
        QPointer<ConfirmDialog> dialog =
            DateRangePicker::open(nav->currentWidget(), first, last, {last.addDays(-7), last});
        QCalendarWidget* calendar = DateRangePicker::calendarOf(dialog);
        QVERIFY(calendar);
        // By default QCalendarWidget writes weekends in red, so both days have to be given the
        // normal text colour explicitly.
        for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday})
            QCOMPARE(calendar->weekdayTextFormat(day).foreground().color(), c.textPrimary);
        const QColor greyed = withOpacity(c.textPrimary, 0.38);
        // The samples are 19 March, Saturday 21 March, 7 April in the next month, and 31 December
        // 2019 just before the first day. The Saturday shows that greying wins over the weekend
        // colour.
        for (QDate day : {last.addDays(1), last.addDays(3), last.addDays(20), first.addDays(-1)})
            QCOMPARE(calendar->dateTextFormat(day).foreground().color(), greyed);
        QVERIFY(calendar->dateTextFormat(last.addDays(-20)).foreground().color() != greyed);

        // Picking again keeps the greyed days greyed.
        DateRangePicker::clickDay(dialog, last.addDays(-3));
        // 20 March is after the last day, so this click aims at a day that cannot be picked, right
        // after a valid one on 15 March.
        DateRangePicker::clickDay(dialog, last.addDays(2));
        QCOMPARE(calendar->dateTextFormat(last.addDays(2)).foreground().color(), greyed);
        dialog->finish();
        // The theme is shared by the whole process, so the dark one is put back for the tests that
        // follow.
        AppTheme::instance().apply(AppTheme::darkTheme());
    }

    // The same two fixed colours are expected under either theme, so a card that took its gradient
    // from the theme would fail in one of the two rounds.
    void gradientCardIsTheSameInBothThemes() {
        for (bool dark : {true, false}) {
            AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
            GradientHeaderCard card(nullptr, 0);
            card.resize(300, 100);
            const QImage image = card.grab().toImage();
            // Columns 0 and 299 are the first and last of the 300 px card, where the gradient
            // shows its end colours; halfway down, the corners have no influence.
            QCOMPARE(image.pixelColor(0, 50).rgb(), QColor(0xFF1A0A40u).rgb());
            QCOMPARE(image.pixelColor(299, 50).rgb(), QColor(0xFF0A0020u).rgb());
        }
    }
};

BRENVOX_TEST_MAIN(TestPhoneKit)

} // namespace phone_kit_suite

#include "tst_phone_kit.moc"
