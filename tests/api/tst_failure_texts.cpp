// The one rule for how a failure reads on screen: its text form ("Exception: " and the message)
// for the pages that show it whole, and the message with the prefix taken out for the rest.

#include "services/action_outcome.h"
#include "services/api_exception.h"
#include "support/suite_registry.h"

#include <QTest>

#include <stdexcept>

namespace failure_texts_suite {

class TestFailureTexts : public QObject {
    Q_OBJECT

private slots:
    void shownTextTakesOutEveryPrefix_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("withBlank");
        QTest::addColumn<QString>("colonOnly");
        QTest::newRow("plain") << "Insufficient margin"
                               << "Insufficient margin"
                               << "Insufficient margin";
        QTest::newRow("prefixed") << "Exception: Market closed"
                                  << "Market closed"
                                  << " Market closed";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("nested") << "Withdrawal Failed: Exception: Exception: timed out"
                                << "Withdrawal Failed: timed out"
                                << "Withdrawal Failed:   timed out";
        QTest::newRow("no blank after the colon") << "Exception:busy"
                                                  << "Exception:busy"
                                                  << "busy";
    }
    void shownTextTakesOutEveryPrefix() {
        QFETCH(QString, message);
        QFETCH(QString, withBlank);
        QFETCH(QString, colonOnly);
        QCOMPARE(outcome::shownText(message), withBlank);
        QCOMPARE(outcome::shownText(message, outcome::Cut::colonOnly), colonOnly);
    }

    // Whatever was thrown reads the same way: an ApiException by its own message, another
    // exception by what(), anything else by the caller's fallback.
    void textFormOfWhateverWasThrown() {
        const auto thrown = [](auto error) { return std::make_exception_ptr(error); };
        const QString fallback = QStringLiteral("Cancel Failed");
        QCOMPARE(outcome::textForm(thrown(ApiException(QStringLiteral("Order not found"), 404)),
                                   fallback),
                 QString("Exception: Order not found"));
        QCOMPARE(outcome::textForm(thrown(std::runtime_error("socket closed")), fallback),
                 QString("Exception: socket closed"));
        QCOMPARE(outcome::textForm(thrown(42), fallback), QString("Exception: Cancel Failed"));
        QCOMPARE(outcome::textForm(std::exception_ptr(), fallback),
                 QString("Exception: Cancel Failed"));

        // A message that is not valid UTF-8 on its way through what() keeps its own text.
        const QString lone = QStringLiteral("price ") + QChar(0xD800);
        QCOMPARE(outcome::textForm(ApiException(lone)), QStringLiteral("Exception: ") + lone);
        QCOMPARE(outcome::shownText(ApiException(QStringLiteral("Exception: ") + lone)), lone);
        QCOMPARE(outcome::shownText(std::runtime_error("Exception: refused")), QString("refused"));
    }
};

BRENVOX_TEST_APPLESS_MAIN(TestFailureTexts)

} // namespace failure_texts_suite

#include "tst_failure_texts.moc"
