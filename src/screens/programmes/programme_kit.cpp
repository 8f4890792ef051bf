#include "screens/programmes/programme_kit.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "widgets/spinner.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace programme_kit {

QLabel* textLabel(const QString& content, int px, QFont::Weight weight, const QColor& colour,
                  qreal spacing, QWidget* parent) {
    auto* l = new QLabel(content, parent);
    l->setTextFormat(Qt::PlainText);
    const bool latin =
        std::all_of(content.begin(), content.end(), [](QChar ch) { return ch.unicode() < 0x250; });
    l->setFont(AppTheme::font(px, weight, latin ? spacing : 0));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

// ---------------------------------------------------------------------------------------------
// Line icons

LineIcon::LineIcon(int size, QColor colour, qreal penWidth, QWidget* parent)
    : QWidget(parent)
    , colour_(std::move(colour))
    , penWidth_(penWidth) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(width() / 24.0, height() / 24.0);
    p.setPen(QPen(colour_, penWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    drawGlyph(p);
}

void drawPeople(QPainter& p) {
    p.drawEllipse(QPointF(9, 8), 3.5, 3.5);
    p.drawArc(QRectF(3, 14, 12, 10), 0, 180 * 16);
    p.drawEllipse(QPointF(17, 9), 2.5, 2.5);
    p.drawArc(QRectF(14, 15, 8, 8), 0, 180 * 16);
}

// ---------------------------------------------------------------------------------------------
// Wrapping row

WrapRow::WrapRow(const QList<QWidget*>& chips, bool followsDirection)
    : chips_(chips)
    , followsDirection_(followsDirection) {
    for (QWidget* c : chips)
        c->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize WrapRow::sizeHint() const {
    return {300, heightForWidth(300)};
}

QSize WrapRow::minimumSizeHint() const {
    return {0, heightForWidth(width() > 0 ? width() : 300)};
}

void WrapRow::resizeEvent(QResizeEvent*) {
    place(width(), true);
    updateGeometry();
}

int WrapRow::place(int width, bool apply) const {
    const bool rtl = followsDirection_ && layoutDirection() == Qt::RightToLeft;
    int x = 0, y = 0, lineHeight = 0;
    for (QWidget* c : chips_) {
        const QSize s = c->sizeHint();
        if (x > 0 && x + s.width() > width) {
            x = 0;
            y += lineHeight + 6;
            lineHeight = 0;
        }
        if (apply)
            c->setGeometry(QRect(QPoint(rtl ? width - x - s.width() : x, y), s));
        x += s.width() + 6;
        lineHeight = std::max(lineHeight, s.height());
    }
    return y + lineHeight;
}

// ---------------------------------------------------------------------------------------------

QWidget* centredSpinner(const QString& spinnerName) {
    auto* page = new QWidget();
    auto* col = new QVBoxLayout(page);
    auto* spinner = new Spinner(32, 3);
    spinner->setObjectName(spinnerName);
    spinner->setColor(AppColors::current().accent);
    col->addStretch(1);
    col->addWidget(spinner, 0, Qt::AlignHCenter);
    col->addStretch(1);
    return page;
}

} // namespace programme_kit
