#include "personality/importmapping.h"
#include "state/yield.h"

#include "state/appstate.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "db/csvrecordset.h"
#include "personality/fieldlists.h"
#include "personality/personalityfiles.h"
#include "personality/personalitylinks.h"
#include "platform/savefile.h"
#include "ui/uiservice.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSaveFile>
#include <QScrollBar>
#include <QStringDecoder>
#include <optional>
#include <utility>
#include <QTableWidget>

namespace importstuff {

using personality::caption;
using personality::mainControl;

namespace {

void appendRow(QTableWidget *list, const QString &text, const QString &number)
{
    const int r = list->rowCount();
    list->insertRow(r);
    list->setItem(r, 0, new QTableWidgetItem(text));
    list->setItem(r, 1, new QTableWidgetItem(number));
    yielding::yield();
}

bool isReportList(QTableWidget *list)
{
    if (QObject *reportList = mainControl(QStringLiteral("ListBox6")))
        return reportList == list;
    return list->objectName() == QLatin1String("ListBox6");
}

// The user column that each user caption slot stands for (report mode).
int userColumnOfSlot(int slot)
{
    const int line = slot - 9;
    if (line <= 5)
        return line;
    if (line <= 7)
        return line + 2;
    return line + 3;
}

void resetScrolls()
{
    if (auto *bar = qobject_cast<QScrollBar *>(mainControl(QStringLiteral("ScrollBar1"))))
        bar->setValue(0);
    for (const char *name : {"ListBox5", "ListBox8"}) {
        if (auto *view = qobject_cast<QAbstractScrollArea *>(mainControl(QString::fromLatin1(name))))
            view->verticalScrollBar()->setValue(0);
    }
}

QString labelText(const char *name)
{
    if (auto *l = qobject_cast<QLabel *>(mainControl(QString::fromLatin1(name))))
        return l->text();
    return {};
}

} // namespace

QString tempCsvPath() { return QDir(AppState::supportLoc()).filePath(QStringLiteral("tempcsv.csv")); }

void fillimportlist(QTableWidget *list, const QString &table)
{
    if (!list)
        return;
    list->setRowCount(0);
    if (list->columnCount() < 2)
        list->setColumnCount(2);
    const bool report = isReportList(list);
    const bool items = table.compare(QLatin1String("items"), Qt::CaseInsensitive) == 0;
    const bool users = table.compare(QLatin1String("users"), Qt::CaseInsensitive) == 0;
    const bool locations = table.compare(QLatin1String("locations"), Qt::CaseInsensitive) == 0;

    if (items) {
        if (auto *reverse = qobject_cast<QComboBox *>(mainControl(QStringLiteral("PopupMenu10")))) {
            reverse->clear();
            reverse->addItem(QStringLiteral("Import As Is"));
            for (int slot = 1; slot <= 6; ++slot)
                reverse->addItem(caption(slot));
            reverse->setCurrentIndex(0);
        }
        for (int step = 0; step <= 9; ++step) {
            if (step == 7)
                appendRow(list, caption(8), QStringLiteral("36"));
            else if (step == 8)
                appendRow(list, caption(7), QStringLiteral("16"));
            else if (step == 9) {
                if (report)
                    appendRow(list, QStringLiteral("Status"), QStringLiteral("7"));
            } else
                appendRow(list, caption(step), QString::number(step));
        }
        for (int slot = 119; slot <= 125; ++slot)
            appendRow(list, caption(slot), QString::number(slot - 100));
        if (init::tagora == 0) {
            // The stock pane's captions do not carry the numbers of the
            // boxes beside them ("Units In Stock" is caption 35 beside
            // itemfield29, "Location" caption 29 beside itemfield35,
            // "Reorder Level" caption 32 beside itemfield15): each row
            // names the column the item page shows under its caption, so a
            // report of the units in stock prints them and a file's column
            // matched to "Units In Stock" is imported as the units in stock.
            const std::pair<int, int> stockPane[4] = {{29, 35}, {31, 31}, {32, 15}, {35, 29}};
            for (const auto &[slot, column] : stockPane)
                appendRow(list, caption(slot), QString::number(column));
            const char *booking[4] = {"Loaned To", "Due Back", "Booking Date", "Booking Time"};
            const int importCodes[4] = {43, 40, 41, 42};
            const int reportColumns[4] = {12, 9, 10, 11};
            for (int i = 0; i < 4; ++i)
                appendRow(list, QString::fromLatin1(booking[i]),
                          QString::number(report ? reportColumns[i] : importCodes[i]));
            // The purchase date of the depreciation pane, which the yearly
            // values are reckoned from: a file's purchase dates go there,
            // read as the due dates are. Its caption is told from a field
            // of the main column captioned alike ("Purchase Date" is also
            // the first captions' default for item field 6), so the two
            // rows are not taken for one another.
            if (!report) {
                QString purchase = caption(34);
                if (purchase.trimmed().isEmpty())
                    purchase = QStringLiteral("Purchase Date");
                for (int r = 0; r < list->rowCount(); ++r)
                    if (list->item(r, 0) && list->item(r, 0)->text().compare(purchase, Qt::CaseInsensitive) == 0) {
                        purchase += QStringLiteral(" (Depreciation)");
                        break;
                    }
                appendRow(list, purchase, QStringLiteral("34"));
            }
        }
    } else if (users) {
        for (int slot = 9; slot <= 26; ++slot) {
            if (slot == 21)
                continue;
            appendRow(list, caption(slot), QString::number(report ? userColumnOfSlot(slot) : slot));
        }
        // A report's row names the column its caption stands for, the one
        // the user page shows under it (slot 21 is userfield15's caption,
        // 25 the e-mail address's): the report prints what the page shows.
        appendRow(list, caption(21), report ? QString::number(userColumnOfSlot(21)) : QStringLiteral("21"));
    } else if (locations) {
        // Location rows carry their caption slot (75 to 92) in both modes:
        // the quick-report generator takes 75 from it to name the column.
        for (int slot = 75; slot <= 92; ++slot)
            appendRow(list, caption(slot), QString::number(slot));
    } else {
        appendRow(list, caption(0), QStringLiteral("0"));
    }
}

void loadfirstlineimport(QTableWidget *list, const QString &path, int recnum)
{
    if (!list)
        return;
    QString file = path;
    if (auto *type = qobject_cast<QComboBox *>(mainControl(QStringLiteral("PopupMenu1")));
        type && type->currentText() == QLatin1String("Tab Seperated"))
        file = tempCsvPath();

    if (file.isEmpty() || QFileInfo(file).fileName().isEmpty()) {
        ui::msgbox(QStringLiteral("Error opening import file check filename"));
        resetScrolls();
        return;
    }

    // One record is shown: the file is not counted, and a record of more
    // than a megabyte shows what fits in one (the import refuses it).
    CSVRecordSet rs(file, CSVRecordSet::Counting::FirstOnly, 1 << 20, CSVRecordSet::Mark::Dropped);
    list->setRowCount(0);
    if (list->columnCount() < 2)
        list->setColumnCount(2);
    if (rs.atEOF()) {
        resetScrolls();
        return;
    }

    int counter = 1;
    while (counter < recnum && !rs.atEOF()) {
        rs.MoveNext();
        ++counter;
        yielding::yield();
    }
    if (rs.atEOF()) {
        // The record asked for lies past the last one: show the one before.
        rs.Close();
        auto *numberLabel = qobject_cast<QLabel *>(mainControl(QStringLiteral("irecnum")));
        int lowered = (numberLabel ? int(Dictionary::leadingNumber(numberLabel->text())) : recnum) - 1;
        if (lowered >= recnum)
            lowered = recnum - 1;
        if (numberLabel)
            numberLabel->setText(QString::number(lowered));
        auto *preview = qobject_cast<QTableWidget *>(mainControl(QStringLiteral("ListBox5")));
        const QString pathLabel = labelText("impofilename");
        if (lowered >= 1)
            loadfirstlineimport(preview ? preview : list, pathLabel.isEmpty() ? path : pathLabel, lowered);
        resetScrolls();
        return;
    }

    for (int i = 1; i <= rs.FieldCount(); ++i) {
        const CSVFieldPtr field = rs.IdxField(i);
        const QString value = field ? field->StringValue() : QString();
        appendRow(list, value.isEmpty() ? QStringLiteral(" ") : value, QString::number(i));
    }
    for (int i = 0; i < 40; ++i)
        appendRow(list, QStringLiteral("-Blank Line-"), QStringLiteral("B"));
    rs.Close();
    resetScrolls();
}

QString csvLineFromTabs(const QString &line)
{
    const QStringList fields = line.split(QLatin1Char('\t'));
    QStringList quoted;
    quoted.reserve(fields.size());
    for (QString f : fields) {
        f.replace(QLatin1Char('"'), QLatin1String("\"\""));
        quoted << QLatin1Char('"') + f + QLatin1Char('"');
    }
    return quoted.join(QLatin1Char(','));
}

namespace {

// The comma-separated form of a tab-separated text, fed a character at a
// time: each line in quotes, a tab between two fields, a quote doubled.
//
// A spreadsheet writes a cell that holds a quote, a comma or a line break
// (CR LF from Windows, LF from others) as one field in quotes, with its
// inner quotes doubled, and this program's own tab-separated export puts
// every field in quotes. A field that begins with a quote and ends with the
// quote before a tab, a line end or the end of the file is therefore one
// field: its inner doubled quotes made one, its line ends kept as data.
// Taken as it stood, every value of an exported list would come back in
// quotes, its ids no longer those of the records it was exported from; and
// read line by line, a cell of two lines would become two records, the
// second with half a cell for its id. Every other field is taken as it
// stands, quotes and all; so is a quoted field longer than one record may
// be, or one never closed.
class TabConverter {
public:
    explicit TabConverter(QString &out) : m_out(out) {}

