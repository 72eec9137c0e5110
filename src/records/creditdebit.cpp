/*
 * Shows a window with a credit panel above a withdrawal panel and hands the user id and amount of
 * one of them to the money box it was opened with. openFor gets or makes the single window, notes
 * the box, shows the window and fills the user id into both panels. Return in an id field leads to
 * that panel's amount field, and return there submits the panel, which books and closes. Closing
 * deletes the window, so a later opening builds a new one.
 */
#include "records/creditdebit.h"

#include "state/runstate.h"
#include "records/recordscreen.h"
#include "records/deposit.h"
#include "records/lookuputil.h"
#include "uicommon/ButtonBox.h"
#include "ui/uiservice.h"

#include <QShowEvent>

#include <stdexcept>

namespace {

// A QPointer reads as null once the window is deleted, which tells instance to build another.
QPointer<Creditdebit> s_window;

kinds::TextField *makeField(QWidget *parent, int x, int y, const QString &help)
{
    auto *f = new kinds::TextField(parent);
    f->setGeometry(x, y, 150, 20);
    f->setTextFont(QStringLiteral("Arial"));
    f->setTextSize(10);
    f->setToolTip(help);
    f->setBorder(true);
    f->setUseFocusRing(true);
    return f;
}

// Both panels share their left edge and size; only the top differs. One from y 28 reaches down to
// 185, one from 232 to 389, so they do not overlap.
kinds::RoundRectangle *makeRect(QWidget *parent, int y, const QColor &border)
{
    auto *r = new kinds::RoundRectangle(parent);
    r->setGeometry(37, y, 289, 157);
    r->setBorderColor(border);
    r->BorderWidth = 5;
    r->FillColor = Qt::white;
    r->OvalWidth = 14;
    r->OvalHeight = 14;
    return r;
}

} // namespace

// These settings are defaults: CreateControls overwrites position, size, alignment and text from
// its table.
Creditdebit::ScreenText::ScreenText(int index, QWidget *parent) : kinds::Label(parent), Index(index)
{
    setGeometry(56, 99, 80, 15);
    setTextFont(QStringLiteral("Arial"));
    setTextSize(12);
    setBold(true);
    setTextAlignCode(3);
    setText(QStringLiteral("User ID:"));
}

Creditdebit::ScreenText::ScreenText(Creditdebit *window) : ScreenText(0, window)
{
    if (window)
        window->m_texts.append(this);
}

Creditdebit &Creditdebit::instance()
{
    if (!s_window) {
        s_window = new Creditdebit(datastore::recordscreen()->parentWindow());
    }
    return *s_window;
}

bool Creditdebit::exists() { return !s_window.isNull(); }

// Only the box's address is noted, so the box must live until the window has booked or closed. A
// call while the window is open replaces the box and both ids.
Creditdebit &Creditdebit::openFor(const QString &userId, datastore::MoneyBox &box)
{
    Creditdebit &w = instance();
    w.m_box = &box;
    w.show();
    w.EditField1()->setText(userId);
    w.EditField6()->setText(userId);
    return w;
}

Creditdebit::Creditdebit(QWidget *parent) : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
}

// Clears the pointer before the base classes are torn down, so exists answers false from here on.
Creditdebit::~Creditdebit()
{
    if (s_window == this)
        s_window = nullptr;
}

