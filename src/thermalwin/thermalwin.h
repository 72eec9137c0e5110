#pragma once
// ThermalWin, "Korvane Thermal Printing": the thermal printer window and the
// program's only live store of the thermal printer settings. Each setting is
// the current text of one of its controls; the thermal output reads them
// through ThermalPrinter::thermalWin() (the window implements LiveSettings
// through a table from control name to control, filled once when the
// controls are built). The window exists at most once (instance()); its
// opening loads "ThermPrefs.prf", its closing saves it.
//
// Built from its table of control records by the one builder; controls that
// hold settings the user does not see here are parked outside the visible
// area (and the serial boxes on an invisible panel).
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QHash>
#include <QPointer>

#include <array>
#include <memory>
#include <vector>

#include "thermal/livesettings.h"
#include "uitable/kinds.h"
#include "uitable/tablewindow.h"

class ButtonBox;
class popmenu;
namespace parselabels {
struct OpenLayout;
}

namespace thermalwin {

class MainSide;

// The window's combo box: an editable text with a list of entries; Change
// comes on every change of its text or selection, also by code.
class ComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QString Text READ currentText WRITE setEditText)
public:
    explicit ComboBox(QWidget *parent = nullptr);
    QString Text() const { return currentText(); }
    void AddRow(const QString &t) { addItem(t); }
    int ListCount() const { return count(); }
    // The row whose text equals t, letter case ignored; -1 when none.
    int rowOf(const QString &t) const;
Q_SIGNALS:
    void Change();
};

// A tab panel: a page panel with a tab bar across its top.
class TabPanel : public kinds::PagePanel {
    Q_OBJECT
    Q_PROPERTY(QString Tabs READ tabs WRITE setTabs)
public:
    explicit TabPanel(QWidget *parent = nullptr);
    QString tabs() const;
    void setTabs(const QString &names); // separated by CR
protected:
    void resizeEvent(QResizeEvent *e) override;
private:
    class QTabBar *m_bar;
};

class ThermalWin : public QDialog, public tablewin::TableWindow, public ThermalPrinter::LiveSettings {
    Q_OBJECT
public:
    // The one window: the open one (with the side it was opened with), or
    // a new one built, opened (settings loaded) and shown within the main
    // window's side its opener hands it.
    static ThermalWin &open(MainSide &side);
    // The open one, or a new one opened with no main window (the window a
    // test opens alone).
    static ThermalWin &instance();
    static bool exists();
    ~ThermalWin() override;

    // Shows the window attached to the main window (transient for it).
    void ShowWithin(QWidget *parent);
    // The layout the window's Print prints, which each opener hands it
    // before it shows the window, and the records chosen for it (none:
    // every record): one a front opened and keeps for this print (the shown
    // record's label), or the label editor's own layout, which its page
    // hands over. A window no opener handed a layout prints nothing.
    void printsLayout(parselabels::OpenLayout &layout, QList<int> rows = {})
    {
        m_layout = &layout;
        m_editors = false;
        m_rows = std::move(rows);
    }
    void printsEditorsLayout(parselabels::OpenLayout &layout, QList<int> rows)
    {
        m_layout = &layout;
        m_editors = true;
        m_rows = std::move(rows);
    }
    const QList<int> &printedRows() const { return m_rows; }
    parselabels::OpenLayout *printedLayout() const { return m_layout; }

    QWidget *content() const override { return const_cast<ThermalWin *>(this); }
    QObject *windowObject() override { return this; }

    // ---- Live settings ----
    QString text(const QString &control) const override;
    // The output's reads: the text field behind the name, found once per
    // name in the code and kept (the name is checked at every read).
    QString text(const char *control) const override;
    void setText(const QString &control, const QString &value) override;

    // ---- Controls ----
    ComboBox *combo(const QString &name) const;
    kinds::TextField *field(const QString &name) const;
    kinds::TextField *labelnum(int index) const;
    kinds::Label *StaticText35() const;
    ButtonBox *button(const QString &name) const;
    popmenu *popupdata() const;
    kinds::PagePanel *TabPanel1() const;
    kinds::Serial *Serial1() const;
    QWidget *extraSetCanv() const;

    // ---- Window properties ----
    bool startingup = false;
    int opening = 0;
    int illegal = 0;
    QString internalName;
    int prefposx = 0, prefposy = 0;
    int topb = 0, leftb = 0;
    int Height() const { return height(); }
    void setHeight(int h);
    int facing() const; // PopupArrow2.Facing

    // ---- Settings file ----
    static QString prefsPath();
    void loadthermprefs();
    // False (and "Unable to save thermal settings" shown) when the file
    // could not be written. Shown once while the window is open: a print
    // saves before and after its run and the close saves again, and the
    // same failure said three times for one print is noise.
    bool savethermsettings();
    // Selects the row equal to value (letter case ignored) directly; a value
    // that is no row stays as text in an editable box, a serial box keeps
    // its row. Empty: nothing.
    void setpopup(ComboBox *box, const QString &value);
    void setpops(const QString &make);
    void sensoryes();
    void sensorno() {}

    // ---- Queues and makes ----
    void port_Open();
    void port_Change();
    void fillprintmenu(popmenu *menu);
    void popupdata_Action(const QString &picked);
    // The make for a queue: a make name, "Not Correct" or "Korvane2" (the
    // options could not be read; lastOptionsError() tells why).
    QString getprinteroptions(const QString &queue);
    QString lastOptionsError() const { return m_optionsError; }

    // ---- Commands ----
    void PushButton10_Action(); // Print
    void PushButton11_Action(); // Close
    void PushButton8_Action();  // Print Labels
    void testconnect_Action();
    void testconnect1_Action();
    void factory_Action();
    void calibrate_Action();
    void PushButton9_Action();
    void PushButton2_Action();
    void toggleDetails(int openHeight);
    void TabPanel1_Change();
    void make_Change();
    void serial_Change(const QString &box);

protected:
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void Layout();
    void CreateControls();
    void fillLists();
    void Event_Open();
    void Event_Close();
    void installHandlers();
    // The test label of the make into the open job.
    void writeTestLabel();
    void appendPrintLog();

    explicit ThermalWin(MainSide &side);
    MainSide &m_side; // the main window's, as its opener handed it
    parselabels::OpenLayout *m_layout = nullptr;
    bool m_editors = false; // m_layout is the label editor's own
    QList<int> m_rows;

    QHash<QString, QPointer<QObject>> m_live; // name → control holding a setting
    // Each setting's text, kept by its field's textChanged (every change,
    // the program's own included), so a read copies it.
    std::vector<std::unique_ptr<QString>> m_texts;
    QHash<QString, const QString *> m_liveText;
    // The output's names, by the address of the name in the code; the name
    // is compared at every read, so another text at that address is looked
    // up afresh.
    struct Fast {
        const char *key = nullptr;
        QByteArray name;
        const QString *text = nullptr;
    };
    mutable std::array<Fast, 128> m_fast;
    const QString m_none;
    QString m_optionsError;
    bool m_closing = false;
    // The failed save was said and no save has succeeded since.
    bool m_saveFailureSaid = false;
    // The print log could not be written and that was said.
    bool m_printLogFailureSaid = false;
    static QPointer<ThermalWin> s_window;
};

// Installs the window as the live settings of the thermal output (the
// program's start-up does this once, with the main window's side): a read
// while no window is open opens one within that side.
void install(MainSide &side);

} // namespace thermalwin
