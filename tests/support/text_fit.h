#pragma once

// Finds texts that a rendered page cuts off: a label, button, check box or combo box whose text,
// measured with its own font (word wrap and line breaks counted), needs more room than the
// widget's box gives it. A widget that elides its text itself shows a shorter text, which then
// fits; rich text and pictures are not measured.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

#include <functional>

namespace testing {

namespace text_fit_detail {

inline QString describe(QWidget* w, QWidget* root) {
    QStringList path;
    for (QWidget* p = w; p && p != root; p = p->parentWidget()) {
        const QString name = p->objectName();
        if (!name.isEmpty()) {
            path.prepend(name);
            break; // the nearest named widget says enough
        }
        path.prepend(QString::fromLatin1(p->metaObject()->className()));
    }
    return path.join(u'/');
}

inline QString withoutMnemonic(QString text) {
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// The size `text` takes in `fm` when laid out in `room`; wrapped when `wrap`. A line's width is
// its advance, the measure that elision cuts a text to.
inline QSize needed(const QFontMetrics& fm, const QString& text, const QRect& room, bool wrap) {
    if (!wrap) {
        const QStringList lines = text.split(u'\n');
        int width = 0;
        for (const QString& line : lines)
            width = std::max(width, fm.horizontalAdvance(line));
        return QSize(width, fm.height() + fm.lineSpacing() * int(lines.size() - 1));
    }
    return fm
        .boundingRect(QRect(0, 0, std::max(1, room.width()), 1 << 20),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text)
        .size();
}

struct Measure {
    QString text;
    QRect room;
    bool wrap = false;
    bool checkHeight = true;
};

inline bool measure(QWidget* w, Measure& m) {
    if (auto* label = qobject_cast<QLabel*>(w)) {
        const bool rich =
            label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (rich || label->text().isEmpty())
            return false;
        m.text = label->text();
        const int margin = label->margin();
        m.room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        if (label->indent() > 0) {
            const Qt::Alignment a = label->alignment();
            if (a & (Qt::AlignLeft | Qt::AlignRight))
                m.room.setWidth(m.room.width() - label->indent());
        }
        m.wrap = label->wordWrap();
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (combo->isEditable() || combo->currentText().isEmpty())
            return false;
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = false;
        opt.frame = combo->hasFrame();
        opt.currentText = combo->currentText();
        m.text = opt.currentText;
        m.room = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                QStyle::SC_ComboBoxEditField, combo);
        if (!combo->itemIcon(combo->currentIndex()).isNull())
            m.room.setLeft(m.room.left() + combo->iconSize().width() + 4);
        m.checkHeight = false;
        return true;
    }
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (!button || button->text().isEmpty())
        return false;
    m.text = withoutMnemonic(button->text());
    m.checkHeight = false;
    const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = m.text;
    opt.icon = button->icon();
    opt.iconSize = button->iconSize();
    if (auto* push = qobject_cast<QPushButton*>(w)) {
        if (push->isFlat())
            opt.features |= QStyleOptionButton::Flat;
        m.room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, push);
        m.room.setWidth(m.room.width() - icon);
    } else if (qobject_cast<QCheckBox*>(w)) {
        m.room = w->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, w);
        m.room.setWidth(m.room.width() - icon);
    } else if (qobject_cast<QRadioButton*>(w)) {
        m.room = w->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, w);
        m.room.setWidth(m.room.width() - icon);
    } else if (auto* tool = qobject_cast<QToolButton*>(w)) {
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return false;
        const bool beside = tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
        m.room = tool->rect().adjusted(3, 0, -3, 0);
        if (beside)
            m.room.setWidth(m.room.width() - icon);
    } else {
        // A button that paints itself: its whole box is the most it can give the text.
        m.room = button->rect();
    }
    return true;
}

} // namespace text_fit_detail

// One line per text under `root` (itself included) that is cut off: where, the text, the room
// it needs and the room it has. Subtrees for which `leaveOut` answers true are not looked into.
inline QStringList clippedTexts(QWidget* root,
                                const std::function<bool(QWidget*)>& leaveOut = nullptr) {
    QStringList found;
    std::function<void(QWidget*)> visit = [&](QWidget* w) {
        if (leaveOut && leaveOut(w))
            return;
        if (w != root && !w->isVisibleTo(root))
            return;
        text_fit_detail::Measure m;
        if (text_fit_detail::measure(w, m)) {
            const QSize need = text_fit_detail::needed(w->fontMetrics(), m.text, m.room, m.wrap);
            // Wrapped text is cut when a word is longer than a line or the lines run out of room
            // (by more than the leading under the last line); a single line only when its box
            // is shorter than the line by more than a fifth, where letters lose their feet.
            const QFontMetrics fm = w->fontMetrics();
            const int slack = m.wrap ? fm.lineSpacing() / 2 : std::max(1, fm.height() / 5);
            const bool tooWide = need.width() > m.room.width();
            const bool tooTall = m.checkHeight && need.height() > m.room.height() + slack;
            if (tooWide || tooTall) {
                found << QStringLiteral("%1 \"%2\" needs %3x%4, has %5x%6")
                             .arg(text_fit_detail::describe(w, root), m.text)
                             .arg(need.width())
                             .arg(need.height())
                             .arg(m.room.width())
                             .arg(m.room.height());
            }
        }
        for (QObject* child : w->children()) {
            if (auto* cw = qobject_cast<QWidget*>(child); cw && !cw->isWindow())
                visit(cw);
        }
    };
    visit(root);
    return found;
}

// Leaves out every subtree whose root has one of `names` as its object name.
inline std::function<bool(QWidget*)> leavingOut(const QStringList& names) {
    return [names](QWidget* w) { return names.contains(w->objectName()); };
}

} // namespace testing
