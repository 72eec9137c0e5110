#include "mainwindow/mainwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <stdexcept>

#include "state/runstate.h"
#include "state/dictionary.h"
#include "ui/uiservice.h"
#include "mainwindow/catalogue.h"
#include "mainwindow/controlfactory.h"
#include "uicommon/started.h"
#include "uicommon/uicommon.h"
#include "uitable/anchors.h"
#include "uitable/eventwiring.h"
#include "mainwindow/kinds.h"
#include "mainwindow/layoutbuilder.h"
#include "mainwindow/layoutrecord.h"
#include "mainwindow/menubar.h"
#include "mainwindow/services.h"
#include "uicommon/ButtonBox.h"

namespace mainwin {

namespace {
QPointer<main> g_main;
bool g_building = false;
} // namespace

// ---- The one instance ----------------------------------------------------

main &instance()
{
    if (!g_main) {
        if (g_building)
            throw std::logic_error("the main window was asked for while it is being built");
        {
            // Cleared again however the construction ends.
            const QScopedValueRollback building(g_building, true);
            new main; // sets g_main as soon as it exists
        }
        main *w = g_main;
        w->Event_Open();
        if (g_main == w) {
            w->show();
            Q_EMIT w->opened();
        }
    }
    return *g_main;
}

bool exists() { return !g_main.isNull(); }

void showMainWindow()
{
    main &w = instance();
    w.show();
    w.raise();
    w.activateWindow();
    // The getting-started window of a first start stays in front: the
    // main window comes forward when the first set-up ends, and would
    // otherwise cover the guide the user has not closed yet.
    if (started *guide = started::openWindow(); guide && guide->isVisible()) {
        guide->raise();
        guide->activateWindow();
    }
}

void destroyInstance()
{
    if (g_main) {
        main *w = g_main;
        g_main = nullptr;
        w->m_closing = true;
        delete w;
    }
}

// ---- The content area ------------------------------------------------------

class ContentArea : public QWidget {
public:
    explicit ContentArea(main *w) : QWidget(w), m_window(w)
    {
        setObjectName(QStringLiteral("content"));
        // Its paint covers every pixel of it (white, then the backdrop): the
        // window's own background beneath is not drawn first at each
        // repaint of a field.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QPainter g(this);
        m_window->paintContent(g, e->rect());
        m_window->m_painted = true;
    }
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        m_window->Event_Resized();
    }

private:
    main *m_window;
};

// ---- Construction ------------------------------------------------------------

main::main() : TableWindow(QStringLiteral("main window"), QSize(DesignWidth, DesignHeight))
{
    g_main = this;
    datastore::resetScreenState();
    setAttribute(Qt::WA_DeleteOnClose, false);
    try {
        Layout();
        CreateControls();
        registerOwnHandlers();
    } catch (...) {
        g_main = nullptr;
        m_closing = true;
        throw;
    }
}

main::~main()
{
    if (g_main == this)
        g_main = nullptr;
}

void main::Layout()
{
    setMenuBar(createMenuBar(this));
    m_content = new ContentArea(this);
    m_content->setProperty("hxDesignSize", QSize(DesignWidth, DesignHeight));
    m_content->setMinimumSize(DesignWidth, DesignHeight);
    m_content->setMaximumSize(MaxWidth, MaxHeight);
    setCentralWidget(m_content);
    // The window's limits follow its content's (plus the menu bar's height).
    layout()->setSizeConstraint(QLayout::SetMinAndMaxSize);
    setWindowTitle(QString());
    // Close, minimise, maximise and full screen, resizable.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint | Qt::WindowFullscreenButtonHint);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    m_content->resize(DesignWidth, DesignHeight);
    setContentSize(DesignWidth, DesignHeight);
}

namespace {
// The layout steps of the label editor's parked controls (the holders among
// step 18's window-level records, the tool strip and property panels from
// step 20 on) and the part they are held back in (no page of TabPanel1);
// the record-selection holders of step 19, parked out of view as well, are
// a part of their own.
constexpr int kEditorHoldersStep = 18;
constexpr int kRecordSelectionStep = 19;
constexpr int kFirstEditorParkedStep = 20;
constexpr int kEditorParkedPart = 1000;
constexpr int kRecordSelectionPart = 1001;
bool isParkedPart(int part) { return part == kEditorParkedPart || part == kRecordSelectionPart; }
} // namespace

