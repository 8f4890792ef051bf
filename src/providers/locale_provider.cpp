/*
 * Holds the table of interface languages and the notifier whose state is the current language
 * code. The state begins as the fallback code, and a zero timer then loads the stored name and
 * turns it into a code. Storage holds names while the state holds codes, so loading and choosing
 * both go through the same lookup and fall back the same way.
 */
#include "providers/locale_provider.h"

#include "platform/preferences.h"

#include <QTimer>

namespace {
const QString languageKey = QStringLiteral("app_language");
const QString fallbackCode = QStringLiteral("en");
} // namespace

const std::vector<std::pair<QString, QString>>& language::names() {
    static const std::vector<std::pair<QString, QString>> table{
        {QStringLiteral("English"), QStringLiteral("en")},
        {QStringLiteral("Español"), QStringLiteral("es")},
        {QStringLiteral("Français"), QStringLiteral("fr")},
        {QStringLiteral("العربية"), QStringLiteral("ar")},
        {QStringLiteral("فارسی"), QStringLiteral("fa")},
        {QStringLiteral("हिन्दी"), QStringLiteral("hi")},
        {QStringLiteral("Indonesia"), QStringLiteral("id")},
        {QStringLiteral("日本語"), QStringLiteral("ja")},
        {QStringLiteral("한국어"), QStringLiteral("ko")},
        {QStringLiteral("Português"), QStringLiteral("pt")},
        {QStringLiteral("ไทย"), QStringLiteral("th")},
        {QStringLiteral("Tiếng Việt"), QStringLiteral("vi")},
        {QStringLiteral("中文"), QStringLiteral("zh")},
        {QStringLiteral("O'zbek"), QStringLiteral("uz")},
        {QStringLiteral("Русский"), QStringLiteral("ru")},
    };
    return table;
}

// The match is exact and case-sensitive: "Français" gives "fr", while "français" gives nothing and
// leaves the fallback to the caller.
std::optional<QString> language::codeForName(const QString& name) {
    for (const auto& [n, code] : names()) {
        if (n == name)
            return code;
    }
    return std::nullopt;
}

std::optional<QString> language::nameForCode(const QString& code) {
    for (const auto& [name, c] : names()) {
        if (c == code)
            return name;
    }
    return std::nullopt;
}

bool language::isRtl(const QString& code) {
    return code == QLatin1String("ar") || code == QLatin1String("fa");
}

const state::NotifierProvider<LocaleNotifier> localeProvider(QStringLiteral("localeProvider"));

QString LocaleNotifier::build() {
    // The timer fires from the event loop, after build() has returned its state, so load()
    // replaces that state instead of running in the middle of the build.
    QTimer::singleShot(0, ref().context(), [this] { load(); });
    return fallbackCode;
}

void LocaleNotifier::load() {
    const auto stored = platform::Preferences::instance().getString(languageKey);
    setState(
        language::codeForName(stored.value_or(QStringLiteral("English"))).value_or(fallbackCode));
}

// An unknown name is stored as given, and load() maps it to "en" again at the next start.
bool LocaleNotifier::setLanguage(const QString& name) {
    setState(language::codeForName(name).value_or(fallbackCode));
    return platform::Preferences::instance().setString(languageKey, name);
}
