// The quote row's values, the catalogue's names, decimals and badges, the header's account
// choice, and the two row painters rendered into images.

#include "screens/markets/market_catalogue.h"
#include "screens/markets/quote_painters.h"
#include "screens/markets/quote_row_values.h"
#include "support/suite_registry.h"

#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <limits>

namespace quote_row_suite {

using namespace markets;

namespace {

// JSON written with ' for ".
QJsonValue J(QString text) {
    // Each apostrophe is swapped, including one inside a string value, so a test's JSON text
    // cannot carry an apostrophe of its own.
    text.replace(QLatin1Char('\''), QLatin1Char('"'));
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    // Text that fails to parse leaves a null document, which is not an array, so it comes back as
    // an empty object. A typo in a row's JSON therefore shows up as missing data and not as a
    // parse error.
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// Splits one JSON object into the symbol-to-object map that quoteRowValues takes for both quotes
// and candles. A member that is not itself an object becomes an empty object under its key, and
// "{}" gives an empty map.
QMap<QString, QJsonObject> mapOf(const QString& json) {
    QMap<QString, QJsonObject> map;
    const QJsonObject obj = J(json).toObject();
    for (auto it = obj.begin(); it != obj.end(); ++it)
        map.insert(it.key(), it->toObject());
    return map;
}

// Tones are compared as words so that a failed check prints a readable name instead of an enum
// number. A value outside the four cases gives an empty string, which matches none of the expected
// names.
QString toneName(Tone tone) {
    switch (tone) {
    case Tone::primary:
        return "primary";
    case Tone::secondary:
        return "secondary";
    case Tone::positive:
        return "positive";
    case Tone::negative:
        return "negative";
    }
    return {};
}

QImage canvas(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the fill is needed before anything is compared.
    // Opaque black is also the background that litRows takes as unlit.
    image.fill(Qt::black);
    return image;
}

// The column's pixels that are not the black background, top to bottom.
QList<int> litRows(const QImage& image, int x) {
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        // The comparison covers alpha as well as colour, since qRgb gives an opaque value. It
        // works on an image from canvas() because its background is opaque black; on the
        // white-filled images below every untouched row would count as lit.
        if (image.pixel(x, y) != qRgb(0, 0, 0))
            rows << y;
    }
    return rows;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the table for the
// slot of the same name, which then runs once per row. The value tests compare finished texts and
// numbers, while the painter tests draw into small images and read single pixels back. Because the
// Q_OBJECT class is defined in a .cpp file, the generated .moc has to be included after it.
class TestQuoteRow : public QObject {
    Q_OBJECT

private slots:
    // --- Row values -------------------------------------------------------------------------

    void rowValues_data() {
        // The columns are declared before the rows, and every row must stream its values in this
        // order and with these exact types. QTEST and QFETCH later find a column by its name.
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("quotes");
        QTest::addColumn<QString>("candles");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("spread");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("changeTone");
        QTest::addColumn<bool>("onBorder");
        QTest::addColumn<QList<double>>("candle"); // open, high, low, close

        // The spread is counted in units of the last decimal: 1.08512 less 1.085 is 0.00012, which
        // at five decimals is 12 points. With no daily candle the open stays 0, so the change
        // reads +0.00% and only the close is filled, from the bid.
        QTest::newRow("EURUSD spread of 12 points")
            << "EURUSD"
            << "{'EURUSD':{'bid':1.085,'ask':1.08512}}"
            << "{}"
            << "1.08500"
            << "12.0"
            << "+0.00%"
            << "positive" << false << QList<double>{0, 0, 0, 1.085};
        // Prices sent as text are read as numbers. 1.2001 less 1.2 is 0.0001, or 10 points at five
        // decimals.
        QTest::newRow("quote only under the m suffix")
            << "EURUSD"
            << "{'EURUSDm':{'bid':'1.2','ask':'1.2001'}}"
            << "{}"
            << "1.20000"
            << "10.0"
            << "+0.00%"
            << "positive" << false << QList<double>{0, 0, 0, 1.2};
        // The three bids differ so that the result tells which entry was used: 9 or 8 would mean
        // that a suffixed key had won. With no ask there is no spread text.
        QTest::newRow("the plain symbol comes before the suffixes")
            << "EURUSD"
            << "{'EURUSDm':{'bid':9},'EURUSDM':{'bid':8},'EURUSD':{'bid':1.1}}"
            << "{}"
            << "1.10000"
            << ""
            << "+0.00%"
            << "positive" << false << QList<double>{0, 0, 0, 1.1};
        QTest::newRow("upper-case M suffix")
            << "US30"
            << "{'US30M':{'bid':39000.5}}"
            << "{}"
            << "39000.50"
            << ""
            << "+0.00%"
            << "positive" << false << QList<double>{0, 0, 0, 39000.5};
        // A bid of 0 counts as missing, and price is asked before close, so the row shows 1.3 and
        // not 1.4.
        QTest::newRow("bid 0 takes price") << "EURUSD"
                                           << "{'EURUSD':{'bid':0,'price':1.3,'close':1.4}}"
                                           << "{}"
                                           << "1.30000"
                                           << ""
                                           << "+0.00%"
                                           << "positive" << false << QList<double>{0, 0, 0, 1.3};
        // The spread is taken against whichever price stood in for the bid: 1.4002 less the close
        // of 1.4 is 20 points.
        QTest::newRow("no bid and no price takes close")
            << "EURUSD"
            << "{'EURUSD':{'close':1.4,'ask':1.4002}}"
            << "{}"
            << "1.40000"
            << "20.0"
            << "+0.00%"
            << "positive" << false << QList<double>{0, 0, 0, 1.4};
        // The fallback stops at a price that is present, even when it is 0, so the close of 1.4 is
        // not reached. The row then has no valid price: dashes, an unsigned 0.00% in the secondary
        // tone, and changeOnBorder set.
        QTest::newRow("a price of 0 is kept over close")
            << "EURUSD"
            << "{'EURUSD':{'bid':0,'price':0,'close':1.4}}"
            << "{}"
            << "--"
            << ""
            << "0.00%"
            << "secondary" << true << QList<double>{0, 0, 0, 0};
        QTest::newRow("bid as text that is no number")
            << "EURUSD"
            << "{'EURUSD':{'bid':'n/a','price':'1.5'}}"
            << "{}"
            << "1.50000"
            << ""
            << "+0.00%"
            << "positive" << false << QList<double>{0, 0, 0, 1.5};
        // Without a price the daily candle passes through unchanged, its own close of 1.15
        // included. The change stays at 0.00% although open and close differ, because it is worked
        // out from a live price.
        QTest::newRow("no quote") << "EURUSD"
                                  << "{}"
                                  << "{'EURUSD':{'open':1.1,'high':1.2,'low':1.0,'close':1.15}}"
                                  << "--"
                                  << ""
                                  << "0.00%"
                                  << "secondary" << true << QList<double>{1.1, 1.2, 1.0, 1.15};
        // Once the ask falls back to the bid the difference is 0, and a zero spread is shown as
        // empty text, not as "0.0".
        QTest::newRow("ask 0 takes the bid: no spread")
            << "GBPUSD"
            << "{'GBPUSD':{'bid':1.25,'ask':0}}"
            << "{}"
            << "1.25000"
            << ""
            << "+0.00%"
            << "positive" << false << QList<double>{0, 0, 0, 1.25};
        // The difference would be -0.01, and a negative spread is left empty just like a zero one.
        QTest::newRow("ask below bid: no spread")
            << "GBPUSD"
            << "{'GBPUSD':{'bid':1.25,'ask':1.24}}"
            << "{}"
            << "1.25000"
            << ""
            << "+0.00%"
            << "positive" << false << QList<double>{0, 0, 0, 1.25};
        // The live price replaces the candle's close and lifts its high from 1.2 to 1.3. The
        // change is measured from the daily open: 0.2 / 1.1 is 18.18%.
        QTest::newRow("bid above the daily high stretches it")
            << "EURUSD"
            << "{'EURUSD':{'bid':1.3}}"
            << "{'EURUSD':{'open':1.1,'high':1.2,'low':1.0,'close':1.15}}"
            << "1.30000"
            << ""
            << "+18.18%"
            << "positive" << false << QList<double>{1.1, 1.3, 1.0, 1.3};
        // The mirror case: the low drops from 1.0 to 0.9 while the high stays, and -0.2 / 1.1
        // gives -18.18%.
        QTest::newRow("bid below the daily low stretches it")
            << "EURUSD"
            << "{'EURUSD':{'bid':0.9}}"
            << "{'EURUSD':{'open':1.1,'high':1.2,'low':1.0,'close':1.15}}"
            << "0.90000"
            << ""
            << "-18.18%"
            << "negative" << false << QList<double>{1.1, 1.2, 0.9, 0.9};
        // A missing low stays 0 and is not replaced by the bid. The change needs just the open:
        // 0.1 / 1.0 is 10%.
        QTest::newRow("candle without a low keeps 0")
            << "EURUSD"
            << "{'EURUSD':{'bid':1.1}}"
            << "{'EURUSD':{'open':1.0,'high':1.2}}"
            << "1.10000"
            << ""
            << "+10.00%"
            << "positive" << false << QList<double>{1.0, 1.2, 0, 1.1};
        // The suffix search serves quotes alone. Were this candle picked up, its open of 1.0 would
        // turn the change into +10.00%.
        QTest::newRow("candle under a suffixed symbol is not used")
            << "EURUSD"
            << "{'EURUSD':{'bid':1.1}}"
            << "{'EURUSDm':{'open':1.0,'high':1.2}}"
            << "1.10000"
            << ""
            << "+0.00%"
            << "positive" << false << QList<double>{0, 0, 0, 1.1};
        // The difference of 0.07655 is 76.55 points at three decimals and is expected to print as
        // 76.5. The candle's close keeps the full 350000.12345, so rounding touches the text and
        // not the value.
        QTest::newRow("XAUJPY has 3 decimals")
            << "XAUJPY"
            << "{'XAUJPY':{'bid':350000.12345,'ask':350000.2}}"
            << "{}"
            << "350000.123"
            << "76.5"
            << "+0.00%"
            << "positive" << false << QList<double>{0, 0, 0, 350000.12345};
    }
    void rowValues() {
        QFETCH(QString, symbol);
        QFETCH(QString, quotes);
        QFETCH(QString, candles);
        // The candle is fetched by hand because its four numbers are checked against four separate
        // fields, while the other expectations are read by QTEST straight from their columns.
        QFETCH(QList<double>, candle);
        // Each row starts with an empty history, which is what makes the check of the price tone
        // at the end hold for all rows.
        LastPrices last;
        const QuoteRowValues v = quoteRowValues(symbol, mapOf(quotes), mapOf(candles), last);
        QTEST(v.priceText, "price");
        QTEST(v.spreadText, "spread");
        QTEST(v.changeText, "change");
        QTEST(toneName(v.changeTone), "changeTone");
        QTEST(v.changeOnBorder, "onBorder");
        // QCOMPARE on doubles allows a tiny relative difference, so computed prices need not match
        // bit for bit. An expected 0 still matches nothing but 0.
        QCOMPARE(v.candle.open, candle[0]);
        QCOMPARE(v.candle.high, candle[1]);
        QCOMPARE(v.candle.low, candle[2]);
        QCOMPARE(v.candle.close, candle[3]);
        // The first build shows the price in the primary colour.
        QCOMPARE(toneName(v.priceTone), QStringLiteral("primary"));
    }

    void priceToneFollowsTheLastValidBid() {
        // One history serves all the builds below. Each build compares its bid with the stored one
        // and then stores its own, so the order of the checks is part of the test.
        LastPrices last;
        const auto build = [&](const char* quotes) {
            return toneName(quoteRowValues("EURUSD", mapOf(quotes), {}, last).priceTone);
        };
        // The sequence runs from no previous bid, to 1.1 up to 1.2, to 1.2 unchanged, to 1.2 down
        // to 1.15. An unchanged bid goes back to the primary tone and does not keep the last
        // direction.
        QCOMPARE(build("{'EURUSD':{'bid':1.1}}"), "primary");
        QCOMPARE(build("{'EURUSD':{'bid':1.2}}"), "positive");
        QCOMPARE(build("{'EURUSD':{'bid':1.2}}"), "primary");
        QCOMPARE(build("{'EURUSD':{'bid':1.15}}"), "negative");
        // No quote: "--" in the falling colour, and the last bid stays for the next build.
        QCOMPARE(build("{}"), "negative");
        QCOMPARE(last.value("EURUSD"), 1.15);
        // Had the build without a quote stored 0, this bid of 1.15 would count as a rise and give
        // "positive".
        QCOMPARE(build("{'EURUSD':{'bid':1.15}}"), "primary");
        // Another symbol's history is its own.
        QCOMPARE(
            toneName(quoteRowValues("GBPUSD", mapOf("{'GBPUSD':{'bid':0.5}}"), {}, last).priceTone),
            "primary");
    }

    // --- Catalogue --------------------------------------------------------------------------

    void digitsAndNames_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("name");

        QTest::newRow("forex") << "EURUSD" << 5 << "EUR/USD";
        QTest::newRow("yen pair") << "USDJPY" << 3 << "USD/JPY";
        // This symbol fits both the yen rule with three decimals and the gold rule with two, so it
        // pins which one is tested first.
        QTest::newRow("yen before gold") << "XAUJPY" << 3 << "XAU/JPY";
        QTest::newRow("gold") << "XAUUSD" << 2 << "Gold";
        QTest::newRow("silver") << "XAGUSD" << 3 << "Silver";
        // The decimals ignore case, but the name look-up does not: the lower-case symbol misses
        // its catalogue name and is split after three letters as it stands.
        QTest::newRow("bitcoin, lower case") << "btcusd" << 2 << "btc/usd";
        QTest::newRow("index") << "USTEC" << 2 << "US Tech 100";
        // The split into two halves goes by the length of six and not by letters, so digits end up
        // behind the slash as well.
        QTest::newRow("nasdaq by its letters") << "NAS100" << 2 << "NAS/100";
        QTest::newRow("oil") << "UKOIL" << 3 << "Brent Crude";
        QTest::newRow("gas") << "XNGUSD" << 3 << "Natural Gas";
        QTest::newRow("altcoin") << "DOGEUSD" << 4 << "Dogecoin";
        QTest::newRow("unknown six letters") << "ABCDEF" << 5 << "ABC/DEF";
        // With seven characters there is no split either, so the symbol itself is the name, and
        // five decimals are the default.
        QTest::newRow("unknown long") << "ABCDEFG" << 5 << "ABCDEFG";
    }
    void digitsAndNames() {
        QFETCH(QString, symbol);
        QTEST(digits(symbol), "digits");
        QTEST(displayName(symbol), "name");
    }

    void categoriesHoldTheCatalogue() {
        QCOMPARE(categories(),
                 QStringList({"Favorites", "Forex", "Crypto", "Indices", "Commodities"}));
        QCOMPARE(pageSymbols("Indices", {}),
                 QStringList({"DE30", "JP225", "UK100", "US30", "US500", "USTEC"}));
        QCOMPARE(pageSymbols("Forex", {}).size(), 21);
        // Favorites has no symbols of its own. The page shows the list passed in, in the user's
        // order and unsorted, which is why categorySymbols gives an empty list for it.
        QCOMPARE(pageSymbols("Favorites", {"XAUUSD", "EURUSD"}), QStringList({"XAUUSD", "EURUSD"}));
        QCOMPARE(categorySymbols("Favorites"), QStringList());
        const QStringList all = allAssets();
        QCOMPARE(all.size(), 34);
        QVERIFY(std::is_sorted(all.begin(), all.end()));
        // Every default favourite is in the feed's first list of twelve symbols.
        for (const QString& s : defaultFavorites())
            QVERIFY2(all.contains(s), qPrintable(s));
        // An unknown symbol such as ABCDEFG gets itself back as its name, so equality here would
        // mean an asset that lacks a display name.
        for (const QString& s : all)
            QVERIFY2(displayName(s) != s, qPrintable(s));
    }

    void badgeLooks_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<QRgb>>("backgrounds");
        QTest::addColumn<double>("fontSize");

        // The enum is carried through the table as an int, which QTest can store and print without
        // the type being registered.
        const int symbol = int(BadgeLook::Kind::symbol);
        const int pair = int(BadgeLook::Kind::pair);
        const int plain = int(BadgeLook::Kind::plain);
        // The font shrinks as a known symbol's label grows: 10.0 for two letters, 8.5 for three
        // and 7.5 for four. The backgrounds are ARGB values with full alpha in the top byte.
        QTest::newRow("known, three letters")
            << "BTCUSD" << symbol << QStringList{"BTC"} << QList<QRgb>{0xFFF7931A} << 8.5;
        QTest::newRow("known, four letters")
            << "UK100" << symbol << QStringList{"FTSE"} << QList<QRgb>{0xFF1B5E20} << 7.5;
        QTest::newRow("known, two letters")
            << "XAUUSD" << symbol << QStringList{"Au"} << QList<QRgb>{0xFFB8860B} << 10.0;
        // Each half is labelled with the first two letters of its currency and has its own
        // background, the base first. A currency without a colour of its own gets 0xFF424242, as
        // the next row shows.
        QTest::newRow("pair of known currencies") << "EURJPY" << pair << QStringList{"EU", "JP"}
                                                  << QList<QRgb>{0xFF0D47A1, 0xFFB71C1C} << 12.0;
        QTest::newRow("pair of unknown currencies") << "ABCDEF" << pair << QStringList{"AB", "DE"}
                                                    << QList<QRgb>{0xFF424242, 0xFF424242} << 12.0;
        // One digit among six characters rules out the pair look, unlike displayName, which splits
        // NAS100. The badge falls back to a single box with the first two characters.
        QTest::newRow("six characters with a digit")
            << "JP225X" << plain << QStringList{"JP"} << QList<QRgb>{0xFF1A1A1A} << 12.0;
        QTest::newRow("exact match only") << "btcusd" << pair << QStringList{"bt", "us"}
                                          << QList<QRgb>{0xFF424242, 0xFF424242} << 12.0;
        QTest::newRow("short symbol")
            << "X" << plain << QStringList{"X"} << QList<QRgb>{0xFF1A1A1A} << 12.0;
    }
    void badgeLooks() {
        QFETCH(QString, symbol);
        QFETCH(int, kind);
        QFETCH(QStringList, labels);
        QFETCH(QList<QRgb>, backgrounds);
        const BadgeLook look = badgeLook(symbol);
        QCOMPARE(int(look.kind), kind);
        QTEST(look.fontSize, "fontSize");
        // Which parts of the look carry data depends on its kind: base and quote for a pair, box
        // for the other two. The test reads just the parts that belong to the kind, and compares
        // the kind beforehand.
        if (look.kind == BadgeLook::Kind::pair) {
            QCOMPARE(QStringList({look.base.label, look.quote.label}), labels);
            QCOMPARE(QList<QRgb>({look.base.background, look.quote.background}), backgrounds);
        } else {
            QCOMPARE(QStringList{look.box.label}, labels);
            QCOMPARE(QList<QRgb>{look.box.background}, backgrounds);
        }
    }

