#pragma once

// The trades suites' common ground: the stand-in back end, a signed-in user in a fresh provider
// scope on a hand-moved clock, and the desktop trades table in a window of its own. Lists are
// served through fault bodies, so that a test says exactly what each poll answers.

#include "shared_state/shared_state_fixture.h"

#include "app/app_theme.h"
#include "providers/desktop_selected_account.h"
#include "screens/desktop/trades/desktop_trades_table.h"
#include "screens/desktop/trades/trades_grid.h"
#include "support/answer_counter.h"
#include "support/session_fixture.h"
#include "widgets/snack_bar.h"

#include <QLabel>
#include <QVBoxLayout>

namespace trades_testing {

using namespace std::chrono_literals;
using shared_state_testing::compact;
using shared_state_testing::J;

// {"status":"ok","data":rows} as a body.
inline QString okBody(const QJsonArray& rows) {
    return compact(QJsonObject{{"status", "ok"}, {"data", rows}});
}

inline QJsonArray rowsOf(const char* json) {
    return shared_state_testing::parse(J(json)).toArray();
}

class TradesFixture : public shared_state_testing::SharedStateFixture {
public:
    std::unique_ptr<QWidget> window;
    DesktopTradesTable* table = nullptr;
    QStringList opened; // symbols the table asked to open
    int polls = 0;

    bool startSuite(quint64 seed) {
        testing::prepareWidgetSuite();
        AppTheme::instance().apply(AppTheme::darkTheme());
        return start(seed);
    }

    // A fresh run, signed in, with the user's Standard account selected (unless told not to).
    bool freshSignedIn(bool selectStandard = true) {
        freshRun();
        if (!signIn())
            return false;
        if (selectStandard)
            scope->notifier(desktopSelectedAccountProvider).set(accountId("STANDARD"));
        return true;
    }

    // Shows the table; its first poll follows its first frame.
    bool showTable(QSize size = QSize(1200, 420)) {
        opened.clear();
        polls = 0;
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        table = new DesktopTradesTable([this](const QString& s) { opened << s; }, window.get());
        column->addWidget(table);
        QObject::connect(table, &DesktopTradesTable::pollFinished, table, [this] { ++polls; });
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        return QTest::qWaitFor([this] { return polls >= 1; }, 10000);
    }

    // One timer poll, awaited. The clock moves a second at a time and each quote answer is
    // let in before the next, as real seconds would: a jump of three would leave the feed silent
    // for three periods and make it stale.
    bool pollOnce() {
        const int before = polls;
        for (int i = 0; i < 3; ++i) {
            testing::AnswerCounter quotes("/feed/bulk");
            clock->advance(1000ms);
            (void)QTest::qWaitFor([&] { return quotes.count() >= 1; }, 3000);
        }
        return QTest::qWaitFor([&] { return polls > before; }, 10000);
    }

    // The next request on `path` answers `rows` (a 200 with "status" "ok").
    void serve(const QString& path, const QJsonArray& rows) {
        QVERIFY(sim->injectFault({{"path", path},
                                  {"method", "GET"},
                                  {"status", 200},
                                  {"count", 1},
                                  {"body", okBody(rows)}}) > 0);
    }
    void serveBody(const QString& path, int status, const QString& body, int delayMs = 0) {
        QJsonObject fault{{"path", path}, {"status", status}, {"count", 1}, {"body", body}};
        if (delayMs > 0)
            fault.insert("delayMs", delayMs);
        QVERIFY(sim->injectFault(fault) > 0);
    }

    QString snack() const {
        SnackBar* bar = SnackBar::current(table);
        return bar ? bar->message() : QString();
    }
    QColor snackColor() const {
        SnackBar* bar = SnackBar::current(table);
        return bar ? bar->background() : QColor();
    }
    QString windowSnack() const {
        SnackBar* bar = SnackBar::current(window.get());
        return bar ? bar->message() : QString();
    }

    QString emptyTitle() const {
        auto* label = table->findChild<QLabel*>("emptyTitle");
        return label && label->isVisibleTo(table) ? label->text() : QString();
    }
    QString emptySubtitle() const {
        auto* label = table->findChild<QLabel*>("emptySubtitle");
        return label && label->isVisibleTo(table) ? label->text() : QString();
    }

    // Clicks a cell of a grid (an action column's icon, or the middle of a text cell).
    static void clickCell(trades_table::TradesGrid* grid, int row, int column) {
        // A grid just brought up is laid out on the next turn of the event loop.
        testing::drainEvents();
        const QRect r = grid->cellRect(row, column);
        QTest::mouseMove(grid->viewport(), r.center());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }

    void closeTable() {
        window.reset();
        table = nullptr;
        testing::drainEvents();
    }
};

} // namespace trades_testing
