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

#include "uicommon/CalBlock.h"
#include "uicommon/uicommon.h"
#include "state/dayoftext.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

namespace {
const QString kAny = QStringLiteral("Any");
const QString kNumeric = QStringLiteral("Numeric");
const QString kDate = QStringLiteral("Date");
const QString kPopupOnly = QStringLiteral("Popup Only");

// The date a date box holds, read as the page reads a typed date before it
// stores it (label::dayOfText in the user's order only, which the booking
// forms, the depreciation and the fines then read as the same day), also
// with a time of day after it. Invalid when the text is no date, so the
// calendar opens on this month for a text the page refuses.
QDate typedDate(const QString &text)
{
    if (const std::optional<QDate> day = label::dayOfText(text, label::DayOrder::UsersOnly))
        return *day;
    const QString t = text.trimmed();
    // A time of day after the date ("2025-03-15 14:30", "2025-03-15T14:30").
    static const QRegularExpression timed(
        QStringLiteral("^(.+?)[ T-]\\d{1,2}:\\d{2}(?::\\d{2})?(?:\\s*[AaPp]\\.?[Mm]\\.?)?$"));
    if (const QRegularExpressionMatch m = timed.match(t); m.hasMatch())
        return typedDate(m.captured(1));
    return {};
}

// The comma where the user's numbers are written with a decimal comma: in a
// numbers-only box "12,50" typed in Germany would otherwise become 1250.
bool isDecimalComma(QStringView key)
{
    return key == QLatin1String(",") && QLocale().decimalPoint() == QLatin1String(",");
}
bool isDecimalComma(QChar c) { return isDecimalComma(QStringView(&c, 1)); }

bool sameType(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Closes the date box's calendar pop-up when its month is put away: a click
// on the month's title hides the month, and the pop-up around it would stay
// on the screen as an empty frame holding the keyboard and the mouse.
class CloseWhenMonthHidden : public QObject {
public:
    CloseWhenMonthHidden(QWidget *month, QWidget *popup) : QObject(popup), m_popup(popup)
    {
        month->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // Only the month's own hiding: the pop-up closing hides it too.
        if (e->type() == QEvent::Hide && static_cast<QWidget *>(watched)->isHidden() && m_popup->isVisible())
            m_popup->close();
        return false;
    }

private:
    QWidget *m_popup;
};
} // namespace

LimitedField::LimitedField(QWidget *parent) : QLineEdit(parent) {}

bool LimitedField::keyAllowed(const QString &fieldType, const QString &key)
{
    // A pick-only field takes no typed text, but the keys that move on
    // (Return, Enter, Tab, Shift+Tab) go to the owner as from any field, so
    // Return walks past it.
    if (sameType(fieldType, kPopupOnly)) {
        using namespace uicommon::key;
        return key.size() == 1 && (key.at(0) == QChar(Return) || key.at(0) == QChar(Enter) ||
                                   key.at(0) == QChar(Tab) || key.at(0) == QChar(BackTab));
    }
    if (!sameType(fieldType, kNumeric))
        return true;
    if (key.isEmpty())
        return false;
    if (QString::compare(key, QLatin1String("0")) >= 0 && QString::compare(key, QLatin1String("9")) <= 0)
        return true;
    if (key == QLatin1String(".") || isDecimalComma(key))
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
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || isDecimalComma(c))
            out += c;
    return out;
}

void LimitedField::setFieldType(const QString &type)
{
    mfieldType = type;
    if (sameType(type, kAny) || sameType(type, kNumeric) || sameType(type, kDate)) {
        // A field made read-only by an earlier type becomes editable again, so
        // a personality loaded later can free it. A date is typed, or picked
        // from the calendar beside it.
        setEnabled(true);
        setReadOnly(false);
    } else if (sameType(type, kPopupOnly)) {
        setReadOnly(true);
    }
    showTypeButton();
}

void LimitedField::showTypeButton()
{
    const bool pick = sameType(mfieldType, kPopupOnly), date = sameType(mfieldType, kDate);
    if (!pick && !date) {
        delete m_typeButton;
        m_typeButton = nullptr;
        setToolTip(QString());
        return;
    }
    if (!m_typeButton) {
        m_typeButton = addAction(QIcon(), QLineEdit::TrailingPosition);
        connect(m_typeButton, &QAction::triggered, this, [this] {
            if (sameType(mfieldType, kPopupOnly))
                pickFromList(mapToGlobal(QPoint(0, height())));
            else if (sameType(mfieldType, kDate))
                pickFromCalendar();
        });
    }
    // The field says what it takes: a list to choose from, or a date.
    m_typeButton->setObjectName(pick ? QStringLiteral("pickButton") : QStringLiteral("calendarButton"));
    m_typeButton->setIcon(style()->standardIcon(pick ? QStyle::SP_ArrowDown : QStyle::SP_FileDialogDetailedView));
    m_typeButton->setToolTip(pick ? QStringLiteral("Choose from the list") : QStringLiteral("Choose a date"));
    setToolTip(pick ? QStringLiteral("Choose from the list (click, Space or Down)")
                    : QStringLiteral("Type a date or choose one from the calendar"));
}

bool LimitedField::pickRefused()
{
    bool refused = false;
    Q_EMIT PickAsked(&refused);
    return refused;
}

void LimitedField::pickFromList(const QPoint &at)
{
    if (pickRefused())
        return;
    QMenu menu;
    for (const QString &v : PopupValues)
        uicommon::addMenuRow(&menu, v);
    if (QAction *a = uicommon::runPopupMenu(&menu, at))
        setPicked(uicommon::menuRowText(a));
}

void LimitedField::pickFromCalendar()
{
    if (pickRefused())
        return;
    // The program's own month calendar, under the field, on the month of
    // the date the field holds (this month when it holds none).
    auto *popup = new QWidget(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("dateCalendar"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *cal = new CalBlock(popup);
    cal->setObjectName(QStringLiteral("dateCalendarMonth"));
    layout->addWidget(cal);
    QDate shown = typedDate(text());
    if (!shown.isValid())
        shown = QDate::currentDate();
    cal->setIddate(QDate(shown.year(), shown.month(), 1));
    // No date counts as picked before a day is clicked: the month reports a
    // click on a blank cell too, and the box would otherwise be given the
    // month's own start value (today) over the date it holds.
    cal->iddate2 = QDateTime();
    new CloseWhenMonthHidden(cal, popup);
    connect(cal, &CalBlock::DateMade, popup, [this, cal, popup] {
        if (!cal->iddate2.date().isValid())
            return;
        setPicked(QLocale::system().toString(cal->iddate2.date(), QLocale::ShortFormat));
        popup->close();
    });
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
}

void LimitedField::setPicked(const QString &value)
{
    setText(value);
    // Shown from its beginning: the box shows the part of its text around
    // the caret, which setText leaves at the end of a value too long for it.
    setCursorPosition(0);
    // A value picked is an edit of the record, as typing is.
    Q_EMIT Picked(value);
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
    // A pick-only field opens its list from the keyboard too.
    if (sameType(mfieldType, kPopupOnly) &&
        (e->key() == Qt::Key_Space || (e->key() == Qt::Key_Down && e->modifiers() == Qt::NoModifier))) {
        pickFromList(mapToGlobal(QPoint(0, height())));
        e->accept();
        return;
    }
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
        pickFromList(e->globalPosition().toPoint());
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