    // --- Header account ---------------------------------------------------------------------

    void accountChoice_data() {
        QTest::addColumn<QString>("accounts"); // "-" while loading
        QTest::addColumn<qint64>("selected");
        QTest::addColumn<QString>("label");
        QTest::addColumn<qint64>("newSelection"); // -1: none

        // The two largest balances belong to a wallet (900) and an archived account (500), neither
        // of which may be chosen. That leaves 70 against 50, so account 3 wins. Balances and
        // account numbers come both as text and as numbers to show that either form is read.
        const QString three =
            "[{'id':1,'type':'wallet','balance':900,'account_no':'W1'},"
            "{'id':2,'type':'live','accountTypeName':'Standard','balance':'50','account_no':'1002'}"
            ","
            "{'id':3,'type':'live','accountTypeName':'Raw Spread','balance':70,'account_no':1003},"
            "{'id':4,'type':'demo','accountTypeName':'Demo','balance':500,'archived':true,"
            "'account_no':'1004'}]";
        QTest::newRow("loading") << "-" << 0LL << "Select Account" << -1LL;
        QTest::newRow("nothing selected: highest balance")
            << three << 0LL << "Raw Spread #1003" << 3LL;
        // A valid selection is kept although account 3 has the higher balance, and no new
        // selection is reported, so the caller has nothing to store.
        QTest::newRow("selection kept") << three << 2LL << "Standard #1002" << -1LL;
        QTest::newRow("selected wallet") << three << 1LL << "Raw Spread #1003" << 3LL;
        QTest::newRow("selected archived") << three << 4LL << "Raw Spread #1003" << 3LL;
        QTest::newRow("selected unknown") << three << 99LL << "Raw Spread #1003" << 3LL;
        QTest::newRow("only wallets and archived")
            << "[{'id':1,'type':'wallet','balance':9},{'id':4,'archived':true,'balance':5}]" << 0LL
            << "Select Account" << -1LL;
        QTest::newRow("strategy whatever its type name")
            << "[{'id':5,'is_strategy':true,'accountTypeName':'Raw Spread','account_no':'77'}]"
            << 0LL << "Strategy #77" << 5LL;
        // The text 'true' is not the boolean true, so the type name is used. Account 5 was already
        // selected, hence no new selection.
        QTest::newRow("strategy must be true itself")
            << "[{'id':5,'is_strategy':'true','accountTypeName':'Demo','account_no':'77'}]" << 5LL
            << "Demo #77" << -1LL;
        // Both fallbacks at once: "Account" for the missing type name and the id for the missing
        // number. The id arrives as text and still becomes the number 6.
        QTest::newRow("no type name, no number")
            << "[{'id':'6','balance':1}]" << 0LL << "Account #6" << 6LL;
        QTest::newRow("archived must be true itself")
            << "[{'id':7,'archived':'yes','accountTypeName':'Demo','account_no':'70'}]" << 0LL
            << "Demo #70" << 7LL;
        QTest::newRow("equal balances keep the list order")
            << "[{'id':8,'balance':5,'account_no':'a'},{'id':9,'balance':5,'account_no':'b'}]"
            << 0LL << "Account #a" << 8LL;
    }
    void accountChoice() {
        QFETCH(QString, accounts);
        QFETCH(qint64, selected);
        QFETCH(qint64, newSelection);
        // Loading is passed as no list at all, which differs from a list that was loaded and is
        // empty.
        const std::optional<QJsonArray> list =
            accounts == "-" ? std::nullopt : std::optional<QJsonArray>(J(accounts).toArray());
        const AccountChoice choice = chooseAccount(list, selected);
        QTEST(choice.label, "label");
        // -1 can stand for "no new selection" because every id in the table is positive.
        QCOMPARE(choice.newSelection.value_or(-1), newSelection);
    }