// The frame (menu bar, band, sidebar, the window-level controls) and the
// page TabPanel1 shows at design are made now; every other page of
// TabPanel1 (the booking page, the label editor, the details pages, the
// wizards ...) and the editor's and record selection's parked controls are
// held back and made the first time they are shown or one of their controls
// is looked up (TableWindow::holdBack), so a start does not make what it
// does not show.
void main::CreateControls()
{
    static const QString panelName = QStringLiteral("TabPanel1");
    // Every page but the one shown is held back, those the start reaches as
    // well: their handlers connect in whenMade, the captions, the
    // preferences and the personality set their controls through
    // withControl and withText, and the inspector's feeds wait for the label
    // editor's page.

    // The page of TabPanel1 each container made so far lies on (-1: none).
    QHash<QString, int> pageOf;
    auto keyOf = [](const QString &name, int index) {
        return index < 0 ? name : name + QLatin1Char(':') + QString::number(index);
    };
    int startPage = -1;
    for (int n = 0; n <= 24; ++n) {
        for (const ControlRecord &r : layout::step(n)) {
            int page = -1;
            if (r.parent == panelName)
                page = r.page - 1;
            else if (!r.parent.isEmpty())
                page = pageOf.value(keyOf(r.parent, r.parentIndex), -1);
            pageOf.insert(keyOf(r.name, r.index), page);
            if (page >= 0 && startPage < 0)
                if (auto *panel = qobject_cast<kinds::PagePanel *>(madeControl(panelName)))
                    startPage = panel->value();
            // The label editor's tool strip and property panels lie out of
            // view until the editor shows them; they are made with the
            // editor's page or when one of them is first looked up. The
            // daily backup timer among them runs from the start, and the
            // summary labels and user fields parked with them are members of
            // the booking and details pages' sets, which those pages hold.
            const int parked = n >= kFirstEditorParkedStep || n == kEditorHoldersStep ? kEditorParkedPart
                               : n == kRecordSelectionStep ? kRecordSelectionPart
                                                           : -1;
            if (page < 0 && parked >= 0 && r.kind != QLatin1String("Timer") &&
                r.name != QLatin1String("copycat") && r.name != QLatin1String("Userfield")) {
                if (r.parent.isEmpty() || pageOf.value(keyOf(r.parent, r.parentIndex), -1) == parked)
                    page = parked;
                pageOf.insert(keyOf(r.name, r.index), page);
            }
            if (isParkedPart(page))
                holdBack(r, page);
            else if (page >= 0 && page != startPage)
                holdBack(r, partOfPage(page));
            else
                build(QList<ControlRecord>{r});
        }
    }
    createPlaceholders();
    applyTabChains();
    // A page is made before it shows, ahead of the handlers of its Change.
    if (auto *panel = qobject_cast<kinds::PagePanel *>(madeControl(panelName)))
        connect(panel, &kinds::PagePanel::Showing, this, [this](int value) { makePage(value); });
}

// The tab chains whose controls are all made and that are not applied yet.
void main::applyTabChains()
{
    const QList<QStringList> chains = layout::tabChains();
    for (int c = 0; c < chains.size(); ++c) {
        if (m_chainsApplied.contains(c))
            continue;
        QList<QWidget *> widgets;
        bool whole = true;
        for (const QString &key : chains.at(c)) {
            const int colon = int(key.indexOf(QLatin1Char(':')));
            const QString name = colon < 0 ? key : key.left(colon);
            const int index = colon < 0 ? -1 : key.mid(colon + 1).toInt();
            QObject *o = madeControl(name, index);
            if (!o && !isHeldBack(name, index))
                throw std::logic_error(("no control for the tab chain: " + key).toStdString());
            if (!o) {
                whole = false;
                break;
            }
            auto *w = qobject_cast<QWidget *>(o);
            if (!w)
                throw std::logic_error(("no control for the tab chain: " + key).toStdString());
            widgets << w;
        }
        if (!whole)
            continue;
        for (int i = 1; i < widgets.size(); ++i)
            QWidget::setTabOrder(widgets.at(i - 1), widgets.at(i));
        m_chainsApplied << c;
    }
}

