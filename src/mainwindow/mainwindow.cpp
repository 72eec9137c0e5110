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

#include "app/state/runstate.h"
#include "mainwindow/catalogue.h"
#include "mainwindow/controlfactory.h"
#include "mainwindow/eventwiring.h"
#include "mainwindow/kinds.h"
#include "mainwindow/layoutbuilder.h"
#include "mainwindow/menubar.h"
#include "mainwindow/services.h"
#include "ui/common/ButtonBox.h"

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
    explicit ContentArea(main *w) : QWidget(w), m_window(w) { setObjectName(QStringLiteral("content")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter g(this);
        m_window->paintContent(g);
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

main::main()
{
    g_main = this;
    setAttribute(Qt::WA_DeleteOnClose, false);
    registerOwnHandlers();
    try {
        Layout();
        CreateControls();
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

void main::CreateControls()
{
    for (int n = 0; n <= 24; ++n)
        createControlsStep(n);
    createPlaceholders();
}

void main::createControlsStep(int n) { LayoutBuilder(*this).build(layout::step(n)); }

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
            if (n.isSet ? ControlByNameIndex(n.name, i) != nullptr : ControlByName(n.name) != nullptr)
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
            if (const catalogue::SetClass *set = catalogue::findSet(n.name))
                for (const QString &ev : set->events)
                    if (!wireEvent(*this, c, n.name, i, ev))
                        noteIssue(QStringLiteral("%1: cannot raise %2").arg(n.name, ev));
        }
    }
}

void main::noteIssue(const QString &text)
{
    m_issues << text;
    qWarning().noquote() << "main window layout:" << text;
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

// ---- Registry --------------------------------------------------------------------

void main::AddControl(const QString &name, int index, QObject *control)
{
    if (!control || name.isEmpty())
        throw std::logic_error("a control needs a name");
    const bool isSet = index >= 0;
    if (isSet ? m_singles.contains(name) : m_sets.contains(name))
        throw std::logic_error(("the name " + name + " is taken by another kind of control").toStdString());
    if (isSet) {
        auto &members = m_sets[name];
        if (members.count(index))
            throw std::logic_error(QStringLiteral("%1(%2) exists already").arg(name).arg(index).toStdString());
        members[index] = control;
    } else {
        if (m_singles.contains(name))
            throw std::logic_error(("the control " + name + " exists already").toStdString());
        m_singles.insert(name, control);
    }
    m_order << control;
}

QObject *main::ControlByName(const QString &name) const { return m_singles.value(name, nullptr); }

QObject *main::ControlByNameIndex(const QString &name, int index) const
{
    const auto it = m_sets.constFind(name);
    if (it == m_sets.cend())
        return nullptr;
    const auto m = it->find(index);
    return m == it->end() ? nullptr : m->second;
}

QList<QObject *> main::controlsInOrder() const
{
    QList<QObject *> out;
    for (const auto &p : m_order)
        out << p.data();
    return out;
}

QList<int> main::memberIndexes(const QString &name) const
{
    QList<int> out;
    const auto it = m_sets.constFind(name);
    if (it != m_sets.cend())
        for (const auto &m : *it)
            out << m.first;
    return out;
}

QString main::nameOf(const QObject *control) { return control ? control->objectName() : QString(); }

int main::indexOf(const QObject *control)
{
    if (!control)
        return -1;
    const QVariant v = control->property("Index");
    return v.isValid() ? v.toInt() : -1;
}

bool main::isPlaceholder(const QObject *control) { return control && control->property("hxPlaceholder").toBool(); }

// ---- Handlers ----------------------------------------------------------------------

void main::setHandler(const QString &handlerName, Handler handler)
{
    if (handler)
        m_handlers.insert(handlerName, std::move(handler));
    else
        m_handlers.remove(handlerName);
}

bool main::hasHandler(const QString &handlerName) const { return m_handlers.contains(handlerName); }

void main::raiseEvent(ControlEvent &e)
{
    const auto it = m_handlers.constFind(e.name + QLatin1Char('_') + e.event);
    if (it == m_handlers.cend())
        return;
    // A copy, so a handler may replace itself.
    const Handler h = *it;
    h(e);
}

void main::registerOwnHandlers()
{
    setHandler(QStringLiteral("Timer1_Action"), [this](ControlEvent &) { Timer1_Action(); });
    setHandler(QStringLiteral("Timer3_Action"), [this](ControlEvent &) { Timer3_Action(); });
    setHandler(QStringLiteral("Timer4_Action"), [this](ControlEvent &) { Timer4_Action(); });
    setHandler(QStringLiteral("checkDailyTimer_Action"), [this](ControlEvent &) { checkDailyTimer_Action(); });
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
    m_closing = true;
    // From here on a request for `main` builds a new window.
    if (g_main == this)
        g_main = nullptr;
    e->accept();
    Event_Close();
    deleteLater();
}

void main::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        Event_Activate();
    QMainWindow::changeEvent(e);
}

void main::Event_Close()
{
    if (services().closeapp)
        services().closeapp();
}

} // namespace mainwin
