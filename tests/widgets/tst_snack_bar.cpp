/*
 * Checks how snack bar messages queue, expire, follow their owner and answer to a swipe. Each test
 * builds its own window and passes it, or a widget inside it, to the static SnackBar calls; one
 * message shows and later ones wait their turn. Showing and clearing are checked at once, while
 * the change to the next message after dismiss(), an owner's deletion or expiry is polled, as it
 * may need the event loop. Messages that must not expire during a test get a very long time.
 */
#include "support/suite_registry.h"
#include "widgets/snack_bar.h"

#include <QLabel>
#include <QtTest>

namespace snack_bar_suite {

class TestSnackBar : public QObject {
    Q_OBJECT
private slots:
    void messagesQueueAndClearDropsThem() {
        QWidget window;
        window.resize(600, 400);
        window.show();
        SnackBar::show(&window, "first");
        // The colour belongs to a message that has to wait, so checking it later shows that
        // options travel through the queue with their text.
        SnackBar::show(&window, "second", {QColor(Qt::red), 60000});
        SnackBar::show(&window, "third");
        QCOMPARE(SnackBar::current(&window)->message(), QStringLiteral("first"));
        SnackBar::current(&window)->dismiss();
        QTRY_COMPARE(SnackBar::current(&window)->message(), QStringLiteral("second"));
        QCOMPARE(SnackBar::current(&window)->background(), QColor(Qt::red));

        SnackBar::clear(&window);
        // No polling here: clear() must remove the shown bar at once and must not let the waiting
        // "third" take its place.
        QVERIFY(!SnackBar::current(&window));
        SnackBar::show(&window, "after clear");
        QCOMPARE(SnackBar::current(&window)->message(), QStringLiteral("after clear"));
    }

    // A long message about a page's action goes with the page, shown or waiting; the others
    // stay.
    void anOwnedMessageGoesWithItsOwner() {
        QWidget window;
        window.resize(600, 400);
        auto* page = new QWidget(&window);
        window.show();
        // Gives an empty string when no bar is up, so QTRY_COMPARE can poll across the gap between
        // two messages without dereferencing null.
        const auto shown = [&window] {
            SnackBar* bar = SnackBar::current(&window);
            return bar ? bar->message() : QString();
        };
        // No colour is given, and the time is long enough that only the owner's deletion can end
        // the message during the test.
        SnackBar::Options owned{std::nullopt, 600000};
        owned.owner = page;
        SnackBar::show(page, "result unknown", owned);
        SnackBar::show(&window, "kept");
        QCOMPARE(shown(), QStringLiteral("result unknown"));
        delete page;
        QTRY_COMPARE(shown(), QStringLiteral("kept"));

        SnackBar::clear(&window);
        auto* other = new QWidget(&window);
        owned.owner = other;
        SnackBar::show(&window, "showing", {std::nullopt, 60000});
        SnackBar::show(&window, "queued and owned", owned);
        SnackBar::show(&window, "last");
        // Here the owner dies while its message is still waiting behind "showing", so the next
        // dismiss() must pass over it and bring up "last".
        delete other;
        SnackBar::current(&window)->dismiss();
        QTRY_COMPARE(shown(), QStringLiteral("last"));
    }

    void floatsAboveTheBottomOfItsHostAndExpires() {
        QWidget window;
        window.resize(600, 400);
        auto* host = new QWidget(&window);
        host->setGeometry(0, 0, 600, 300);
        auto* page = new QWidget(host);
        // The host is 300 px high in a window of 400 px, so the position checks below can tell
        // which of the two the bar is laid out in.
        SnackBar::setHost(host);
        window.show();
        SnackBar::show(page, "<b>Saved</b>", {std::nullopt, 300});
        SnackBar* bar = SnackBar::current(page);
        QVERIFY(bar);
        // It floats in the window (above any sheet), laid out in its host's area.
        QCOMPARE(bar->parentWidget(), &window);
        // The card (inside a 2 px shadow margin) keeps 16 px at the sides, 10 px at the bottom.
        const QRect card = bar->geometry().adjusted(2, 2, -2, -2);
        QCOMPARE(card.left(), 16);
        // QRect::right() is left + width - 1, hence the extra 1: in a host 600 px wide the card
        // must end at 583, as 600 - 1 - 583 = 16. The host sits at the window's origin, so both
        // share coordinates.
        QCOMPARE(host->width() - 1 - card.right(), 16);
        QCOMPARE(host->height() - 1 - card.bottom(), 10);
        // Outside text is shown as it is.
        QCOMPARE(bar->findChild<QLabel*>()->textFormat(), Qt::PlainText);
        QTRY_VERIFY(!SnackBar::current(page));
    }

    void horizontalSwipeDismisses() {
        QWidget window;
        window.resize(600, 400);
        window.show();
        SnackBar::show(&window, "swipe me", {std::nullopt, 60000});
        SnackBar::show(&window, "next");
        SnackBar* bar = SnackBar::current(&window);
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(20, 10));
        // A move has no button that caused it, but lists the left one as held, which makes it a
        // drag. This one covers 40 px, from 20 to 60; the later one covers 380 px and must dismiss
        // the bar.
        QMouseEvent move(QEvent::MouseMove, QPointF(60, 10), bar->mapToGlobal(QPointF(60, 10)),
                         Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(60, 10));
        QCOMPARE(SnackBar::current(&window), bar); // a short drag snaps back
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(20, 10));
        QMouseEvent far(QEvent::MouseMove, QPointF(400, 10), bar->mapToGlobal(QPointF(400, 10)),
                        Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(bar, &far);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(400, 10));
        QCOMPARE(SnackBar::current(&window)->message(), QStringLiteral("next"));
    }
};

BRENVOX_TEST_MAIN(TestSnackBar)

} // namespace snack_bar_suite

#include "tst_snack_bar.moc"
