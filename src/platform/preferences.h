#pragma once

// The key-value preference store: preferences.json in the configuration folder, a JSON object
// whose booleans, numbers, texts and text lists keep their types. Reads answer from memory; every
// write replaces the file at once (a new copy synced to disk, then renamed over the old one) and
// reports whether it got there. A file that another program changed since it was last read is
// read again before a write, so that the write adds its own change to that file's content.

#include <QByteArray>
#include <QMap>
#include <QSet>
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
    // What identifies one version of the file on disk (its identity, size and change time).
    struct FileStamp {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };

    struct Entry {
        QVariant value;
        // The value's JSON text, made on the first write that needs it.
        QByteArray encoded;
    };

    static FileStamp stampOf(const QString& path);
    // `value` nothing removes the key.
    bool write(const QString& key, std::optional<QVariant> value);
    // Takes in what another writer put into the file since it was last read or written; false
    // when the file is there but cannot be read (it is then left alone).
    bool refresh();
    bool commit();
    QByteArray document();

    QString path_;
    QMap<QString, Entry> entries_;
    // Keys changed in memory whose change has not reached the file yet.
    QSet<QString> unsaved_;
    // The file as this store last read or wrote it; nothing while it could not be read.
    std::optional<FileStamp> stamp_;
};

} // namespace platform
