#pragma once
// The personality editor "New Personality", shown as a sheet on the settings
// window. Three steps stacked in one window: the personality's name; the
// three record-kind words ("Database Names"); the kind chooser and the field
// table ("Database Field Names"). Create writes the personality and has the
// settings window put it in use; Cancel closes the window.
//
// The window works on copies: the field names and types of the personality
// in use (loaded when it opens) and the value lists edited in the field
// table are kept in the window and reach the disk only through Create, in
// the new personality. Cancel leaves every personality as it was.
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <functional>

#include "personality/personalitywriter.h"
#include "uicommon/smallcontrols.h"
#include "uitable/tablewindow.h"

class ButtonBox;
class QLineEdit;
class QPainter;

class newPers;

// The word fields (members 0, 1, 2: item, user and location words).
class newPersDbField : public QLineEdit {
    Q_OBJECT
public:
    explicit newPersDbField(QWidget *parent);
    // The member's index (0, 1, 2), given by the window's table.
    int index() const { return property("Index").toInt(); }
};

// Create (member 0) and Cancel (member 1).
class newPersCreCanBtn;

// The field table: four columns ("Current Value" hidden, "Field Name",
// "Popup", "Data Type"), drawn by the window's paint handlers.
class newPersTable : public QTableWidget {
    Q_OBJECT
public:
    explicit newPersTable(newPers *owner, QWidget *parent);
    // Sets the column widths from the shares 0%, 55%, 20%, 25%.
    void applyWidths();

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    newPers *m_owner;
};

class newPers : public QDialog, public tablewin::TableWindow {
    Q_OBJECT
public:
    // The editor: the open one, or a new one built (and opened, unshown) from
    // the design and the personality in use.
    static newPers *instance();
    // True while an editor window exists.
    static bool isOpen();

    ~newPers() override;

    // How the personality the editor has written is put in use; opened on
    // its own, usePersonality().
    using Switch = std::function<void(const QString &name)>;
    // The settings window's "Create New": the editor as a sheet on it, with
    // "Create" on its first button; what it creates is put in use through
    // switchTo.
    static newPers *openNew(QWidget *settingsWindow, Switch switchTo);
    // The settings window's "Edit Current": refuses the "Default"
    // personality (any letter case) with a message and opens nothing;
    // otherwise the editor as a sheet with the name in its name field, and
    // "Save" on its first button in the label editions.
    static newPers *openCurrent(QWidget *settingsWindow, const QString &current, Switch switchTo);

    // Shows the editor as a sheet on the parent window: the parent takes no
    // input until the editor closes. Returns at once.
    void ShowWithin(QWidget *parent);

    QWidget *content() const override { return const_cast<newPers *>(this); }
    QObject *windowObject() override { return this; }

    int Height() const { return height(); }
    void setHeight(int h);

    // ---- Controls, as the builder registered them ----
    QFrame *Rectangle1() const { return single<QFrame>(QStringLiteral("Rectangle1")); }
    navInfoBar *navInfoBar3() const { return single<navInfoBar>(QStringLiteral("navInfoBar3")); }
    QLabel *Label10() const { return single<QLabel>(QStringLiteral("Label10")); }
    QLineEdit *nameFld() const { return single<QLineEdit>(QStringLiteral("nameFld")); }
    QLabel *Label6() const { return single<QLabel>(QStringLiteral("Label6")); }
    QWidget *step2Canv() const { return single<QWidget>(QStringLiteral("step2Canv")); }
    newPersDbField *DbField(int index) const;
    QLabel *Label3() const { return single<QLabel>(QStringLiteral("Label3")); }
    QLabel *Label2() const { return single<QLabel>(QStringLiteral("Label2")); }
    QLabel *Label1() const { return single<QLabel>(QStringLiteral("Label1")); }
    navInfoBar *navInfoBar2() const { return single<navInfoBar>(QStringLiteral("navInfoBar2")); }
    QWidget *step3Canv() const { return single<QWidget>(QStringLiteral("step3Canv")); }
    QComboBox *DbChoose() const { return single<QComboBox>(QStringLiteral("DbChoose")); }
    newPersTable *fldTbl() const { return single<newPersTable>(QStringLiteral("fldTbl")); }
    QLabel *Label9() const { return single<QLabel>(QStringLiteral("Label9")); }
    navInfoBar *navInfoBar1() const { return single<navInfoBar>(QStringLiteral("navInfoBar1")); }
    ButtonBox *creCanBtn(int index) const;
    popupString *popupString1() const { return single<popupString>(QStringLiteral("popupString1")); }

    // ---- Working copy of the personality's fields ----
    personality::Pairs Items, Users, Locations;
    QStringList ItemTypes, UserTypes, LocationTypes;
    // Value lists edited in the field table, by file name; a blank text
    // removes the field's list. Written into the personality on Create.
    QMap<QString, QString> editedValueLists;

    // ---- Handlers: name, words and kind chooser ----
    bool nameFld_KeyDown(const QString &key);
    void nameFld_LostFocus();
    void DbField_Open(int index);
    bool DbField_KeyDown(int index, const QString &key);
    void DbField_LostFocus(int index);
    void DbField_TextChange(int index);
    void DbChoose_Open();
    void DbChoose_Change();
    void DbChoose_GotFocus();
    void DbChoose_LostFocus();

    // ---- Handlers: field table ----
    bool fldTbl_CellClick(int row, int column, int x, int y);
    void fldTbl_CellTextChange(int row, int column);
    bool fldTbl_CellBackgroundPaint(QPainter &g, int row, int column, int w, int h);
    bool fldTbl_CellTextPaint(QPainter &g, int row, int column, int x, int y);
    void fldTbl_MouseMove(int x, int y);
    void fldTbl_MouseExit();

    // ---- Opening, create and cancel ----
    void creCanBtn_Action(int index);
    void Event_Open();
    void loadDefaults();
    // Writes the personality; true when it is in place (the window is then
    // closed).
    bool MakePersonality();

    // The kind index of the chooser (0 items, 1 users, 2 locations; -1 none).
    int kindIndex() const;
    // The value list a field row offers in the editor now: the edited text,
    // else the list of the personality the new one takes its lists from.
    QString valueListText(int kind, int row) const;

    // The window heights of the step display rule.
    struct Heights {
        int blankName, step2, emptyWord, word;
    };
    static constexpr Heights OpeningHeights{120, 250, 305, 520};
    static constexpr Heights CreateHeights{134, 280, 286, 549};
    void stepDisplayRule(const Heights &h);
    // Empties the chooser, adds the three trimmed words and selects row 0.
    void rebuildChooser();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *e) override;
    // Escape and the window manager's close: the editor keeps what was
    // typed; only Cancel and Create close it.
    void reject() override;

private:
    // The editor's own close (Cancel, a personality written).
    void closeWindow();
    newPers();
    void Layout();
    void CreateControls();
    void selectChooserRow(int row);
    personality::Pairs *pairsOf(int kind);
    QStringList *typesOf(int kind);
    QString word(int index) const;


    Switch m_switch;
    bool m_opening = false;   // word texts set by the opening raise no word change
    bool m_filling = false;   // the table is being filled by code
    bool m_closing = false;
    bool m_allowClose = false; // closeWindow is closing the editor

    static QPointer<newPers> s_window;
};