namespace {
// The item (4), user (5) and location (7) pages, made together.
constexpr int kDetailsPart = 4;
bool isDetailsPage(int value) { return value == 4 || value == 5 || value == 7; }
} // namespace

int main::partOfPage(int value) { return isDetailsPage(value) ? kDetailsPart : value; }

void main::partMade(int part, const QList<QObject *> &controls)
{
    // The part's pages' controls follow the window's size as if they had
    // been made at its design size and resized with it.
    if (auto *panel = qobject_cast<kinds::PagePanel *>(madeControl(QStringLiteral("TabPanel1"))); panel && !isParkedPart(part))
        for (int value : part == kDetailsPart ? QList<int>{4, 5, 7} : QList<int>{part})
            if (QWidget *page = panel->page(value))
                tablewin::anchors::followNow(page);
    if (isParkedPart(part) && content())
        tablewin::anchors::followNow(content());
    applyTabChains();
    // As at start: the controls open once their handlers are in.
    if (m_controlsOpened)
        for (QObject *c : controls)
            raiseOpen(c);
}

void main::createControlsStep(int n) { build(layout::step(n)); }

void main::checkRecord(const ControlRecord &r)
{
    const catalogue::SetClass *set = catalogue::findSet(r.name);
    if ((set != nullptr) != (r.index >= 0))
        throw std::logic_error((r.name + QStringLiteral(": ") +
                                (set ? QStringLiteral("a member of a set needs its index")
                                     : QStringLiteral("not a control set")))
                                   .toStdString());
    if (set && !set->members.contains(r.index))
        noteIssue(QStringLiteral("%1(%2): not a member of its set").arg(r.name).arg(r.index));
}

QStringList main::eventsFor(const ControlRecord &r) const
{
    const catalogue::SetClass *set = catalogue::findSet(r.name);
    return set ? set->events : r.events;
}

bool main::catalogueHas(const QString &control, const QString &event) const
{
    if (const catalogue::SetClass *set = catalogue::findSet(control))
        return set->events.contains(event);
    if (TableWindow::catalogueHas(control, event))
        return true;
    // A control whose step has no table yet: any event its kind raises.
    QObject *c = madeControl(control);
    return c && isPlaceholder(c) && canRaise(c, event);
}

// Controls of the catalogue whose layout step has no table yet are made as
// bare controls of their declared class, hidden and parked, so that every
// name and index of the catalogue answers from the start. A set member gets
// its set's events like any other member.
void main::createPlaceholders()
{
    int parkedTop = 4000;
    for (const catalogue::Name &n : catalogue::names()) {
        const QList<int> idx = n.isSet ? n.members : QList<int>{-1};
        for (int i : idx) {
            if (madeControl(n.name, i) || isHeldBack(n.name, i))
                continue;
            const bool visual = isVisualKind(n.cls);
            QObject *c = makeControl(n.cls, visual ? m_content : nullptr, this);
            if (!c)
                throw std::logic_error(("no kind " + n.cls).toStdString());
            c->setObjectName(n.name);
            c->setProperty("Index", i);
            c->setProperty("hxPlaceholder", true);
            if (auto *b = qobject_cast<ButtonBox *>(c))
                b->setIndex(i);
            AddControl(n.name, i, c);
            if (auto *w = qobject_cast<QWidget *>(c)) {
                w->setGeometry(-4000, parkedTop, 40, 20);
                parkedTop += 2;
                w->setVisible(false);
            }
            if (const catalogue::SetClass *set = catalogue::findSet(n.name)) {
                declare(n.name, set->events);
                for (const QString &ev : set->events)
                    if (!wireEvent(*this, c, n.name, i, ev))
                        noteIssue(QStringLiteral("%1: cannot raise %2").arg(n.name, ev));
            }
        }
    }
}

// ---- Size ------------------------------------------------------------------------

int main::Width() const { return m_content->width(); }
int main::Height() const { return m_content->height(); }

void main::setContentSize(int width, int height)
{
    if (layout())
        layout()->activate();
    const QSize want(qBound(int(DesignWidth), width, int(MaxWidth)), qBound(int(DesignHeight), height, int(MaxHeight)));
    const QSize extra = size() - m_content->size();
    resize(want + (extra.isValid() ? extra : QSize(0, 0)));
    if (layout())
        layout()->activate();
}

