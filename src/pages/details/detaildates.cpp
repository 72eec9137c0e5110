// The date boxes of the details pages and the item history's date range:
// what they hold is read as a date by everything after them (the reminders
// and fines, the depreciation, the history's range, the lists' order), so a
// text that reads as no date is refused where it is typed, instead of being
// stored and counted wrongly later. One reading serves them all: the
// program's own, as typed (datastore::bookingforms::parsetypeddate: three
// numbers in the user's order only), which the readers of the stored dates
// (parsedate) read as the same day. A valid date is kept exactly as typed.
#include "pages/details/steps.h"
#include "ui/uiservice.h"

#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "personality/fieldlists.h"
#include "records/bookingforms.h"
#include "records/recordscreen.h"
#include "state/clock.h"
#include "uicommon/LimitedField.h"

#include <QDate>
#include <QLocale>

namespace details {

namespace {

mainwin::main &win() { return mainwin::instance(); }

// The item page's purchase date: a box of its own on the depreciation
// panel, whatever type the personality gives the item lines.
constexpr int kPurchaseDateBox = 34;

bool isDateText(const QString &text)
{
    return text.trimmed().isEmpty() || datastore::bookingforms::parsetypeddate(text).has_value();
}

// A date in the form the user types: the system's short form with the
// year written out (31/12/2026, 12/31/2026, 31.12.2026).
QString exampleDate()
{
    const QLocale sys = QLocale::system();
    QString format = sys.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return sys.toString(QDate(label::now().date().year(), 12, 31), format);
}

QString labelText(kinds::Label *label)
{
    return label ? label->text().trimmed() : QString();
}

// Says what the box takes, then puts the keyboard back in it with its text
// selected, on the panel page that holds it.
void refuse(QLineEdit *box, const QString &name)
{
    const QString what = name.isEmpty() ? QStringLiteral("This box") : QLatin1Char('"') + name + QLatin1Char('"');
    ui::msgbox(what + QStringLiteral(" takes a date, such as ") + exampleDate() +
                   QStringLiteral(", or nothing.") + QChar(13) + QLatin1Char('"') + box->text().trimmed() +
                   QStringLiteral("\" is not a date."),
               QStringLiteral("Not a date"));
    kinds::PagePanel *panel = win().DetailPanel();
    for (QWidget *w = box; panel && w; w = w->parentWidget())
        if (w->parentWidget() == panel && panel->currentWidget() != w)
            panel->setValue(panel->indexOf(w));
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
}

bool isDateBox(const LimitedField *box, int n)
{
    return n == kPurchaseDateBox || box->fieldType().compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0;
}

// The item page's date boxes shown, each with its caption: the field lines
// the personality types "Date", and the purchase date.
struct DateBox {
    LimitedField *box;
    int number;
    QString name;
};

std::vector<DateBox> itemDateBoxes()
{
    mainwin::main &w = win();
    std::vector<DateBox> boxes;
    for (int line = 0; line < personality::kItemLines; ++line) {
        const int n = personality::itemBoxIndex(line);
        LimitedField *box = n >= 0 ? w.Itemfield(n) : nullptr;
        if (box && !box->isHidden() && isDateBox(box, n))
            boxes.push_back({box, n, labelText(w.Fieldlabel(personality::itemCaptionSlot(line)))});
    }
    if (LimitedField *box = w.Itemfield(kPurchaseDateBox); box && !box->isHidden())
        boxes.push_back({box, kPurchaseDateBox, labelText(w.Fieldlabel(kPurchaseDateBox))});
    return boxes;
}

// The box holds what the record shown was stored with: an older record's
// text ("N/A", imported so) is not the user's to put right before any
// other edit of the record can be stored.
bool asStored(const DateBox &d)
{
    const datastore::ScreenState::ShownRecord &item = datastore::screenState().loaded[0];
    const LimitedField *id = win().Itemfield(0);
    if (!id || !item.holds(id->text()))
        return false;
    const auto loaded = item.boxes.constFind(d.number);
    return loaded != item.boxes.constEnd() && *loaded == d.box->text();
}

} // namespace

bool refusesTyped(int page)
{
    // The user and location pages have no date box: their field lines take
    // no type.
    if (page != 4)
        return false;
    for (const DateBox &d : itemDateBoxes()) {
        if (!isDateText(d.box->text()) && !asStored(d)) {
            refuse(d.box, d.name);
            return true;
        }
    }
    return false;
}

bool dateRangeReadable()
{
    mainwin::main &w = win();
    for (kinds::TextField *box : {w.datesearchstart(), w.datesearchend()})
        if (box && !isDateText(box->text()))
            return false;
    return true;
}

bool refusesDateRange()
{
    mainwin::main &w = win();
    const QString name = labelText(w.ScreenText(8)); // "Records Between"
    for (kinds::TextField *box : {w.datesearchstart(), w.datesearchend()}) {
        if (box && !isDateText(box->text())) {
            refuse(box, name);
            return true;
        }
    }
    return false;
}

} // namespace details
