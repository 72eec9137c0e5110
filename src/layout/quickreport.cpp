#include "layout/quickreport.h"
#include "platform/savefile.h"

#include "state/enginestate.h"
#include "state/numbertext.h"
#include "state/runstate.h"
#include "state/wordforms.h"
#include "layout/labelmodel.h"
#include "layout/layoutfiles.h"
#include "layout/layoutlinks.h"
#include "layout/newlayout.h"
#include "layout/templates.h"
#include "records/datastore.h"
#include "ui/uiservice.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace parselabels {

namespace {

// The leading number of a text with "." as the decimal point; 0 when none.
double plainNumber(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t.at(end) == u'-' || t.at(end) == u'+'))
        ++end;
    bool point = false;
    while (end < t.size() && (t.at(end).isDigit() || (t.at(end) == u'.' && !point))) {
        point = point || t.at(end) == u'.';
        ++end;
    }
    return QStringView(t).left(end).toDouble();
}

// A number typed in the user's own convention, else in the plain one.
double typedNumber(const QString &text)
{
    bool ok = false;
    const double v = QLocale().toDouble(text.trimmed(), &ok);
    return ok ? v : plainNumber(text);
}

QString num(double v) { return LabelManager::plainDecimal(v); }

// "|" and ">" split a layout line, a line break ends it.
bool breaksLine(const QString &text)
{
    for (const QChar c : text)
        if (c == u'|' || c == u'>' || c == u'\r' || c == u'\n')
            return true;
    return false;
}

// A title names one plain file in the templates folder.
bool badFileName(const QString &title)
{
    if (title.startsWith(QLatin1Char('.')) || title.contains(QLatin1Char('/')) || title.contains(QLatin1Char('\\')))
        return true;
    for (const QChar c : title)
        if (c.unicode() < 32 || c.unicode() == 127)
            return true;
    return false;
}

} // namespace