bool main::isPlaceholder(const QObject *control) { return control && control->property("hxPlaceholder").toBool(); }

void main::registerOwnHandlers()
{
    setHandler(QStringLiteral("Timer1_Action"), [this](ControlEvent &) { Timer1_Action(); });
    setHandler(QStringLiteral("Timer3_Action"), [this](ControlEvent &) { Timer3_Action(); });
    setHandler(QStringLiteral("Timer4_Action"), [this](ControlEvent &) { Timer4_Action(); });
    setHandler(QStringLiteral("checkDailyTimer_Action"), [this](ControlEvent &) { checkDailyTimer_Action(); });

    // The HTTP client: a server's request for a login is answered with the
    // proxy's user name and password, but not accepted, so the request is
    // not repeated with them; a connection that could not be made is said
    // once and ends the progress window of the fetch.
    setHandler(QStringLiteral("TCPSocket1_AuthenticationRequired"), [](ControlEvent &e) {
        e.user = init::prefsdictionary.Text(QStringLiteral("webuser"));
        e.password = init::prefsdictionary.Text(QStringLiteral("webpass"));
        e.result = false;
    });
    setHandler(QStringLiteral("TCPSocket1_Error"), [](ControlEvent &) {
        ui::msgbox(QStringLiteral("An error occurred while connecting please check your internet connection"));
        ui::service().progressClose();
    });
    // Pages are taken from the fetch's own result; a sent mail needs no
    // notice.
    setHandler(QStringLiteral("TCPSocket1_PageReceived"), [](ControlEvent &) {});
    setHandler(QStringLiteral("TCPSocket2_MailSent"), [](ControlEvent &) {});
    // A message the mail server refused: its own text. A send that failed
    // otherwise has been said by the mail queue already.
    setHandler(QStringLiteral("TCPSocket2_ServerError"),
               [](ControlEvent &e) { ui::msgbox(QStringLiteral("Error: ") + e.text); });
    setHandler(QStringLiteral("TCPSocket2_Error"), [](ControlEvent &) {});
}

// ---- Menus -----------------------------------------------------------------------------

QMenuBar *main::Menu() const { return menuBar(); }

QAction *main::menuItem(const QString &name) const { return findMenuItem(menuBar(), name); }

void main::setItemText(QAction *item, const QString &text)
{
    if (!item)
        return;
    if (text == QLatin1String("-")) {
        item->setText(QString());
        item->setSeparator(true);
        return;
    }
    item->setSeparator(false);
    QString shown = text;
    item->setText(shown.replace(QLatin1Char('&'), QLatin1String("&&")));
}

QString main::itemText(const QAction *item)
{
    if (!item)
        return {};
    if (item->isSeparator())
        return QStringLiteral("-");
    QString t = item->text();
    return t.replace(QLatin1String("&&"), QLatin1String("&"));
}

// ---- Close -------------------------------------------------------------------------

void main::closeEvent(QCloseEvent *e)
{
    if (m_closing) {
        e->accept();
        return;
    }
    if (!application()->mayClose()) {
        e->ignore();
        return;
    }
    m_closing = true;
    e->accept();
    // The closing routine commits the record edited on a details page and
    // saves the preferences: it reads this window, so the window stays the
    // one `main` names until it has run. A fresh window asked for then
    // would show no page and the edits on this one would be lost.
    Event_Close();
    // From here on a request for `main` builds a new window.
    if (g_main == this)
        g_main = nullptr;
    deleteLater();
}

void main::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        Event_Activate();
    QMainWindow::changeEvent(e);
}

// The label editor keeps its property panels, holders and tool strip
// parked outside the window until a mode moves them in, and the record
// list and holders lie off the window the same way; they stand in the Tab
// order with the page's own controls. A Tab into one left the keyboard
// where nothing showed it, and the next key typed changed a layout's
// margin, point size or field list unseen. Tab and Shift+Tab step over
// them to the next control the window shows.
bool main::focusNextPrevChild(bool next)
{
    return uicommon::tabToShownControl(this, next) || QMainWindow::focusNextPrevChild(next);
}

void main::Event_Close()
{
    application()->closeapp();
}

} // namespace mainwin
