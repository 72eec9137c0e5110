#include "uicommon/uicommon.h"

#include <QAction>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QWidget>

namespace uicommon {

QFont font(const QString &name, double size, bool bold)
{
    QFont f;
    // The design's system face is narrower than the desktop's general font:
    // captions sized for it ("Reports/Labels" beside a pop-up arrow in 95
    // pixels) clip in that font, so "System" takes the narrow sans face,
    // fully hinted so that its thin stems stay crisp at small sizes.
    if (name.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0 || name.isEmpty()) {
        f = QFont(QStringLiteral("Liberation Sans Narrow"));
        f.setHintingPreference(QFont::PreferFullHinting);
    }
    else if (name.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0
             || name.compare(QLatin1String("Helvetica"), Qt::CaseInsensitive) == 0
             || name.compare(QLatin1String("Helvetica Neue"), Qt::CaseInsensitive) == 0)
        f = QFont(QStringLiteral("Liberation Sans"));
    // Geneva, the Mac's small sans face, is not installed here: named as
    // the face fontconfig serves it with, so that the font database does
    // not search the fallbacks for a family it lacks, once for each style.
    else if (name.compare(QLatin1String("Geneva"), Qt::CaseInsensitive) == 0)
        f = QFont(QStringLiteral("DejaVu Sans"));
    else
        f = QFont(name);
    f.setPixelSize(qMax(1, qRound(size)));
    f.setBold(bold);
    return f;
}

QColor colorFromInt(quint32 value)
{
    const int transparency = int((value >> 24) & 0xFF);
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF), 255 - transparency);
}

quint32 colorToInt(const QColor &c)
{
    const quint32 transparency = quint32(255 - c.alpha());
    return (transparency << 24) | (quint32(c.red()) << 16) | (quint32(c.green()) << 8) | quint32(c.blue());
}

QColor gradientRowColour(const QColor &top, const QColor &bottom, int row, int height)
{
    if (height <= 0)
        return top;
    const double a = double(height - row) / double(height);
    const double b = double(row) / double(height);
    auto mix = [&](int t, int bt) { return qBound(0, int(a * t + b * bt), 255); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

namespace {

QPainterPath roundRectPath(const QRectF &r, double cornerW, double cornerH)
{
    QPainterPath path;
    if (cornerW <= 0 || cornerH <= 0)
        path.addRect(r);
    else
        path.addRoundedRect(r, cornerW / 2.0, cornerH / 2.0);
    return path;
}

// Paints the rows of a gradient picture of size w by h at (x, y), showing only
// inside the given clip path (picture coordinates).
void paintGradientRows(QPainter &g, int x, int y, int w, int h, const QColor &top, const QColor &bottom,
                       const QPainterPath &mask)
{
    if (w <= 0 || h <= 0)
        return;
    g.save();
    g.setRenderHint(QPainter::Antialiasing, false);
    g.translate(x, y);
    g.setClipPath(mask, Qt::IntersectClip);
    for (int n = h - 1; n >= 0; --n)
        g.fillRect(QRect(0, n, w, 1), gradientRowColour(top, bottom, n, h));
    g.restore();
}

} // namespace

void gradient(QPainter &g, const QSize &area, const QColor &top, const QColor &bottom, int corner, int x, int y,
              int width, int height)
{
    if (area.width() <= 0 || area.height() <= 0)
        return;
    // 0 stands for the whole area; any other size is the picture's own.
    const int w = width > 0 ? width : area.width();
    const int h = height > 0 ? height : area.height();
    paintGradientRows(g, x, y, w, h, top, bottom, roundRectPath(QRectF(0, 0, w, h), corner, corner));
}

void fillGradient(QPainter &g, const QSize &area, const QColor &top, const QColor &bottom, int corner, int insetTop,
                  int insetLeft, int insetBottom, int insetRight)
{
    const int w = area.width(), h = area.height();
    if (w <= 0 || h <= 0)
        return;
    const QRectF inner(insetLeft, insetTop, w - insetLeft - insetRight, h - insetTop - insetBottom);
    if (inner.width() <= 0 || inner.height() <= 0)
        return;
    paintGradientRows(g, 0, 0, w, h, top, bottom, roundRectPath(inner, corner, corner));
}

void fillRoundRect(QPainter &g, const QRect &r, int cornerW, int cornerH, const QColor &c)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    g.save();
    g.setRenderHint(QPainter::Antialiasing, false);
    g.fillPath(roundRectPath(QRectF(r), cornerW, cornerH), c);
    g.restore();
}

void drawRoundRect(QPainter &g, const QRect &r, int cornerW, int cornerH, const QColor &c, int penWidth)
{
    if (penWidth <= 0 || r.width() <= 0 || r.height() <= 0)
        return;
    QPainterPath path = roundRectPath(QRectF(r), cornerW, cornerH);
    const QRectF inner = QRectF(r).adjusted(penWidth, penWidth, -penWidth, -penWidth);
    if (inner.width() > 0 && inner.height() > 0)
        path.addPath(roundRectPath(inner, qMax(0, cornerW - 2 * penWidth), qMax(0, cornerH - 2 * penWidth)));
    path.setFillRule(Qt::OddEvenFill);
    g.save();
    g.setRenderHint(QPainter::Antialiasing, false);
    g.fillPath(path, c);
    g.restore();
}

void drawRect(QPainter &g, const QRect &r, const QColor &c)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    g.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    g.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    g.fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
    g.fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
}

