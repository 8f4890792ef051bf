#pragma once

// Finding and showing widgets in the suites that drive pages and dialogs offscreen.

#include <QColor>
#include <QList>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class Navigator;

namespace testing {

// Types `text` into `widget` key by key, without Enter, as a keyboard of any language does:
// QTest::keyClicks for the Latin-1 characters, and for the others (Arabic-Indic digits, the
// Arabic decimal separator, ...), which it cannot send, a key press and release carrying the
// character.
void typeText(QWidget* widget, const QString& text);

// The descendant of `root` named `name`; warns when there is none.
template <class T> T* child(QWidget* root, const QString& name) {
    T* found = root->findChild<T*>(name);
    if (!found)
        qWarning("no child %s", qPrintable(name));
    return found;
}

// Whether the window shows `widget` as a fresh paint of it would: a widget that repaints only
// what changed must leave nothing stale behind.
bool showsAsFreshPaint(QWidget* widget);

// The regions a widget is asked to paint from its making on.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* widget);
    QList<QRegion> regions;
    // All of them together.
    QRegion painted() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The texts of the labels under `root` that show with it; empty ones left out.
QStringList visibleTexts(QWidget* root);

// Saves a picture of `root` at `path` once the animations under it that end (slides, reveals;
// not spinners) have come to rest; false when one never does or the file cannot be written.
bool saveWhenSettled(QWidget* root, const QString& path);

// Where the gallery picture `file` goes: $BRENVOX_GALLERY_DIR (set by CTest to the build
// folder's gallery/) or a temporary folder.
QString galleryPath(const QString& file);

// The picture suites' rows: one column `dark`, rows "dark" and "light".
void themeRows();
void applyTheme(bool dark);

// Finishes the sheets and dialogs open over `window`; false when one stays.
bool closeOverlays(QWidget* window);

// Whether `widget` shows and is what its window shows at its centre: on top, not under a sheet.
bool isOnTop(QWidget* widget);

// The check's message under the input `field` of a phone page; empty when none shows.
QString inputMessage(QWidget* page, const QString& field);

// A navigator of `size` on screen and exposed, its first page `home` (an empty page when none).
std::unique_ptr<Navigator> showNavigator(QSize size, QWidget* home = nullptr);

// A top-level window of `size` on screen with an empty screen widget filling it, as a chart
// window holds its screen: the chart's menus and dialogs open over it.
struct ScreenWindow {
    QWidget window;
    QWidget* screen;

    explicit ScreenWindow(QSize size, std::optional<QColor> background = std::nullopt);
};

} // namespace testing
