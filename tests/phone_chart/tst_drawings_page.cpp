// The phone chart page's drawings in the preference store, against the stand-in: the key of the
// signed-in user or guest, saves and loads at start and on a symbol change, what an unreadable
// stored value leaves, and the logout that removes them all.

#include "app/app_theme.h"
#include "screens/chart/chart_drawings_store.h"
#include "screens/chart/chart_screen.h"
#include "support/suite_registry.h"

#include "shared_state/shared_state_fixture.h"

#include <QDir>
#include <QFile>

namespace drawings_page_suite {

using namespace shared_state_testing;
using namespace phone_chart;

namespace {

constexpr qint64 minute = 60'000;
constexpr qint64 T = 1'699'999'980'000;

// The page with its drawings and candles in the test's hands. The history is left out: the
// candles are what the test puts there.
class DrawingPage : public ChartScreen {
    Q_OBJECT
public:
    using ChartScreen::ChartScreen;
    using ChartScreen::loadShapesForSymbol;
    using ChartScreen::saveShapesForSymbol;

    chart_screen::DrawingsState& objects() { return drawings_; }
    void setCandles(int n) {
        candles_.candles.clear();
        for (int i = 0; i < n; ++i)
            candles_.candles.append(CandleX{T + i * minute, 1, 1, 1, 1});
    }
    void save() { QVERIFY(testing::await(saveShapesForSymbol())); }

protected:
    void loadHistory() override {}
};

HLineObj hLine(double price) {
    return HLineObj{price, Qt::yellow, 1.2, false};
}

platform::Preferences& prefs() {
    return platform::Preferences::instance();
}

QStringList shapeKeys() {
    QStringList keys = prefs().keys().filter(QRegularExpression("^chart_shapes_"));
    keys.sort();
    return keys;
}

} // namespace

class TestDrawingsPage : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    std::unique_ptr<DrawingPage> page;

    DrawingPage& show(const QString& symbol) {
        page = std::make_unique<DrawingPage>(symbol);
        page->resize(390, 844);
        page->show();
        testing::drainEvents();
        return *page;
    }