    // --- Painters ---------------------------------------------------------------------------

    void flatCandleDrawsATwoPixelBodyAtTheTopAndNoWick() {
        QImage image = canvas({11, 30});
        QPainter p(&image);
        // High equals low, so there is no price range to scale by. The body still gets its least
        // height of two pixels, and an open equal to the close takes the rising colour.
        SessionCandle({1.1, 1.1, 1.1, 1.1}).paint(p, SessionCandle::size);
        p.end();
        // The body spans x 3 to 8 and y 0 to 2; nothing below it, and no wick in the middle.
        QCOMPARE(litRows(image, 5), QList<int>({0, 1}));
        QCOMPARE(QColor(image.pixel(5, 0)), QColor(0xFF00E676));
        QCOMPARE(litRows(image, 1), QList<int>());
    }

    void candleBodyWickAndColour() {
        QImage image = canvas({11, 30});
        QPainter p(&image);
        // Range 10: the wick spans the whole height; the body from y 9 (open) to 24 (close).
        SessionCandle({107, 110, 100, 102}).paint(p, SessionCandle::size);
        // The painter is ended before any pixel is read, so that all drawing has reached the
        // image.
        p.end();
        const QColor falling(0xFFFF5252);
        QCOMPARE(QColor(image.pixel(5, 0)), falling);
        QCOMPARE(QColor(image.pixel(5, 29)), falling);
        // Column 3 is body only.
        QCOMPARE(litRows(image, 3).first(), 9);
        // The body's lower edge lies at y 24, which makes 23 its last filled row. With 30 pixels
        // for a range of 10, one unit is 3 pixels: (110 - 107) * 3 is 9 and (110 - 102) * 3 is 24.
        QCOMPARE(litRows(image, 3).last(), 23);
        QCOMPARE(QColor(image.pixel(3, 15)), falling);
    }

