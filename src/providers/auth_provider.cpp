#include "providers/auth_provider.h"

#include "platform/preferences.h"
#include "services/api_client.h"
#include "services/api_service.h"
#include "services/json_util.h"
#include "services/push_service.h"
#include "services/token_store.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <exception>

// Text literals are kept out of awaited expressions: GCC 12 miscompiles QStringLiteral
// temporaries there.

namespace {

AuthNotifier::Timeouts& configuredTimeouts() {
    static AuthNotifier::Timeouts limits;
    return limits;
}

// A failed session request, with the text that follows "Connection Error: " or
// "Registration Error: ".
class SessionFailure : public std::exception {
public:
    explicit SessionFailure(QString text)
        : text_(std::move(text))
        , utf8_(text_.toUtf8()) {}
    const QString& text() const { return text_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString text_;
    QByteArray utf8_;
};

// What the session reads of an answer: its status and its body as text.
struct Answer {
    int status = 0;
    QString text;

    bool isMarkup() const { return text.startsWith(QLatin1Char('<')); }
};

QString bodyText(const ReplyBody& body) {
    switch (body.kind) {
    case ReplyBody::Kind::none:
        return {};
    case ReplyBody::Kind::text:
        return body.text;
    case ReplyBody::Kind::json:
        return QString::fromUtf8(json::encodeValue(body.json));
    }
    return {};
}

// Any answer with a status counts, whatever the status; only a time-out or a failure to
// connect, send or receive is a failure here.
Answer answerOf(const ApiReply& reply) {
    if (reply.kind == ApiReply::Kind::noReply)
        throw SessionFailure(reply.description);
    return Answer{reply.status, bodyText(reply.body)};
}

// The body text decoded as JSON of any kind.
QJsonValue decodeJson(const QString& text) {
    QJsonParseError error;
    // Wrapped in a list so that a bare scalar decodes too.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        throw SessionFailure(QStringLiteral("FormatException: ") +
                             (error.error != QJsonParseError::NoError
                                  ? error.errorString()
                                  : QStringLiteral("Unexpected end of input")));
    return doc.array().first();
}

QJsonObject objectOf(const QJsonValue& value) {
    return value.isObject() ? value.toObject() : QJsonObject();
}

// A present, non-null value under the key.
bool holds(const QJsonObject& body, const QString& key) {
    return json::isPresent(body.value(key));
}

std::optional<QString> textUnder(const QJsonObject& body, const QString& key) {
    const QJsonValue value = body.value(key);
    if (!value.isString())
        return std::nullopt;
    return json::shownText(value.toString());
}

// The token and user record of a signed-in answer.
std::pair<QString, QJsonObject> sessionOf(const QJsonObject& body) {
    const QJsonValue token = body.value(QStringLiteral("token"));
    if (!token.isString() || token.toString().isEmpty())
        throw SessionFailure(QStringLiteral("TypeError: \"token\" is not a text"));
    const QJsonValue user = body.value(QStringLiteral("user"));
    if (!user.isObject())
        throw SessionFailure(QStringLiteral("TypeError: \"user\" is not an object"));
    // Every later request names the user by this id: a record without a whole-number id is
    // as unreadable as one without an id.
    if (!json::integerOf(user.toObject(), {QStringLiteral("id")}))
        throw SessionFailure(QStringLiteral("TypeError: \"id\" is not an integer"));
    return {token.toString(), user.toObject()};
}

// One plain request of the session on the back end's base URL: JSON content type, the bearer
// token when one is given, no API key, and a limit on the whole call.
QCoro::Task<ApiReply> sendSessionRequest(QString path, QByteArray verb, QByteArray body,
                                         QString token, std::chrono::milliseconds limit) {
    ApiClient& client = ApiService::instance().mainClient();
    QNetworkRequest request(QUrl(client.baseUrl() + path));
    request.setRawHeader("Content-Type", "application/json");
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    ClientTimeouts timeouts;
    timeouts.total = limit;
    if (isActionMethod(verb))
        markAsAction(request);
    QNetworkAccessManager& manager = client.managerFor(verb);
    co_return co_await performRequest(manager, std::move(request), std::move(verb), std::move(body),
                                      timeouts);
}

void startPush() {
    // Nobody waits for it; it completes at once on this platform.
    PushService::instance().init();
}

const QString loginPath = QStringLiteral("/auth/login");
const QString registerPath = QStringLiteral("/auth/register");
const QString currentUserPath = QStringLiteral("/auth/me");
const QString connectionError = QStringLiteral("Connection Error: ");

} // namespace

