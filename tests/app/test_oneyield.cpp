// What reaches the program while a long work runs. A key typed into another
// window, a click on a button there, a timer coming due and a line arriving
// on a socket, all pending as the work yields: the work goes on alone, and
// each of them is handled once, after it has ended.
#include "records/booking_fixture.h"

#include "app/menucommands.h"
#include "app/partlinks.h"
#include "db/databaseutils.h"
#include "db/quiet.h"
#include "mainwindow/mainwindow.h"
#include "layout/loader.h"
#include "pickers/listwindow.h"
#include "platform/hotkeys.h"
#include "print/printrun.h"
#include "records/openlayout.h"
#include "records/dbimport.h"
#include "state/appstate.h"
#include "state/runstate.h"
#include "state/yield.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include "support/editorlayout.h"

namespace {

using bookingtest::Databases;

// Another window of the desktop's user, a socket pair, a timer, a step
// deferred until the loop is at rest (as a handed-over document's box is)
// and a deferred call the program makes itself (the find field selects its
// text once the click that gave it the focus is through), each counting how
// often it was handled and how often inside a yield.
class Probe {
public:
    struct Seen {
        int handled = 0;
        int inside = 0;
        void note()
        {
            ++handled;
            if (yielding::inYield())
                ++inside;
        }
    };
    Seen key, click, timer, line, deferred, selected, printKey;

    explicit Probe(kinds::TextField *findField) : m_find(findField)
    {
        auto *lay = new QVBoxLayout(&m_window);
        m_edit = new QLineEdit(&m_window);
        m_button = new QPushButton(QStringLiteral("Press"), &m_window);
        lay->addWidget(m_edit);
        lay->addWidget(m_button);
        m_window.show();
        QObject::connect(m_edit, &QLineEdit::textEdited, [this] { key.note(); });
        QObject::connect(m_button, &QPushButton::clicked, [this] { click.note(); });
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        m_client.connectToHost(QHostAddress::LocalHost, m_server.serverPort());
        EXPECT_TRUE(m_client.waitForConnected(2000));
        EXPECT_TRUE(m_server.waitForNewConnection(2000));
        m_served = m_server.nextPendingConnection();
        QObject::connect(m_served, &QTcpSocket::readyRead, [this] {
            while (m_served->canReadLine()) {
                m_served->readLine();
                line.note();
            }
        });
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { timer.note(); });
        QObject::connect(m_find, &QLineEdit::selectionChanged, [this] {
            if (!m_find->text().isEmpty() && m_find->selectedText() == m_find->text())
                selected.note();
        });
        // Something typed, and one click into the field whose selection is
        // waited for: a focus the field had before (the window's first
        // focus) has had its own selection made by then.
        // The main window is the active one, as the user's click into its
        // find field needs (the probe's window, shown first, gives way).
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        QApplication::setActiveWindow(m_find->window());
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_find->window()));
        QTest::keyClicks(m_find, "abc");
        clickIntoFind();
        EXPECT_TRUE(QTest::qWaitFor([this] { return selected.handled > 0; }, 3000));
        selected = Seen();
        // The print key, as start-up registers it, made after the yield's
        // gate: its filter on the application comes first in Qt's order.
        HotKeyMethods::setHandler(&m_printAction);
        m_printKey = HotKeyMethods::RegisterHotKey(kKeyF5, false, false, false, false, 0);
        EXPECT_NE(m_printKey, 0);
    }
    ~Probe()
    {
        HotKeyMethods::UnregisterHotKey(m_printKey);
        HotKeyMethods::setHandler(nullptr);
    }

    // Everything at once, as a user and the network would while the work
    // runs.
    void arm()
    {
        // A click into the find field: the click's own press places the
        // caret, and the field selects its whole text once the click is
        // through, a call it leaves for later.
        clickIntoFind();
        QCoreApplication::postEvent(m_edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, "k"));
        QCoreApplication::postEvent(m_edit, new QKeyEvent(QEvent::KeyRelease, Qt::Key_K, Qt::NoModifier, "k"));
        QCoreApplication::postEvent(m_edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier));
        QCoreApplication::postEvent(m_edit, new QKeyEvent(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier));
        const QPointF at = QPointF(m_button->rect().center());
        const QPointF global = QPointF(m_button->mapToGlobal(at.toPoint()));
        QCoreApplication::postEvent(m_button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                              Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(m_button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                              Qt::NoButton, Qt::NoModifier));
        m_timer.start(1);
        m_client.write("line\n");
        m_client.flush();
        yielding::atRest(&m_window, [this] { deferred.note(); });
    }

    bool allHandled() const
    {
        return key.handled && click.handled && timer.handled && line.handled && deferred.handled && selected.handled &&
               printKey.handled;
    }
    QString text() const { return m_edit->text(); }

    void clickIntoFind()
    {
        m_find->clearFocus();
        QTest::mouseClick(m_find, Qt::LeftButton, Qt::NoModifier, QPoint(4, m_find->height() / 2));
        EXPECT_TRUE(m_find->hasFocus());
        EXPECT_FALSE(m_find->hasSelectedText());
    }

