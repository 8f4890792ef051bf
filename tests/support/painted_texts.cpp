/*
 * Renders a widget tree onto a paint device that records runs of text instead of pixels, then
 * judges the records. paintedTexts drives the device, whose engine turns each text item into a
 * PaintedText in the root's coordinates; visualLines joins the runs into lines, and
 * paintedTextFaults uses both to check place, overlap and signs. The records hold plain widget
 * pointers, so use them only while the widgets live.
 */
#include "support/painted_texts.h"

#include "app/reading_direction.h"
#include "app/translations.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRegularExpression>
#include <QTextItem>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <map>

namespace testing {

namespace {

// Keeps the texts and nothing else: the shapes and pictures are not needed to read a page.
class RecordingEngine : public QPaintEngine {
public:
    // AllFeatures tells QPainter that nothing needs emulating, which is why drawTextItem works out
    // transform, clip and opacity from the painter itself.
    RecordingEngine(QWidget* root, QList<PaintedText>* out)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , root_(root)
        , out_(out) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
    }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        QPainter* painter = this->painter();
        if (!painter || item.text().trimmed().isEmpty())
            return;
        // A widget's own painter names the widget as its device even while its output is
        // redirected here. For another kind of device the widget stays null, and the place check
        // in paintedTextFaults skips the text.
        QWidget* widget = painter->device() && painter->device()->devType() == QInternal::Widget
                              ? static_cast<QWidget*>(painter->device())
                              : nullptr;
        // From the painter's own coordinates to the drawing widget's, then to the root's: how
        // the toolkit offsets a child's painting on the shared device is its own business.
        QTransform transform = painter->combinedTransform();
        if (widget)
            transform *= QTransform::fromTranslate(widget->mapTo(root_, QPoint()).x(),
                                                   widget->mapTo(root_, QPoint()).y());
        // The point handed in lies on the baseline, so the box starts one ascent above it: a
        // baseline at 20 with ascent 12 and descent 3 gives a box from 8 to 23.
        QRectF box = transform.mapRect(
            QRectF(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
        if (painter->hasClipping()) {
            // A painter that cuts its own texts short (an input scrolled, a list's far rows)
            // shows only what its clip lets through.
            const QRectF clip = transform.mapRect(painter->clipBoundingRect());
            box = box.intersected(clip);
            // With less than a pixel left in either direction the text cannot be read on the page,
            // so it is not recorded.
            if (box.width() < 1 || box.height() < 1)
                return;
        }
        PaintedText text;
        text.text = item.text();
        text.box = box;
        // Taken from the point and not from the box, whose edges the clip may have moved;
        // visualLines groups runs by it.
        text.baseline = transform.map(at).y();
        text.widget = widget;
        text.rightToLeft = item.renderFlags() & QTextItem::RightToLeft;
        text.color = painter->pen().color();
        // A pen of alpha 0.5 under an opacity of 0.5 is recorded with alpha 0.25, the strength it
        // has on the page.
        text.color.setAlphaF(text.color.alphaF() * painter->opacity());
        out_->append(text);
    }

private:
    QWidget* root_;
    QList<PaintedText>* out_;
};

class RecordingDevice : public QPaintDevice {
public:
    RecordingDevice(QWidget* root, QList<PaintedText>* out)
        : size_(root->size())
        , engine_(root, out) {}
    ~RecordingDevice() override = default;
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    // Describes a 96 dpi surface with a pixel ratio of 1, so recorded boxes are in the widgets'
    // own pixels. The millimetres follow from that: 384 px gives 101.6, cut to 101.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            return int(size_.width() * 25.4 / 96);
        case PdmHeightMM:
            return int(size_.height() * 25.4 / 96);
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        // The ratio as a fixed-point number; for a ratio of 1 that is the scale itself.
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSize size_;
    // Mutable because paintEngine() is const yet has to hand out a pointer through which the
    // painter changes the engine.
    mutable RecordingEngine engine_;
};

// Names the widget's class and the nearest object name at or above it, so a fault in an unnamed
// label can still be found, as in "QLabel in orderPanel".
QString describe(const QWidget* w) {
    if (!w)
        return QStringLiteral("?");
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (!p->objectName().isEmpty())
            return QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" in ") +
                   p->objectName();
    return QString::fromLatin1(w->metaObject()->className());
}

QString boxText(const QRectF& r) {
    return QStringLiteral("(%1,%2 %3x%4)")
        .arg(std::lround(r.x()))
        .arg(std::lround(r.y()))
        .arg(std::lround(r.width()))
        .arg(std::lround(r.height()));
}

// Walks up from the widget and stops before the root, so giving the root's own name exempts
// nothing. A null widget counts as not named.
bool named(const QWidget* widget, const QWidget* root, const QStringList& names) {
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget())
        if (names.contains(w->objectName()))
            return true;
    return false;
}

} // namespace

