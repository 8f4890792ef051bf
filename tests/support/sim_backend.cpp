#include "sim_backend.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace testing {

namespace {

constexpr int kTimeoutMs = 10000;

} // namespace

// Returns once the demo line has been read, the process has ended or the time limit has passed. It
// does not throw on failure, so a test has to ask isRunning() before relying on the server.
SimBackend::SimBackend(quint64 seed)
    : apiKey_(QString::fromLatin1(testApiKey)) {
#ifdef BRENVOX_BACKEND_SIM_PATH
    const QString program = QStringLiteral(BRENVOX_BACKEND_SIM_PATH);
#else
    // A bare name makes QProcess search the PATH.
    const QString program = QStringLiteral("backend-sim");
#endif
    // Standard output stays readable here for the start-up lines, while the server's errors show
    // up among the test's own.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_LINUX
    // A test that crashes or is killed by a time-out must not leave the server behind.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    // Port 0 leaves the choice of a free port to the system, so the real number is known only from
    // the "port" line read below.
    QStringList arguments{"--port",    "0",         "--seed", QString::number(seed),
                          "--control", "--api-key", apiKey_};
    // Comparing the rendered screens of two builds needs the same market in both runs: the
    // stand-in's clock then stands still at the moment this names (milliseconds since the epoch).
    const QByteArray stillClock = qgetenv("BRENVOX_SIM_STILL_CLOCK");
    if (!stillClock.isEmpty())
        arguments << QStringLiteral("--still-clock") << QString::fromLatin1(stillClock);
    process_.start(program, arguments);
    QByteArray pending;
    QDeadlineTimer deadline(kTimeoutMs);
    while (!deadline.hasExpired() && process_.state() != QProcess::NotRunning &&
           demoEmail_.isEmpty()) {
        process_.waitForReadyRead(50);
        // A read may end in the middle of a line: "port 49" stays in pending until the rest, say
        // "152" and a line feed, arrives, and only then is 49152 parsed.
        pending += process_.readAllStandardOutput();
        int nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(nl)).trimmed();
            pending.remove(0, nl + 1);
            const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (parts.size() == 2 && parts[0] == QLatin1String("port"))
                port_ = quint16(parts[1].toUInt());
            else if (parts.size() == 2 && parts[0] == QLatin1String("api-key"))
                apiKey_ = parts[1];
            else if (parts.size() == 3 && parts[0] == QLatin1String("demo"))
                demoEmail_ = parts[1], demoPassword_ = parts[2];
        }
    }
    if (port_ == 0)
        qWarning("[sim_backend] backend-sim did not start: %s", qPrintable(program));
}

SimBackend::~SimBackend() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool SimBackend::isRunning() const {
    return port_ != 0 && process_.state() == QProcess::Running;
}

QString SimBackend::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/api").arg(port_);
}

// Since the caller waits in an event loop, timers and slots of the test can run before this
// returns. An HTTP error gives an undefined value even when its body is JSON; status is written
// only once the reply has finished.
QJsonValue SimBackend::request(const QByteArray& method, const QString& url,
                               const QJsonObject& body, bool withBody, int* status) {
    if (!isRunning())
        return QJsonValue(QJsonValue::Undefined);
    QNetworkRequest req{QUrl(url)};
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    req.setTransferTimeout(kTimeoutMs);
    const QByteArray payload =
        withBody ? QJsonDocument(body).toJson(QJsonDocument::Compact) : QByteArray();
    QNetworkReply* reply = network_.sendCustomRequest(req, method, payload);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A fallback 500 ms behind the transfer time-out, which normally ends the reply first. With
    // loop as its context, the timer is dropped when this function returns.
    QTimer::singleShot(kTimeoutMs + 500, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    if (!reply->isFinished()) {
        reply->abort();
        reply->deleteLater();
        return QJsonValue(QJsonValue::Undefined);
    }
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
    const bool ok = reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    if (!doc.isObject())
        return QJsonValue(QJsonValue::Undefined);
    if (!ok)
        return QJsonValue(QJsonValue::Undefined);
    return doc.object();
}

QJsonValue SimBackend::control(const QByteArray& method, const QString& path,
                               const QJsonObject& body) {
    // The path goes in last, so percent codes in it, such as those from lastRequest(), are not
    // taken for place markers by a later arg().
    const QString url = QStringLiteral("http://127.0.0.1:%1/control%2").arg(port_).arg(path);
    const bool withBody = method != "GET" && method != "DELETE";
    const QJsonValue answer = request(method, url, body, withBody);
    if (!answer.isObject())
        return answer;
    const QJsonObject o = answer.toObject();
    // {"data": [1, 2]} yields the array, {"id": 3} the whole object.
    return o.contains(QLatin1String("data")) ? o.value(QLatin1String("data")) : QJsonValue(o);
}

QJsonObject SimBackend::setPrice(const QString& symbol, double bid) {
    return control("POST", "/price", {{"symbol", symbol}, {"bid", bid}}).toObject();
}

QJsonObject SimBackend::advance(double seconds) {
    return control("POST", "/advance", {{"seconds", seconds}}).toObject();
}

QJsonArray SimBackend::outbox() {
    return control("GET", "/outbox").toArray();
}

qint64 SimBackend::injectFault(const QJsonObject& fault) {
    return control("POST", "/fault", fault).toObject().value("id").toInteger();
}

void SimBackend::clearFaults() {
    control("POST", "/faults/clear");
}

bool SimBackend::removeFault(qint64 id) {
    // Success means an object came back; the undefined value of a failed call gives false.
    return control("POST", "/fault/remove", {{"id", id}}).isObject();
}

qint64 SimBackend::hold(const QString& path, const QByteArray& method, int count) {
    QJsonObject body{{"path", path}, {"count", count}};
    if (!method.isEmpty())
        body.insert("method", QString::fromLatin1(method));
    return control("POST", "/hold", body).toObject().value("id").toInteger();
}

// Holds are listed among the faults, each with its count of waiting requests. The deadline is
// checked between polls, so one under way is finished first.
bool SimBackend::waitUntilHeld(qint64 holdId, int n) {
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        const QJsonArray faults = control("GET", "/faults").toObject().value("faults").toArray();
        for (const QJsonValue& f : faults) {
            if (f.toObject().value("id").toInteger() == holdId &&
                f.toObject().value("waiting").toInt() >= n)
                return true;
        }
        // Pausing in an event loop instead of sleeping lets client code on this thread send the
        // very requests being waited for.
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return false;
}

int SimBackend::release(qint64 holdId) {
    const QJsonValue answer =
        control("POST", "/release", holdId ? QJsonObject{{"id", holdId}} : QJsonObject{});
    const QJsonValue released = answer.toObject().value("released");
    // toInt() alone would turn a missing number into 0, which must keep meaning that no request
    // was waiting.
    return released.isDouble() ? released.toInt() : -1;
}

void SimBackend::freeze(bool frozen) {
    control("POST", "/freeze", {{"frozen", frozen}});
}

QJsonObject SimBackend::lastRequest(const QString& path) {
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("path"), path);
    return control("GET", QStringLiteral("/requests/last?") + q.toString(QUrl::FullyEncoded))
        .toObject();
}

QString SimBackend::signIn(const QString& email, const QString& password) {
    const QJsonValue answer = request("POST", baseUrl() + QStringLiteral("/auth/login"),
                                      {{"email", email}, {"password", password}}, true);
    return answer.toObject().value("token").toString();
}

QJsonObject SimBackend::createUser(const QJsonObject& options) {
    return control("POST", "/users", options).toObject();
}

} // namespace testing