void drawLine(QPainter &g, int x1, int y1, int x2, int y2, const QColor &c, int penWidth)
{
    if (penWidth <= 0)
        return;
    if (y1 == y2) {
        g.fillRect(QRect(qMin(x1, x2), y1, qAbs(x2 - x1) + 1, penWidth), c);
    } else if (x1 == x2) {
        g.fillRect(QRect(x1, qMin(y1, y2), penWidth, qAbs(y2 - y1) + 1), c);
    } else {
        g.save();
        g.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(c);
        pen.setWidth(penWidth);
        g.setPen(pen);
        g.drawLine(x1, y1, x2, y2);
        g.restore();
    }
}

double opacityFor(double transparencyPercent)
{
    return qBound(0.0, 1.0 - transparencyPercent / 100.0, 1.0);
}

QString linesForDisplay(const QString &text)
{
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QString typedText(const QTextDocument *document)
{
    if (!document)
        return {};
    QString s = document->toRawText();
    for (QChar &c : s) {
        switch (c.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case 0xfdd0: // the start and end marks of a frame (a pasted table)
        case 0xfdd1:
            c = QLatin1Char('\n');
            break;
        default:
            break;
        }
    }
    return s;
}

QString keyString(const QKeyEvent *e)
{
    auto code = [](char16_t c) { return QString(QChar(c)); };
    switch (e->key()) {
    case Qt::Key_Home: return code(key::Home);
    case Qt::Key_Enter: return code(key::Enter);
    case Qt::Key_End: return code(key::End);
    case Qt::Key_Backspace: return code(key::Backspace);
    case Qt::Key_Tab:
        // Shift+Tab arrives as Backtab on most platforms, as Tab with Shift
        // on some.
        return code(e->modifiers() & Qt::ShiftModifier ? key::BackTab : key::Tab);
    case Qt::Key_Backtab: return code(key::BackTab);
    case Qt::Key_PageUp: return code(key::PageUp);
    case Qt::Key_PageDown: return code(key::PageDown);
    case Qt::Key_Return: return code(key::Return);
    case Qt::Key_Escape: return code(key::Escape);
    case Qt::Key_Left: return code(key::Left);
    case Qt::Key_Right: return code(key::Right);
    case Qt::Key_Up: return code(key::Up);
    case Qt::Key_Down: return code(key::Down);
    case Qt::Key_Delete: return code(key::Delete);
    default: break;
    }
    const QString t = e->text();
    if (t.isEmpty())
        return {};
    // A surrogate pair is one typed character.
    if (t.at(0).isHighSurrogate() && t.size() > 1)
        return t.left(2);
    return t.left(1);
}

bool isEditShortcut(const QKeyEvent *e)
{
    // Every binding of these six takes Control, Alt or Meta, or is a key
    // with no character of its own (Shift+Insert, Shift+Delete, the F keys
    // of keyboards with edit keys): a character typed plainly or with Shift
    // is none of them. Asking the platform's bindings costs more than the
    // rest of a typed digit's handling, and a scanner types many.
    const Qt::KeyboardModifiers plain = Qt::ShiftModifier | Qt::KeypadModifier;
    if (!(e->modifiers() & ~plain) && e->key() < Qt::Key_Escape)
        return false;
    // Nor are Return, Enter, Tab and Escape without Control, Alt or Meta:
    // the operator ends every scan with one.
    const int key = e->key();
    if (!(e->modifiers() & ~plain) &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape))
        return false;
    return e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Paste)
        || e->matches(QKeySequence::SelectAll) || e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo);
}

namespace {
struct ActivityState {
    bool active = true;
    AppActivity *notifier = nullptr;
};
ActivityState &activity()
{
    static ActivityState s;
    return s;
}
} // namespace

AppActivity *appActivityNotifier()
{
    ActivityState &s = activity();
    if (!s.notifier) {
        s.notifier = new AppActivity(qApp);
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QObject::connect(app, &QGuiApplication::applicationStateChanged, s.notifier,
                             [](Qt::ApplicationState st) {
                                 // Only the two clear states move the flag; a
                                 // hidden or suspended application keeps it.
                                 if (st == Qt::ApplicationActive)
                                     setAppActive(true);
                                 else if (st == Qt::ApplicationInactive)
                                     setAppActive(false);
                             });
        }
    }
    return s.notifier;
}

bool appIsActive()
{
    return activity().active;
}

void setAppActive(bool active)
{
    ActivityState &s = activity();
    const bool changed = s.active != active;
    s.active = active;
    if (changed && s.notifier)
        Q_EMIT s.notifier->changed(active);
}