QStringList quickReportLines(const QuickReport &r, QString *problem)
{
    auto refuse = [problem](const QString &text) {
        if (problem)
            *problem = text;
        return QStringList();
    };
    if (r.title.isEmpty())
        return refuse(QStringLiteral("You have not entered a title for the report"));
    if (r.fields.isEmpty())
        return refuse(QStringLiteral("You have not set any fields for the report"));
    if (badFileName(r.title) || breaksLine(r.title))
        return refuse(QStringLiteral("The title \"%1\" cannot be used: a title may not begin with \".\" or hold \"/\", "
                                     "\"\\\", \"|\", \">\" or control characters.")
                          .arg(r.title));
    for (const QuickReport::Field &f : r.fields)
        if (breaksLine(f.name))
            return refuse(QStringLiteral("The field caption \"%1\" cannot be used in a report: it holds \"|\", \">\" "
                                         "or a line break.")
                              .arg(f.name));
    for (const QString *typed : {&r.typedValue, &r.pageWidth, &r.pageHeight, &r.left, &r.top, &r.rows, &r.rowHeight,
                                 &r.columns, &r.columnWidth, &r.barcodeHeight})
        if (breaksLine(*typed))
            return refuse(QStringLiteral("The value \"%1\" cannot be used in a report: it holds \"|\", \">\" or a line "
                                         "break.")
                              .arg(*typed));

    // The record kind.
    QString table, prefix, database;
    int offset = 0;
    auto plural = [](const QString &word) { return wordforms::titleCase(word) + QLatin1Char('s'); };
    if (r.kind.compare(plural(init::data1title), Qt::CaseInsensitive) == 0) {
        table = QStringLiteral("items"), prefix = QStringLiteral("itemfield"), database = init::dbNames.itemsbase;
    } else if (r.kind.compare(plural(init::data2title), Qt::CaseInsensitive) == 0) {
        table = QStringLiteral("users"), prefix = QStringLiteral("userfield"), database = init::dbNames.userbase;
    } else if (r.kind.compare(plural(init::data3title), Qt::CaseInsensitive) == 0) {
        table = QStringLiteral("locations"), prefix = QStringLiteral("locfield"), database = init::dbNames.locbase;
        offset = 75;
    }
    // The field number held to int's range, so that taking the offset off
    // cannot overflow whatever number the caller passes.
    auto column = [&](const QString &number) {
        return prefix + QString::number(qint64(numbertext::wholeNumber<int>(plainNumber(number))) - offset);
    };

    // The selection and the custom field's caption.
    QString condition, captions[3];
    if (!r.selectionField.isEmpty()) {
        QString value;
        const QString mode = r.selectionValue;
        auto is = [&mode](const char *t) { return mode.compare(QLatin1String(t), Qt::CaseInsensitive) == 0; };
        if (is("New"))
            value = QStringLiteral("'NEW'");
        else if (is("Out"))
            value = QStringLiteral("'OUT'");
        else if (is("In"))
            value = QStringLiteral("'IN'");
        else if (is("Empty"))
            value = QStringLiteral("''");
        else if (mode.startsWith(QLatin1String("Custom Field "), Qt::CaseInsensitive) && mode.size() > 13 &&
                 mode.at(13) >= u'1' && mode.at(13) <= u'3') {
            const int k = mode.at(13).unicode() - u'1';
            value = QStringLiteral("'%<f%1>'").arg(k + 2);
            captions[k] = r.typedValue.isEmpty() ? QStringLiteral("Custom Field %1").arg(k + 1) : r.typedValue;
        } else {
            QString typed = r.typedValue;
            value = QLatin1Char('\'') + typed.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        }
        condition = QStringLiteral(" WHERE ") + column(r.selectionNumber) + QLatin1Char(' ') + r.selectionOperator +
                    QLatin1Char(' ') + value;
    }

    const int n = int(r.fields.size());
    const bool across = r.arrangement == QLatin1String("Across");
    // A list report's header band (the title line, its two rules and the
    // column headings under them) is drawn at the top of every page; the
    // rows start below it, the typed top margin further down, so the band
    // never covers the first row.
    constexpr double kHeaderBand = 17;
    // The sizes are read back with "." as the decimal point: one typed with
    // the user's own decimal comma ("279,4") is written with a point, else
    // it would be read as far as the comma (279): a US Letter report went to
    // the thermal printer and rows of "12,5" mm stood 12 mm apart.
    const QString top = across ? num(typedNumber(r.top) + kHeaderBand) : newlayout::typedAsWritten(r.top);
    const QString left = newlayout::typedAsWritten(r.left), columnWidthText = newlayout::typedAsWritten(r.columnWidth);
    const QString rowHeightText = newlayout::typedAsWritten(r.rowHeight);
    const QString pageWidth = newlayout::typedAsWritten(r.pageWidth), pageHeight = newlayout::typedAsWritten(r.pageHeight);
    QStringList out;
    // Joined piece by piece: a typed text holding "%1" stays as typed.
    out << QStringLiteral("<Label|T=") + top + QStringLiteral("|L=") + left + QStringLiteral("|A=") + r.columns +
               QStringLiteral("|D=") + r.rows + QStringLiteral("|W=") + columnWidthText + QStringLiteral("|H=") +
               rowHeightText + QStringLiteral("|SELECT * FROM ") + table + condition + QLatin1Char('|') + database +
               QStringLiteral("|PW=") + pageWidth + QStringLiteral("|PL=") + pageHeight + QLatin1Char('|') +
               captions[0] + QLatin1Char('|') + captions[1] + QLatin1Char('|') + captions[2] + QStringLiteral("|>");
    out << QStringLiteral("<Title=") + r.title + QLatin1Char('>');
    QString widths = QStringLiteral("<Colwidths|");
    for (int i = 0; i < n; ++i)
        widths += QString::number(100 / n) + QStringLiteral("%|");
    out << widths + QStringLiteral("100%|>");
    out << QStringLiteral("<Header>");
    QString headings = QStringLiteral("<Headings=") + r.title + QLatin1Char('|');
    for (const QuickReport::Field &f : r.fields)
        headings += f.name + QLatin1Char('|');
    out << headings + QStringLiteral(" | | | | |>");
    if (across) {
        out << QStringLiteral("<Text|X=10|Y=8.5611|W=50.05|H=8.46667|Data=%CompanyInfo0|Font=Helvetica|Size=14|"
                              "Style=Bold|Align=>");
        out << QStringLiteral("<Text|X=60|Y=8.5611|W=140.05|H=8.46667|Data=\"") + r.title +
                   QStringLiteral(" at //DATE\"|Font=Helvetica|Size=14|Style=Bold|Align=Right>");
        // A line's W and H are its extents plus 1 mm: H=1 is level (H=0
        // would rise a millimetre across the page).
        out << QStringLiteral("<Line|X=0|Y=18.5611|W=") + pageWidth + QStringLiteral("|H=1|WW=2||||>");
        out << QStringLiteral("<Line|X=0|Y=17.5611|W=") + pageWidth + QStringLiteral("|H=1|WW=1||||>");
        // The column headings under the rules, each over its column: the
        // header is drawn from the page's corner, the rows from the left
        // margin. A heading is a literal: a double quote would end it.
        const double margin = typedNumber(r.left), width = (typedNumber(r.columnWidth) - 2 * margin) / n;
        for (int i = 0; i < n; ++i) {
            QString heading = r.fields.at(i).name;
            heading.replace(QLatin1Char('"'), QLatin1Char('\''));
            out << QStringLiteral("<Text|X=%1|Y=19.5611|W=%2|H=6|Data=\"").arg(num(margin + i * width), num(width)) +
                       heading + QStringLiteral("\"|Font=Helvetica|Size=10|Style=Bold|Align=Left>");
        }
    }
    out << QStringLiteral("</Header>");

    const double columnWidth = typedNumber(r.columnWidth), leftMargin = typedNumber(r.left);
    const double rowHeight = typedNumber(r.rowHeight), barcodeHeight = plainNumber(r.barcodeHeight);
    const bool hasBarcode = !r.barcodeField.isEmpty();
    const double w = (columnWidth - 2 * leftMargin) / n;
    double h = (rowHeight - 2) / n;
    if (!across && hasBarcode && barcodeHeight > h)
        h -= (barcodeHeight - h) / n;
    double x = 0, y = across ? 0 : 2;
    for (int i = 0; i < n; ++i) {
        const QuickReport::Field &f = r.fields.at(i);
        const bool barcode = hasBarcode && f.name.compare(r.barcodeField, Qt::CaseInsensitive) == 0;
        // A field reference: the record's value is printed, not the
        // column's name.
        const QString data = QLatin1Char('[') + column(f.number) + QLatin1Char(']');
        if (across && barcode)
            out << QStringLiteral("<Barcode|X=%1|Y=0|W=80|H=%2|Data=%3|Type=Code 128|Width=%4|Align=Centre|Item=%5>")
                       .arg(num(x), r.barcodeHeight, data, num(w), QString::number(i));
        else if (across)
            out << QStringLiteral("<Text|X=%1|Y=0|W=%2|H=%3|Data=%4|Font=Helvetica|Size=10|Style=|Align=Left|Item=%5>")
                       .arg(num(x), num(w), rowHeightText, data, QString::number(i));
        else if (barcode)
            out << QStringLiteral("<Barcode|X=0|Y=%1|W=80|H=%2|Data=%3|Type=Code 128|Width=%4|Align=Centre|Item=%5>")
                       .arg(num(y), r.barcodeHeight, data, num(columnWidth), QString::number(i));
        else
            out << QStringLiteral("<Text|X=0|Y=%1|W=%2|H=%3|Data=%4|Font=Helvetica|Size=10|Style=|Align=Centre|Item=%5>")
                       .arg(num(y), num(columnWidth), num(h), data, QString::number(i));
        if (across) {
            x += w;
        } else {
            y += h;
            if (barcode && barcodeHeight > h)
                y += barcodeHeight - h;
        }
    }
    if (across) {
        out << QStringLiteral("<Footer=25=>");
        out << QStringLiteral("<Line|X=0|Y=1.5611|W=") + pageWidth + QStringLiteral("|H=1|WW=1||||>");
        out << QStringLiteral("<Text|X=10|Y=2.5611|W=49.05|H=10.46667|Data=\"Page ##\"|Font=Helvetica|Size=14|"
                              "Style=Bold|Align=>");
        out << QStringLiteral("</Footer>");
    }
    return out;
}

