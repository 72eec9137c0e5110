#pragma once
// The export field chooser: before the record list is exported to a CSV or
// tab-separated file it lists the current layout's column headings, each
// with a tick, and a "First Line Headings" tick. OK hands back which columns
// to export and whether a heading line comes first, through
// parselabels::exportChoices.exportColumns and parselabels::exportChoices.exportHeadings; Cancel sets
// Cancelled. The export creates one window per use:
//
//   Options w;  w.setLoadType(0);  w.showModalWithin(main);
//   if (!w.Cancelled) export(...);
#include "uicommon/dialogsupport.h"

class ButtonBox;
class QCheckBox;
class QLabel;
class QTableWidget;

class Options : public commondialogs::CommonWindow {
    Q_OBJECT
public:
    explicit Options(QWidget *parent = nullptr);

    bool Cancelled = false;

    // Which list the window shows: 0 the export columns of the layout whose
    // text is given. Setting it rebuilds the list.
    int loadType() const { return mloadType; }
    void setLoadType(int value, const QString &layoutText = QString());

    QLabel *mainLbl() const { return m_label; }
    QTableWidget *optsLst() const { return m_list; }
    QCheckBox *headingsChk() const { return m_headings; }
    ButtonBox *OKBtn() const { return m_ok; }
    ButtonBox *CancelBtn() const { return m_cancelBtn; }

    // OK: the ticked columns and the headings tick go to the export.
    void OKBtn_Action();

    // The row background colour of the list: even rows (245, 244, 245), odd
    // rows white.
    static QColor rowColour(int row);

protected:
    void closeRequested() override;

private:
    // Builds the list for loadType (only 0 has one).
    void reloadView();

    int mloadType = -1;
    QString mlayoutText;
    QLabel *m_label = nullptr;
    QTableWidget *m_list = nullptr;
    QCheckBox *m_headings = nullptr;
    ButtonBox *m_ok = nullptr;
    ButtonBox *m_cancelBtn = nullptr;
};
