// Renders the window's action board into $BRENVOX_GALLERY_DIR over a page, at the desktop and the
// phone width, in both themes and both reading directions: an order still without an answer, one
// learned late with its price, one not sent and one whose outcome stayed unknown.

#include "app/action_board.h"
#include "app/app_colors.h"
#include "app/app_theme.h"
#include "support/suite_registry.h"
#include "support/test_support.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

namespace action_board_gallery_suite {

namespace {

// The answer comes only after an hour's sleep, so within a test's run an action sent again this
// way stays without one.
QCoro::Task<ApiReply> never() {
    co_await QCoro::sleepFor(std::chrono::hours(1));
    co_return ApiReply::noReply("none");
}

// Each call starts a fresh never() task, so a resend is always possible here and never settles the
// action.
ActionKeys::Resend resendNever() {
    return []() -> std::optional<QCoro::Task<ApiReply>> { return never(); };
}

// The price sits under "data", inside the usual "ok" envelope, and the kind is set along with the
// JSON. doneAt(1.26418) is thus a delivered 200 whose data is {"open_price": 1.26418}.
ApiReply doneAt(double price) {
    ReplyBody body;
    body.kind = ReplyBody::Kind::json;
    body.json = QJsonObject{{"status", "ok"}, {"data", QJsonObject{{"open_price", price}}}};
    return ApiReply::delivered(200, body);
}

// Only the late action sets the order flag, and it is also the only one whose answer carries a
// price.
ActionLabel label(const QString& what, bool order = false) {
    ActionLabel l;
    l.what = what;
    l.account = "STANDARD #1003";
    l.order = order;
    return l;
}

} // namespace

class TestActionBoardGallery : public QObject {
    Q_OBJECT

    // The four words, as the board tells them.
    void tell() {
        // The keys are shared by the whole process, so what is told here outlasts the window until
        // cleanup() clears it.
        ActionKeys& keys = ActionKeys::instance();
        const auto pending = keys.begin("pending", label("BUY EURUSD 0.01 lot"));
        keys.answered(pending.key, ApiReply::noReply("closed"), resendNever());
        const auto late = keys.begin("late", label("SELL GBPUSD 0.10 lot", true));
        // Both answers go to the same key and their order matters: first none, then the 200, which
        // makes this an outcome learned late.
        keys.answered(late.key, ApiReply::noReply("closed"), resendNever());
        keys.answered(late.key, doneAt(1.26418), {});
        const auto notSent = keys.begin("not sent", label("BUY XAUUSD 0.05 lot"));
        keys.answered(notSent.key, ApiReply::notSentReply("Connection refused"), {});
        const auto unknown = keys.begin("unknown", label("Close trade #12 (BUY USDJPY 1.00 lot)"));
        // The bound is inclusive, so the action gets one unclear answer more than the limit: a
        // limit of 3 would mean four 502 replies.
        for (int i = 0; i <= ActionKeys::maxUnclearAnswers; ++i)
            keys.answered(unknown.key, ApiReply::httpError(502, {}, "Bad gateway"), resendNever());
    }

private slots:
    void initTestCase() { AppTheme::installStyle(); }
    void cleanup() {
        // Without this, entries of one row could carry over to the next, which waits for exactly
        // four texts.
        ActionKeys::instance().clear();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    void board_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("arabic");
        // Two directions, two themes and two sizes make eight rows. The tag doubles as the
        // picture's file name, for example action_board_phone_dark_ar.png.
        for (const bool arabic : {false, true}) {
            for (const bool dark : {true, false}) {
                const QString tail = QString(dark ? "_dark" : "_light") + (arabic ? "_ar" : "");
                QTest::newRow(qPrintable("action_board_desktop" + tail))
                    << QSize(1280, 320) << dark << arabic;
                QTest::newRow(qPrintable("action_board_phone" + tail))
                    << QSize(390, 520) << dark << arabic;
            }
        }
    }
    void board() {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        // Theme and direction come before the widgets, because the palette below reads the current
        // colours once, while the window is being built.
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        QWidget window;
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, AppColors::current().pageBackground);
        window.setPalette(palette);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // An empty widget that holds the board's place at the top of the column. The board itself
        // is not in the layout; it gets this strip and the window.
        auto* space = new QWidget;
        column->addWidget(space);
        auto* page = new QLabel("Trading page");
        page->setAlignment(Qt::AlignCenter);
        // The stretch of 1 gives the page the height the strip leaves over.
        column->addWidget(page, 1);
        auto* board = new ActionBoard(space, &window);
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        tell();
        QTRY_COMPARE(board->texts().size(), 4);
        testing::drainEvents();
        // The board lies over its own strip, and the page below it keeps its room.
        QCOMPARE(board->geometry().top(), space->geometry().top());
        QCOMPARE(board->height(), space->height());
        // QRect::bottom() is top + height - 1: a board 80 high at top 0 ends at 79, and a page
        // directly below it starts at 80.
        QVERIFY(page->geometry().top() >= board->geometry().bottom());
        const QImage picture = window.grab().toImage();
        QVERIFY(picture.save(
            QDir(testing::galleryDir()).filePath(QString(QTest::currentDataTag()) + ".png")));
    }
};

BRENVOX_TEST_MAIN(TestActionBoardGallery)

} // namespace action_board_gallery_suite

#include "tst_action_board_gallery.moc"
