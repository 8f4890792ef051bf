#pragma once

// The ground of the settings pages' suites: (from the shared-state suites) the stand-in back end
// and a signed-in run, the page under test pushed on a navigator at the phone size, the notice
// it shows, and the console lines written while a test looks.

#include "app/navigator.h"
#include "shared_state/shared_state_fixture.h"
#include "support/widget_helpers.h"
#include "widgets/snack_bar.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <memory>

namespace settings_testing {

template <class Page> class SettingsPageFixture : public shared_state_testing::SharedStateFixture {
protected:
    std::unique_ptr<Navigator> navigator;
    QPointer<Page> page;

    void open() {
        navigator = testing::showNavigator(QSize(390, 844));
        page = new Page;
        navigator->push(page);
        testing::drainEvents();
    }
    // The notice on show, and its background; none gives an empty text and an invalid colour.
    QString notice() const {
        SnackBar* bar = SnackBar::current(navigator.get());
        return bar ? bar->message() : QString();
    }
    QColor noticeColor() const {
        SnackBar* bar = SnackBar::current(navigator.get());
        return bar ? bar->background() : QColor();
    }
    // Takes the page and its notice down and ends the run.
    void closeRun() {
        if (navigator)
            SnackBar::clear(navigator.get());
        navigator.reset();
        testing::drainEvents();
        finish();
    }
};

// Every console line written while it lives, passed on to the handler before it. The lines of
// an earlier one are gone when it starts.
class ConsoleLog {
public:
    ConsoleLog() {
        lines.clear();
        previous = qInstallMessageHandler(&ConsoleLog::handle);
    }
    ~ConsoleLog() { qInstallMessageHandler(previous); }
    ConsoleLog(const ConsoleLog&) = delete;
    ConsoleLog& operator=(const ConsoleLog&) = delete;
    static inline QStringList lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        lines << text;
        previous(type, context, text);
    }
    static inline QtMessageHandler previous = nullptr;
};

} // namespace settings_testing
