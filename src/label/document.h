#pragma once
// A layout as one document: the layout text, its header lines, its
// section and element lines with each element line's "|" fields, where the
// header and footer sections stand, their heights, the sheet and label
// geometry as lengths (converted at the device), and how the file was
// written (mark, encoding, line ends), so that the lines nobody changed are
// written back exactly as they were read.
//
// A document is a value owned by whoever opened the layout: the label
// editor, the record list's list layout, a booking page's transaction
// document, the till. It knows no layout meaning beyond the section markers
// and the element kinds (label/elements.h): the engine reads the file
// (layout/loader.cpp), converts older elements through readItemAs, and saves
// (layout/save.cpp). The records a layout's query opened are not part of
// it: they belong to the record layer, beside the document of whoever
// opened them.
#include "state/lengths.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <vector>

namespace LabelManager {
class KorvaneLabelLayout;
}

namespace label {

// How the file was written, kept for writing it back: the byte-order
// mark as it stood (none, or one of the two marks the reader accepts),
// Mac Roman instead of UTF-8, the blanks before the first "<" that the
// reader drops, and whether the reader had to supply the "<La" start.
struct LayoutSourceForm {
    QByteArray mark;
    bool macRoman = false;
    QString lead;
    bool tagAdded = false;
};

// The layout's own values beside its lines, each group under the names
// the engine's procedures give them. They belong to the open layout rather
// than to one walk: the editor, the data windows and every run read them
// between walks. Reading a file (parse) leaves them as they are; the loader
// and the header parse set them as they meet them.

// The file the layout came from and its password.
struct LayoutFile {
    QString labellayoutname; // full path of the layout's file
    QString savename;        // the path the loaders last read
    QString filePath;        // the folder the classic setup window saves it in, ending with "/"
    QString filePass;        // header field 0's password entry
    bool passExists = false;
};

// Where the layout's records come from, as its header and the data windows
// set it: the query, the database, CSV file or worksheet, the numbering.
struct LayoutSource {
    QString lsqlstr;         // the record query with its codes' values bound
    QVariantList lsqlvalues; // the values bound to lsqlstr's "?" places, in order
    QString currentdbstr;
    QString cdbstr;
    QString gdbstr;
    QList<int> label_type = QList<int>(3, 0); // 0 the source kind, 1 the data editor's table
    int iscsv = 0;
    int csvopen = 0;
    int csvrepeat = -1;
    QStringList relationships = QStringList(28);
    int serialnumbermode = 0;
    qint64 labelno = 0;
    bool isWhere = false;
    QString zOrderBy;
    bool showingOpenCSV = false; // a data file or source question is on screen
    // The CSV file question (or the workbook question) was cancelled while
    // a layout was being opened (csvOpening, see CsvAskedOnce): the open's
    // later steps take that answer and do not ask again.
    bool csvDeclined = false;
    int csvOpening = 0;
    // The folder of the CSV file last taken as a layout's data here: a
    // layout opened again, its file moved or deleted since, asks there.
    QString csvFolder;
    // The CSV file a layout read again from its own file takes as its data
    // without asking: the one it showed before (set while the editor's
    // edits are given up, see reopenFromFile).
    QString csvKept;
};

// The span of one layout open, in which a CSV layout's file is asked for
// once: a cancel stands until the outermost open ends, and a later command
// (a reload, a print) asks again.
class CsvAskedOnce {
public:
    explicit CsvAskedOnce(LayoutSource &source) : m_source(source)
    {
        if (m_source.csvOpening++ == 0)
            m_source.csvDeclined = false;
    }
    ~CsvAskedOnce()
    {
        if (--m_source.csvOpening == 0)
            m_source.csvDeclined = false;
    }
    CsvAskedOnce(const CsvAskedOnce &) = delete;
    CsvAskedOnce &operator=(const CsvAskedOnce &) = delete;
    // Whether a cancel earlier in this open is the answer.
    static bool declined(const LayoutSource &source) { return source.csvOpening > 0 && source.csvDeclined; }

private:
    LayoutSource &m_source;
};

// The layout's print-time fields as the editor's sidebar lists them.
struct LayoutPrintFields {
    QList<QStringList> customFldLst; // one row per field, {name, value typed}
};

class Document {
public:
    using SourceForm = LayoutSourceForm;

    // ---- Reading ----
    // Splits the text (lines ended by CR, LF or CR LF) into the header lines
    // and the section and element lines: every line before the "<Header"
    // line is a header line, that line and a "<Headings" line after it too;
    // the rest are section and element lines. Blank lines are skipped and
    // every kept line loses its surrounding blanks. Notes the last
    // "</Header>" (headlen) and "<Footer" (footlen, foothei) lines, and the
    // header height of the "<Label" line (headhei); a layout without one of
    // them keeps the value it had. The text itself is not changed: text()
    // stays what setText made it. Every call counts one parse.
    void parse(const QString &lines, const SourceForm &form = {});
    // How many parses the run has made (every document): a test reads it.
    static int parseCount();
    // The lines another document parsed (and read as, readItemAs) from a
    // text, as if this document had parsed the same text itself: the same
    // lines, each with an id of its own, and the section values parse sets
    // set only where that text held their markers. Not counted as a parse:
    // a layout file read again while it is unchanged gives its lines so.
    void parseLike(const Document &parsed);

    // Every value back to its start (no lines, no text, and the file,
    // source and print-time fields of a layout never opened); the layout
    // object stays.
    void clear();