    QString userKey(const QString& symbol) const {
        return QStringLiteral("chart_shapes_%1_%2").arg(f.userId()).arg(symbol);
    }

private slots:
    void initTestCase() {
        AppTheme::instance().apply(AppTheme::darkTheme());
        QVERIFY(f.start(64));
    }
    void init() { f.freshRun(); }
    void cleanup() {
        page.reset();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // A save stores the document with the times of the candles under the user's key; the next
    // page of that symbol shows it, and logging out removes every user's and guest's drawings.
    void savedPerUserAndRemovedAtLogout() {
        show("EURUSD");
        page->objects().hLines.append(hLine(1.1));
        page->save();
        QCOMPARE(shapeKeys(), QStringList{"chart_shapes_guest_EURUSD"});

        QVERIFY(f.signIn());
        show("EURUSD");
        QVERIFY(page->objects().hLines.isEmpty()); // the guest's drawings are not the user's
        page->setCandles(10);
        page->objects().vLines.append(VLineObj{3.2, std::nullopt, Qt::red, 1.2, false});
        page->save();
        QCOMPARE(shapeKeys(), QStringList({userKey("EURUSD"), "chart_shapes_guest_EURUSD"}));
        QCOMPARE(page->objects().vLines[0].t, std::optional<qint64>(T + 3 * minute));
        QVERIFY(prefs().getString(userKey("EURUSD"))->contains(R"("t":1700000160000)"));

        show("EURUSD");
        QCOMPARE(page->objects().vLines.size(), 1);
        QCOMPARE(page->objects().vLines[0].xIndex, 3.2);

        QVERIFY(testing::await(f.scope->notifier(authProvider).logout()));
        QCOMPARE(shapeKeys(), QStringList());
    }

    // Each symbol's drawings stay under its own key across changes, a save started just before
    // the change included: nothing is written under the symbol being switched to.
    void symbolChangeKeepsEachSymbolsDrawings() {
        QVERIFY(f.signIn());
        show("EURUSD");
        page->objects().hLines.append(hLine(1.1));
        page->objects().selected = SelectedObject{SelectedKind::hLine, 0};
        // The gesture end's save, not awaited, and the change right behind it.
        page->saveShapesForSymbol();
        QCOMPARE(shapeKeys(), QStringList{userKey("EURUSD")}); // written before it returns
        page->setSymbol("GBPUSD");
        QCOMPARE(page->symbol(), "GBPUSD");
        QVERIFY(page->objects().hLines.isEmpty());
        QVERIFY(!page->objects().selected);
        QCOMPARE(shapeKeys(), QStringList{userKey("EURUSD")});

        page->objects().hLines.append(hLine(1.25));
        page->objects().hLines.append(hLine(1.26));
        page->setSymbol("EURUSD");
        QCOMPARE(page->objects().hLines.size(), 1);
        QCOMPARE(page->objects().hLines[0].price, 1.1);
        page->setSymbol("GBPUSD");
        QCOMPARE(page->objects().hLines.size(), 2);
        QCOMPARE(page->objects().hLines[1].price, 1.26);
    }

    // Symbols that hold characters the store reads as structure get keys of their own.
    void symbolsCannotForgeKeys() {
        QVERIFY(f.signIn());
        show("EUR/USD");
        page->objects().hLines.append(hLine(1.1));
        page->save();
        QCOMPARE(shapeKeys(), QStringList{userKey("EUR%2FUSD")});
        show("EUR/USD");
        QCOMPARE(page->objects().hLines.size(), 1);
    }

    // An unreadable stored value shows no drawings, says so once, and loses nothing readable.
    void unreadableStoredValues() {
        prefs().setInt("chart_shapes_guest_EURUSD", 5);
        QTest::ignoreMessage(QtWarningMsg, "[chart_screen] swallowed");
        show("EURUSD");
        QVERIFY(page->objects().hLines.isEmpty());

        prefs().setString("chart_shapes_guest_EURUSD",
                          R"({"hLines":[{"price":1.1,"color":0},{"price":1.2},)"
                          R"({"price":1.3,"color":0}]})");
        page->objects().selected = SelectedObject{SelectedKind::hLine, 0};
        QTest::ignoreMessage(QtWarningMsg, "[chart_screen] swallowed");
        page->loadShapesForSymbol();
        QCOMPARE(page->objects().hLines.size(), 2);
        QCOMPARE(page->objects().hLines[1].price, 1.3);
        QVERIFY(!page->objects().selected);
        // The next save keeps both readable lines.
        page->save();
        QCOMPARE(chart_screen::drawingsDocument(page->objects()).count("price"), 2);
        QVERIFY(prefs().getString("chart_shapes_guest_EURUSD")->contains("1.3"));

        // Nothing stored, or an empty text: no drawings and nothing said.
        QTest::failOnWarning(QRegularExpression(".*"));
        prefs().setString("chart_shapes_guest_EURUSD", "");
        page->loadShapesForSymbol();
        QVERIFY(page->objects().hLines.isEmpty());
    }

    // A write that does not reach the disk is logged, and the symbol change still goes on.
    void failedWriteIsLogged() {
        show("EURUSD");
        page->objects().hLines.append(hLine(1.1));
        // A plain file where the configuration folder was: no write can go through.
        const QString folder = platform::configDir();
        QVERIFY(QDir(folder).removeRecursively());
        {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        QTest::ignoreMessage(QtWarningMsg,
                             "[chart_screen] drawings not saved under chart_shapes_guest_EURUSD");
        page->setSymbol("GBPUSD");
        QCOMPARE(page->symbol(), "GBPUSD");
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().mkpath(folder));
    }
};

BRENVOX_TEST_MAIN(TestDrawingsPage)

} // namespace drawings_page_suite

#include "tst_drawings_page.moc"
