#pragma once
// Reads a comma-separated text file one record at a time through the same
// calls as a database result, so code written for rows reads a CSV file the
// same way. It only reads; nothing is ever written to the file.
//
// The file as read: the separator is the comma, the quote the double quote; a
// record ends at CR, LF, CR LF or the end of the file. A quoted field begins
// with a quote as the first byte of a field and ends at the next quote that
// is not doubled; inside it commas and line ends are data. There is no header
// record. No byte is changed or skipped (no trimming; a byte order mark
// belongs to the first field unless the reader asks for it to be passed
// over); fields are UTF-8 text, numbered from 1; a
// field whose bytes are not valid UTF-8 is read as Windows-1252.
//
// Malformed text is never refused and never loses bytes: a quote inside an
// unquoted field is kept as data, and a quoted field still open at the end of
// the file keeps its text as the last field (errorNo then reads 2).
//
// The file is read in blocks into a buffer and never loaded whole; only the
// current record is held. The constructor counts the records once so that
// callers can show progress against RecordCount() before reading.
#include <QFile>
#include <QTemporaryFile>
#include <QString>
#include <memory>
#include <string>
#include <vector>

class CSVField {
public:
    explicit CSVField(const QString &value) : myValue(value) {}
    QString StringValue() const { return myValue; }
    // Changes this field object only, never the record or the file.
    void StringValue(const QString &value) { myValue = value; }

protected:
    friend class CSVRecordSet;
    QString myValue;
};
using CSVFieldPtr = std::shared_ptr<CSVField>;

// A Windows-1252 byte as Unicode: 0x80 to 0x9F hold the typographic
// characters, the undefined five stay as their C1 codes.
QChar windows1252(unsigned char b);

class CSVRecordSet {
public:
    static constexpr qint64 kBufferSize = 64 * 1024;

    // Whether the constructor counts the records (reading the whole file)
    // or only reads the first one (a reader that wants the columns alone).
    enum class Counting { All, FirstOnly };

    // Checks, opens and counts the file; the first record is current. When
    // atEOF() is true at once the file gave nothing (missing, refused,
    // unreadable or empty).
    //
    // recordLimit (bytes; 0 for none) bounds what one record may hold in
    // memory: a record of more (its text and one byte a field) is read to
    // its end but keeps only what came before the limit, and Overlong()
    // says so. A reader that must take every field whole refuses such a
    // record; a file without line ends, or with an enormous field, then
    // costs no more memory than the limit.
    //
    // A byte order mark at the start of the file is text of the first field
    // (Mark::Kept), or is passed over (Mark::Dropped: a file the user saved
    // from a spreadsheet as "CSV UTF-8", whose first field may be quoted).
    enum class Mark { Kept, Dropped };
    explicit CSVRecordSet(const QString &file, Counting counting = Counting::All, qint64 recordLimit = 0,
                          Mark mark = Mark::Kept);
    // The scanned-id and exchange files: read by the same rules whatever
    // their name ends in ("autoimport.txt", "HalvexPTM.txt"), and a byte
    // order mark at the start of the file is no text of the first field.
    enum AnyName { anyName };
    CSVRecordSet(const QString &file, AnyName, qint64 recordLimit = 0);
    ~CSVRecordSet();
    CSVRecordSet(const CSVRecordSet &) = delete;
    CSVRecordSet &operator=(const CSVRecordSet &) = delete;

    // The file, kept for reopening; empty when the constructor refused it.
    QString myFile;
    // -1 when no fault was found; 1: the file's extension is not "csv";
    // 2: a quoted field is still open at the end of the file.
    int errorNo = -1;
    // -1 after a rewind; each MoveNext on an open file adds 1, so 0 is the
    // first record (reading the same record again keeps its number).
    int RecordIndex = -1;
    // True when the last read ended at the end of the file.
    bool lastrecord = false;
    // Byte position in the file where the current record starts.
    qint64 fileloc = 0;