namespace {
MenuChooser &chooserSlot()
{
    static MenuChooser c;
    return c;
}

QAction *makeRow(QMenu *menu, const QString &text)
{
    auto *a = new QAction(menu);
    if (text == QLatin1String("-")) {
        a->setSeparator(true);
    } else {
        QString shown = text;
        shown.replace(QLatin1Char('&'), QLatin1String("&&"));
        a->setText(shown);
    }
    a->setData(text);
    return a;
}
} // namespace

QAction *addMenuRow(QMenu *menu, const QString &text)
{
    QAction *a = makeRow(menu, text);
    menu->addAction(a);
    return a;
}

QAction *insertMenuRow(QMenu *menu, int index, const QString &text)
{
    const QList<QAction *> rows = menu->actions();
    QAction *a = makeRow(menu, text);
    menu->insertAction(index < rows.size() ? rows.at(index) : nullptr, a);
    return a;
}

QString menuRowText(const QAction *a)
{
    if (!a)
        return {};
    if (a->isSeparator())
        return QStringLiteral("-");
    const QVariant d = a->data();
    if (d.isValid())
        return d.toString();
    QString t = a->text();
    t.replace(QLatin1String("&&"), QLatin1String("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QLatin1String("\x01"), QLatin1String("&"));
    return t;
}

QStringList menuTexts(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions())
        out << menuRowText(a);
    return out;
}

namespace {
// True when the action is a row of the menu or of one of its submenus.
bool rowOf(const QMenu *menu, const QAction *action)
{
    for (QAction *a : menu->actions()) {
        if (a == action)
            return true;
        if (a->menu() && rowOf(a->menu(), action))
            return true;
    }
    return false;
}
} // namespace

namespace {
int g_popupMenusRun = 0;
} // namespace

int popupMenusRun()
{
    return g_popupMenusRun;
}

QAction *runPopupMenu(QMenu *menu, const QPoint &globalPos)
{
    ++g_popupMenusRun;
    QAction *chosen = nullptr;
    bool usedChooser = false;
    if (const MenuChooser &c = chooserSlot()) {
        usedChooser = true;
        chosen = c(menu, globalPos);
    } else if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        chosen = nullptr;
    } else {
        chosen = menu->exec(globalPos);
    }
    // A row of a submenu is a choice too.
    if (chosen && (chosen->isSeparator() || !chosen->isEnabled() || chosen->menu() || !rowOf(menu, chosen)))
        chosen = nullptr;
    // A choice made through the chooser triggers its action, as a choice
    // from the shown menu does.
    if (chosen && usedChooser)
        chosen->trigger();
    return chosen;
}

ScopedMenuChooser::ScopedMenuChooser(MenuChooser chooser) : m_previous(chooserSlot())
{
    chooserSlot() = std::move(chooser);
}

ScopedMenuChooser::~ScopedMenuChooser()
{
    chooserSlot() = std::move(m_previous);
}

MenuChooser chooseText(const QString &text, QStringList *offered)
{
    return [text, offered](QMenu *menu, const QPoint &) -> QAction * {
        if (offered)
            *offered = menuTexts(menu);
        for (QAction *a : menu->actions())
            if (!a->isSeparator() && menuRowText(a) == text)
                return a;
        return nullptr;
    };
}

MenuChooser choosePath(const QString &path)
{
    return [steps = path.split(QLatin1Char('/'))](QMenu *menu, const QPoint &) -> QAction * {
        QMenu *at = menu;
        for (int i = 0; at && i < steps.size(); ++i) {
            QMenu *next = nullptr;
            for (QAction *a : at->actions()) {
                if (a->isSeparator())
                    continue;
                if (a->menu() && i + 1 < steps.size() && a->text() == steps[i]) {
                    next = a->menu();
                    break;
                }
                if (!a->menu() && i + 1 == steps.size() && menuRowText(a) == steps[i])
                    return a;
            }
            at = next;
        }
        return nullptr;
    };
}

MenuChooser chooseRow(int row, QStringList *offered)
{
    return [row, offered](QMenu *menu, const QPoint &) -> QAction * {
        if (offered)
            *offered = menuTexts(menu);
        const QList<QAction *> rows = menu->actions();
        return row >= 0 && row < rows.size() ? rows.at(row) : nullptr;
    };
}

bool tabToShownControl(QWidget *form, bool next)
{
    QWidget *const from = form->focusWidget();
    if (!from)
        return false;
    const QRect shown = form->rect();
    for (QWidget *w = from;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return true;
        if (!form->isAncestorOf(w) || w->focusProxy() || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() ||
            !w->isVisibleTo(form))
            continue;
        // Inside the form's area and inside every container on the way up:
        // a control parked outside the page or group that holds it is
        // clipped away by that container even where the form is larger
        // (a widened window) and would take the keyboard unseen.
        QRect seen = shown.intersected(QRect(w->mapTo(form, QPoint(0, 0)), w->size()));
        for (QWidget *p = w->parentWidget(); p && p != form && !seen.isEmpty(); p = p->parentWidget())
            seen = seen.intersected(QRect(p->mapTo(form, QPoint(0, 0)), p->size()));
        if (seen.isEmpty())
            continue;
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
}

} // namespace uicommon