// ---------------------------------------------------------------------------------------------

AuthState AuthState::copyWith(std::optional<QString> newToken, std::optional<QJsonObject> newDbUser,
                              std::optional<bool> newIsLoading,
                              std::optional<bool> newIsInitializing, QString newError) const {
    AuthState copy = *this;
    if (newToken)
        copy.token = *newToken;
    if (newDbUser)
        copy.dbUser = *newDbUser;
    if (newIsLoading)
        copy.isLoading = *newIsLoading;
    if (newIsInitializing)
        copy.isInitializing = *newIsInitializing;
    copy.error = std::move(newError);
    return copy;
}

std::optional<qint64> AuthState::userId() const {
    if (!dbUser)
        return std::nullopt;
    return json::integerOf(*dbUser, {QStringLiteral("id")});
}

const state::NotifierProvider<AuthNotifier> authProvider(QStringLiteral("authProvider"));

AuthNotifier::Timeouts AuthNotifier::timeouts() {
    return configuredTimeouts();
}

void AuthNotifier::setTimeouts(Timeouts timeouts) {
    configuredTimeouts() = timeouts;
}

QString AuthNotifier::sessionEndedMessage() {
    return QStringLiteral("Your session has ended. Please sign in again.");
}

AuthState AuthNotifier::build() {
    // Every request with a token learns here whether the back end still takes it, so one
    // refused poll ends the session for the whole terminal.
    setUnauthorizedHook(
        [this, alive = std::weak_ptr<void>(ref().aliveToken())](const QNetworkRequest& sent) {
            return !alive.expired() && onUnauthorized(sent.rawHeader("Authorization"));
        });
    // The restore sets later states itself, so it starts once this build has returned.
    QTimer::singleShot(0, ref().context(), [this] { checkCurrentUser(); });
    return AuthState::initial();
}

void AuthNotifier::endSession() {
    ++session_;
    setState(AuthState::signedOut());
}

bool AuthNotifier::onUnauthorized(const QByteArray& authorization) {
    const QString token = state().token;
    // A request sent before the current sign-in speaks for a session that is already over.
    if (token.isEmpty() || authorization != "Bearer " + token.toUtf8())
        return true;
    clearChartShapes();
    ApiService::instance().clearToken();
    ++session_;
    AuthState ended = AuthState::signedOut();
    ended.error = sessionEndedMessage();
    setState(ended);
    forgetStoredSession();
    return true;
}

QCoro::Task<> AuthNotifier::forgetStoredSession() {
    try {
        co_await PushService::instance().unregister();
    } catch (...) {
        qWarning().noquote() << "[auth_provider] swallowed";
    }
    bool erased = false;
    try {
        erased = co_await TokenStore::instance().clear();
    } catch (...) {
        erased = false;
    }
    if (!erased)
        qWarning().noquote()
            << "[auth_provider] the stored session could not be erased; erasing it again at the "
               "next start";
}

void AuthNotifier::clearChartShapes() {
    try {
        auto& prefs = platform::Preferences::instance();
        const QString prefix = QStringLiteral("chart_shapes_");
        for (const QString& key : prefs.keys()) {
            if (!key.startsWith(prefix))
                continue;
            if (!prefs.remove(key)) {
                qWarning().noquote() << "[auth_provider] shape-clear swallowed";
                return;
            }
        }
    } catch (...) {
        qWarning().noquote() << "[auth_provider] shape-clear swallowed";
    }
}

