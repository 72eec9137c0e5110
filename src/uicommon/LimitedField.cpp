#include "uicommon/LimitedField.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include "uicommon/uicommon.h"

namespace {
const QString kAny = QStringLiteral("Any");
const QString kNumeric = QStringLiteral("Numeric");
const QString kDate = QStringLiteral("Date");
const QString kPopupOnly = QStringLiteral("Popup Only");

bool sameType(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

LimitedField::LimitedField(QWidget *parent) : QLineEdit(parent) {}

bool LimitedField::keyAllowed(const QString &fieldType, const QString &key)
{
    if (sameType(fieldType, kPopupOnly))
        return false;
    if (!sameType(fieldType, kNumeric))
        return true;
    if (key.isEmpty())
        return false;
    if (QString::compare(key, QLatin1String("0")) >= 0 && QString::compare(key, QLatin1String("9")) <= 0)
        return true;
    if (key == QLatin1String("."))
        return true;
    if (key.size() != 1)
        return false;
    using namespace uicommon::key;
    switch (key.at(0).unicode()) {
    case Backspace: case End: case Home: case Delete: case Left: case Right: case Tab: case BackTab: return true;
    default: return false;
    }
}

QString LimitedField::pasteFilter(const QString &fieldType, const QString &text)
{
    if (sameType(fieldType, kPopupOnly))
        return {};
    if (!sameType(fieldType, kNumeric))
        return text;
    QString out;
    for (const QChar c : text)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'))
            out += c;
    return out;
}

void LimitedField::setFieldType(const QString &type)
{
    mfieldType = type;
    if (sameType(type, kAny) || sameType(type, kNumeric)) {
        // A field made read-only by an earlier type becomes editable again, so
        // a personality loaded later can free it.
        setEnabled(true);
        setReadOnly(false);
    } else if (sameType(type, kDate) || sameType(type, kPopupOnly)) {
        setReadOnly(true);
    }
}

void LimitedField::keyPressEvent(QKeyEvent *e)
{
    // The standard editing shortcuts are menu commands, not typed keys; a
    // paste keeps only what the type lets in.
    if (uicommon::isEditShortcut(e)) {
        if (e->matches(QKeySequence::Paste)) {
            if (!isReadOnly())
                pasteFiltered();
            e->accept();
            return;
        }
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QString key = uicommon::keyString(e);
    if (key.isEmpty()) {
        // A modifier on its own or a key that types nothing: not a key press
        // for the owner or the filter.
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (!keyAllowed(mfieldType, key)) {
        e->accept(); // swallowed: reported as handled, the field does not change
        return;
    }
    bool handled = false;
    Q_EMIT KeyDown(key, &handled);
    if (handled) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void LimitedField::mousePressEvent(QMouseEvent *e)
{
    if (sameType(mfieldType, kPopupOnly)) {
        QMenu menu;
        for (const QString &v : PopupValues)
            uicommon::addMenuRow(&menu, v);
        if (QAction *a = uicommon::runPopupMenu(&menu, e->globalPosition().toPoint()))
            setText(uicommon::menuRowText(a));
        e->accept();
        return;
    }
    bool handled = false;
    const QPoint p = e->position().toPoint();
    Q_EMIT MouseDown(p.x(), p.y(), &handled);
    if (handled) {
        e->accept();
        return;
    }
    QLineEdit::mousePressEvent(e);
}

void LimitedField::pasteFiltered()
{
    const QString text = pasteFilter(mfieldType, QGuiApplication::clipboard()->text());
    if (!text.isEmpty())
        insert(text);
}

void LimitedField::contextMenuEvent(QContextMenuEvent *e)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    // Route the menu's paste through the type's filter.
    for (QAction *a : menu->actions()) {
        if (a->objectName() == QLatin1String("edit-paste")) {
            a->disconnect();
            connect(a, &QAction::triggered, this, [this] { pasteFiltered(); });
        }
    }
    uicommon::runPopupMenu(menu.get(), e->globalPos());
}

bool LimitedField::refusesDropped(const QMimeData *data) const
{
    return sameType(mfieldType, kNumeric) && data->hasText() && pasteFilter(mfieldType, data->text()) != data->text();
}

void LimitedField::dragEnterEvent(QDragEnterEvent *e)
{
    if (refusesDropped(e->mimeData()))
        e->ignore();
    else
        QLineEdit::dragEnterEvent(e);
}

void LimitedField::dropEvent(QDropEvent *e)
{
    if (refusesDropped(e->mimeData()))
        e->ignore();
    else
        QLineEdit::dropEvent(e);
}