void Creditdebit::Layout()
{
    setWindowTitle(QStringLiteral("Credit or Debit"));
    // A sheet of the main window: modal to that window only.
    setWindowFlags(Qt::Sheet | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    setWindowModality(Qt::WindowModal);
    resize(361, 452);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void Creditdebit::CreateControls()
{
    const QString idHelp = QStringLiteral("Scan or type the ID here then press return");
    const QString amountHelp = QStringLiteral("Scan or type the Item ID here then press return");

    m_rr3 = makeRect(this, 28, QColor(0xFB, 0xEC, 0x05));
    m_ef1 = makeField(this, 154, 95, idHelp);
    m_ef2 = makeField(this, 154, 136, amountHelp);

    // A caption's place in the table is its index. Rows 0 to 2 belong to the credit panel, 3 to 5
    // to the withdrawal panel; the width is 80 throughout.
    struct Caption {
        int x, y, h;
        const char *text;
        int size;
        int align;
    };
    const Caption captions[] = {{56, 99, 15, "User ID:", 12, 3},    {56, 140, 15, "Amount:", 12, 3},
                                {56, 44, 21, "Credit", 14, 1},      {46, 335, 15, "Amount:", 12, 3},
                                {46, 294, 15, "User ID:", 12, 3},   {56, 254, 24, "Withdrawal", 14, 1}};
    auto caption = [this, &captions](int i) {
        auto *t = new ScreenText(i, this);
        const Caption &c = captions[i];
        t->setGeometry(c.x, c.y, 80, c.h);
        t->setTextSize(c.size);
        t->setTextAlignCode(c.align);
        t->setText(QString::fromLatin1(c.text));
        m_texts.append(t);
    };
    caption(0);
    caption(1);
    caption(2);
    m_rr4 = makeRect(this, 232, QColor(0xFF, 0x66, 0x00));
    caption(3);
    caption(4);
    m_ef5 = makeField(this, 155, 334, amountHelp);
    m_ef6 = makeField(this, 155, 293, idHelp);
    caption(5);

    m_box1 = new ButtonBox(QStringLiteral("Cancel"), this);
    m_box1->setGeometry(240, 412, 86, 20);
    m_box1->textFont = QStringLiteral("Arial");
    m_box1->textSize = 12;
    m_box1->cornerWidth = 5;
    m_box1->cornerHeight = 5;
    m_box1->borderWidth = 1;

    // The panels' rectangles lie beneath their fields and captions.
    m_rr3->lower();
    m_rr4->lower();

    // Tab order: credit user id, credit amount, withdrawal amount, withdrawal user id.
    setTabOrder(m_ef1, m_ef2);
    setTabOrder(m_ef2, m_ef5);
    setTabOrder(m_ef5, m_ef6);

    connect(m_ef1, &kinds::TextField::KeyDown, this,
            [this](const QString &k, bool *handled) { *handled = EditField1_KeyDown(k); });
    connect(m_ef2, &kinds::TextField::KeyDown, this,
            [this](const QString &k, bool *handled) { *handled = EditField2_KeyDown(k); });
    connect(m_ef5, &kinds::TextField::KeyDown, this,
            [this](const QString &k, bool *handled) { *handled = EditField5_KeyDown(k); });
    connect(m_ef6, &kinds::TextField::KeyDown, this,
            [this](const QString &k, bool *handled) { *handled = EditField6_KeyDown(k); });
    connect(m_ef5, &kinds::TextField::TextChange, this, [this] { EditField5_TextChange(); });
    connect(m_ef6, &kinds::TextField::TextChange, this, [this] { EditField6_TextChange(); });
    connect(m_box1, &ButtonBox::MouseDown, this, [this] { Box1_MouseDown(); });
    connect(m_box1, &ButtonBox::MouseUp, this, [this] { Box1_MouseUp(); });
}

// Gives the first caption added with that index, or null when none has it.
Creditdebit::ScreenText *Creditdebit::screenText(int index) const
{
    for (ScreenText *t : m_texts)
        if (t->Index == index)
            return t;
    return nullptr;
}

// Carriage return (13), tab (9) and character 3 end an entry. The size is tested first, as an
// empty key text has no first character to read.
bool Creditdebit::ends(const QString &key)
{
    return key.size() == 1 && (key.at(0) == QChar(13) || key.at(0) == QChar(3) || key.at(0) == QChar(9));
}

// An equals sign is answered true as well, though nothing is done with it; the amount fields have
// no such case.
bool Creditdebit::EditField1_KeyDown(const QString &key)
{
    if (ends(key)) {
        m_ef2->setFocus();
        return true;
    }
    return key == QLatin1String("=");
}

// Here the id field lies above the amount field, so the step goes from field 6 to field 5, against
// the tab order.
bool Creditdebit::EditField6_KeyDown(const QString &key)
{
    if (ends(key)) {
        m_ef5->setFocus();
        return true;
    }
    return key == QLatin1String("=");
}

// Answers true even when submit refuses the entry: submit has then already put the focus on the
// field to fill in.
bool Creditdebit::EditField2_KeyDown(const QString &key)
{
    if (!ends(key))
        return false;
    // The credit panel books with code 21, the withdrawal panel with code 20.
    submit(m_ef1, m_ef2, 21);
    return true;
}

bool Creditdebit::EditField5_KeyDown(const QString &key)
{
    if (!ends(key))
        return false;
    submit(m_ef6, m_ef5, 20);
    return true;
}

// The id is tested before the amount, so with both empty only the id is asked for. Blanks count as
// empty, but the texts are passed on as typed.
bool Creditdebit::submit(kinds::TextField *userField, kinds::TextField *amountField, int code)
{
    if (userField->text().trimmed().isEmpty()) {
        ui::msgbox(lookuputil::title(init::data2title) + QStringLiteral(" ID field must be filled in"));
        userField->setFocus();
        return false;
    }
    if (amountField->text().trimmed().isEmpty()) {
        ui::msgbox(QStringLiteral("Amount field must be filled in"));
        amountField->setFocus();
        return false;
    }
    // Opened without a money box, the window was never joined to the page.
    if (!m_box)
        throw std::logic_error("Creditdebit: opened without the money box page's side");
    m_box->book(code, userField->text(), amountField->text());
    // Reached only when book did not throw. Qt puts the deletion off to the event loop, so the key
    // handler that led here can still finish.
    close();
    return true;
}

void Creditdebit::Box1_MouseUp() { close(); }

// openFor fills in the user id, so typing can start at the credit amount.
void Creditdebit::Event_Open() { m_ef2->setFocus(); }

void Creditdebit::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A window can be shown again after being hidden; the focus is placed only the first time, so
    // the user's place is kept.
    if (!m_opened) {
        m_opened = true;
        Event_Open();
    }
}