    void feed(QStringView text)
    {
        for (const QChar c : text) {
            step(c);
            replay();
        }
    }

    // The end of the file: a field still in quotes is a quoted field when
    // its quote was closed, else it stands as it is.
    void finish()
    {
        while (m_quote != Plain) {
            if (m_quote == AfterQuote)
                writeQuoted();
            else
                fallBack();
            replay();
        }
        // One line also for an empty file; a line end at the very end
        // makes no further line.
        if (m_lineOpen)
            m_out += QStringLiteral("\"\r");
        else if (!m_anyLine)
            m_out += QStringLiteral("\"\"\r");
    }

private:
    // More than one record may hold: such a field is taken as it stands.
    static constexpr qsizetype kFieldLimit = 1 << 20;

    void step(QChar c)
    {
        switch (m_quote) {
        case Plain:
            if (m_plainLeft > 0)
                --m_plainLeft;
            else if (c == QLatin1Char('"') && m_fieldStart) {
                m_quote = InQuotes;
                m_afterCR = false;
                m_raw = c;
                m_cell.clear();
                return;
            }
            plain(c);
            return;
        case InQuotes:
            m_raw += c;
            if (c == QLatin1Char('"')) {
                m_quote = AfterQuote;
                return;
            }
            m_cell += c;
            if (m_raw.size() > kFieldLimit)
                fallBack();
            return;
        case AfterQuote:
            if (c == QLatin1Char('"')) {
                m_raw += c;
                m_cell += c;
                m_quote = InQuotes;
                return;
            }
            if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                writeQuoted();
                plain(c);
                return;
            }
            m_raw += c;
            fallBack();
            return;
        }
    }

