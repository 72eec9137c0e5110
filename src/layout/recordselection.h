#pragma once
// The rows a print run can be limited to: every row of the current layout's
// data source (a CSV file, a workbook sheet, an ODBC table or the layout's
// own records), each with its tag (its place in the source as the print run
// counts it), as a table model for the print record selection window. A
// search shows the rows whose cells, joined, hold the text (letter case
// aside); it filters the loaded rows in memory.
#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVector>

class CSVRecordSet;

namespace parselabels {

class RecordSelectionModel : public QAbstractTableModel {
public:
    enum class Load {
        Ok,
        NoLayout,  // the layout's file names nothing: nothing is listed
        NoData,    // the layout's own records: none to list
        Failed,    // the source could not be read
    };
    explicit RecordSelectionModel(QObject *parent = nullptr);

    // Reads every row of the source parselabels::iscsv names (1 the CSV file
    // csv, 2 the loaded worksheet, 3 the ODBC table, else the current
    // layout's records). firstRowHeadings makes a CSV file's first line its
    // headings. A row whose cells are all blank is not listed (the layout's
    // own records are all listed but the numbering row "*****").
    Load load(CSVRecordSet *csv, bool firstRowHeadings);
    // Shows the rows holding the text; a blank text shows every row.
    void setSearch(const QString &text);

    // The shown row's tag.
    qint32 tagAt(int row) const;
    int shownRow(qint32 tag) const;
    // Every listed row's tag, search aside, in source order.
    QList<qint32> allTags() const;
    // The source's columns (the widest row's when rows differ).
    int sourceColumns() const { return m_columns; }
    // Whether the "First Row Headings" choice applies to the source.
    bool headingChoiceShown() const { return m_headingChoice; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Row {
        qint32 tag;
        QStringList cells;
        QString joined; // the cells joined, lower case, for the search
    };
    void add(qint32 tag, QStringList cells, bool blankTest);
    void finish();
    Load loadCsv(CSVRecordSet *csv, bool firstRowHeadings);
    Load loadWorkbook();
    Load loadOdbc();
    Load loadLayoutData();

    QVector<Row> m_rows;
    QVector<int> m_shown; // indexes into m_rows
    QStringList m_headings;
    int m_columns = 0;
    bool m_headingChoice = true;
};

// The copies column the user typed: a column number, or for a workbook its
// letters (AB is 28); 0 for an empty text, -1 for one that names no column.
int repeatColumn(const QString &text, bool workbook);

} // namespace parselabels
