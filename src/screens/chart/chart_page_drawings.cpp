// The chart page's drawings kept per symbol: saved before the symbol changes, loaded with the new
// one, and loaded again when another page wrote the same symbol's drawings.

#include "screens/chart/chart_screen.h"

#include "providers/auth_provider.h"
#include "screens/chart/chart_drawings_store.h"

using namespace chart_screen;

// Synchronous, so that the times, the document and the key all belong to the symbol the
// drawings are shown on: nothing can switch the symbol or the lists halfway.
QCoro::Task<> ChartScreen::saveShapesForSymbol() {
    drawings_.setTimesFromIndices(candles_.candles);
    const QString key = currentShapesKey();
    auto& store = chart_screen::DrawingsStore::instance();
    // Lists read under another key belong to another user: a page still open when the session
    // changed must not put them under the new user's key. It reads that user's lists instead.
    if (!shapesKey_.isEmpty() && key != shapesKey_) {
        loadShapesForSymbol();
        co_return;
    }
    quint64 seen = shapesKey_.isEmpty() ? store.revision(key) : shapesRevision_;
    switch (store.write(key, chart_screen::drawingsDocument(drawings_), seen, this)) {
    case chart_screen::DrawingsStore::Write::written:
        shapesKey_ = key;
        shapesRevision_ = seen;
        break;
    case chart_screen::DrawingsStore::Write::stale:
        // Another page of the symbol changed the drawings since these lists were read: writing
        // them would drop its change. Its lists are shown instead.
        qWarning().noquote() << "[chart_screen] drawings changed elsewhere, read again";
        loadShapesForSymbol();
        break;
    case chart_screen::DrawingsStore::Write::failed:
        qWarning().noquote() << "[chart_screen] drawings not saved under" << key;
        break;
    }
    co_return;
}

QString ChartScreen::currentShapesKey() const {
    return chart_screen::shapeKey(state::ProviderScope::current().read(authProvider).dbUser,
                                  symbol_);
}

void ChartScreen::loadShapesForSymbol() {
    drawings_.clearObjects();
    drawings_.selected.reset();
    drawings_.selectedId.reset();
    const QString key = currentShapesKey();
    const chart_screen::DrawingsStore::Stored stored =
        chart_screen::DrawingsStore::instance().read(key);
    shapesKey_ = key;
    shapesRevision_ = stored.revision;
    if (stored.notText) {
        // A value that is not a text: nothing to show, said once on the console.
        qWarning().noquote() << "[chart_screen] swallowed";
        rebuild();
        return;
    }
    if (!stored.text || stored.text->isEmpty()) {
        rebuild();
        return;
    }
    chart_screen::readDrawingsDocument(*stored.text, candles_.candles, drawings_);
    rebuild();
}

void ChartScreen::onShapesWritten(const QString& key, const QObject* writer) {
    if (writer == this || key != shapesKey_)
        return;
    // A drag under way here would write its lists back over the other page's change.
    gesture_ = {};
    loadShapesForSymbol();
}