    // A character of a field taken as it stands.
    void plain(QChar c)
    {
        if (c == QLatin1Char('\n') && m_afterCR) {
            m_afterCR = false;
            return;
        }
        m_afterCR = false;
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            m_out += m_lineOpen ? QStringLiteral("\"\r") : QStringLiteral("\"\"\r");
            m_lineOpen = false;
            m_anyLine = true;
            m_afterCR = c == QLatin1Char('\r');
            m_fieldStart = true;
            return;
        }
        openLine();
        if (c == QLatin1Char('\t')) {
            m_out += QStringLiteral("\",\"");
            m_fieldStart = true;
            return;
        }
        m_fieldStart = false;
        if (c == QLatin1Char('"'))
            m_out += QStringLiteral("\"\"");
        else
            m_out += c;
    }

    void openLine()
    {
        if (!m_lineOpen) {
            m_out += QLatin1Char('"');
            m_lineOpen = true;
        }
    }

    // The quoted field's text, its line ends as they are.
    void writeQuoted()
    {
        m_quote = Plain;
        openLine();
        m_fieldStart = false;
        for (const QChar c : std::as_const(m_cell)) {
            if (c == QLatin1Char('"'))
                m_out += QLatin1Char('"');
            m_out += c;
        }
        m_raw.clear();
        m_cell.clear();
    }

    // The field was no quoted field: its characters are read again as
    // they stand, from its opening quote on. No quoted field opens among
    // them, so each character is read again at most once, however the
    // quotes of a file are laid out.
    void fallBack()
    {
        m_quote = Plain;
        m_plainLeft += m_raw.size();
        m_pending = std::move(m_raw) + m_pending;
        m_raw.clear();
        m_cell.clear();
    }