QCoro::Task<> AuthNotifier::saveAuth(QString token, QJsonObject user) {
    auto& store = TokenStore::instance();
    co_await store.setToken(token);
    const QString userJson = QString::fromUtf8(QJsonDocument(user).toJson(QJsonDocument::Compact));
    co_await store.setUser(userJson);
}

QCoro::Task<> AuthNotifier::checkCurrentUser() {
    const std::weak_ptr<void> alive = ref().aliveToken();
    auto& store = TokenStore::instance();
    QString token;
    QJsonObject user;
    try {
        // A session the user ended, but that could not be erased then, is not restored.
        const bool erasePending = co_await store.resumeClear();
        if (alive.expired())
            co_return;
        if (erasePending) {
            endSession();
            co_return;
        }
        const std::optional<QString> storedToken = co_await store.getToken();
        if (alive.expired())
            co_return;
        const std::optional<QString> storedUser = co_await store.getUser();
        if (alive.expired())
            co_return;
        if (!storedToken || storedToken->isEmpty() || !storedUser) {
            endSession();
            co_return;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(storedUser->toUtf8());
        if (!doc.isObject()) {
            endSession();
            co_return;
        }
        token = *storedToken;
        user = doc.object();
    } catch (...) {
        if (!alive.expired())
            endSession();
        co_return;
    }

    // Signed in from the stored record; the back end confirms it in the background.
    const quint64 session = ++session_;
    setState(state().copyWith(token, user, std::nullopt, false));
    ApiService::instance().setToken(token);
    startPush();

    try {
        const ApiReply reply =
            co_await sendSessionRequest(currentUserPath, "GET", {}, token, timeouts().currentUser);
        // An answer for a session that has ended meanwhile (logout, another sign-in) is
        // dropped.
        if (alive.expired() || session != session_)
            co_return;
        if (reply.kind == ApiReply::Kind::noReply)
            co_return; // unreachable: the stored session stays in force
        const Answer answer = answerOf(reply);
        if (answer.status == 200) {
            const QJsonValue body = decodeJson(answer.text);
            if (!body.isObject())
                co_return;
            const QJsonObject fresh = body.toObject();
            co_await store.setToken(token);
            if (alive.expired() || session != session_)
                co_return;
            co_await store.setUser(
                QString::fromUtf8(QJsonDocument(fresh).toJson(QJsonDocument::Compact)));
            if (alive.expired() || session != session_)
                co_return;
            setState(state().copyWith(std::nullopt, fresh, std::nullopt, false));
        } else if (answer.status == 401 || answer.status == 403) {
            // The back end no longer accepts this session. Any other status is a passing
            // fault of the server and keeps the stored session, like no answer at all.
            clearChartShapes();
            ApiService::instance().clearToken();
            const quint64 ended = ++session_;
            co_await store.clear();
            if (alive.expired() || ended != session_)
                co_return;
            setState(AuthState::signedOut());
        }
    } catch (...) {
        // A body that is not JSON or a failure while saving or erasing: the session stays as
        // it is now.
    }
}

QCoro::Task<bool> AuthNotifier::loginWithEmail(QString email, QString password) {
    const std::weak_ptr<void> alive = ref().aliveToken();
    setState(state().copyWith(std::nullopt, std::nullopt, true));
    QString error;
    try {
        const QByteArray body =
            json::OrderedJson().add("email", email).add("password", password).toJson();
        const ApiReply reply =
            co_await sendSessionRequest(loginPath, "POST", body, {}, timeouts().signIn);
        if (alive.expired())
            co_return false;
        const Answer answer = answerOf(reply);
        if (answer.isMarkup())
            throw SessionFailure(QStringLiteral("FormatException: Server returned HTML instead of "
                                                "JSON."));
        const QJsonObject object = objectOf(decodeJson(answer.text));
        if (answer.status == 200 && holds(object, QStringLiteral("token"))) {
            const auto [token, user] = sessionOf(object);
            co_await saveAuth(token, user);
            if (alive.expired())
                co_return false;
            ApiService::instance().setToken(token);
            ++session_;
            setState(state().copyWith(token, user, false));
            startPush();
            co_return true;
        }
        if (answer.status == 403 &&
            object.value(QStringLiteral("needsVerification")).toBool(false) == true) {
            error = QStringLiteral("VERIFY_REQUIRED");
        } else {
            error = textUnder(object, QStringLiteral("error"))
                        .value_or(textUnder(object, QStringLiteral("message"))
                                      .value_or(QStringLiteral("Login failed")));
        }
    } catch (const SessionFailure& failure) {
        error = connectionError + failure.text();
    } catch (const std::exception& failure) {
        error = connectionError + QString::fromUtf8(failure.what());
    } catch (...) {
        error = connectionError + QStringLiteral("Unknown error");
    }
    if (alive.expired())
        co_return false;
    setState(state().copyWith(std::nullopt, std::nullopt, false, std::nullopt, error));
    co_return false;
}

QCoro::Task<std::optional<QString>> AuthNotifier::registerWithEmail(Registration details) {
    const std::weak_ptr<void> alive = ref().aliveToken();
    setState(state().copyWith(std::nullopt, std::nullopt, true));
    std::optional<QString> result;
    try {
        const QByteArray body = json::OrderedJson()
                                    .add("email", details.email)
                                    .add("password", details.password)
                                    .add("firstName", details.firstName)
                                    .add("lastName", details.lastName)
                                    .add("phone", details.phone)
                                    .add("country", details.country)
                                    .add("referralCode", details.referralCode)
                                    .toJson();
        const ApiReply reply =
            co_await sendSessionRequest(registerPath, "POST", body, {}, timeouts().registration);
        if (alive.expired())
            co_return std::nullopt;
        const Answer answer = answerOf(reply);
        if (answer.isMarkup()) {
            result = QStringLiteral("Server Path Error: 404 Not Found");
        } else {
            const QJsonObject object = objectOf(decodeJson(answer.text));
            if (answer.status == 200 &&
                textUnder(object, QStringLiteral("status")) == QStringLiteral("pending")) {
                result = QStringLiteral("VERIFY_REQUIRED");
            } else if ((answer.status == 200 || answer.status == 201) &&
                       holds(object, QStringLiteral("token"))) {
                const auto [token, user] = sessionOf(object);
                co_await saveAuth(token, user);
                if (alive.expired())
                    co_return std::nullopt;
                ApiService::instance().setToken(token);
                ++session_;
                setState(state().copyWith(token, user, false));
                startPush();
                co_return std::nullopt;
            } else {
                result = textUnder(object, QStringLiteral("message"))
                             .value_or(QStringLiteral("Registration failed"));
            }
        }
    } catch (const SessionFailure& failure) {
        result = QStringLiteral("Registration Error: ") + failure.text();
    } catch (const std::exception& failure) {
        result = QStringLiteral("Registration Error: ") + QString::fromUtf8(failure.what());
    } catch (...) {
        result = QStringLiteral("Registration Error: Unknown error");
    }
    if (alive.expired())
        co_return result;
    setState(state().copyWith(std::nullopt, std::nullopt, false));
    co_return result;
}

QCoro::Task<> AuthNotifier::logout() {
    const std::weak_ptr<void> alive = ref().aliveToken();
    // From here on no answer for the ending session is applied.
    ++session_;
    try {
        co_await PushService::instance().unregister();
    } catch (...) {
        qWarning().noquote() << "[auth_provider] swallowed";
    }
    if (alive.expired())
        co_return;
    clearChartShapes();
    ApiService::instance().clearToken();
    bool erased = false;
    try {
        erased = co_await TokenStore::instance().clear();
    } catch (...) {
        erased = false;
    }
    if (!erased)
        qWarning().noquote()
            << "[auth_provider] the stored session could not be erased; erasing it again at the "
               "next start";
    if (alive.expired())
        co_return;
    endSession();
}
