// The markets sidebar without widgets: catalogue, filters and search, the grouped and flat
// lists, and the texts of a row and of the footer.

#include "screens/desktop/chart/desktop_chart_screen.h"
#include "screens/desktop/sidebar/watchlist_model.h"
#include "screens/desktop/trades/symbol_specs.h"
#include "support/suite_registry.h"

#include <QtTest>

namespace watchlist_model_suite {

using namespace watchlist;

namespace {

// The expected list for the "usd" row, taken from the catalogue in its own order, because search()
// compares whole lists and a different order would fail.
QStringList usdSymbols() {
    QStringList out;
    for (const QString& s : allSymbols()) {
        if (s.contains("USD"))
            out << s;
    }
    return out;
}

// Turns a list into one line so that a test can check headers, counts and order together: a header
// with text Forex and count 21 followed by AUDCAD becomes "[Forex 21] AUDCAD".
QString flatten(const QList<Entry>& entries) {
    QStringList parts;
    for (const Entry& e : entries)
        parts << (e.header ? QStringLiteral("[%1 %2]").arg(e.text).arg(e.count) : e.text);
    return parts.join(' ');
}

} // namespace

// The class holds no fixture or state: each test passes its whole input as arguments, so the tests
// don't depend on their order.
class TestWatchlistModel : public QObject {
    Q_OBJECT

private slots:
    void catalogueInOrder() {
        QCOMPARE(allSymbols().size(), 34);
        QCOMPARE(allSymbols().first(), QString("AUDCAD"));
        // Index 20 is the last of the 21 forex symbols, so these three span the border between
        // Forex and Crypto.
        QCOMPARE(allSymbols().mid(20, 3), QStringList({"USDJPY", "BTCUSD", "ETHUSD"}));
        QCOMPARE(allSymbols().last(), QString("XNGUSD"));
        QStringList names;
        for (const Category& c : catalogue())
            names << QStringLiteral("%1 %2").arg(c.name).arg(c.symbols.size());
        // The four sizes add up to the 34 symbols checked above; a symbol added to the catalogue
        // changes both numbers.
        QCOMPARE(names, QStringList({"Forex 21", "Crypto 2", "Indices 6", "Commodities 5"}));
    }

    // One table of decimals and one of names serve every place.
    void sharedTables() {
        for (const QString& s : allSymbols()) {
            QCOMPARE(digits(s), digitsForSymbol(s));
            QCOMPARE(displayName(s), DesktopChartScreen::displayName(s));
        }
        // The loop only shows that the tables agree with each other; these fixed values catch a
        // mistake made in both.
        QCOMPARE(displayName("XAUUSD"), QString("Gold"));
        QCOMPARE(displayName("EURUSD"), QString("EUR/USD"));
        QCOMPARE(digits("USDJPY"), 3);
        QCOMPARE(digits("XAGUSD"), 3);
        QCOMPARE(digits("US500"), 2);
    }

    void search_data() {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("grouped");
        const int all = int(AssetFilter::all);
        QTest::newRow("usd: every symbol holding USD") << all << "usd" << usdSymbols() << false;
        // XAUUSD doesn't contain "gold", so the match has to come from its display name, "Gold",
        // whatever the case.
        QTest::newRow("gold: through the display name")
            << all << "gold" << QStringList{"XAUUSD"} << false;
        QTest::newRow("eur/: the pairs shown as EUR/...")
            << all << "eur/"
            << QStringList{"EURAUD", "EURCAD", "EURCHF", "EURGBP", "EURJPY", "EURUSD"} << false;
        // Three blanks are enough to leave the grouped view but filter nothing out. In the next
        // row the blank before "eur" counts as part of the text, so nothing matches.
        QTest::newRow("blanks only: flat and unfiltered") << all << "   " << allSymbols() << false;
        QTest::newRow("a blank then eur: nothing") << all << " eur" << QStringList{} << false;
        QTest::newRow("nothing typed: grouped") << all << "" << allSymbols() << true;
        QTest::newRow("FX filter")
            << int(AssetFilter::forex) << "" << catalogue()[0].symbols << false;
        QTest::newRow("crypto filter, searched")
            << int(AssetFilter::crypto) << "eth" << QStringList{"ETHUSD"} << false;
        QTest::newRow("indices by name")
            << int(AssetFilter::indices) << "s&p" << QStringList{"US500"} << false;
        QTest::newRow("favourites keep their order and strangers")
            << int(AssetFilter::favorites) << "" << QStringList{"XAUUSD", "FOOBAR", "EURUSD"}
            << false;
    }
    void search() {
        QFETCH(int, filter);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QFETCH(bool, grouped);
        // The order differs from the catalogue, where EURUSD comes before XAUUSD, so a result
        // sorted by catalogue would fail the favourites row.
        const QStringList favorites{"XAUUSD", "FOOBAR", "EURUSD"};
        QCOMPARE(filteredSymbols(AssetFilter(filter), query, favorites), expected);
        QCOMPARE(isGrouped(AssetFilter(filter), query), grouped);
        // The grouped row is left out here because its list does have headers; groupedList()
        // checks those.
        if (!grouped) {
            for (const Entry& e : entries(AssetFilter(filter), query, favorites))
                QVERIFY(!e.header);
        }
    }

