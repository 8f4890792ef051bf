// Renders the order ticket against the stand-in back end into $BRENVOX_GALLERY_DIR (set by CTest
// to the build folder's gallery/) or a temporary folder: a fresh ticket and a limit order with
// stop-loss and take-profit, each dark and light (ticket_fresh_dark.png, ticket_limit_light.png,
// ...), 340 x 760, so the pane can be looked at without a display.

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "screens/desktop/ticket/desktop_buy_sell_panel.h"
#include "screens/desktop/ticket/desktop_buy_sell_panel_inputs.h"
#include "shared_state/shared_state_fixture.h"
#include "support/suite_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace ticket_gallery_suite {

using shared_state_testing::J;

namespace {

// An unset variable and an empty one are treated alike. mkpath() also creates missing parents and
// accepts a folder that exists; if it fails, the save in ticket() fails.
QString galleryDir() {
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    QDir().mkpath(dir);
    return dir;
}

// Sends a real press and release to the middle of the button, so the widget's own mouse handling
// runs. The pointer must not be null, and findChild() returns null when nothing matches.
void click(QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

} // namespace

// The rows share one fixture, started once in initTestCase(). Each row begins its own run and
// sign-in, prepares the server's answers, builds a new panel, brings it to the wanted state and
// saves one picture.
class TestTicketGallery : public QObject {
    Q_OBJECT

    shared_state_testing::SharedStateFixture f;

private slots:
    void initTestCase() {
        QVERIFY(f.start(11));
        AppTheme::installStyle();
    }
    void cleanupTestCase() { f.stop(); }

    // The kind chooses the branch in ticket() and also names the picture, as in
    // ticket_volumeError_dark.png. "fresh" matches no branch and leaves the ticket as it opened.
    void ticket_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("dark");
        QTest::newRow("fresh dark") << "fresh" << true;
        QTest::newRow("fresh light") << "fresh" << false;
        QTest::newRow("limit dark") << "limit" << true;
        QTest::newRow("limit light") << "limit" << false;
        QTest::newRow("volume error dark") << "volumeError" << true;
        QTest::newRow("volume error light") << "volumeError" << false;
    }
    void ticket() {
        QFETCH(QString, kind);
        QFETCH(bool, dark);
        f.freshRun();
        QVERIFY(f.signIn());
        // Applied before the panel is built, and the BUY colour awaited further down is read from
        // this same theme.
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        // Both answers are set up before the panel exists, so they are in place when it asks for
        // accounts and quotes.
        QVERIFY(f.sim->injectFault(
                    {{"path", "/app/accounts"},
                     {"status", 200},
                     {"body", J("{'status':'ok','data':[{'id':5,'type':'standard','account_no':"
                                "'1000523','balance':12480.5,'leverage':500},{'id':6,'type':'raw',"
                                "'account_no':'2000611','balance':980,'leverage':100}]}")}}) > 0);
        QVERIFY(f.sim->injectFault(
                    {{"path", "/feed/bulk"},
                     {"status", 200},
                     {"body", J("{'status':'ok','data':{'EURUSD':{'bid':1.08512,'ask':1.08524},"
                                "'GBPUSD':{'bid':1.27001,'ask':1.27016}}}")}}) > 0);

        // The window owns the layout and the panel through Qt's parent links, so the raw pointers
        // below are valid only until window.reset().
        auto window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        auto* panel = new DesktopBuySellPanel(QStringLiteral("EURUSD"));
        column->addWidget(panel);
        window->resize(340, 760);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Keyboard focus works only in an active window, and the typing below depends on
        // setFocus().
        QApplication::setActiveWindow(window.get());
        // Accounts and quotes arrive asynchronously, so both are polled before anything is
        // clicked.
        QTRY_VERIFY(!panel->isLoadingAccounts());
        QTRY_COMPARE(panel->buyPriceText(), QString("1.08524"));

        if (kind == "limit") {
            click(panel->findChild<QAbstractButton*>("orderTabLimit"));
            click(panel->findChild<ticket::QuickVolumeRow*>()->chip(3));
            auto* sl = panel->findChild<ticket::OptionalField*>("stopLossField");
            auto* tp = panel->findChild<ticket::OptionalField*>("takeProfitField");
            // The boxes are ticked first, and only then are prices typed into the fields they
            // belong to.
            click(sl->checkBox());
            click(tp->checkBox());
            sl->field()->input()->setFocus();
            QTest::keyClicks(sl->field()->input(), "1.08200");
            tp->field()->input()->setFocus();
            QTest::keyClicks(tp->field()->input(), "1.09100");
            // Nothing was typed as entry: the ticket filled in the middle of the quote, (1.08512 +
            // 1.08524) / 2 = 1.08518. The stop-loss lies below it and the take-profit above, as
            // for a purchase.
            QCOMPARE(panel->entryText(), QString("1.08518"));
        }
        if (kind == "volumeError") {
            // A volume field emptied and left: the message under it.
            QLineEdit* field = panel->findChild<ticket::VolumeRow*>()->field();
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            // Tab takes the focus out of the emptied field, which is the leaving that the message
            // check relies on.
            QTest::keyClick(field, Qt::Key_Tab);
            QLabel* message = panel->fieldMessage("volumeMessage");
            QVERIFY(message->isVisible());
            QCOMPARE(message->text(), QString("Invalid volume"));
        }
        // The buttons fade in once the ticket can trade: wait until BUY shows its full colour.
        QAbstractButton* buy = panel->buyButton();
        // A point near the left edge at half height, mapped to window coordinates because the
        // whole window is grabbed.
        const QPoint inside = buy->mapTo(window.get(), QPoint(12, buy->height() / 2));
        const QColor positive = AppColors::current().positive;
        // The expression is evaluated again on each try, so every poll grabs a new picture until
        // the fade has ended.
        QTRY_COMPARE(window->grab().toImage().pixelColor(inside).rgb(), positive.rgb());

        const QImage image = window->grab().toImage();
        const QString path =
            QDir(galleryDir())
                .filePath(QStringLiteral("ticket_%1_%2.png")
                              .arg(kind, dark ? QStringLiteral("dark") : QStringLiteral("light")));
        QVERIFY(image.save(path));
        // The panel is destroyed before the fixture ends the run, and the dark theme is put back
        // so that a light row leaves nothing behind.
        window.reset();
        AppTheme::instance().apply(AppTheme::darkTheme());
        f.finish();
    }
};

BRENVOX_TEST_MAIN(TestTicketGallery)

} // namespace ticket_gallery_suite

#include "tst_ticket_gallery.moc"
