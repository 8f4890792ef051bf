#pragma once

// The stored form of the phone chart's drawings: one JSON document per user and symbol in the
// preference store, shared by every timeframe of the symbol.
//
// The document is an object of eleven member arrays, "hLines", "vLines", "trendLines", "boxes",
// "fibs", "rays", "channels", "ellipses", "textLabels", "arrows" and "eqChannels", always written
// in this order and each holding its list in creation order. Every object carries its x
// coordinates both as fractional candle indices and as the open times of those candles (null
// while it has none), so that it can be put back on the candles of its time whatever history is
// loaded. A rectangle's stroke width is not stored.

#include "screens/chart/chart_drawings.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace chart_screen {

// "chart_shapes_" + the text form of the user record's "id" ("guest" without a user or an id) +
// "_" + the symbol. Both parts keep every real id and instrument name as they are; anything the
// store would read as structure is percent-encoded. The session's logout removes every key with
// this prefix.
QString shapeKey(const std::optional<QJsonObject>& dbUser, const QString& symbol);

// Appends a number in the form Qt's JSON writer gives it (whole numbers up to 2^53 in full,
// others in the shorter of the exponent and positional forms of the fewest digits that read back
// the same, "null" for one that is not finite), without building a JSON value for it.
void appendJsonNumber(QByteArray& out, double value);

// The document of the eleven lists as they are, in compact UTF-8 JSON.
QByteArray drawingsDocument(const DrawingsState& drawings);

// Replaces the eleven lists by the objects of a stored document; the rest of the state is left
// alone. With candles, every x coordinate that has a time is placed at the index of that time;
// otherwise the stored index stands. Each object is read on its own: one that cannot be read
// (a required value missing or of the wrong type, a number that is not finite, a time beyond
// 64 bits), a Fibonacci level that cannot be read, or a member that is not an array is left out
// while everything else loads, and "[chart_screen] swallowed" is printed once. Returns false
// when anything was left out, a text that is not a JSON object included.
bool readDrawingsDocument(const QString& text, const QList<phone_chart::CandleX>& candles,
                          DrawingsState& drawings);

// The one owner of the stored drawings in the process. Every chart page of a symbol (the chart
// tab, a chart pushed from a trades card) reads and writes them here: each write bumps the key's
// revision and tells every other page at once, which reads the lists anew. A page writes only
// from the revision it last read, so it never puts back lists another page has since changed.
class DrawingsStore : public QObject {
    Q_OBJECT
public:
    static DrawingsStore& instance();

    struct Stored {
        std::optional<QString> text; // none: nothing stored, or a value that is not a text
        bool notText = false;        // a value is stored but is not a text
        quint64 revision = 0;
    };
    Stored read(const QString& key) const;
    quint64 revision(const QString& key) const { return revisions_.value(key); }

    enum class Write { written, stale, failed };
    // Stores `document` under `key` when `seen` is still its revision; `seen` then becomes the
    // new one. A stale page writes nothing and must read the lists again first.
    Write write(const QString& key, const QByteArray& document, quint64& seen,
                const QObject* writer);

signals:
    // The drawings under `key` were written by `writer`.
    void changed(const QString& key, const QObject* writer);

private:
    DrawingsStore() = default;
    QHash<QString, quint64> revisions_;
};

} // namespace chart_screen
