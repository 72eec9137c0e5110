/*
 * Turns a named change from an inspector panel into an edit of the selected element's line in the
 * layout. applyChange finds the name in kRows, and the row's form decides how the value is
 * written. Field edits end in writeField, which checks selection, kind, splitting characters and
 * field range before it hands the text to the engine. Measurements and rotation skip writeField
 * and go to the engine's own calls. Field numbers count from 1 here and in setitem, but from 0 in
 * Document::field.
 */
#include "sidebar/elementwriter.h"

#include "barcodes/barcodes.h"
#include "layout/datatrans.h"
#include "layout/editing.h"
#include "layout/render.h"
#include "state/enginestate.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"
#include "state/labelrun.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace sidebar {

namespace pl = parselabels;

namespace {

bool startsWith(const QString &text, const char *prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

bool same(const QString &a, const char *b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// How a row writes its value into its field.
enum class Form {
    Text,        // prefix + the value's text
    Whole,       // prefix + the value as a whole number
    Number,      // prefix + the value as a layout number
    Style,       // the style word's set (Bold, Italic, Underline)
    Align,       // 0, 1, 2 -> Left, Centre, Right; else nothing
    Data,        // the stored form of a display text
    Picture,     // the picture source words or a path
    Symbology,   // the stored symbology name
    ShowText,    // 1 or 0
    Measurement, // setmeasurement with the key
    Rotation     // quarter turns, applied by the engine
};

struct Row {
    const char *name;
    // Counted from 1. It is 0 in the measurement and rotation rows, which do not use it.
    int field;
    // A bit mask of the element kinds the change applies to, tested with & against the selected
    // kind.
    int kinds;
    Form form;
    const char *prefix; // the field's key and "=", or the style word, or the measurement key
};

// The receiver's table, in the order the names are tested.
const Row kRows[] = {
    {"FontName", 7, TextKind, Form::Text, "Font="},
    {"FontSize", 8, TextKind, Form::Whole, "Size="},
    {"FontBold", 9, TextKind, Form::Style, "Bold"},
    {"FontItalic", 9, TextKind, Form::Style, "Italic"},
    {"FontUnderline", 9, TextKind, Form::Style, "Underline"},
    {"FontAlign", 10, TextKind, Form::Align, "Align="},
    {"Data", 6, TextKind | BarcodeKind, Form::Data, "Data="},
    {"ImageData", 6, PictureKind, Form::Picture, "Data="},
    {"ScalingMode", 7, PictureKind, Form::Whole, "Scaling="},
    {"Left", 0, AnyKind, Form::Measurement, "x"},
    {"Top", 0, AnyKind, Form::Measurement, "y"},
    {"Width", 0, AnyKind, Form::Measurement, "w"},
    {"Height", 0, AnyKind, Form::Measurement, "h"},
    {"BarcodeHeight", 0, BarcodeKind, Form::Measurement, "h"},
    {"Rotation", 0, AnyKind, Form::Rotation, ""},
    {"BarcodeScale", 4, BarcodeKind, Form::Text, "W="},
    {"BarcodeTextAlign", 9, BarcodeKind, Form::Align, "Align="},
    {"BarcodeType", 7, BarcodeKind, Form::Symbology, "Type="},
    {"BarcodeShowText", 11, BarcodeKind, Form::ShowText, "Humans="},
    {"BarcodeSize", 11, BarcodeKind, Form::Text, "Humans="},
    {"LineSize", 6, ShapeKinds, Form::Number, "WW="},
};

// Also the order in which styleWith writes the words, whatever order the field had them in.
const char *const kStyleWords[] = {"Bold", "Italic", "Underline"};

// An integer variant as a whole number; a text reads its leading number.
long long wholeOf(const QVariant &v)
{
    bool ok = false;
    // A text converts only if all of it is a number: "12.9" ends as 12, while "12 pt" ends as 0.
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return 0;
    // The limit lies just below the largest long long, so the cast stays defined. The fraction is
    // cut off, not rounded.
    if (d >= 9.0e18 || d <= -9.0e18)
        return 0;
    return static_cast<long long>(std::trunc(d));
}

// Text that is not a number, an infinity or a NaN becomes 0.
double numberOf(const QVariant &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

// Expects a text for which splits is true: without a "|" in it, the message blames a line break.
void refuse(const QString &text)
{
    ui::service().message(text.contains(QLatin1Char('|'))
                              ? QStringLiteral("The value holds \"|\", which would split the element's line in the "
                                               "layout. Nothing was written.")
                              : QStringLiteral("The value holds a line break, which would split the element's line "
                                               "in the layout. Nothing was written."));
}

// Fields are separated by "|" and elements by line breaks, so any of these inside a value would
// shift the fields or lines after it.
bool splits(const QString &text)
{
    return text.contains(QLatin1Char('|')) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

Written writePicture(pl::OpenLayout &layout, const Row &row, const QString &value)
{
    const label::Document &doc = layout.doc;
    // Tested before pictureData, which turns such a value down without a message. The kind is
    // looked at first, so the user is told only when a picture is selected.
    if (splits(value)) {
        if (!(selectedKind(layout) & row.kinds))
            return selectedKind(layout) ? Written::OtherKind : Written::NoSelection;
        refuse(value);
        return Written::Refused;
    }
    bool ok = false;
    const QString data = pictureData(value, &ok);
    if (!ok)
        return Written::Refused;
    return writeField(layout, row.field, QStringLiteral("Data=") + data, row.kinds);
}

// True when the selected element already holds the value, as the transform
// panel shows it (a place below 0 as 0, a size below 1 as 1): a pass of the
// focus through a field rewrites nothing.
bool sameMeasurement(const pl::OpenLayout &layout, const QString &key, double value)
{
    const label::Document &doc = layout.doc;
    // applyChange has already found an element kind, so a line is selected here.
    const int line = pl::selectedLine(*layout.editor, doc);
    const QString letter = key.toUpper();
    for (const QString &f : doc.fields(line)) {
        // The key "w" looks for "W=", which a "WW=" field does not match. The two characters are
        // then skipped to reach the number.
        if (!f.startsWith(letter + QLatin1Char('=')))
            continue;
        bool ok = false;
        double held = f.mid(2).toDouble(&ok);
        // A held value that is not a number counts as different, so the new one gets written.
        if (!ok)
            return false;
        // A held "X=-3" is shown as 0, so a 0 coming back counts as the same and the -3 stays in
        // the layout.
        const double floor = key == QLatin1String("x") || key == QLatin1String("y") ? 0 : 1;
        held = std::max(held, floor);
        return std::fabs(held - value) < 1e-9;
    }
    return false;
}

} // namespace

int kindOfLine(const QString &line)
{
    // Must come before the tag table, where "<Label" would pass for a line through "<L" and
    // "<Title" for a text through "<T".
    if (startsWith(line, "<Label") || startsWith(line, "<Title") || startsWith(line, "</"))
        return 0;
    static const struct {
        const char *tag;
        int kind;
    } tags[] = {{"<B", BarcodeKind}, {"<T", TextKind},    {"<L", LineKind},
                {"<R", RectangleKind}, {"<P", PictureKind}, {"<C", CircleKind}};
    // Only the opening letter is compared, so a tag with a rotation such as "<Barcode=90|" is
    // still found.
    for (const auto &t : tags)
        if (startsWith(line, t.tag))
            return t.kind;
    return 0;
}

int kindOfType(const QString &type)
{
    static const struct {
        const char *name;
        int kind;
    } kinds[] = {{"Text", TextKind},          {"Barcode", BarcodeKind}, {"Picture", PictureKind},
                 {"Line", LineKind},          {"Rectangle", RectangleKind}, {"Circle", CircleKind}};
    for (const auto &k : kinds)
        if (same(type, k.name))
            return k.kind;
    return 0;
}

// True means the user has already been told, so the caller only has to stop.
bool refusedText(const QString &text)
{
    if (!splits(text))
        return false;
    refuse(text);
    return true;
}

// An empty result can be a valid answer: "No Image" gives empty data with ok true. Callers must
// test ok, not the text.
QString pictureData(const QString &value, bool *ok)
{
    *ok = true;
    if (same(value, "No Image") || same(value, "Current Item"))
        return {};
    if (same(value, "Company Logo"))
        return QStringLiteral("%CompanyInfo20%");
    // The path must name an existing file, not a folder. A relative path is resolved against the
    // working directory and stored as absolute.
    const QFileInfo file(value);
    *ok = !value.isEmpty() && !splits(value) && file.exists() && file.isFile();
    return *ok ? file.absoluteFilePath() : QString();
}

QString storedData(const label::Document &doc, const QString &display, int kind, bool *ok)
{
    datatrans::Context ctx = datatrans::fromOpenLayout(doc);
    // A barcode's data is plain text whatever it begins with.
    ctx.form = kind == TextKind ? datatrans::Context::FromText : datatrans::Context::Plain;
    const datatrans::Stored stored = datatrans::toStored(display, ctx);
    *ok = stored.ok();
    // The error is shown here, so callers need no message of their own, but they must test ok
    // before using the text.
    if (!*ok)
        ui::service().message(stored.error);
    return stored.text;
}

// Gives 0 both when nothing is selected and when the selected line is no element, such as the
// "<Label" line. Callers report either as NoSelection.
int selectedKind(const pl::OpenLayout &layout)
{
    const int line = pl::selectedLine(*layout.editor, layout.doc);
    return line < 0 ? 0 : kindOfLine(layout.doc.item(line));
}

Written writeField(pl::OpenLayout &layout, int field, const QString &text, int kinds)
{
    label::Document &doc = layout.doc;
    const int kind = selectedKind(layout);
    if (!kind)
        return Written::NoSelection;
    if (!(kind & kinds))
        return Written::OtherKind;
    if (text.contains(QLatin1Char('|')) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) {
        refuse(text);
        return Written::Refused;
    }
    const int line = pl::selectedLine(*layout.editor, doc);
    // A line is not extended to reach a missing field: field 11 on a line of 10 fields beeps and
    // is refused.
    if (field < 1 || field > doc.fieldCount(line)) {
        pl::editorWindow().beep();
        return Written::Refused;
    }
    // Text equal to what the line holds counts as written, without a call to the engine. Field 7
    // is read at index 6.
    if (doc.field(line, field - 1) == text)
        return Written::Yes;
    // Written outside any run: the editor's own state between runs.
    pl::setitem(*layout.editor, doc, layout.run, field, text);
    return Written::Yes;
}

Written writeData(pl::OpenLayout &layout, const QString &display, int kinds)
{
    const label::Document &doc = layout.doc;
    // Selection and kind are checked before the conversion because the kind selects the stored
    // form and a failed conversion shows a message. writeField then checks the converted text
    // again.
    const int kind = selectedKind(layout);
    if (!kind)
        return Written::NoSelection;
    if (!(kind & kinds))
        return Written::OtherKind;
    bool ok = false;
    const QString stored = storedData(doc, display, kind, &ok);
    if (!ok)
        return Written::Refused;
    return writeField(layout, 6, QStringLiteral("Data=") + stored, kinds);
}

// Switches one word and keeps the others: "Style=Italic" with Bold on gives "Style=Bold^Italic",
// and turning Italic off then gives "Style=Bold". Words outside kStyleWords are dropped, and a
// field without "=" counts as having none.
QString styleWith(const QString &styleField, const QString &word, bool on)
{
    const qsizetype eq = styleField.indexOf(QLatin1Char('='));
    const QString value = eq >= 0 ? styleField.mid(eq + 1) : QString();
    QStringList kept;
    for (const char *w : kStyleWords) {
        const QString name = QString::fromLatin1(w);
        bool has = false;
        for (const QString &part : value.split(QLatin1Char('^'), Qt::SkipEmptyParts))
            if (part.trimmed().compare(name, Qt::CaseInsensitive) == 0)
                has = true;
        if (name.compare(word, Qt::CaseInsensitive) == 0)
            has = on;
        if (has)
            kept << name;
    }
    return QStringLiteral("Style=") + kept.join(QLatin1Char('^'));
}

Written writeStyle(pl::OpenLayout &layout, const QString &word, bool on)
{
    const label::Document &doc = layout.doc;
    const int kind = selectedKind(layout);
    if (!kind)
        return Written::NoSelection;
    // The kind has to be settled before field 9 is read, since in a barcode the same field holds
    // the alignment.
    if (kind != TextKind)
        return Written::OtherKind;
    const int line = pl::selectedLine(*layout.editor, doc);
    return writeField(layout, 9, styleWith(doc.field(line, 8), word, on), TextKind);
}

QString layoutNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Fifteen digits hide binary rounding noise: 0.1 + 0.2 is written as "0.3".
    QString s = QString::number(value, 'g', 15);
    // Very small or large numbers come out with an exponent and are redone in plain decimals:
    // 0.00001 goes from "1e-05" to "0.00001000", then to "0.00001" once trimmed.
    if (s.contains(QLatin1Char('e')))
        s = QString::number(value, 'f', 8);
    // Zeros are trimmed only after a decimal point, otherwise 100 would shrink to 1.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A tiny negative such as -1e-10 rounds to "-0.00000000" and is trimmed to "-0", which is
    // written as "0".
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// True means the name is in the table, not that anything was written: the result of each write is
// dropped here.
bool applyChange(pl::OpenLayout &layout, const QString &name, const QVariant &value)
{
    label::Document &doc = layout.doc;
    for (const Row &row : kRows) {
        if (!same(name, row.name))
            continue;
        const QString prefix = QString::fromLatin1(row.prefix);
        switch (row.form) {
        case Form::Text:
            writeField(layout, row.field, prefix + value.toString(), row.kinds);
            break;
        case Form::Whole:
            writeField(layout, row.field, prefix + QString::number(wholeOf(value)), row.kinds);
            break;
        case Form::Number:
            writeField(layout, row.field, prefix + layoutNumber(numberOf(value)), row.kinds);
            break;
        case Form::Style:
            // In the style rows the prefix is the style word itself, not a field key.
            writeStyle(layout, prefix, value.toBool());
            break;
        case Form::Align: {
            const long long a = wholeOf(value);
            static const char *const words[] = {"Left", "Centre", "Right"};
            // An invalid variant reads as 0 and would write Left, so it is ruled out first.
            if (value.isValid() && a >= 0 && a <= 2)
                writeField(layout, row.field, prefix + QLatin1String(words[a]), row.kinds);
            break;
        }
        case Form::Data:
            writeData(layout, value.toString(), row.kinds);
            break;
        case Form::Picture:
            writePicture(layout, row, value.toString());
            break;
        case Form::Symbology:
            writeField(layout, row.field, prefix + barcodes::canonicalName(value.toString()), row.kinds);
            break;
        case Form::ShowText:
            // Shares field 11 with BarcodeSize, so the later of the two writes stands: "Humans=1"
            // replaces a stored size.
            writeField(layout, row.field, prefix + (value.toBool() ? QLatin1String("1") : QLatin1String("0")), row.kinds);
            break;
        case Form::Measurement:
            // The kind test comes first because sameMeasurement reads the selected line.
            if (selectedKind(layout) & row.kinds && !sameMeasurement(layout, prefix, numberOf(value)))
                pl::setmeasurement(*layout.editor, doc, prefix, lengths::Millimetres(numberOf(value)));
            break;
        case Form::Rotation:
            if (selectedKind(layout)) {
                // The value counts quarter turns: 3 gives 270 degrees and 5 wraps round to 90. The
                // angle is set before commitRotation, which is not passed one.
                pl::elementEdit().grot = int(wholeOf(value) % 4) * 90;
                pl::commitRotation(*layout.editor, doc);
            }
            break;
        }
        return true;
    }
    return false;
}

} // namespace sidebar
