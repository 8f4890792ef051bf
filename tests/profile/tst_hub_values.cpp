// The profile hub's readings of server records: colours of the promotions, the slides made of
// them, the quick statistics, the verification status, the shown name and the links a slide
// may open.

#include "screens/profile/profile_values.h"
#include "support/suite_registry.h"

#include <QJsonDocument>
#include <QtTest>

namespace hub_values_suite {

using namespace profile_hub;

namespace {

// Rows write JSON with single quotes so that the C++ literals need no escapes; each one is turned
// into a double quote before parsing. An apostrophe inside a value would therefore end its string
// early. Text that does not parse, or whose top level is not an array, comes back as an empty
// array, so a typo in a row shows up as a wrong result and not as a parse error.
QJsonArray array(QString text) {
    text.replace(QLatin1Char('\''), QLatin1Char('"'));
    return QJsonDocument::fromJson(text.toUtf8()).array();
}

// The same quote swap for a single record. Broken text gives an empty object, which is also what
// the "{}" rows mean by a user with no fields, so a malformed row could pass for an absent one.
QJsonObject object(QString text) {
    text.replace(QLatin1Char('\''), QLatin1Char('"'));
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

class TestHubValues : public QObject {
    Q_OBJECT
private slots:
    void hexToColor_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRgb>("expected");
        // Must equal the fallback that the hexToColor slot passes in, because the two fallback
        // rows expect exactly that colour back.
        const QRgb fallback = 0xFF123456;
        QTest::newRow("six digits after # are opaque") << "#7C5CFF" << QRgb(0xFF7C5CFF);
        // Alpha comes first: 80FF0000 is alpha 0x80 with full red, not red 0x80.
        QTest::newRow("eight digits keep their alpha") << "80FF0000" << QRgb(0x80FF0000);
        // Three # signs go, one of them from the middle, and the six digits left, 7C5CFF, are then
        // made opaque.
        QTest::newRow("every # is removed") << "##7C#5CFF" << QRgb(0xFF7C5CFF);
        QTest::newRow("not hexadecimal gives the fallback") << "zz" << fallback;
        QTest::newRow("empty gives the fallback") << "" << fallback;
        // Opacity is added to six digits, not to three. Here abc is taken as the plain number
        // 0xABC, so alpha and red are 0, green is 0x0A and blue is 0xBC.
        QTest::newRow("three digits are fully transparent") << "abc" << QRgb(0x00000ABC);
    }
    void hexToColor() {
        QFETCH(QString, text);
        QFETCH(QRgb, expected);
        // The qualification is needed: inside the class the plain name finds this slot, which
        // hides the function of the same name. Comparing rgba() brings alpha into the check.
        QCOMPARE(profile_hub::hexToColor(text, QColor::fromRgba(0xFF123456)).rgba(), expected);
    }

    void slidesOfPromotions() {
        const auto slides = slidesFrom(
            array("[{'title':'A','subtitle':'B','button_text':'C','gradient_start':'#7C5CFF',"
                  "'gradient_end':'80FF0000','icon':'rocket','image_url':'https://x.test/a.png',"
                  "'link_action':'https://x.test/'},"
                  "{'icon':'no_such_icon','image_url':null}]"));
        // A failed QVERIFY leaves the slot, so the dereferences below are not reached without a
        // list.
        QVERIFY(slides);
        // The second promotion has an unknown icon and a null image, yet it still becomes a slide
        // instead of being dropped or spoiling the list.
        QCOMPARE(slides->size(), 2);
        const PromoSlide& full = slides->at(0);
        QCOMPARE(full.title, QStringLiteral("A"));
        QCOMPARE(full.sub, QStringLiteral("B"));
        QCOMPARE(full.btn, QStringLiteral("C"));
        QCOMPARE(full.gradientStart.rgba(), QRgb(0xFF7C5CFF));
        QCOMPARE(full.gradientEnd.rgba(), QRgb(0x80FF0000));
        QCOMPARE(full.icon, PromoIcon::rocket);
        QCOMPARE(full.imageUrl, QStringLiteral("https://x.test/a.png"));
        QCOMPARE(full.link, QStringLiteral("https://x.test/"));
        // What is absent takes its fallback.
        const PromoSlide& bare = slides->at(1);
        QCOMPARE(bare.title, QString());
        // The button gets a default caption, while an absent title just stays empty.
        QCOMPARE(bare.btn, QStringLiteral("Learn More"));
        QCOMPARE(bare.gradientStart.rgba(), kFallbackGradientStart);
        QCOMPARE(bare.gradientEnd.rgba(), kFallbackGradientEnd);
        // An icon name that is present but unknown falls back to the star; it does not make the
        // promotion unreadable.
        QCOMPARE(bare.icon, PromoIcon::star);
        // A JSON null counts as absent here, unlike the wrong types in unreadablePromotions, which
        // reject the whole list.
        QVERIFY(bare.imageUrl.isEmpty());
        QVERIFY(bare.link.isEmpty());
    }

    // One unreadable promotion leaves the slides as they were: no list at all.
    void unreadablePromotions_data() {
        QTest::addColumn<QString>("promotions");
        // The readable entry comes first, so this also shows that slides already built are given
        // up when a later entry fails.
        QTest::newRow("a gradient that is not text") << "[{'title':'A'},{'gradient_start':5}]";
        QTest::newRow("a title that is an object") << "[{'title':{}}]";
        QTest::newRow("an entry that is no object") << "[{'title':'A'},3]";
    }
    void unreadablePromotions() {
        QFETCH(QString, promotions);
        QVERIFY(!slidesFrom(array(promotions)));
    }

    void quickStats_data() {
        QTest::addColumn<QString>("accounts");
        QTest::addColumn<double>("total");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // Each of the three keys marks a demo account by itself, in any of the letter cases used
        // here. Of the 307 in balances only the last account's 7 remains.
        QTest::newRow("demo in any type key adds nothing")
            << "[{'type':'demo','balance':100},{'type_code':'DEMO','balance':100},"
               "{'accountTypeName':'Demo','balance':100},{'type_code':'STANDARD','balance':7}]"
            << 7.0 << 1 << "$7.00";
        // 5000 from the wallet and 10000 from the account make 15000, but the count is 1. The text
        // has no thousands separator.
        QTest::newRow("a wallet adds its balance but is not counted")
            << "[{'type':'wallet','balance':5000},{'type_code':'RAW','balance':10000}]" << 15000.0
            << 1 << "$15000.00";
        QTest::newRow("a balance given as text counts")
            << "[{'type_code':'STANDARD','balance':'150.5'}]" << 150.5 << 1 << "$150.50";
        // Both accounts are still counted although neither adds to the total.
        QTest::newRow("unreadable or absent balances count as 0")
            << "[{'type_code':'STANDARD','balance':'abc'},{'type_code':'RAW'}]" << 0.0 << 2
            << "$0.00";
        QTest::newRow("nothing at all") << "[]" << 0.0 << 0 << "$0.00";
        QTest::newRow("a negative total keeps its minus after $")
            << "[{'type_code':'STANDARD','balance':-12.5}]" << -12.5 << 1 << "$-12.50";
    }
    void quickStats() {
        QFETCH(QString, accounts);
        QFETCH(double, total);
        QFETCH(int, count);
        QFETCH(QString, text);
        const QuickStats stats = quickStatsOf(array(accounts));
        // QCOMPARE on doubles allows a tiny relative difference, so sums need not match to the
        // last bit; against an expected 0.0 a non-zero total still fails.
        QCOMPARE(stats.total, total);
        QCOMPARE(stats.accounts, count);
        QCOMPARE(totalText(stats.total), text);
    }

    void kycStatus_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QRgb>("color");
        // Letter case is ignored here, whereas the identity page's own suite expects a lower-case
        // verified to read as "Not Verified".
        QTest::newRow("verified in lower case") << "{'kyc_status':'verified'}"
                                                << "Verified" << QRgb(0xFF00E676);
        QTest::newRow("pending") << "{'kyc_status':'PENDING'}"
                                 << "Under review" << QRgb(0xFFFFC107);
        QTest::newRow("email pending") << "{'kyc_status':'EMAIL_PENDING'}"
                                       << "Confirm email" << QRgb(0xFFFFC107);
        QTest::newRow("rejected") << "{'kyc_status':'REJECTED'}"
                                  << "Rejected" << QRgb(0xFFFF5252);
        // Shares its red with the rejected status, so the label is what tells the two apart.
        QTest::newRow("banned") << "{'kyc_status':'BANNED'}"
                                << "Suspended" << QRgb(0xFFFF5252);
        QTest::newRow("absent") << "{}"
                                << "Not verified" << QRgb(0xFF9E9E9E);
        // An unrecognised status is shown exactly like a missing one, in grey, and not as an
        // error.
        QTest::newRow("unknown") << "{'kyc_status':'MAYBE'}"
                                 << "Not verified" << QRgb(0xFF9E9E9E);
    }
    void kycStatus() {
        QFETCH(QString, user);
        QFETCH(QString, label);
        QFETCH(QRgb, color);
        const KycStatus status = kycStatusOf(object(user));
        QCOMPARE(status.label, label);
        QCOMPARE(status.color.rgba(), color);
    }