private:
    // F5's key code as the open event registers it.
    static constexpr int kKeyF5 = 96;
    struct PrintAction : HotKeyMethods::HotKeyAction {
        explicit PrintAction(Seen &seen) : seen(seen) {}
        void hotKey(int) override { seen.note(); }
        Seen &seen;
    } m_printAction{printKey};
    int m_printKey = 0;
    kinds::TextField *m_find;
    QWidget m_window;
    QLineEdit *m_edit = nullptr;
    QPushButton *m_button = nullptr;
    QTcpServer m_server;
    QTcpSocket m_client;
    QTcpSocket *m_served = nullptr;
    QTimer m_timer;
};

class OneYield : public Databases {
protected:
    void SetUp() override
    {
        mainwin::destroyInstance();
        app::installMenuCommands();
        app::linkParts();
        setUpDatabases(0);
        if (HasFatalFailure() || IsSkipped())
            return;
        init::data1title = "item";
        init::data2title = "user";
        init::data3title = "location";
    }
    void TearDown() override
    {
        yielding::setObserver(nullptr, nullptr);
        if (pickers::ListWindow *p = pickers::ListWindow::current()) {
            p->close();
            delete p;
        }
        Databases::TearDown();
        mainwin::destroyInstance();
    }
    mainwin::main &w() { return mainwin::instance(); }

    // Runs the work with everything given just before it starts (so that
    // any yield of the work could deliver it); then checks that the work
    // yielded as often as it should, that nothing was handled inside it, and
    // that each thing given is handled exactly once afterwards.
    void during(const char *kind, const std::function<void()> &work, quint64 minYields = 2)
    {
        w().show();
        Probe probe(w().Search());
        const quint64 before = yielding::yieldCount();
        probe.arm();
        work();
        const quint64 yields = yielding::yieldCount() - before;
        ASSERT_GE(yields, minYields) << kind << ": the work should yield";
        EXPECT_EQ(probe.key.handled + probe.click.handled + probe.timer.handled + probe.line.handled +
                      probe.deferred.handled + probe.selected.handled + probe.printKey.handled,
                  0)
            << kind << ": handled inside the work";
        EXPECT_TRUE(QTest::qWaitFor([&] { return probe.allHandled(); }, 3000)) << kind;
        QTest::qWait(50); // nothing more comes after the first delivery
        for (const auto &[name, seen] : {std::pair{"key", probe.key}, std::pair{"click", probe.click},
                                         std::pair{"timer", probe.timer}, std::pair{"line", probe.line},
                                         std::pair{"deferred", probe.deferred},
                                         std::pair{"selection", probe.selected},
                                         std::pair{"print key", probe.printKey}}) {
            EXPECT_EQ(seen.handled, 1) << kind << ": " << name;
            EXPECT_EQ(seen.inside, 0) << kind << ": " << name;
        }
        EXPECT_EQ(probe.text(), "k") << kind;
    }
};