bool createquickreport(const QuickReport &r, LayoutListWindows &windows)
{
    QString problem;
    const QStringList lines = quickReportLines(r, &problem);
    if (lines.isEmpty()) {
        if (!problem.isEmpty())
            ui::msgbox(problem);
        return false;
    }
    const QString folder = templatesFolder();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        lpath2() = QDir(folder).absolutePath() + QLatin1Char('/');
    if (lpath2().isEmpty())
        return false;
    const QString path = lpath2() + r.title;
    // A report of that title in other letter case is the same report, as a
    // folder that ignores letter case holds it: asked about, then replaced.
    const QString existing = layoutfiles::existingEntry(lpath2(), r.title);
    // A group's folder of the name is no report to overwrite, and a report
    // beside it would be a second entry for one name.
    if (!existing.isEmpty() && QFileInfo(lpath2() + existing).isDir()) {
        ui::msgbox(QStringLiteral("The report \"%1\" could not be written: a group is named \"%2\". Please choose "
                                  "another title.")
                       .arg(r.title, existing));
        return false;
    }
    // A protected layout of the title goes only with its own password.
    if (const QString problem = layoutfiles::protectedReplaceProblem(lpath2(), r.title); !problem.isEmpty()) {
        ui::msgbox(problem);
        return false;
    }
    if (!existing.isEmpty() &&
        !datastore::yesnobox(QStringLiteral("This report already exists") + QChar(13) +
                                 QStringLiteral("Are you sure you wish to overwrite it"),
                             QStringLiteral("Overwrite Report?")))
        return false;
    // Written whole or not at all: a failed write keeps the report before.
    // A title as long as a file name can be is written again too.
    QByteArray bytes;
    for (const QString &l : lines)
        bytes += l.toUtf8() + '\r';
    if (QString why; !platform::writeWhole(path, bytes, &why)) {
        ui::msgbox(QStringLiteral("The report \"%1\" could not be written: %2").arg(r.title, why));
        return false;
    }
    if (const layoutfiles::Outcome gone = layoutfiles::dropCaseTwin(lpath2(), r.title, existing); !gone.ok)
        ui::msgbox(gone.error);
    // The report is offered by the layout lists from now on, not only after
    // the templates folder is read again at the next start.
    if (!folder.isEmpty() && QFileInfo(path).absolutePath() == QDir(folder).absolutePath())
        init::addtotemplatesgroup(QStringLiteral("Main"), r.title, windows);
    return true;
}

} // namespace parselabels
