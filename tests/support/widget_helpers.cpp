/*
 * Drives widgets for the test suites and reads back what they show: it sends keys, collects label
 * texts, compares or saves pictures and puts windows on screen. The helpers that show a window
 * also wait for its exposure, so that a later grab or hit test meets a window already on screen.
 * Pictures for the gallery are taken only after finite animations have stopped. Open overlays are
 * found through the window's child tree, and closing them is done once that search comes back
 * empty.
 */
#include "support/widget_helpers.h"

#include "app/app_theme.h"
#include "app/navigator.h"
#include "support/test_support.h"
#include "widgets/modal_overlay.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QVariantAnimation>

namespace testing {

// Compares the screen's pixels at the widget's place in its window with a new rendering by grab().
// Both are turned into RGB32 first, because QImage's comparison should see colours and not
// differences in pixel format.
bool showsAsFreshPaint(QWidget* widget) {
    const QRect area(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    const QImage shown =
        QGuiApplication::primaryScreen()
            ->grabWindow(widget->window()->winId(), area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    const QImage fresh = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return shown == fresh;
}

PaintLog::PaintLog(QWidget* widget) {
    widget->installEventFilter(this);
}

QRegion PaintLog::painted() const {
    QRegion all;
    for (const QRegion& r : regions)
        all += r;
    return all;
}

// Returns false so that the widget still receives the event and paints; only the region is kept,
// as the event itself does not outlive its delivery.
bool PaintLog::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Paint)
        regions << static_cast<QPaintEvent*>(event)->region();
    return false;
}

void typeText(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        if (ch.unicode() < 256)
            QTest::keyClicks(widget, QString(ch));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

QStringList visibleTexts(QWidget* root) {
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        // Asks for visibility relative to `root`, so a label counts even while `root` itself is
        // not shown.
        if (label->isVisibleTo(root) && !label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

bool saveWhenSettled(QWidget* root, const QString& path) {
    drainEvents(5);
    for (QVariantAnimation* animation : root->findChildren<QVariantAnimation*>()) {
        // A loop count of -1 means the animation runs for ever, and waiting for it would only use
        // up the timeout.
        if (animation->loopCount() == -1)
            continue;
        // The wait runs the event loop, in which an animation may be deleted; the pointer then
        // turns null and counts as at rest.
        QPointer<QVariantAnimation> watched(animation);
        if (!QTest::qWaitFor(
                [&watched] { return !watched || watched->state() == QAbstractAnimation::Stopped; }))
            return false;
    }
    drainEvents(5);
    const QImage image = root->grab().toImage();
    return !image.isNull() && image.save(path);
}

QString galleryPath(const QString& file) {
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    QDir().mkpath(dir);
    return QDir(dir).filePath(file);
}

void themeRows() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

void applyTheme(bool dark) {
    AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
}

bool closeOverlays(QWidget* window) {
    for (auto* open : window->findChildren<ui_kit::ModalOverlay*>())
        open->finish();
    return QTest::qWaitFor(
        [window] { return window->findChildren<ui_kit::ModalOverlay*>().isEmpty(); });
}

QString inputMessage(QWidget* page, const QString& field) {
    auto* label = child<QWidget>(page, field)->findChild<QLabel*>("inputMessage");
    return label && label->isVisibleTo(page) ? label->text() : QString();
}

std::unique_ptr<Navigator> showNavigator(QSize size, QWidget* home) {
    auto navigator = std::make_unique<Navigator>(home ? home : new QWidget);
    navigator->resize(size);
    navigator->show();
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(navigator.get());
    return navigator;
}

ScreenWindow::ScreenWindow(QSize size, std::optional<QColor> background) {
    window.resize(size);
    if (background) {
        QPalette palette;
        palette.setColor(QPalette::Window, *background);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
    }
    screen = new QWidget(&window);
    screen->setGeometry(window.rect());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

bool isOnTop(QWidget* widget) {
    if (!widget || !widget->isVisible())
        return false;
    QWidget* top = widget->window();
    // The centre goes through global coordinates into those of the window, which childAt()
    // expects. It returns the deepest child there, so a label inside `widget` counts as `widget`
    // itself.
    QWidget* hit = top->childAt(top->mapFromGlobal(widget->mapToGlobal(widget->rect().center())));
    return hit && (hit == widget || widget->isAncestorOf(hit));
}

} // namespace testing
