#include "platform/preferences.h"

#include "services/json_util.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#endif

namespace platform {

// The helpers live in a namespace of their own rather than an unnamed one: in a unity batch every
// unnamed namespace is the same, and these names must not meet another file's.
namespace preference_file {

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;

// What a read of the file gives.
struct Content {
    enum Outcome { read, unreadable, unopenable } outcome = read;
    QMap<QString, QVariant> values;
    QString error;
};

// Keys are stored flat: "a/b" is one key, not a group.
Content readFile(const QString& path) {
    Content content;
    const QFileInfo info(path);
    if (!info.exists())
        return content;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        content.outcome = Content::unopenable;
        return content;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.trimmed().isEmpty())
        return content;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        content.outcome = Content::unreadable;
        content.error = error.errorString();
        return content;
    }
    const QJsonObject obj = doc.object();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const QJsonValue v = it.value();
        if (v.isArray()) {
            QStringList list;
            for (const auto& item : v.toArray())
                list << item.toString();
            content.values.insert(it.key(), list);
        } else {
            content.values.insert(it.key(), v.toVariant());
        }
    }
    return content;
}

// A value as it stands in the file. Texts, the bulk of the store, are escaped in one pass.
QByteArray jsonOf(const QVariant& v) {
    QByteArray out;
    switch (v.typeId()) {
    case QMetaType::QString:
        json::appendString(out, v.toString());
        break;
    case QMetaType::Bool:
        out = v.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        json::appendInteger(out, v.toLongLong());
        break;
    case QMetaType::QStringList: {
        out += '[';
        const QStringList list = v.toStringList();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i > 0)
                out += ", ";
            json::appendString(out, list[i]);
        }
        out += ']';
        break;
    }
    default:
        // Numbers that are not whole and whatever an older file held (objects, null).
        out = json::encodeValue(QJsonValue::fromVariant(v));
        break;
    }
    return out;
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

// The file is created here rather than by the first write, so that it is the user's alone from
// the start (it may hold an old copy of the session).
void prepare(const QString& path) {
    const QFileInfo info(path);
    QFile file(path);
    if (!info.exists())
        (void)file.open(QIODevice::WriteOnly, ownerOnly);
    else if (info.isFile() && (info.permissions() & (QFile::ReadGroup | QFile::ReadOther |
                                                     QFile::WriteGroup | QFile::WriteOther)))
        (void)file.setPermissions(ownerOnly);
}

// A file whose content cannot be read is set aside as "preferences.json.bad" (for whoever wants
// to recover it by hand) and a new one begins.
void setAside(const QString& path, const QString& error) {
    qWarning().noquote() << "[preferences] unreadable store ignored:" << error;
    const QString bad = path + QStringLiteral(".bad");
    QFile::remove(bad);
    if (!QFile::rename(path, bad) && QFile::copy(path, bad))
        QFile::remove(path);
    (void)QFile::setPermissions(bad, ownerOnly);
    qWarning().noquote() << "[preferences] unreadable store kept as" << QFileInfo(bad).fileName();
}

std::unique_ptr<Preferences>& processStore() {
    static std::unique_ptr<Preferences> store;
    return store;
}

} // namespace preference_file

QString configDir() {
#if defined(Q_OS_LINUX)
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Brenvox");
#else
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
#endif
}

Preferences& Preferences::instance() {
    auto& store = preference_file::processStore();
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
    preference_file::processStore().reset();
}

Preferences::Preferences(const QString& filePath)
    : path_(filePath) {
    preference_file::prepare(path_);
    preference_file::Content content = preference_file::readFile(path_);
    if (content.outcome == preference_file::Content::unreadable) {
        preference_file::setAside(path_, content.error);
        preference_file::prepare(path_);
    } else if (content.outcome == preference_file::Content::unopenable) {
        // Left where it is; every write fails until it can be read.
        return;
    }
    for (auto it = content.values.cbegin(); it != content.values.cend(); ++it)
        entries_.insert(it.key(), Entry{it.value(), {}});
    stamp_ = stampOf(path_);
}

Preferences::~Preferences() = default;

Preferences::FileStamp Preferences::stampOf(const QString& path) {
    FileStamp stamp;
#ifdef Q_OS_LINUX
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = static_cast<quint64>(st.st_dev);
    stamp.inode = static_cast<quint64>(st.st_ino);
    stamp.size = static_cast<qint64>(st.st_size);
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
#else
    const QFileInfo info(path);
    if (!info.exists())
        return stamp;
    stamp.exists = true;
    stamp.size = info.size();
    stamp.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
#endif
    return stamp;
}

