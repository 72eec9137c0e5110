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
#include <vector>

class CSVRecordSet;
namespace label {
class Document;
}

namespace parselabels {

struct OpenLayout;
struct RunState;

class RecordSelectionModel : public QAbstractTableModel {
public:
    enum class Load {
        Ok,
        NoLayout,  // the layout's file names nothing: nothing is listed
        NoData,    // the layout's own records: none to list
        Stopped,   // the layout's own query stopped part way, said why
        Failed,    // the source could not be read
        Unopened,  // the layout's database could not be opened or read, said as it was
        Refused,   // the layout's database refused its query: refusal() says why
    };
    explicit RecordSelectionModel(QObject *parent = nullptr);

    // Reads every row of the source the layout's doc.source.iscsv names (1
    // the CSV file csv, 2 the loaded worksheet, 3 the ODBC table, else the
    // layout's records). firstRowHeadings makes a CSV file's first line its
    // headings. A row whose cells are all blank is not listed (the layout's
    // own records are all listed but the numbering row "*****"). The
    // document is kept for the headings: it must outlive the model's use.
    Load load(OpenLayout &layout, RunState &run, CSVRecordSet *csv, bool firstRowHeadings);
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
    // After a Refused load: the database's reason, and the database.
    QString refusal() const { return m_refusal; }
    QString refusingDatabase() const { return m_refusingDatabase; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // The cells' texts sit one after another in one buffer, a row's cells
    // side by side: the row's span is its cells joined, which the search
    // reads without building anything.
    struct Row {
        qint32 tag;
        qsizetype start;     // where the row's text begins in m_text
        qsizetype firstCell; // its first cell's entry in m_cellEnds
        int cellCount;
    };
    void beginRow();
    void addCell(QStringView text);
    void endRow(qint32 tag, bool blankTest);
    void finish();
    QStringView cell(const Row &r, int column) const;
    QStringView joined(const Row &r) const;
    Load loadCsv(CSVRecordSet *csv, bool firstRowHeadings);
    Load loadWorkbook();
    Load loadOdbc();
    Load loadLayoutData(OpenLayout &layout, RunState &run);

    std::vector<Row> m_rows;
    std::vector<qsizetype> m_cellEnds;
    QString m_text;
    qsizetype m_rowStart = 0, m_rowFirstCell = 0;
    QVector<int> m_shown; // indexes into m_rows
    QStringList m_headings;
    int m_columns = 0;
    bool m_headingChoice = true;
    QString m_refusal, m_refusingDatabase;
    // The layout whose source was read (null before a load).
    const label::Document *m_doc = nullptr;
};

// The copies column the user typed: a column number, or for a workbook its
// letters (AB is 28); 0 for an empty text, -1 for one that names no column.
int repeatColumn(const QString &text, bool workbook);

// The field of the records (named in names) that the selection window lists
// in its column `column`, counted from 1, for a layout on its own records:
// the fields its body prints, in the body's order. Empty when the body
// prints none of them (the window then lists the records' own columns in
// their order) or the column lies past them.
QString layoutColumnField(const label::Document &doc, const QStringList &names, int column);

} // namespace parselabels
