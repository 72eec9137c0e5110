#pragma once
// A settings window for the binding's tests: real Qt controls under the
// names and indexes the binding asks for, the pop-up rows the real windows
// fill when they open, and the reactions the binding relies on (booking mode
// to the despatch boxes, opening screen to the initial direction, the
// reader port's own store).
#include "app/App.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "prefsui/settingsbinding.h"
#include "prefs/settingssurface.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QWidget>

namespace bindtest {

class FakeWindow : public init::SettingsSurface {
public:
    explicit FakeWindow(bool label) : m_label(label)
    {
        // The binding's own list comes first and the loops below add the extra controls. A name
        // and index met twice is made only once, because make() returns early for a key it already
        // holds.
        for (const init::BoundControl &b : init::boundcontrols(label))
            make(b.control, b.index);
        for (const auto &[name, index] :
             QList<QPair<QString, int>>{{"Box2", 28}, {"Box2", 30}, {label ? "Box2" : "sectionBtn", label ? 21 : 7},
                                        {label ? "Box2" : "sectionBtn", 2}, {"bookingsettings", -1},
                                        {"prefpanel", -1}, {"PagePanel1", -1}, {"PopupMenu11", -1},
                                        {"messageArea", -1}})
            make(name, index);
        for (int i : {11, 12, 13, 14, 17, 18, 19, 20, 21})
            make("mainprefs", i);
        for (int i : {75, 76, 77})
            make("screentext", i);
        fillRows();
        wire();
        // The three backup controls are not among the names added above, so they exist only if
        // boundcontrols() lists them. Hence the null checks.
        if (auto *b = box("BackupLastDate"))
            b->setText("Latest Backup: Never");
        if (auto *e = edit("backupEveryFld"))
            e->setText("1");
        if (auto *e = edit("backupKeepFld"))
            e->setText("30");
    }

    QObject *control(const QString &name, int index) override
    {
        // Gives null for a name and index that were never made or have been dropped.
        return m_controls.value(keyOf(name, index), nullptr);
    }
    void showWithin() override { ++shown; }
    void redraw() override { ++redraws; }
    QWidget *widget() override { return &m_window; }

    // These typed lookups give null both for an absent control and for one of another class:
    // edit("BackupLastDate") is null because that control is a QLabel. plain() accepts any
    // control, since each one made here is a widget.
    QLineEdit *edit(const QString &name, int index = -1) { return qobject_cast<QLineEdit *>(control(name, index)); }
    QCheckBox *check(const QString &name, int index = -1) { return qobject_cast<QCheckBox *>(control(name, index)); }
    QComboBox *pop(const QString &name, int index = -1) { return qobject_cast<QComboBox *>(control(name, index)); }
    QLabel *box(const QString &name, int index = -1) { return qobject_cast<QLabel *>(control(name, index)); }
    QWidget *plain(const QString &name, int index = -1) { return qobject_cast<QWidget *>(control(name, index)); }
    // Removes a control, as a window that lacks it.
    void drop(const QString &name, int index = -1) { delete m_controls.take(keyOf(name, index)); }
    // The user types into a field.
    void type(QLineEdit *e, const QString &text)
    {
        e->setText(text);
        // QLineEdit::setText() clears the modified flag, so it has to be set after the text for
        // the change to look typed.
        e->setModified(true);
    }

    bool label() const { return m_label; }
    int shown = 0;
    int redraws = 0;
    int downloads = 0;

private:
    // Letter case in the name is ignored and the index is part of the key: "Box2" with 28 gives
    // "box2#28", and a control without an index ends in "#-1".
    static QString keyOf(const QString &name, int index) { return name.toLower() + QLatin1Char('#') + QString::number(index); }

    void make(const QString &name, int index)
    {
        const QString key = keyOf(name, index);
        if (m_controls.contains(key))
            return;
        // The class is chosen from the lower-case name, so the literals compared below must be
        // lower case too. A name that matches no branch, such as "mainprefs", becomes a line edit.
        const QString n = name.toLower();
        QObject *c;
        if (n.startsWith("checkbox") || n == "prefscheckbox" || n.startsWith("despatchnote"))
            c = new QCheckBox(&m_window);
        else if (n == "prefpop" || n.startsWith("popupmenu"))
            c = new QComboBox(&m_window);
        else if (n == "screentext" || n == "backuplastdate")
            c = new QLabel(&m_window);
        else if (n == "operators" || n == "messagearea")
            c = new QTextEdit(&m_window);
        else if (n == "box2" || n == "sectionbtn" || n == "bookingsettings" || n == "prefpanel" || n == "pagepanel1" ||
                 n == "canvas1")
            c = new QWidget(&m_window);
        else
            c = new QLineEdit(&m_window);
        // The object name keeps the caller's spelling and shows the index only when there is one:
        // "prefpop(4)", but plain "prefpanel".
        c->setObjectName(index < 0 ? name : QStringLiteral("%1(%2)").arg(name).arg(index));
        m_controls.insert(key, c);
    }

    void rows(QComboBox *m, const QStringList &rows)
    {
        // Lets fillRows() name a pop-up that this edition's window does not have.
        if (!m)
            return;
        m->addItems(rows);
    }

