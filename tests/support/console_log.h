#pragma once

// Every console line written while a ConsoleLog lives, passed on to the handler before it (so
// QTest's own checks still see them).

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testing {

class ConsoleLog {
public:
    ConsoleLog() {
        lines.clear();
        previous = qInstallMessageHandler(&ConsoleLog::handle);
    }
    ~ConsoleLog() { qInstallMessageHandler(previous); }
    ConsoleLog(const ConsoleLog&) = delete;
    ConsoleLog& operator=(const ConsoleLog&) = delete;

    static int count(const QString& line) { return int(lines.count(line)); }
    static inline QStringList lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        lines << text;
        if (previous)
            previous(type, context, text);
    }
    static inline QtMessageHandler previous = nullptr;
};

} // namespace testing
