#pragma once
// The merge-tag list: a floating window beside the settings that lists the
// tags the overdue reminder texts may contain ("<Title>" ... "<FineDays>"),
// each with its description. It only informs; nothing in it can be chosen
// or changed.
#include <QStringList>

#include "uicommon/dialogsupport.h"

class QTableWidget;

// instance(): the open window, or a fresh one with its list filled; the
// caller shows it (not modal).
class tagswin : public commondialogs::SingleWindow<tagswin> {
    Q_OBJECT
    friend class commondialogs::SingleWindow<tagswin>;

public:
    QTableWidget *Listbox1() const { return m_list; }

    // The tag table: tags and their descriptions, in list order.
    static const QStringList &tags();
    static const QStringList &descriptions();
    // The background of a list row (also the empty rows below the tags):
    // even rows tinted (232, 235, 255), odd rows the list's own.
    static QColor rowTint(int row);

protected:
    void closeRequested() override;

private:
    explicit tagswin(QWidget *parent = nullptr);
    // Fills the list from the tag table.
    void Event_Open();

    QTableWidget *m_list = nullptr;
};