    // Reads again what a field that was no quoted field held.
    void replay()
    {
        const QString again = std::exchange(m_pending, QString());
        for (const QChar c : again)
            step(c);
    }

    QString &m_out;
    enum { Plain, InQuotes, AfterQuote } m_quote = Plain;
    bool m_lineOpen = false;    // the current line's opening quote is written
    bool m_afterCR = false;     // an LF next ends nothing: CR LF is one line end
    bool m_anyLine = false;
    bool m_fieldStart = true;   // the next character begins a field
    qsizetype m_plainLeft = 0;  // characters read again, in which no quoted field opens
    QString m_raw;              // the quoted field's characters from its opening quote
    QString m_cell;             // its text, doubled quotes made one
    QString m_pending;          // characters to be read again
};

} // namespace

bool utf16Text(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray mark = f.read(2);
    return mark == QByteArray("\xFF\xFE") || mark == QByteArray("\xFE\xFF");
}

bool tabconvert(const QString &source)
{
    QSaveFile out(tempCsvPath());
    const auto failed = [&](const QString &why) {
        ui::msgbox(QStringLiteral("Unable to write the temporary import file \"tempcsv.csv\": ") + why);
        out.cancelWriting();
        return false;
    };
    if (!out.open(QIODevice::WriteOnly))
        return failed(out.errorString());
    QFile in(source);
    const bool opened = !source.isEmpty() && QFileInfo(source).isFile() && in.open(QIODevice::ReadOnly);
    if (opened) {
        // The file is read and written in blocks, so a large file costs no
        // more memory than a block (and a quoted field, at most a record).
        //
        // The conversion looks only at tabs, quotes and line ends, which
        // are single bytes in UTF-8 and in Windows-1252 alike: every other
        // byte is passed on as it stands (one byte a character both ways),
        // and the comma-separated reader then reads each field as UTF-8
        // where it is, else as Windows-1252, as it reads a CSV file. Decoded
        // here as UTF-8, the accented letters of a file saved in
        // Windows-1252 would all become replacement characters.
        QString converted;
        TabConverter converter(converted);
        // A byte order mark is no text: passed over, so that a quoted cell
        // that begins the file is read as one.
        if (in.peek(3) == QByteArray("\xEF\xBB\xBF"))
            in.skip(3);
        // A spreadsheet's "Unicode Text" is UTF-16 with its mark: decoded
        // (a character split between two blocks waits in the decoder) and
        // passed on as UTF-8, which the comma-separated reader reads.
        const QByteArray mark = in.peek(2);
        std::optional<QStringDecoder> utf16;
        if (mark == QByteArray("\xFF\xFE") || mark == QByteArray("\xFE\xFF")) {
            utf16.emplace(mark.at(0) == '\xFF' ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
            in.skip(2);
        }
        const qint64 sizeWhenOpened = in.size();
        qint64 taken = in.pos();
        for (;;) {
            const QByteArray block = in.read(64 * 1024);
            // A read that fails (a disk or share giving an error), or a file
            // that ends short of its size when it was opened (another
            // program writing it anew), is no end of the file: converted so,
            // the records after it would be left out of an import that says
            // nothing of them.
            taken += block.size();
            const bool last = in.atEnd() || block.isEmpty();
            if (in.error() != QFileDevice::NoError || (last && taken < sizeWhenOpened)) {
                ui::msgbox(QStringLiteral("The file \"%1\" could not be read to its end (%2). Choose it again once it "
                                          "can be read.")
                               .arg(QFileInfo(source).fileName(),
                                    in.error() != QFileDevice::NoError
                                        ? in.errorString()
                                        : QStringLiteral("it is shorter than when it was opened: another program "
                                                         "changed it while it was read")));
                out.cancelWriting();
                return false;
            }
            converted.clear();
            converter.feed(QString::fromLatin1(utf16 ? QString(utf16->decode(block)).toUtf8() : block));
            if (last)
                converter.finish();
            const QByteArray bytes = converted.toLatin1();
            if (out.write(bytes) != bytes.size())
                return failed(out.errorString());
            if (last)
                break;
            yielding::yield();
        }
        in.close();
    }
    if (!platform::commitWhole(out))
        return failed(out.errorString());
    return true;
}

} // namespace importstuff