    void displayName_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("name");
        QTest::newRow("full name first") << "{'full_name':'Ann Lee','name':'ann'}"
                                         << "Ann Lee";
        // Presence decides, not content: an empty full_name still wins over name, and "Trader"
        // does not step in either.
        QTest::newRow("an empty full name stays empty") << "{'full_name':'','name':'ann'}"
                                                        << "";
        QTest::newRow("name without full name") << "{'name':'ann'}"
                                                << "ann";
        QTest::newRow("neither") << "{}"
                                 << "Trader";
    }
    void displayName() {
        QFETCH(QString, user);
        QFETCH(QString, name);
        // Qualified for the same reason as in hexToColor: the slot hides the function.
        QCOMPARE(profile_hub::displayName(object(user)), name);
    }

    // Links come from the back end: only web addresses with a host are opened.
    void promotionLinks_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << "https://brenvox.com/promo" << true;
        QTest::newRow("http") << "http://brenvox.com/promo" << true;
        QTest::newRow("an in-app word") << "deposit" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("mailto") << "mailto:a@b.c" << false;
        // The third slash starts the path, so the host is empty and a permitted scheme is not
        // enough.
        QTest::newRow("https without host") << "https:///path" << false;
        // The counterpart of the row above: a host is there, but the scheme is not a web one.
        // Together they show that both conditions must hold.
        QTest::newRow("smb") << "smb://host/share" << false;
    }
    void promotionLinks() {
        QFETCH(QString, link);
        QFETCH(bool, openable);
        QCOMPARE(isOpenablePromotionLink(link), openable);
    }
};

BRENVOX_TEST_MAIN(TestHubValues)

} // namespace hub_values_suite

#include "tst_hub_values.moc"