    void missingCandleDrawsTheFaintCentreLine() {
        QImage image = canvas({11, 30});
        QPainter p(&image);
        // A close alone is what quoteRowValues gives for a symbol with a bid and no daily candle,
        // so zeros in the other three fields must count as missing and not be drawn as prices.
        SessionCandle({0, 0, 0, 1.2}).paint(p, SessionCandle::size);
        p.end();
        const QList<int> rows = litRows(image, 5);
        // Rows 4 to 25 leave four rows free at both ends of the 30, so the line sits in the
        // middle.
        QCOMPARE(rows.first(), 4);
        QCOMPARE(rows.last(), 25);
        // White at 10 % over black.
        QVERIFY(qAbs(qRed(image.pixel(5, 15)) - 26) <= 1);
        QCOMPARE(qRed(image.pixel(5, 15)), qBlue(image.pixel(5, 15)));
        QCOMPARE(litRows(image, 4), QList<int>());
    }

    void candleRepaintsOnlyWhenAValueChanged() {
        const SessionCandle a({1, 2, 0.5, 1.5});
        QVERIFY(!SessionCandle({1, 2, 0.5, 1.5}).shouldRepaint(a));
        QVERIFY(SessionCandle({1, 2, 0.5, 1.6}).shouldRepaint(a));
        QVERIFY(SessionCandle({1, 2.1, 0.5, 1.5}).shouldRepaint(a));
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const SessionCandle withNan({nan, 2, 0.5, 1.5});
        // NaN is unequal to itself, so a candle holding one asks for a repaint even against the
        // same values.
        QVERIFY(SessionCandle({nan, 2, 0.5, 1.5}).shouldRepaint(withNan));
    }