TEST_F(OneYield, TheUserPickersFill)
{
    addManyUsers(20000);
    during("the picker's fill", [] {
        pickers::ListWindow *p = pickers::ListWindow::instance(nullptr);
        p->datalist = QStringLiteral("halvxuser");
        p->fill(QString());
    });
}

TEST_F(OneYield, ADatabaseOpensRetries)
{
    // As the servers open a database for a peer: a missing file is
    // logged, not shown, and does not end the program.
    const databaseutils::Quiet quiet;
    during("the open's retries", [] { EXPECT_FALSE(databaseutils::dbopen(QStringLiteral("halvxnowhere"))); });
}

TEST_F(OneYield, AnImport)
{
    const QString file = support.path() + QStringLiteral("/import.csv");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < 20000; ++i)
            f.write(QStringLiteral("N%1,Imported %1\r").arg(i).toUtf8());
    }
    datastore::ImportRun run;
    run.chosenFile = run.readFile = file;
    run.fieldNumbers = {QStringLiteral("0"), QStringLiteral("1")};
    run.fileColumns = {QStringLiteral("1"), QStringLiteral("2")};
    datastore::ImportResult result;
    during("the import", [&] { result = datastore::dbimport2(QStringLiteral("items"), run); });
    EXPECT_TRUE(result.committed);
    EXPECT_EQ(result.written, 20000);
}

TEST_F(OneYield, TheBookingPagesListOfLoans)
{
    addUser("U1");
    databaseutils::DbHandle log = databaseutils::dbopen(init::dbNames.logbase);
    ASSERT_TRUE(log);
    ASSERT_TRUE(log->BeginTransaction());
    for (int i = 0; i < 20000; ++i) {
        const QString id = QStringLiteral("L%1").arg(i);
        log->SQLExecute(QStringLiteral("insert into curlist (itemid, userid, units, dispnum) values (?, 'U1', '1', ?)"),
                        {id, QString::number(i)});
    }
    ASSERT_TRUE(log->Commit());
    w().TabPanel1()->setPanelCount(13);
    w().TabPanel1()->setValue(1);
    w().Toplabel()->setText("Book In/Out");
    w().show();
    QApplication::setActiveWindow(&w());
    // The list is filled whole and painted once: it need not yield at all.
    during(
        "the list of the user's loans",
        [this] {
            QTest::keyClicks(w().userid(), "U1");
            QTest::keyClick(w().userid(), Qt::Key_Return);
        },
        0);
}

TEST_F(OneYield, APrintRun)
{
    databaseutils::DbHandle items = databaseutils::dbopen(init::dbNames.itemsbase);
    ASSERT_TRUE(items);
    ASSERT_TRUE(items->BeginTransaction());
    for (int i = 0; i < 3000; ++i)
        items->SQLExecute(QStringLiteral("insert into items (itemfield0, itemfield1, itemfield7) values (?, ?, 'OUT')"),
                          {QStringLiteral("O%1").arg(i), QStringLiteral("Out %1").arg(i)});
    ASSERT_TRUE(items->Commit());
    // The shipped report of the items out, as the main menu prints it.
    const QString group = QDir(datastore::GetLabelTemplatesFolder()).filePath("Popular Reports");
    ASSERT_TRUE(QDir().mkpath(group));
    const QString path = QDir(group).filePath("Show Out Items");
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/LabelTemplates/Popular Reports/Show Out Items",
                            path));
    namespace pl = parselabels;
    pl::SetLabelLayoutName(testutil::editorDocument(), nullptr, path);
    pl::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, path, false);
    const QString pdf = support.path() + QStringLiteral("/out.pdf");
    QString error;
    bool printed = false;
    during("the print run",
           [&] { printed = printrun::printCurrentLayout(testutil::editorLayout(), pdf, QString(), 0, &error); });
    EXPECT_TRUE(printed) << error.toStdString();
    EXPECT_TRUE(QFile(pdf).size() > 0);
}

} // namespace