    // ---- The open layout's own values ----
    LayoutFile file;
    LayoutSource source;
    LayoutPrintFields printFields;

    // ---- The layout text ----
    // The whole layout as the engine procedures know it, lines ended by CR.
    // The lines and the text are kept apart as the procedures keep them: a
    // procedure that changes lines sets the text again when it means to.
    const QString &text() const { return mtext; }
    void setText(const QString &t) { mtext = t; }
    // The first line of the text: the layout's header line.
    QString headerLine() const;

    // ---- Header lines ----
    const QStringList &header() const { return mheader; }
    void setHeader(const QStringList &lines);

    // ---- Section and element lines (from 0) ----
    const QStringList &items() const { return mitems; }
    int itemCount() const { return int(mitems.size()); }
    QString item(int i) const { return i >= 0 && i < mitems.size() ? mitems[i] : QString(); }
    void setItems(const QStringList &lines);
    void setItem(int i, const QString &line);
    void insertItem(int i, const QString &line);
    void appendItem(const QString &line) { insertItem(itemCount(), line); }
    void removeItems(int from, int count);
    // The line as it means now, in place of the line as read (an older
    // element in its current form): the line is not counted as changed, so
    // an unchanged document writes the line as it was read.
    void readItemAs(int i, const QString &line);

    // The "|" fields of an element line, from 0, as read once at the parse
    // and kept in step with the line; an empty text past the last field.
    const QStringList &fields(int i) const;
    QString field(int i, int n) const;
    int fieldCount(int i) const { return int(fields(i).size()); }
    // Field n (from 0) of line i becomes value; fields are added up to it
    // and the line's text is the fields joined again.
    void setField(int i, int n, const QString &value);

    // ---- Sections ----
    int headlen = 0;        // index of "</Header>" among the lines, 0 when none
    int footlen = -1;       // index of the "<Footer" line, -1 when none
    double headhei = 0;     // the header height of the "<Label" line
    double foothei = 0;     // the footer height of the "<Footer" line
    double footheight = 0;  // the footer height a print run uses
    QList<int> gfieldnums;  // CSV or Excel columns the elements read

    // ---- Sheet and label geometry (the header line's values) ----
    lengths::LengthPair ltop, lleft;           // the first label's place on the page
    int lacross = 0, ldown = 0;                // labels across and down a sheet
    lengths::LengthPair lwidth, lheight;       // one label
    lengths::LengthPair pagewidth, pageheight; // the page, in whole millimetres
    // Where the sheet stands on the device a walk draws on: the canvas's
    // scroll (negative), the thermal printer's offsets, 0 on a page.
    lengths::Dots lmarg, tmarg;

    // ---- Writing back ----
    // The lines in order as a file holds them: the header lines then the
    // section and element lines. A line that was read and not changed since
    // is its text as read with its own line end (blank lines the reader
    // skipped stay where they stood); a changed or added line is its text
    // ended by CR. Without the mark; the caller encodes (see form()).
    QString writtenText() const;
    const SourceForm &form() const { return mform; }

    // ---- Lines by id (the object model's elements view their lines) ----
    // Every header, section and element line has an id, given when the line
    // comes into the document (a parse, setHeader, setItems, insertItem) and
    // never given again, so an element that views a line finds it wherever
    // inserts and removals move it, and knows when it is gone.
    quint64 headerId(int i) const;
    quint64 itemId(int i) const;
    // The "|" fields of the line with that id; null when the line is no
    // longer in the document. asRead: the line as the file holds it, that is
    // as read while nobody changed it (an older element that readItemAs gave
    // its current form reads as written), else as it is now. hint: where the
    // line stood last (updated), so a view of many lines finds each at once.
    const QStringList *lineFields(quint64 id, bool asRead = false, int *hint = nullptr) const;
    // The line with that id becomes text (split into its fields again, a
    // changed line the writer writes); false when the line is gone.
    bool setLine(quint64 id, const QString &text, int *hint = nullptr);

    // ---- The object model of the same open ----
    // The typed layout that the rest of the program reads, made from this
    // document's text when it was read (never from a second read of the
    // file), its elements viewing this document's lines. Held here so that
    // the open layout is one value.
    std::shared_ptr<LabelManager::KorvaneLabelLayout> model;

private:
    struct Line {
        QStringList fields;
        int source = -1;     // index in mlines, -1 for a line the file did not hold
        bool changed = false;
        quint64 id = nextId();
        QStringList readFields; // as read, when readItemAs gave the line another form
    };
    static quint64 nextId();
    // Where the line with that id stands: its list and index, or none.
    Line *find(quint64 id, int *hint, bool *header) const;
    struct SourceLine {
        QString text;        // as read, blanks and all
        QString end;         // "\r", "\n", "\r\n", or "" for the last line
        bool entry = false;  // a header or element line, not a skipped one
        bool removed = false;
    };
    void forget(int source);
    void put(std::vector<Line> &infos, int i, const QString &text);

    QString mtext;
    QStringList mheader, mitems;
    std::vector<Line> mheaderInfo, mitemInfo;
    std::vector<SourceLine> mlines;
    SourceForm mform;
    // Which of the markers parse reads its section values from the last
    // parsed text held ("<Label" before the header, "</Header>", "<Footer").
    struct Marks {
        bool label = false, headerEnd = false, footer = false;
    } mmarks;
};

} // namespace label
