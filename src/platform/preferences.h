#pragma once

// The key-value preference store: preferences.json in the configuration folder, read and written
// through QSettings with a JSON format so that booleans, numbers, texts and text lists keep their
// types. Reads are synchronous; a write is flushed at once and reports whether it reached disk.

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace platform {

// The folder of the program's own files: ~/.config/Brenvox on Linux, Qt's configuration
// location elsewhere. Under QStandardPaths' test mode it moves with it.
QString configDir();

class Preferences {
public:
    // The store in the configuration folder (created on first use).
    static Preferences& instance();
    // A store on another file (tests).
    explicit Preferences(const QString& filePath);
    ~Preferences();

    bool contains(const QString& key) const;
    QStringList keys() const;

    // Each getter answers nothing when the key is absent or holds another type.
    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;

    // Each setter returns false when the store could not be written.
    bool setString(const QString& key, const QString& value);
    bool setBool(const QString& key, bool value);
    bool setInt(const QString& key, qint64 value);
    bool setDouble(const QString& key, double value);
    bool setStringList(const QString& key, const QStringList& value);
    bool remove(const QString& key);

    // Drops every key (tests).
    void clear();

    // Re-creates the process store (tests switch the configuration folder between cases).
    static void resetInstance();

private:
    bool write(const QString& key, const QVariant& value);
    std::unique_ptr<QSettings> settings_;
};

} // namespace platform
