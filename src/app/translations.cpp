#include "app/translations.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTranslator>

#include <memory>

namespace i18n {
namespace {

constexpr char kContext[] = "brenvox";

QString tablePath(const QString& code) {
    return QStringLiteral(":/i18n/brenvox_%1.qm").arg(code);
}

// The tables in use. English is loaded on first use so that lookups work before the stored
// language has been read; it stays below whichever language is chosen.
struct Tables {
    QTranslator english;
    std::unique_ptr<QTranslator> language; // none while the language is English or unknown
    QString code = QStringLiteral("en");
    bool englishLoaded = false;
    bool installed = false; // whether the tables are installed into the application

    void ensureEnglish() {
        if (!englishLoaded) {
            englishLoaded = true;
            if (!english.load(tablePath(QStringLiteral("en"))))
                qWarning("[translations] English table missing; keys are shown as they are");
        }
        // The application may be created after the first lookup: install then, English first.
        if (!installed && QCoreApplication::instance()) {
            installed = true;
            QCoreApplication::installTranslator(&english);
            if (language)
                QCoreApplication::installTranslator(language.get());
        }
    }
};

Tables& tables() {
    static Tables instance;
    return instance;
}

QString lookup(const char* key) {
    Tables& t = tables();
    t.ensureEnglish();
    if (t.language) {
        QString text = t.language->translate(kContext, key);
        if (!text.isEmpty())
            return text;
    }
    QString text = t.english.translate(kContext, key);
    return text.isEmpty() ? QString::fromUtf8(key) : text;
}

} // namespace

QString tr(const char* key) {
    return lookup(key);
}

QString tr(const QString& key) {
    return lookup(key.toUtf8().constData());
}

bool setLanguage(const QString& code) {
    Tables& t = tables();
    t.ensureEnglish();
    if (t.language) {
        if (t.installed)
            QCoreApplication::removeTranslator(t.language.get());
        t.language.reset();
    }
    t.code = code;
    if (code == QLatin1String("en"))
        return true;

    auto table = std::make_unique<QTranslator>();
    if (!table->load(tablePath(code))) {
        qWarning().noquote() << "[translations] no table for language" << code
                             << "- showing English";
        return false;
    }
    t.language = std::move(table);
    if (t.installed)
        QCoreApplication::installTranslator(t.language.get());
    return true;
}

QString currentLanguage() {
    return tables().code;
}

} // namespace i18n