QList<PaintedText> paintedTexts(QWidget* root) {
    QList<PaintedText> texts;
    // The declaration order matters: the painter is destroyed first and ends its painting while
    // the device and its engine still exist.
    RecordingDevice device(root, &texts);
    // Painted as on the screen, where every painter starts in the application's direction.
    QPainter painter(&device);
    painter.setLayoutDirection(QGuiApplication::layoutDirection());
    root->render(&painter);
    return texts;
}

QStringList visualLines(const QList<PaintedText>& texts) {
    std::map<std::pair<const QWidget*, long>, QList<PaintedText>> lines;
    for (const PaintedText& t : texts)
        lines[{t.widget, std::lround(t.baseline)}].append(t);
    QStringList out;
    for (auto& [key, runs] : lines) {
        std::sort(runs.begin(), runs.end(), [](const PaintedText& a, const PaintedText& b) {
            return a.box.left() < b.box.left();
        });
        QString line;
        qreal end = -1e9;
        for (const PaintedText& run : runs) {
            QString shown = run.text;
            // The run is stored in reading order; reversed, it stands as the eye meets it from the
            // left, which the sign check depends on.
            if (run.rightToLeft)
                std::reverse(shown.begin(), shown.end());
            // A run starting at 53 after one that ended at 50 gets a space; one starting at 51 is
            // joined on, as parts of one word may be drawn separately.
            if (!line.isEmpty() && run.box.left() - end > 2)
                line += u' ';
            line += shown;
            end = run.box.right();
        }
        out.append(line);
    }
    return out;
}

QStringList paintedTextFaults(QWidget* root, const QStringList& byDesign) {
    const QList<PaintedText> texts = paintedTexts(root);
    QStringList faults;
    for (const PaintedText& t : texts) {
        if (!t.widget || named(t.widget, root, byDesign))
            continue;
        const QRectF own(QPointF(t.widget->mapTo(root, QPoint())), QSizeF(t.widget->size()));
        // Glyph boxes are the font's full height: a tight line may pass its box by a little.
        QRectF room = own.adjusted(-1.5, -3, 1.5, 3);
        if (t.widget->objectName() == QLatin1String("qt_scrollarea_viewport")) {
            // A list's rows scroll past its top and bottom, cut there as every list shows them.
            if (t.box.bottom() <= own.top() || t.box.top() >= own.bottom())
                continue;
            // Top and bottom are taken from the text itself, so a row partly in view is judged
            // only by its left and right edges.
            room.setTop(t.box.top());
            room.setBottom(t.box.bottom());
        }
        if (!room.contains(t.box))
            faults << QStringLiteral("\"%1\" %2 outside its %3 %4")
                          .arg(t.text, boxText(t.box), describe(t.widget), boxText(own));
    }
    for (qsizetype i = 0; i < texts.size(); ++i) {
        for (qsizetype j = i + 1; j < texts.size(); ++j) {
            const PaintedText& a = texts[i];
            const PaintedText& b = texts[j];
            // Only texts of the same widget are compared, since widgets may lie over each other.
            // The same text in the same box counts as one text drawn twice, not as an overlap.
            if (a.widget != b.widget || (a.text == b.text && a.box == b.box) ||
                named(a.widget, root, byDesign))
                continue;
            const QRectF both = a.box.intersected(b.box);
            // Both limits must be passed: two texts sharing 2 px across and 10 px down are a
            // fault, while stacked lines whose boxes share 2 px in height are not.
            if (both.width() > 1.5 && both.height() > 3)
                faults << QStringLiteral("\"%1\" %2 over \"%3\" %4 in %5")
                              .arg(a.text, boxText(a.box), b.text, boxText(b.box),
                                   describe(a.widget));
        }
    }
    // Finds a sign right after a digit, percent or dollar sign with no digit following: "1.55+"
    // matches, while "10-12" and "$-5" do not.
    static const QRegularExpression farSign(QStringLiteral("[0-9%$][+\\-\\x{2212}](?![0-9])"));
    for (const QString& line : visualLines(texts))
        if (line.contains(farSign))
            faults << QStringLiteral("sign apart from its amount: \"%1\"").arg(line);
    return faults;
}

bool readsRight(QWidget* root, const QStringList& byDesign) {
    const QStringList faults = paintedTextFaults(root, byDesign);
    // Printed through "%s" because a fault can hold percent signs of its own, as in "0.51%-".
    for (const QString& fault : faults)
        qWarning("%s", qPrintable(fault));
    return faults.isEmpty();
}

// For a test's data function; the values in each row follow the order of the columns, dark before
// arabic.
void themeRowsWithArabic() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("arabic");
    QTest::newRow("dark") << true << false;
    QTest::newRow("light") << false << false;
    QTest::newRow("arabic_dark") << true << true;
}

ArabicPages::ArabicPages() {
    // The terminal keeps labels and inputs to their reading side from its start; a page
    // pictured without that rule would show typed text far from its label.
    app::followReadingDirection();
    i18n::setLanguage(QStringLiteral("ar"));
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
}

// Sets fixed values instead of those found at construction, so the end of a nested ArabicPages
// also ends Arabic for the outer one.
ArabicPages::~ArabicPages() {
    i18n::setLanguage(QStringLiteral("en"));
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

} // namespace testing
