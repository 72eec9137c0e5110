// Barcode elements: the element's data encoded in its symbology (barcodes::
// makecode gives the symbol as a value) and drawn straight or turned
// (barcodes::drawcode), or sent as a thermal printer's barcode command, or
// kept for the export row; on the editor's canvas the selected straight
// barcode's drawn width (and a Data Matrix's or QR code's height) is handed
// back in the run, for the canvas to write into the element's line.
#include "state/checkdigits.h"
#include "state/enginestate.h"
#include "state/runstate.h"
#include "barcodes/barcodes.h"
#include "layout/datatext.h"
#include "layout/drawers.h"
#include "layout/loader.h"
#include "layout/render.h"
#include "label/renderer.h"

#include <QRegularExpression>

#include <cmath>

namespace parselabels {

namespace {

const char kSampleDigits[] = "501234567890501234567890";

QString sampleDigits(qsizetype n) { return QString::fromLatin1(kSampleDigits).left(int(qMin<qsizetype>(n, 24))); }

int whole(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::trunc(std::clamp(v, -1e9, 1e9)));
}

bool is(const QString &a, const char *b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

} // namespace

char charToDots2(int b) { return b >= 0 && b <= 255 ? barcodes::widthCode(static_cast<unsigned char>(b)) : 'o'; }

QByteArray createwidthstring2(const QByteArray &pattern)
{
    QByteArray out;
    out.reserve(pattern.size());
    qsizetype i = 0;
    const qsizetype n = pattern.size();
    // The last byte is copied as it is: a pattern always ends in its text line.
    for (; i + 1 < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(pattern.at(i));
        if (c == 13)
            break;
        out.append(charToDots2(c));
    }
    out.append(pattern.mid(i));
    return out;
}

namespace walk {

void drawBarcode(const Element &e)
{
    const QString W = value(e.fields, 3);
    const bool dots = W.contains(QLatin1String("dot"), Qt::CaseInsensitive) && !W.endsWith(QLatin1Char('%'));
    const double w = cdblg(W);
    const int scale = dots ? whole(-w * e.run->scaler) : whole(w * e.run->scaler);
    const int module = dots ? whole(-w) : whole(w);
    int height = whole(cdblg(value(e.fields, 4)) * e.run->scaler);
    const int frameHeight = whole(height / 25.4 * 72.0);
    QString type = value(e.fields, 6);
    QString item = value(e.fields, 9);
    const QString humans = value(e.fields, 10);
    int widthUnits = toPoints(cdblg(value(e.fields, 7)), e.run->scaler);
    const QString alignText = value(e.fields, 8);
    const int align = is(alignText, "Centre") ? 1 : is(alignText, "Right") ? 2 : 0;

    const bool selected = hiliteselection(*e.run, e.g, e.x, e.y, widthUnits, frameHeight, e.lineindex, e.sectioncode, e.rotation, 1);

    // The line's closing ">" ends its last value: the Item's, else the Type's.
    if (!item.isEmpty()) {
        if (item.endsWith(QLatin1Char('>')))
            item.chop(1);
    } else if (type.endsWith(QLatin1Char('>'))) {
        type.chop(1);
    }

    QString text = e.value;
    if (is(type, "EAN 128") && text.contains(QLatin1Char('|')))
        text.replace(QLatin1Char('|'), QChar(134)); // the GS1 group separator the encoder takes
    text = dospecialchars(*e.run, text);

    if (e.mode < -1 || text.trimmed().isEmpty()) {
        if (e.mode >= -1)
            hiliteselection(*e.run, e.g, e.x, e.y, widthUnits, frameHeight, e.lineindex, e.sectioncode, e.rotation, 0);
        collect(text, *e.run);
        return;
    }
    if (text.startsWith(QLatin1String("{\\rtf"), Qt::CaseInsensitive))
        text = rtf::plainText(text);

    // Sample digits stand in for what a numeric symbology cannot show only
    // while the layout is edited; a print encodes the value as it is.
    const bool editing = editingOnScreen(*e.run);
    if (editing) {
        const bool placeholder = is(text, "databasefield") || text.contains(QLatin1String("csv"), Qt::CaseInsensitive);
        if (placeholder && !is(type, "Code 128") && !is(type, "Code 39"))
            text = sampleDigits(text.size());
        // Code 39 takes no small letters, and a field's placeholder stands
        // for data, not for a text to refuse: it shows in capitals.
        if (placeholder && is(type, "Code 39"))
            text = text.toUpper();
        static const QRegularExpression nonDigit(QStringLiteral("[^0-9]"));
        if (!is(type, "Code 128") && !is(type, "Code 39") && !is(type, "Datamatrix") && !is(type, "QRCode") &&
            !is(type, "EAN 128") && text.contains(nonDigit))
            text = sampleDigits(text.size());
        // Sample digits as long as a whole EAN or UPC ("[itemfield12]" has
        // thirteen characters) would carry a check digit that is not theirs,
        // and the element showed nothing: they stop before it, and the
        // symbol makes it.
        const int family = barcodes::symbology(type).family;
        const int whole = family == 0 || family == 1 ? 13 : family == 3 ? 8 : family == 10 ? 12 : 0;
        if (whole > 0 && text.size() >= whole && text == sampleDigits(text.size()))
            text = sampleDigits(whole - 1);
    }

    barcodes::Symbol symbol = barcodes::makecode(type, text, humans);
    // A GS1 symbol in Design stands for its data with a sample element
    // string, a GTIN of the sample digits: the sample digits alone (and the
    // field placeholder) read as an AI that does not exist, so the element
    // showed nothing and was never measured.
    if (editing && symbol.isEmpty() && barcodes::takesElementString(symbol.symbology))
        symbol = barcodes::makecode(type, QStringLiteral("(01)") + barcodes::calcheck(sampleDigits(13)), humans);
    if (symbol.isEmpty()) {
        if (!symbol.fault.isEmpty())
            fault(e.lineindex, QStringLiteral("\"%1\" as %2: %3").arg(text.left(100), type, symbol.fault), *e.run);
        else if (!type.trimmed().isEmpty() && !symbol.symbology.known())
            fault(e.lineindex, QStringLiteral("no symbology is named \"%1\"").arg(type), *e.run);
    }
    const int family = symbol.symbology.family;

    const int markHeight = family == 38 || family == 40 ? height : frameHeight;
    // On paper the symbol stays within the element's frame (its Width); the
    // editor draws it at its module size and measures that into the Width.
    // The Width holds the measure to a thousandth of a millimetre: read to
    // the nearest output unit it gives back the width drawn, where cut to a
    // whole unit it fell a fraction short of it, and a symbol drawn at the
    // editor's scale no longer fitted its own measure and lost a whole
    // module (a third of its width at three units a module).
    const int frame = editing ? 0 : qMax(0, whole(std::round(cdblg(value(e.fields, 7)) / 25.4 * 72.0 * e.run->scaler)));
    label::Barcode b;
    b.at = barcodes::Placement{.x = e.x, .y = e.y, .size = double(scale), .height = height,
                               .showText = barcodes::humansShown(humans), .align = align, .module = module,
                               .frame = frame,
                               .scaler = e.run->scaler,
                               .onscreen = e.run->onscreen,
                               .thermalPicture = e.run->thermalout != 0 && e.run->gthermal != 2};
    // A turned symbol shows its text unless the element says otherwise.
    if (e.rotation != 0)
        b.at.showText = humans == QLatin1String("1") || humans.isEmpty() || barcodes::humansShown(humans);
    b.turn = e.rotation;
    b.left = e.x0;
    b.width = widthUnits;
    b.command = labelcommands::Barcode{.x = e.x,
                                       .y = e.y,
                                       .height = cdblg(value(e.fields, 4)),
                                       .narrow = qMax(2, whole(module / 100.0 * 4)),
                                       .frame = frame,
                                       .type = type,
                                       .symbology = symbol.symbology,
                                       .humans = humans,
                                       .data = text};
    // A printer's own EAN or UPC command gets the digits the symbol encodes
    // (its check digit last, which the command leaves for the printer to
    // make): the data's first digits were another number for a UPC-A kept
    // in its 13-digit form.
    if (!symbol.isEmpty() && (is(symbol.symbology.name, "EAN 13") || is(symbol.symbology.name, "EAN 8") ||
                              is(symbol.symbology.name, "UPC A")))
        b.command.data = symbol.text;
    b.symbol = std::move(symbol);
    label::Fault why;
    const barcodes::Drawn drawn = e.r->barcode(b, &why);
    if (!why.isEmpty())
        fault(e.lineindex, why, *e.run);
    if (!e.g || b.symbol.isEmpty() || e.run->thermalout == 2)
        return;
    if (e.rotation != 0) {
        hiliteselection(*e.run, e.g, e.x, e.y, widthUnits, markHeight, e.lineindex, e.sectioncode, e.rotation, 0);
        return;
    }
    // The selection is the editor's (only a walk of the editor's canvas has
    // one): what the barcode measured goes back to the canvas in the run.
    if (!selected)
        return;
    // Modules of less than a pixel at the editor's scale (a small scale
    // chosen, or the page zoomed out) draw no bars on the screen, and
    // nothing drawn is no measure: a width of 0 written into the line left
    // the element with no frame to press on, so it could not be selected to
    // be given a larger scale, and lost its frame on paper. The line keeps
    // the width it holds.
    if (whole(drawn.width) <= 0) {
        hiliteselection(*e.run, e.g, e.x, e.y, widthUnits, markHeight, e.lineindex, e.sectioncode, e.rotation, 0);
        return;
    }
    BarMeasure &measure = e.run->barMeasure;
    measure.measured = true;
    measure.width = e.run->scaler > 0 ? whole(drawn.width) / e.run->scaler : 0;
    measure.hasHeight = false;
    widthUnits = whole(measure.width * e.run->scaler);
    int h = markHeight;
    // A Data Matrix's or QR code's height follows from its modules: the drawn
    // height goes into the line too.
    if (family == 38 || family == 40) {
        measure.hasHeight = true;
        measure.height = e.run->scaler > 0 ? drawn.height / e.run->scaler : 0;
        h = drawn.height;
    }
    // A symbol of a module in dots is measured at the size its modules stand
    // for, not at the whole pixels the zoom gave them: a module a fraction
    // short measured the symbol too small for its own modules, and the
    // print then drew them smaller to fit. A matrix cell is two modules.
    if (module < 0 && drawn.module > 0 && e.run->scaler > 0) {
        const double exact = (family == 38 || family == 40 ? 2.0 : 1.0) * -module * e.run->scaler / (203.0 / 72.0);
        measure.width = drawn.width * exact / drawn.module / e.run->scaler;
        if (measure.hasHeight)
            measure.height = drawn.height * exact / drawn.module / e.run->scaler;
    }
    hiliteselection(*e.run, e.g, e.x, e.y, widthUnits, h, e.lineindex, e.sectioncode, e.rotation, 0);
}

} // namespace walk

} // namespace parselabels
