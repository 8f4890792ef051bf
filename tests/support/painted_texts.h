#pragma once

// Reads a page as it is painted, text by text: every run of text any painter under a widget
// draws, with the box it takes on the page and the widget that drew it. The pictures of a
// right-to-left page are checked with it: each text inside the widget that drew it, no text
// over another of the same widget, and a sign beside its own amount, not at its far end.

#include <QColor>
#include <QLayout>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace testing {

struct PaintedText {
    QString text; // in reading order
    QRectF box;   // in the root widget's coordinates
    qreal baseline = 0;
    QWidget* widget = nullptr;
    bool rightToLeft = false; // the run is laid out right to left
    QColor color;             // the pen's, its alpha scaled by the painter's opacity
};

// Paints `root` and all it shows and returns the texts drawn, in painting order.
QList<PaintedText> paintedTexts(QWidget* root);

// The lines of `texts` as they read on the page: one entry per widget and baseline, the runs
// from the left to the right, a gap wider than a space written as one.
QStringList visualLines(const QList<PaintedText>& texts);

// What is wrong with how the texts under `root` are painted, one line per fault: a text out of
// the widget that drew it, two texts of one widget over each other, a sign painted on the far
// side of its amount ("$1.55+", "0.51%-"). Empty when the page reads right. The place and
// overlap checks leave out the widgets named in `byDesign` and what they hold: a strip that
// scrolls its texts past its edges, a badge of two overlapping flags.
QStringList paintedTextFaults(QWidget* root, const QStringList& byDesign = {});

// Whether the page under `root` reads right (paintedTextFaults finds nothing); the faults are
// written to the test log.
bool readsRight(QWidget* root, const QStringList& byDesign = {});

// The picture suites' rows with Arabic: columns `dark` and `arabic`, rows "dark", "light" and
// "arabic_dark".
void themeRowsWithArabic();

// Arabic with the page direction set for the whole application, as the running terminal sets
// it when its language turns to Arabic; English and left to right again when it goes.
class ArabicPages {
public:
    ArabicPages();
    ~ArabicPages();
    ArabicPages(const ArabicPages&) = delete;
    ArabicPages& operator=(const ArabicPages&) = delete;
};

} // namespace testing
