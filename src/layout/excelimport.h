#pragma once
// Excel workbooks (.xlsx) as label data (module excelimport). The three
// parts used, the workbook part (sheet names), the shared-string table and
// one worksheet part, are read straight from the archive with libzip; no
// copy of the workbook is unpacked anywhere. The loaded worksheet is a map
// from cell reference ("B7", upper case) to the cell's text, replaced as a
// whole when another sheet loads, so a failed load keeps the sheet before.
//
// What is read (walked with expat): elements matched by local name without
// regard to letter case (so "x:row" of a prefixed part is a row); a cell is placed only by
// its reference; a cell of type "s" is its shared string, an inline string
// its own text; a number cell as its format shows it (a date in its date
// format, any other number as General does: 0.30000000000000004 is "0.3",
// while 3.50 stays "3.50"); any other cell its "v" text as stored (TRUE is
// "1", an error its code); a cell without text (empty and formatted-only
// cells) is not stored. A sheet's part is the one its relationship names.
// A row or cell without its reference follows the one before it.
#include "records/openlayout.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace excelimport {

// Column letters to a number counted from 1 by all their letters (A 1, Z 26,
// AA 27, AB 28); 0 for no letters, -1 past the sheet's widest column (XFD).
int columnNumber(QStringView letters);

// A worksheet's cells by reference ("B7"; letter case aside). The texts sit
// one after another in one buffer, indexed by column and row, so a large
// sheet loads and goes without one allocation per cell. A later cell with
// the same reference replaces the earlier one.
class CellMap {
public:
    CellMap() = default;
    CellMap(std::initializer_list<std::pair<QString, QString>> cells);
    // The cell's text; empty when there is none or the text is no reference.
    QString value(QStringView reference) const;
    bool contains(QStringView reference) const;
    // A reference that is not column letters and a row number is not stored.
    void insert(QStringView reference, QStringView text);
    void insert(int column, int row, QStringView text);
    qsizetype size() const;
    bool isEmpty() const { return m_entries.empty(); }

private:
    struct Entry {
        quint64 key;
        qsizetype offset, length;
    };
    static quint64 key(int column, int row) { return (quint64(quint32(column)) << 32) | quint32(row); }
    static bool parse(QStringView reference, quint64 &key);
    const Entry *find(quint64 key) const;
    void order() const;
    mutable std::vector<Entry> m_entries;
    mutable bool m_ordered = true;
    QString m_text;
};

// ---- The worksheet chosen for the editor's layout ----
// Kept with the label editor (records/openlayout.h: its worksheet part), so
// a new editor starts with none.
struct Loaded : parselabels::EditorPart {
    // The workbook chosen as the layout's data; empty when none (no
    // workbook chosen, or another layout loaded since).
    QString excelfile;
    // The loaded worksheet's cells; none when no workbook is chosen or a
    // CSV file was chosen after it.
    std::shared_ptr<CellMap> celldata;
    // The highest column (A = 1, AB = 28) and row among the stored cells;
    // the column count is -1 until a worksheet has been read.
    int excelColCount = -1;
    int excelmaxlines = 0;
    // The worksheet row (from 1) a walk without a worksheet record reads
    // (the print run's source keeps its own row), and its end flag; a
    // worksheet chosen for a layout starts them at its first row.
    int excelline = 0;
    bool exceleof = false;
};
inline Loaded &loaded() { return parselabels::editorPart<Loaded>(parselabels::EditorPartSlot::Worksheet); }
inline QString &excelfile() { return loaded().excelfile; }
inline std::shared_ptr<CellMap> &celldata() { return loaded().celldata; }
inline int &excelColCount() { return loaded().excelColCount; }
inline int &excelmaxlines() { return loaded().excelmaxlines; }
inline int &excelline() { return loaded().excelline; }
inline bool &exceleof() { return loaded().exceleof; }

// ---- The workbook ----
// Lists the sheet names of excelfile in workbook order (the sheet at
// position n, counted from 1, is the part its relationship names). A
// workbook part whose "sheets" element has no children lists "Sheet 1".
// Returns the reason when the workbook cannot be read (empty on success);
// names is then left as it was.
QString readxlsx(QStringList &names);
// Loads sheet number n (from 1) of excelfile into celldata and the counts.
// Returns the reason when it cannot be loaded; the state then keeps the
// sheet loaded before. No workbook chosen: "You need to choose an excel file".
QString selectworksheet(int n);
// The text of the cell at column letters and decimal row ("b", "7" finds
// B7); empty when there is none or no worksheet is loaded.
QString getcell(const QString &letters, const QString &row);

// ---- The walks over one part's XML (for tests and the loads above) ----
// Each returns false with the reason in *error when the XML is not well
// formed or breaks a limit.
bool readworksheetnames(const QByteArray &xml, QStringList &names, QString *error);
bool readstringtable(const QByteArray &xml, QStringList &strings, QString *error);
struct Sheet {
    CellMap cells;
    int columns = 0;
    int rows = 0;
};
// How a worksheet's number cells read: the date code of each cell format
// (by the cell's "s" index; a percentage format's mark; empty for a format
// that shows its number as General does) and the date system the workbook
// counts its serials in.
struct Numbers {
    QStringList dateFormats;
    bool date1904 = false;
};
// The cell formats of the styles part (xl/styles.xml) into numbers.
bool readnumberformats(const QByteArray &xml, Numbers &numbers, QString *error);
// Without numbers, every number cell reads as the General format shows it.
bool readworksheet(const QByteArray &xml, const QStringList &strings, Sheet &sheet, QString *error,
                   const Numbers *numbers = nullptr);

// The most bytes one part of a workbook may inflate to; a larger part is
// refused instead of filling memory.
constexpr qint64 kPartLimit = qint64(256) * 1024 * 1024;

} // namespace excelimport
