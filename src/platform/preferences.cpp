#include "platform/preferences.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace platform {

namespace {

// Keys are stored flat: QSettings groups ("a/b") would otherwise nest, and preference keys
// contain no slashes.
bool readJson(QIODevice& device, QSettings::SettingsMap& map) {
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty())
        return true;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qWarning().noquote() << "[preferences] unreadable store ignored:" << error.errorString();
        return false;
    }
    const QJsonObject obj = doc.object();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const QJsonValue v = it.value();
        if (v.isArray()) {
            QStringList list;
            for (const auto& item : v.toArray())
                list << item.toString();
            map.insert(it.key(), list);
        } else {
            map.insert(it.key(), v.toVariant());
        }
    }
    return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map) {
    QJsonObject obj;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QVariant& v = it.value();
        if (v.typeId() == QMetaType::QStringList)
            obj.insert(it.key(), QJsonArray::fromStringList(v.toStringList()));
        else
            obj.insert(it.key(), QJsonValue::fromVariant(v));
    }
    return device.write(QJsonDocument(obj).toJson(QJsonDocument::Indented)) >= 0;
}

QSettings::Format jsonFormat() {
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

std::unique_ptr<Preferences>& processStore() {
    static std::unique_ptr<Preferences> store;
    return store;
}

bool isInteger(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    case QMetaType::Double: {
        const double d = v.toDouble();
        return std::isfinite(d) && d == std::floor(d) && std::abs(d) < 9.0e15;
    }
    default:
        return false;
    }
}

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;

// The file is created here rather than by the first write, so that it is the user's alone from
// the start (it may hold an old copy of the session); QSettings keeps the permissions of the file
// it replaces.
void openStore(std::unique_ptr<QSettings>& settings, const QString& path) {
    const QFileInfo info(path);
    QFile file(path);
    if (!info.exists())
        (void)file.open(QIODevice::WriteOnly, ownerOnly);
    else if (info.isFile() && (info.permissions() & (QFile::ReadGroup | QFile::ReadOther |
                                                     QFile::WriteGroup | QFile::WriteOther)))
        (void)file.setPermissions(ownerOnly);
    file.close();
    settings.reset();
    settings = std::make_unique<QSettings>(path, jsonFormat());
    settings->setFallbacksEnabled(false);
}

// QSettings keeps the first error it meets and reports it for every later operation, so one
// unreadable file or one failed write would make every later write look failed although it
// reaches the disk. The store is opened afresh instead; a file whose content cannot be read is
// set aside as "preferences.json.bad" (for whoever wants to recover it by hand) and a new one
// begins. Something that cannot be opened at all stays where it is, and the writes then fail.
void reopen(std::unique_ptr<QSettings>& settings, const QString& path) {
    openStore(settings, path);
    if (settings->status() != QSettings::FormatError || !QFileInfo(path).isFile())
        return;
    settings.reset();
    const QString bad = path + QStringLiteral(".bad");
    QFile::remove(bad);
    if (!QFile::rename(path, bad) && QFile::copy(path, bad))
        QFile::remove(path);
    (void)QFile::setPermissions(bad, ownerOnly);
    qWarning().noquote() << "[preferences] unreadable store kept as" << QFileInfo(bad).fileName();
    openStore(settings, path);
}

// Before a write, when an earlier operation failed: a new QSettings on the same file takes over
// what the old one holds in memory (values whose own writes failed included), so that reads
// answer as before and the write is judged by its own outcome.
void recover(std::unique_ptr<QSettings>& settings) {
    if (settings->status() == QSettings::NoError)
        return;
    const QString path = settings->fileName();
    QSettings::SettingsMap held;
    for (const QString& key : settings->allKeys())
        held.insert(key, settings->value(key));
    reopen(settings, path);
    for (const QString& key : settings->allKeys()) {
        if (!held.contains(key))
            settings->remove(key);
    }
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        settings->setValue(it.key(), it.value());
}

bool flush(QSettings& settings) {
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace

QString configDir() {
#if defined(Q_OS_LINUX)
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Brenvox");
#else
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
#endif
}

Preferences& Preferences::instance() {
    auto& store = processStore();
    if (!store) {
        const QString dir = configDir();
        // The folder holds the back end's key and the preferences: the user's alone.
        if (!QFileInfo::exists(dir)) {
            QDir().mkpath(QFileInfo(dir).absolutePath());
            QDir().mkdir(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        store = std::make_unique<Preferences>(dir + QStringLiteral("/preferences.json"));
    }
    return *store;
}

void Preferences::resetInstance() {
    processStore().reset();
}

Preferences::Preferences(const QString& filePath) {
    reopen(settings_, filePath);
}

Preferences::~Preferences() = default;

bool Preferences::contains(const QString& key) const {
    return settings_->contains(key);
}

QStringList Preferences::keys() const {
    return settings_->allKeys();
}

std::optional<QString> Preferences::getString(const QString& key) const {
    const QVariant v = settings_->value(key);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

std::optional<bool> Preferences::getBool(const QString& key) const {
    const QVariant v = settings_->value(key);
    if (v.typeId() != QMetaType::Bool)
        return std::nullopt;
    return v.toBool();
}

std::optional<qint64> Preferences::getInt(const QString& key) const {
    const QVariant v = settings_->value(key);
    if (!isInteger(v))
        return std::nullopt;
    return v.typeId() == QMetaType::Double ? static_cast<qint64>(v.toDouble()) : v.toLongLong();
}

std::optional<double> Preferences::getDouble(const QString& key) const {
    const QVariant v = settings_->value(key);
    if (v.typeId() != QMetaType::Double && !isInteger(v))
        return std::nullopt;
    return v.toDouble();
}

std::optional<QStringList> Preferences::getStringList(const QString& key) const {
    const QVariant v = settings_->value(key);
    if (v.typeId() != QMetaType::QStringList)
        return std::nullopt;
    return v.toStringList();
}

bool Preferences::write(const QString& key, const QVariant& value) {
    recover(settings_);
    settings_->setValue(key, value);
    return flush(*settings_);
}

bool Preferences::setString(const QString& key, const QString& value) {
    return write(key, value);
}
bool Preferences::setBool(const QString& key, bool value) {
    return write(key, value);
}
bool Preferences::setInt(const QString& key, qint64 value) {
    return write(key, value);
}
bool Preferences::setDouble(const QString& key, double value) {
    return write(key, value);
}
bool Preferences::setStringList(const QString& key, const QStringList& value) {
    return write(key, value);
}

bool Preferences::remove(const QString& key) {
    recover(settings_);
    settings_->remove(key);
    return flush(*settings_);
}

void Preferences::clear() {
    recover(settings_);
    settings_->clear();
    flush(*settings_);
}

} // namespace platform
