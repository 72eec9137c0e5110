// The older positional preferences file "HXPrefs.prf": 190 length-prefixed
// records (one length byte, then that many bytes) whose meaning is their
// position. The first 83 are read without looking for the end of the file
// (a read past the end gives an empty record); from record 84 on, the end is
// tested before each record or group, and an entry the file does not reach
// keeps its value or gets a fixed one.
#include "prefs/prefs.h"
#include "state/yield.h"
#include "prefs/prefsinternal.h"
#include "prefs/prefsio.h"
#include "prefs/prefslinks.h"

#include "state/dictionary.h"
#include "state/runstate.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

namespace init {

namespace {

const QLatin1String kLegacyFile("HXPrefs.prf");

// A forward-only cursor over the whole file held in memory. The bytes 03 'a' 'b' 'c' 00 give
// "abc", then an empty record, and only then is atEOF() true. An empty result alone therefore
// doesn't tell a blank record from the end of the file.
class RecordReader {
public:
    explicit RecordReader(QByteArray data) : m_data(std::move(data)) {}
    bool atEOF() const { return m_pos >= m_data.size(); }
    qsizetype pos() const { return m_pos; }
    // The next record; a length byte that promises more than the file holds
    // gives what is there.
    QByteArray next()
    {
        if (atEOF())
            return {};
        // The cast matters for lengths above 127: where char is signed, a length byte of 200 would
        // come out as -56, and mid() with a negative length returns everything up to the end.
        const int n = static_cast<unsigned char>(m_data.at(m_pos));
        ++m_pos;
        const QByteArray rec = m_data.mid(m_pos, n);
        // Advances by the bytes really taken, not by n, so a record cut short leaves the position
        // exactly at the end of the data and never past it.
        m_pos += rec.size();
        return rec;
    }
    QString text() { return prefsio::bytesToText(next()); }

private:
    QByteArray m_data;
    qsizetype m_pos = 0;
};

// Anything but "true" in some letter case counts as false, a blank or missing record included.
bool trueTest(const QString &record) { return record.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0; }

int leadingInt(const QString &record) { return Dictionary::intOf(QVariant(record)); }

// Turns the two characters \n into a real line feed and \r into a carriage return; a backslash
// before any other character stays as it is.
QString escapes(QString record)
{
    record.replace(QLatin1String("\\n"), QString(QChar(10)));
    record.replace(QLatin1String("\\r"), QString(QChar(13)));
    return record;
}

void put(const char *key, const QVariant &value) { prefsdictionary.setValue(QString::fromLatin1(key), value); }

void yield() { yielding::yield(); }

// A window edge from its record: blank gives 50, else the number in the
// user's number format as a whole number (0 when it is none).
int edge(const QString &record)
{
    const QString t = record.trimmed();
    if (t.isEmpty())
        return 50;
    // The locale decides what the separators mean: "120,0" is 120 where the comma is the decimal
    // sign. Text the locale rejects falls through to Dictionary::leadingNumber().
    bool ok = false;
    double d = QLocale().toDouble(t, &ok);
    if (!ok)
        d = Dictionary::leadingNumber(t);
    return Dictionary::intOf(QVariant(d));
}

} // namespace

namespace detail {
// Shared by readlegacyprefs(), which fills it, and scrublegacypasswords(), which uses it up.
// Entries are appended as the file is read, so their offsets ascend, and the scrubbing relies on
// that order.
QList<LegacySecret> &legacysecrets()
{
    static QList<LegacySecret> list;
    return list;
}
} // namespace detail

// Returns false, with the settings untouched, when the file can't be read; a file that merely ends
// early still gives true. The records carry no names, so each one must be consumed in exactly this
// order, whether or not its value is used.
bool readlegacyprefs(FunctionRef<void()> openReaderPort)
{
    // Cleared before the read, so a failed read can't leave offsets that belong to earlier
    // contents of the file.
    detail::legacysecrets().clear();
    QByteArray data;
    if (prefsio::readFile(prefsio::prefpath(kLegacyFile), data) != prefsio::ReadResult::Read)
        return false;
    RecordReader r(std::move(data));

    Dictionary &d = prefsdictionary;
    PrefsMainWindow &mw = prefsmainwindow();
    const bool pro = init::editionFlags.proversion == 1;
    auto secret = [&](const char *key) {
        // The position is taken before next() and so points at the length byte, not at the
        // password's first character. For a record cut short the size noted is smaller than its
        // length byte, and scrublegacypasswords() then refuses to touch the file.
        const qsizetype at = r.pos();
        const QByteArray rec = r.next();
        if (!rec.isEmpty())
            detail::legacysecrets().append({QString::fromLatin1(key), at, static_cast<int>(rec.size())});
        put(key, prefsio::bytesToText(rec));
    };
    // The main window's field labels from to last, one record each.
    auto fieldLabels = [&](int from, int last) {
        // Both ends are included: 0 to 25 consumes 26 records.
        for (int i = from; i <= last; ++i) {
            mw.setFieldLabel(i, r.text());
            yield();
        }
    };
    // The company details from to last, one record each; in the later ones
    // a line break stands as the two characters \n or \r.
    auto companyInfo = [&](int from, int last, bool escaped) {
        for (int i = from; i <= last; ++i) {
            const QString rec = r.text();
            d.setValue(QStringLiteral("companyinfo(%1)").arg(i), escaped ? escapes(rec) : rec);
            yield();
        }
    };
    // The next numbers of a record kind: prefix, first serial and suffix.
    auto numbering = [&](const char *kind, QString &prefix, QString &body, QString &suffix) {
        const QString k = QLatin1String(kind);
        // The references let one loop fill both places: for kind "user" the first record goes into
        // the caller's prefix and under the key "userprefix".
        const struct {
            QString &value;
            const char *key;
        } parts[] = {{prefix, "prefix"}, {body, "serialstart"}, {suffix, "suffix"}};
        for (const auto &part : parts) {
            part.value = r.text();
            prefsdictionary.setValue(k + QLatin1String(part.key), part.value);
        }
    };

    // These three are set again only if the file reaches their records further down; resetting
    // them here keeps a value from an earlier load from surviving a shorter file.
    put("bookingmode", 0);
    put("pellory", QString());
    put("mobilereaderscreen", false);

    // Entries 1 to 83: no end tests.
    progname = r.text();
    mw.setCurrentUserSerialNum(r.text());
    mw.setCurrentItemSerialNum(r.text());
    fieldLabels(0, 25);
    // Unused records still have to be read, or every later value would come from the wrong
    // position.
    r.next();
    r.next();
    numbering("user", datastore::nextIds.user.prefix, datastore::nextIds.user.body, datastore::nextIds.user.suffix);
    numbering("item", datastore::nextIds.item.prefix, datastore::nextIds.item.body, datastore::nextIds.item.suffix);
    r.next();
    put("serialdigits", r.text());
    r.next();
    put("dispnumpre", r.text());
    put("dispnumbody", r.text());
    for (int i = 43; i <= 60; ++i)
        r.next();

    // Entries 61 and 62: the main window's position; Shift held down puts it at 50, 50.
    {
        // Read before Shift is tested, so the record is consumed on both paths.
        const QString leftRec = r.text();
        if (keyboardandscreens()->shiftDown()) {
            mw.setLeft(50);
            mw.setTop(50);
        } else {
            mw.setLeft(edge(leftRec));
        }
        const QString topRec = r.text();
        if (!keyboardandscreens()->shiftDown())
            mw.setTop(edge(topRec));
        const int screens = keyboardandscreens()->screenCount();
        // With several screens a negative position can be valid, on a screen left of or above the
        // main one; with a single screen it would put the window out of sight.
        if (screens == 1) {
            if (mw.top() < 0)
                mw.setTop(50);
            if (mw.left() < 0)
                mw.setLeft(50);
        }
    }

    put("loanperiod", r.text());
    r.next();
    r.next();
    put("PrintAddressNote", trueTest(r.text()));
    companyInfo(0, 9, false);
    put("receipt", trueTest(r.text()));
    {
        // The record is consumed in every edition; only the pro edition takes its value, the
        // others get false.
        const QString rec = r.text();
        put("multiitem", pro ? trueTest(rec) : false);
    }
    r.next();
    put("selectid", trueTest(r.text()));
    mw.setMargin(0, r.text());
    mw.setMargin(1, r.text());
    {
        const QString rec = r.text();
        put("showoverdue", pro ? trueTest(rec) : false);
    }

    // From entry 84 on: each record or group only when the file goes on.
    auto more = [&] { return !r.atEOF(); };

    if (more())
        put("autollookup", trueTest(r.text()));
    if (more())
        put("readonly", trueTest(r.text()));
    if (more())
        put("backuplocation", r.text());
    // One end test covers the whole group. If the file stops after two of these seven labels, the
    // other five are set to empty text rather than keeping their values.
    if (more())
        fieldLabels(119, 125);
    if (more())
        fieldLabels(75, 92);
    if (more())
        numbering("loc", datastore::nextIds.loc.prefix, datastore::nextIds.loc.body, datastore::nextIds.loc.suffix);
    if (more()) {
        put("personality", r.text());
        mw.setdatanames();
    }
    if (more())
        put("confirmbooking", trueTest(r.text()));
    if (more())
        put("sptdata", r.text());
    if (more())
        put("dunmere", r.text());
    if (more())
        put("openingscreen", leadingInt(r.text()));
    if (more())
        put("enablewebshare", trueTest(r.text()));
    if (more())
        put("enableipshare", trueTest(r.text()));
    if (more())
        put("loanoptions", leadingInt(r.text()));
    if (more())
        put("webproxy", r.text());
    if (more()) {
        put("webuser", r.text());
        secret("webpass");
    }
    put("batchmode", more() ? trueTest(r.text()) : false);
    if (more())
        put("bookingmode", r.text());
    // The callback may be empty, and runs only for a non-blank setting. It is called in the middle
    // of the load, so it can't count on settings from later records, such as "pellorytime".
    if (more()) {
        put("pellory", r.text());
        if (!d.Text(QStringLiteral("pellory")).isEmpty() && openReaderPort)
            openReaderPort();
    }
    if (more())
        companyInfo(10, 12, false);
    // A negative number becomes 0.
    put("ilookupfield", more() ? qMax(0, leadingInt(r.text())) : 0);
    put("reorderwarning", more() ? trueTest(r.text()) : false);
    put("usdollars", more() ? trueTest(r.text()) : false);
    if (more()) {
        put("fineamount", r.text());
        put("fineperiod", r.text());
        put("emailreminder", r.text());
    } else {
        put("fineamount", QString());
        put("fineperiod", QString());
        put("emailreminder", QString());
    }
    put("vatrate", more() ? r.text() : QStringLiteral("20"));
    put("pellorytime", more() ? trueTest(r.text()) : false);
    put("mobilereaderscreen", more() ? trueTest(r.text()) : false);
    put("processname", more() ? r.text() : QStringLiteral("Done"));
    if (more()) {
        put("alternateweb", trueTest(r.text()));
        put("showdebug", trueTest(r.text()));
        // Never below 30: a record of "10" gives 30, "45" stays 45.
        put("timeout", qMax(30, leadingInt(r.text())));
    } else {
        put("alternateweb", false);
        put("showdebug", false);
        put("timeout", 30);
    }
    // The default true applies only when the file ends before this record; a record that is
    // present but blank gives false. The same holds for the next two.
    put("startedg", more() ? trueTest(r.text()) : true);
    put("skipdueback", more() ? trueTest(r.text()) : true);
    put("autocap", more() ? trueTest(r.text()) : true);
    put("itemdefault", more() ? r.text() : QStringLiteral("1"));
    put("copyloc", more() ? r.text() : QStringLiteral("1"));
    if (more())
        companyInfo(13, 20, true);
    if (more())
        put("PrintInvoice", trueTest(r.text()));
    if (more()) {
        put("defaultprinter", r.text());
        put("hideprintdialog", trueTest(r.text()));
    }
    if (more())
        put("mobilereader", r.text());
    if (more())
        put("duedatequantity", r.text());
    if (more())
        put("limititems", r.text());
    // The second appearance of these two keys: a file long enough to reach this pair overrides the
    // values read, or blanked, above.
    if (more()) {
        put("fineamount", r.text());
        put("fineperiod", r.text());
    }
    if (more()) {
        put("userdefault", r.text());
        put("locationdefault", r.text());
    } else {
        put("userdefault", QStringLiteral("1"));
        put("locationdefault", QStringLiteral("1"));
    }
    put("askfordata", more() ? trueTest(r.text()) : false);
    put("initialbooking", more() ? r.text() : QStringLiteral("OUT"));
    put("posprinter", more() ? r.text() : QStringLiteral("Not Connected"));
    put("refundreceipt", more() ? trueTest(r.text()) : false);
    put("copyreceipt", more() ? trueTest(r.text()) : false);
    if (more())
        secret("supervisor");
    else
        put("supervisor", QString());
    if (more()) {
        put("labelprefix", r.text());
        put("labserialstart", r.text());
        put("labelsuffix", r.text());
        put("labdigits", r.text());
    } else {
        put("labelprefix", QString());
        put("labserialstart", QStringLiteral("0001"));
        put("labelsuffix", QString());
        put("labdigits", QStringLiteral("10"));
    }
    // Both branches need one type, hence the QVariant. From here to "ignorecsvline" a value from
    // the file is stored as text and a default as a bool, so code reading these keys meets either.
    put("choicesscreen", more() ? QVariant(r.text()) : QVariant(true));
    put("savelabelprints", more() ? QVariant(r.text()) : QVariant(false));
    put("bookcomponents", more() ? QVariant(r.text()) : QVariant(true));
    put("createitems", more() ? QVariant(r.text()) : QVariant(true));
    put("shareddata", more() ? QVariant(r.text()) : QVariant(false));
    put("ignorecsvline", more() ? QVariant(r.text()) : QVariant(false));
    if (more()) {
        put("emailRemDays", r.text());
        put("emailOverNotice", r.text());
        put("emailOutSrv", r.text());
        put("emailOutUsr", r.text());
        secret("emailOutPass");
        put("emailUseAuth", trueTest(r.text()));
        put("emailUseSSL", trueTest(r.text()));
    } else {
        detail::mailaccountdefaults();
    }
    return true;
}

namespace detail {

// Blanks the old file's passwords for the keys in keptSafely, which the caller must already have
// stored elsewhere, since the text is gone from this file afterwards. With no matching entry the
// file isn't even opened.
void scrublegacypasswords(const QSet<QString> &keptSafely)
{
    QList<LegacySecret> todo;
    for (const LegacySecret &s : legacysecrets())
        for (const QString &k : keptSafely)
            if (k.compare(s.key, Qt::CaseInsensitive) == 0) {
                todo.append(s);
                // Each secret goes in once, even if the set holds its key in two letter cases; a
                // second entry would fail the order test below.
                break;
            }
    if (todo.isEmpty())
        return;
    const QString path = prefsio::prefpath(kLegacyFile);
    QByteArray old;
    if (prefsio::readFile(path, old) != prefsio::ReadResult::Read)
        return;
    // Each password record becomes a record of length 0; every other byte
    // stays where it was relative to its neighbours.
    QByteArray out;
    // The first byte of the old file not yet copied. A password at offset 10 with length 6 copies
    // everything up to byte 9, writes a 0 for the length byte and goes on from byte 17.
    qsizetype from = 0;
    for (const LegacySecret &s : todo) {
        // The tests run in this order so that at() is reached only with an offset inside the file.
        // Returning here discards the partly built copy, with nothing written.
        if (s.offset < from || s.offset + 1 + s.length > old.size() ||
            static_cast<unsigned char>(old.at(s.offset)) != s.length)
            return; // the file changed under us: leave it alone
        out.append(old.mid(from, s.offset - from));
        out.append('\0');
        from = s.offset + 1 + s.length;
    }
    out.append(old.mid(from));
    // Dropping the records' bytes shifts what follows, so all remembered offsets are stale once
    // the file is written, also those of passwords not blanked. After a failed write the list
    // stays and a later call can try again.
    if (prefsio::writeAtomic(path, out))
        legacysecrets().clear();
}

} // namespace detail

} // namespace init
