#pragma once
// The label edition's first set-up of the built-in database, "Setup
// Database" (LabelSetupDB): the database's name, new names for the item
// fields (a blank name hides a field) and pop-up value lists for item
// fields, saved as a new personality named after the database
// (MakePersonality, over personality::writePersonality), which becomes the
// current one and marks the built-in database as set up ("dbInited").
//
// Its pop-up lists are edited in ValueEditControl, a balloon panel embedded
// in the window; the floating "Click to Edit" hint is uicommon's popupString.
#include "layoutwin/tabledwindow.h"
#include "personality/personalitywriter.h"
#include "uicommon/Canvas.h"
#include "uicommon/dialogsupport.h"
#include "uicommon/smallcontrols.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class ButtonBox;
namespace kinds {
class Label;
class Listbox;
class PagePanel;
class TextField;
} // namespace kinds

// Edits one ordered list of short values; "Done" hands the list over
// (EditingEnded) and empties it.
class ValueEditControl : public layoutwin::Tabled<QWidget> {
    Q_OBJECT
public:
    explicit ValueEditControl(QWidget *parent = nullptr);

    kinds::Listbox *valsTbl() const;
    kinds::Label *noValLbl() const;
    kinds::TextField *valTxt() const;
    kinds::PagePanel *PagePanel1() const;
    ButtonBox *button(const char *name) const;
    // The host's loading: the rows replaced by values, "No Values" shown
    // when there are none.
    void load(const QStringList &values);
    QStringList values() const;

    void addValBtn_Action();
    void addValBtn1_Action();
    void cancelAddBtn_Action();
    void remValBtn_Action();
    void doneBtn_Action();

Q_SIGNALS:
    void EditingEnded(const QStringList &values);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showNoValues();
    void paintBalloon(QPainter &g, int W, int H);
};

class LabelSetupDB : public layoutwin::Tabled<commondialogs::CommonWindow> {
    Q_OBJECT
public:
    explicit LabelSetupDB(QWidget *parent = nullptr);

    // The open window, or a fresh one (not shown).
    static LabelSetupDB *instance();
    static bool isOpen();

    ButtonBox *nextBtn() const;
    ButtonBox *prevBtn() const;
    kinds::PagePanel *PagePanel1() const;
    kinds::TextField *DBNameFld() const;
    kinds::Listbox *fldTbl() const;
    kinds::Listbox *fldTbl1() const;
    popupString *popupString1() const;
    ValueEditControl *ValueEditControl1() const { return m_values; }

    personality::Pairs Items, Users, Locations;
    QStringList ItemTypes, UserTypes, LocationTypes;
    QString origDBName;
    int currentlyEditingRow = -1;

    void loadDefaults();
    void nextBtn_Action();
    void prevBtn_Action();
    // Saves the set-up as the personality; true when it was written (the
    // window then shows its completion page).
    bool MakePersonality();
    // The definition MakePersonality hands the writer.
    personality::Definition definition() const;

    void fldTbl_CellClick(int row, int column);
    void fldTbl1_CellClick(int row, int column);
    void editPopupValues(int row);
    void ValueEditControl1_EditingEnded(const QStringList &values);

protected:
    void paintEvent(QPaintEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PagePanel1_Change();
    ValueEditControl *m_values = nullptr;
    bool m_filling = false;
};