    void groupedList() {
        const QString none = flatten(entries(AssetFilter::all, "", {}));
        QVERIFY(none.startsWith("[Forex 21] AUDCAD AUDCHF"));
        QVERIFY(none.contains("USDJPY [Crypto 2] BTCUSD ETHUSD [Indices 6] US30"));
        QVERIFY(none.endsWith("[Commodities 5] UKOIL USOIL XAGUSD XAUUSD XNGUSD"));
        QVERIFY(!none.contains("Favorites"));
        // A favourite is listed twice; one outside the catalogue only under the filter.
        const QString some = flatten(entries(AssetFilter::all, "", {"XAUUSD", "FOOBAR"}));
        QVERIFY(some.startsWith("[Favorites 1] XAUUSD [Forex 21] AUDCAD"));
        // The header stays at a count of 0 when the only favourite is outside the catalogue,
        // whereas no favourites at all give no header. The 22 characters are 13 for "[Favorites
        // 0]", a blank, and 8 for "[Forex 2".
        QCOMPARE(flatten(entries(AssetFilter::all, "", {"FOOBAR"})).left(22),
                 QString("[Favorites 0] [Forex 2"));
    }

    void rowLines_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("bid");
        QTest::addColumn<double>("ask");
        QTest::addColumn<double>("reference"); // 0: none
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("line"); // "up 0.01%", "down 0.12%", "sp 1.2", ""
        // 0.00011 / 1.10000 is 0.01 %, enough to show the change instead of the spread.
        QTest::newRow("rise from the first bid")
            << "EURUSD" << 1.10011 << 1.10023 << 1.10000 << "1.10011"
            << "up 0.01%";
        // 0.00005 / 1.10000 is about 0.0045 %, which would read as 0.00 %, so the row falls back
        // to the spread.
        QTest::newRow("below 0.005 %: the spread")
            << "EURUSD" << 1.10005 << 1.10017 << 1.10000 << "1.10005"
            << "sp 1.2";
        // -2.8 / 2350.1 is about -0.119 %. The text carries no minus sign; the kind gives the
        // direction.
        QTest::newRow("fall") << "XAUUSD" << 2347.3 << 2347.65 << 2350.1 << "2347.30"
                              << "down 0.12%";
        // The spread is counted in tens of the last decimal: 0.00012 at 5 decimals is 12 steps,
        // shown as 1.2. Likewise 0.35 at 2 decimals is 35 steps, shown as 3.5.
        QTest::newRow("EURUSD spread") << "EURUSD" << 1.08451 << 1.08463 << 0.0 << "1.08451"
                                       << "sp 1.2";
        QTest::newRow("USDJPY spread") << "USDJPY" << 151.230 << 151.245 << 0.0 << "151.230"
                                       << "sp 1.5";
        QTest::newRow("XAUUSD spread") << "XAUUSD" << 2350.10 << 2350.45 << 0.0 << "2350.10"
                                       << "sp 3.5";
        QTest::newRow("a reference of 0 gives no change")
            << "US30" << 39000.5 << 39002.5 << -1.0 << "39000.50"
            << "sp 20.0";
    }
    void rowLines() {
        QFETCH(QString, symbol);
        QFETCH(double, bid);
        QFETCH(double, ask);
        QFETCH(double, reference);
        QFETCH(QString, price);
        QFETCH(QString, line);
        // 0 stands for no reference, so a negative value stands for a reference that is really 0:
        // -1.0 is raised to 0.0 and must not lead to a division by it.
        const std::optional<double> ref =
            reference == 0 ? std::nullopt : std::optional<double>(std::max(reference, 0.0));
        QCOMPARE(priceText(bid, digits(symbol)), price);
        const SubLine sub = subLine(bid, ask, ref, digits(symbol));
        // Folds kind and text into one string for the table. "up" and "down" are added here, while
        // "sp" is already part of the text.
        QString got;
        if (sub.kind == SubLine::Kind::up)
            got = "up " + sub.text;
        else if (sub.kind == SubLine::Kind::down)
            got = "down " + sub.text;
        else
            got = sub.text;
        QCOMPARE(got, line);
    }

    void withoutQuotes() {
        QCOMPARE(priceText(std::nullopt, 5), QString("—"));
        // Without a bid there is neither change nor spread, even though ask and reference are
        // given.
        QCOMPARE(subLine(std::nullopt, 1.1, 1.0, 5).kind, SubLine::Kind::none);
        // A missing ask only suppresses the spread.
        QCOMPARE(subLine(1.1, std::nullopt, std::nullopt, 5).kind, SubLine::Kind::none);
        // Numbers sent as strings are accepted; other text and booleans give no value rather than
        // 0.
        QVERIFY(!asDouble(QJsonValue("abc")));
        QCOMPARE(asDouble(QJsonValue("1.25")).value_or(0), 1.25);
        QVERIFY(!asDouble(QJsonValue(true)));
    }

    void footerAndEmptyTexts() {
        QCOMPARE(countText(1), QString("1 symbol"));
        QCOMPARE(countText(34), QString("34 symbols"));
        QCOMPARE(countText(0), QString("0 symbols"));
        QCOMPARE(emptyTexts(AssetFilter::all, " eur").title, QString("No matches"));
        QCOMPARE(emptyTexts(AssetFilter::all, " eur").hint, QString("Try a different search"));
        QCOMPARE(emptyTexts(AssetFilter::favorites, "").title, QString("No favorites yet"));
        QCOMPARE(emptyTexts(AssetFilter::favorites, "").hint, QString("Tap a ☆ star to add"));
        QCOMPARE(emptyTexts(AssetFilter::forex, "").title, QString("No instruments"));
        // With the same count of 0, the favourites chip prints it and the commodities chip shows
        // only its label.
        QCOMPARE(chipLabel(AssetFilter::favorites, 0), QString("★ 0"));
        QCOMPARE(chipLabel(AssetFilter::commodities, 0), QString("Comms"));
    }
};

BRENVOX_TEST_MAIN(TestWatchlistModel)

} // namespace watchlist_model_suite

#include "tst_watchlist_model.moc"