    void pairBadgeDrawsTwoSquaresTheQuoteOnTop() {
        QImage image = canvas({32, 32});
        // The outline checked below is black and would not show on the canvas's own black, hence
        // the white ground.
        image.fill(Qt::white);
        QPainter p(&image);
        paintBadge(p, {0, 0}, badgeLook("ABCDEF"), AppColors::dark());
        p.end();
        // Only the base square at the top-left, only the quote square at the bottom-right, the
        // black outline where the quote square's edge crosses the base one, and nothing in the
        // other corners.
        const QRgb grey = 0xFF424242;
        QCOMPARE(image.pixel(1, 11), grey);
        QCOMPARE(image.pixel(28, 13), grey);
        // The mask drops the alpha byte, so this pixel is compared by its colour alone.
        QCOMPARE(image.pixel(16, 10) & 0xFFFFFF, 0u);
        QCOMPARE(image.pixel(30, 1), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(1, 30), qRgb(255, 255, 255));
    }

    void plainBadgeUsesTheDarkBoxInBothThemes() {
        for (const AppColors* colors : {&AppColors::dark(), &AppColors::light()}) {
            QImage image = canvas({32, 32});
            image.fill(Qt::white);
            QPainter p(&image);
            paintBadge(p, {0, 0}, badgeLook("JP225X"), *colors);
            p.end();
            QCOMPARE(image.pixel(3, 16), 0xFF1A1A1Au);
            // The label is drawn in the theme's secondary text colour.
            bool labelled = false;
            // The search covers the middle of the badge because the exact pixels of a letter
            // depend on the font. One pixel in the pure text colour is enough; smoothed edges are
            // mixed with the box and do not match.
            for (int x = 4; x < 28 && !labelled; ++x) {
                for (int y = 8; y < 24 && !labelled; ++y)
                    labelled = image.pixel(x, y) == colors->textSecondary.rgba();
            }
            QVERIFY(labelled);
        }
    }