    // The number of records, counted by the constructor (1 for an empty file,
    // whose one read finds nothing); -1 when the file was never opened or
    // not counted (Counting::FirstOnly).
    int RecordCount() const { return m_recordCount; }

    // Rewinds the file (reopening it after Close) and reads the first record.
    void MoveFirst();
    // Reads the next record.
    void MoveNext();
    // Goes back to the start of the current record: the record stays current
    // and the next MoveNext reads it again.
    void MovePrevious();
    // Reads on until the last record is current.
    void MoveLast();
    // True when no file is open, or when the file is read to its end and no
    // record is current. Right after the last record it is still false.
    bool atEOF() const;
    bool atBOF() const { return false; }

    // Columns are reached by number only: always none.
    CSVFieldPtr Field(const QString &name) const;
    // Field n (from 1) of the current record; none outside 1..FieldCount().
    // Keep a copy of the pointer to hold the field: the reference itself is
    // only good until the next call on this record set.
    const CSVFieldPtr &IdxField(int n) const;
    int FieldCount() const { return static_cast<int>(m_fieldEnds.size()); }
    // The current record ran past the record limit: its fields are cut.
    bool Overlong() const { return m_overlong; }
    // The current record holds a quoted field that was not closed where it
    // ended: text followed its closing quote ("Best" kettle), or the file
    // ended inside it. Read by the rules above, such a field runs on over
    // the commas and line ends after it, up to the next quote of the file,
    // taking the records there into itself.
    bool OpenQuote() const { return m_openQuote; }
    // Why the file could not be read to its end, or empty: a read the
    // system refused (a disk or share that fails), or a file that ended
    // short of where it ended when its records were counted (another
    // program cut it or wrote it anew while it was read). Either is met as
    // the end of the file, which would otherwise pass for the last record.
    const QString &ReadFailure() const { return m_readFailure; }
    // True when field n (from 1) of the current record holds no byte, so
    // its text is empty, without making the text; true outside 1..FieldCount().
    bool FieldEmpty(int n) const
    {
        if (n < 1 || n > FieldCount())
            return true;
        return m_fieldEnds[n - 1] == (n == 1 ? 0 : m_fieldEnds[n - 2]);
    }

    void Close();
    void Edit() {}
    void Update() {}
    void DeleteRecord() {}

protected:
    // Appends a field to the current record.
    void newField(const QString &text);

private:
    template <bool Keep> void readRecord();
    void CountRecords();
    bool isOpen() const { return m_open; }
    bool refill();
    bool atFileEnd();
    qint64 position() const { return m_bufStart + m_bufPos; }
    void seek(qint64 pos);
    void clearRecord();
    void open(const QString &file, bool dropMark, Counting counting);

    QFile m_file;
    // A file in UTF-16 (a spreadsheet's "Unicode" text) is read from a copy
    // of it in UTF-8, made when it is opened and removed with the set.
    std::unique_ptr<QTemporaryFile> m_utf8Copy;
    qint64 m_start = 0;            // where the first record begins (past a byte order mark)
    bool m_open = false;
    int m_recordCount = -1;
    bool m_reread = false;        // MovePrevious went back: the next read is the same record
    bool m_unclosedQuote = false;  // the last read ended inside a quoted field

    // The read buffer: bytes [m_bufStart, m_bufStart + m_bufLen) of the file.
    std::unique_ptr<char[]> m_buf;
    qint64 m_bufStart = 0;
    qint64 m_bufLen = 0;
    qint64 m_bufPos = 0;

    // The current record: its fields' bytes one after another, and where each ends.
    std::string m_row;
    std::vector<size_t> m_fieldEnds;
    // The field objects last handed out, one per position, filled anew when nobody holds them.
    mutable std::vector<CSVFieldPtr> m_fieldCache;
    qint64 m_recordLimit = 0;  // 0: none
    bool m_overlong = false;
    bool m_openQuote = false;
    QString m_readFailure;
    qint64 m_countedEnd = -1;  // where the file ended when its records were counted
    int m_state = 1;  // 1 start of a field, 2 unquoted field, 5 quoted field, 6 after a quote in a quoted field
};