bool Preferences::contains(const QString& key) const {
    return entries_.contains(key);
}

QStringList Preferences::keys() const {
    return entries_.keys();
}

std::optional<QString> Preferences::getString(const QString& key) const {
    const QVariant v = entries_.value(key).value;
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

std::optional<bool> Preferences::getBool(const QString& key) const {
    const QVariant v = entries_.value(key).value;
    if (v.typeId() != QMetaType::Bool)
        return std::nullopt;
    return v.toBool();
}

std::optional<qint64> Preferences::getInt(const QString& key) const {
    const QVariant v = entries_.value(key).value;
    if (!preference_file::isInteger(v))
        return std::nullopt;
    return v.typeId() == QMetaType::Double ? static_cast<qint64>(v.toDouble()) : v.toLongLong();
}

std::optional<double> Preferences::getDouble(const QString& key) const {
    const QVariant v = entries_.value(key).value;
    if (v.typeId() != QMetaType::Double && !preference_file::isInteger(v))
        return std::nullopt;
    return v.toDouble();
}

std::optional<QStringList> Preferences::getStringList(const QString& key) const {
    const QVariant v = entries_.value(key).value;
    if (v.typeId() != QMetaType::QStringList)
        return std::nullopt;
    return v.toStringList();
}

// The change stays in memory even when the file cannot be written, so that reads answer as
// before; the next write that gets through carries it along.
bool Preferences::write(const QString& key, std::optional<QVariant> value) {
    if (value)
        entries_.insert(key, Entry{std::move(*value), {}});
    else
        entries_.remove(key);
    unsaved_.insert(key);
    return refresh() && commit();
}

bool Preferences::refresh() {
    const FileStamp now = stampOf(path_);
    // A file that is gone is written anew from memory.
    if (!now.exists || now == stamp_)
        return true;
    preference_file::Content content = preference_file::readFile(path_);
    switch (content.outcome) {
    case preference_file::Content::unopenable:
        return false;
    case preference_file::Content::unreadable:
        preference_file::setAside(path_, content.error);
        return true;
    case preference_file::Content::read:
        break;
    }
    QMap<QString, Entry> merged;
    for (auto it = content.values.cbegin(); it != content.values.cend(); ++it)
        merged.insert(it.key(), Entry{it.value(), {}});
    for (const QString& key : std::as_const(unsaved_)) {
        const auto mine = entries_.constFind(key);
        if (mine == entries_.cend())
            merged.remove(key);
        else
            merged.insert(key, *mine);
    }
    entries_ = std::move(merged);
    return true;
}

QByteArray Preferences::document() {
    qsizetype size = 4;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->encoded.isNull())
            it->encoded = preference_file::jsonOf(it->value);
        size += it.key().size() * 3 + it->encoded.size() + 12;
    }
    QByteArray out;
    out.reserve(size);
    out += '{';
    for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) {
        out += it == entries_.cbegin() ? "\n    " : ",\n    ";
        json::appendString(out, it.key());
        out += ": ";
        out += it->encoded;
    }
    out += "\n}\n";
    return out;
}

// A new copy is synced to disk and then renamed over the old file, so that the file on disk is
// always a whole version, the old or the new, whatever happens during the write.
bool Preferences::commit() {
    const QByteArray bytes = document();
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    (void)file.setPermissions(preference_file::ownerOnly);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return false;
    unsaved_.clear();
    stamp_ = stampOf(path_);
    return true;
}

bool Preferences::setString(const QString& key, const QString& value) {
    return write(key, QVariant(value));
}
bool Preferences::setBool(const QString& key, bool value) {
    return write(key, QVariant(value));
}
bool Preferences::setInt(const QString& key, qint64 value) {
    return write(key, QVariant(value));
}
bool Preferences::setDouble(const QString& key, double value) {
    return write(key, QVariant(value));
}
bool Preferences::setStringList(const QString& key, const QStringList& value) {
    return write(key, QVariant(value));
}

bool Preferences::remove(const QString& key) {
    return write(key, std::nullopt);
}

void Preferences::clear() {
    for (auto it = entries_.cbegin(); it != entries_.cend(); ++it)
        unsaved_.insert(it.key());
    entries_.clear();
    (void)(refresh() && commit());
}

} // namespace platform
