#include "platform/preferences.h"

#include <QDir>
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
        QDir().mkpath(dir);
        store = std::make_unique<Preferences>(dir + QStringLiteral("/preferences.json"));
    }
    return *store;
}

void Preferences::resetInstance() {
    processStore().reset();
}

Preferences::Preferences(const QString& filePath)
    : settings_(std::make_unique<QSettings>(filePath, jsonFormat())) {
    settings_->setFallbacksEnabled(false);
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
    settings_->setValue(key, value);
    settings_->sync();
    return settings_->status() == QSettings::NoError;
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
    settings_->remove(key);
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

void Preferences::clear() {
    settings_->clear();
    settings_->sync();
}

} // namespace platform