    // A price beyond its bound is no price: the row shows "--" and takes nothing from it.
    void absurdPrices_data() {
        QTest::addColumn<QString>("quotes");
        QTest::addColumn<QString>("candles");
        QTest::addColumn<QString>("price");
        QTest::addColumn<double>("open");
        QTest::newRow("bid 1e14") << "{'EURUSD':{'bid':1e14,'ask':1e14}}"
                                  << "{}"
                                  << "--" << 0.0;
        // The unreadable price blocks the close just as a price of 0 does, since the field is
        // present. The row ends without a price although 1.1 would have been a good one.
        QTest::newRow("bid 1e308 falls to nothing, not to the close")
            << "{'EURUSD':{'bid':1e308,'price':'NaN','close':1.1}}"
            << "{}"
            << "--" << 0.0;
        // The bad bid is passed over for the price. The candle's open of 1e300 is dropped to 0, so
        // the change has no base and stays at +0.00%.
        QTest::newRow("bad bid, good price") << "{'EURUSD':{'bid':'NaN','price':1.25}}"
                                             << "{'EURUSD':{'open':1e300,'low':1.2}}"
                                             << "1.25000" << 0.0;
    }
    void absurdPrices() {
        QFETCH(QString, quotes);
        QFETCH(QString, candles);
        LastPrices last;
        const QuoteRowValues v = quoteRowValues("EURUSD", mapOf(quotes), mapOf(candles), last);
        QTEST(v.priceText, "price");
        QTEST(v.candle.open, "open");
        // The sign tells the two states apart: "+0.00%" is a valid price without a usable open,
        // while a bare "0.00%" is no price at all.
        QCOMPARE(v.changeText, v.priceText == "--" ? QString("0.00%") : QString("+0.00%"));
    }
};

// The badge tests draw text, and Qt needs a GUI application object before fonts can be used.
BRENVOX_TEST_MAIN(TestQuoteRow)

} // namespace quote_row_suite

#include "tst_quote_row.moc"