    void fillRows()
    {
        // Row order matters as well as the text, because code may select by index: wire() picks
        // row 1 of pop-up 10 and relies on it being "OUT".
        rows(pop("prefpop", 0), {"Main Menu", "Overdue Register", "Booking Out Screen", "Booking In Screen",
                                 "Item Register", "User Register", "Location Register", "Reports & Labels"});
        rows(pop("prefpop", 1), {"All Dates", "Weekends excluded", "Saturdays excluded", "Sundays excluded"});
        // The standard edition with tickets on offers a single booking mode. The label edition
        // gets the full list whatever the ticket setting.
        if (!m_label && App::tickets != 0)
            rows(pop("prefpop", 4), {"Ticket Match"});
        else
            rows(pop("prefpop", 4),
                 {"Book In/Out", "Despatch Book In/Out", "Time Keeper (No Book In)", "Time Keeper (Book In/Out)",
                  "Seperate Book In/Out", "Despatch Seperate Book In/Out", "Location Manager (No Book In)",
                  "Despatch with Serial Numbers Seperate Book In/Out", "Despatch Sales Manager",
                  "Operation Manager (Record and Time)", "Process Manager (Record Stage and Time)",
                  "Single Scan Seperate Book In/Out", "Attendance Manager (No Book In)", "Batch Location Manager"});
        rows(pop("prefpop", 6), {"ID", "F1", "F2", "F3", "F4", "F5", "F6", "F16", "F36", "Status", "F19", "F20",
                                 "F21", "F22", "F23", "F24", "F25"});
        pop("prefpop", 6)->setCurrentIndex(0);
        rows(pop("prefpop", 7), {"Details", "Status", "Depreciation", "Item Booking History", "Item Location History",
                                 "Item Component List", "Item Reservation List"});
        rows(pop("prefpop", 8), {"No Default Printer", "LaserOne", "LaserTwo"});
        rows(pop("prefpop", 9), {"Do not evaluate", "Hourly", "Daily", "Weekly", "Monthly"});
        rows(pop("prefpop", 10), {"IN", "OUT"});
        rows(pop("prefpop", 11), {"Not Connected", "LaserOne", "LaserTwo"});
        if (!m_label)
            rows(pop("prefpop", 3), {"Off", "On"});
        rows(pop("prefpop", 5), {"Not Connected", "ttyS0", "ttyUSB1"});
        rows(pop("PopupMenu12"), {"Pellory III", "Other Barcode Reader", "Pellory I"});
        rows(pop("PopupMenu11"), {"Halvex", "mySQL", "ODBC", "Halvex Pro Server", "ODBC SQL Server"});
        // Adding rows to an empty QComboBox selects the first one. Setting -1 takes that back, so
        // these four start with nothing chosen and a later choice of row 0 still counts as a
        // change.
        for (QComboBox *m : {pop("prefpop", 1), pop("prefpop", 4), pop("prefpop", 9), pop("prefpop", 10)})
            m->setCurrentIndex(-1);
    }

    void wire()
    {
        QComboBox *mode = pop("prefpop", 4);
        // The handlers look up the other controls when the signal fires, and m_window as context
        // object ends the connection with the window.
        QObject::connect(mode, &QComboBox::currentIndexChanged, &m_window, [this, mode] {
            const QString t = mode->currentText();
            // Both ticks and unticks: "Despatch Book In/Out" sets the box, "Time Keeper (No Book
            // In)" clears it. CheckBox5 below is only ever set here, so leaving the sales manager
            // mode does not clear it.
            check("CheckBox2")->setChecked(mode->currentIndex() >= 0 && t.contains("Despatch"));
            if (t == "Despatch Sales Manager")
                check("CheckBox5")->setChecked(true);
        });
        QComboBox *opening = pop("prefpop", 0);
        QObject::connect(opening, &QComboBox::currentIndexChanged, &m_window, [this, opening] {
            // Only this screen moves the direction, to "OUT"; choosing another leaves it as it
            // stands.
            if (opening->currentText() == "Booking Out Screen")
                pop("prefpop", 10)->setCurrentIndex(1);
        });
        QComboBox *port = pop("prefpop", 5);
        QObject::connect(port, &QComboBox::currentIndexChanged, &m_window, [this, port] {
            const QString t = port->currentIndex() < 0 ? QString() : port->currentText();
            // The port goes straight into the dictionary when a real one is picked. "Not
            // Connected", an empty choice or a change during start-up stores nothing and leaves
            // the download count alone.
            if (!t.isEmpty() && t != "Not Connected" && !datastore::startingup) {
                init::prefsdictionary.setValue("pellory", t);
                ++downloads;
            }
        });
    }

    bool m_label;
    QWidget m_window;
    // The pointers are not owned by the map: the controls are children of m_window, which deletes
    // those still left. drop() takes the entry out before deleting the control, so no stale
    // pointer stays behind.
    QHash<QString, QObject *> m_controls;
};

// The windows of both editions, made on demand; their load reads the
// numbering rows the test hands them.
class FakeWindows : public init::SettingsWindows {
public:
    // The numbering rows are kept by reference, so the caller's object must outlive this one.
    explicit FakeWindows(init::Numbering &rows) : numbering(rows) {}
    init::SettingsSurface *openWindow(bool label) override
    {
        // A window of the other edition counts as not open.
        return current && current->label() == label ? current.get() : nullptr;
    }
    init::SettingsSurface *window(bool label) override
    {
        if (!openWindow(label)) {
            // The new window must be in place before the load below, which is given this object: a
            // request for the window during the load then finds it instead of making another.
            current = std::make_unique<FakeWindow>(label);
            ++created;
            init::screenloadprefs(*this, numbering);
        }
        return current.get();
    }
    FakeWindow &open(bool label)
    {
        // The reference stays good only until a window of the other edition is asked for, since
        // that destroys this one.
        window(label);
        return *current;
    }
    init::Numbering &numbering;
    std::unique_ptr<FakeWindow> current;
    int created = 0;
};

} // namespace bindtest
