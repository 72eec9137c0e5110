/*
 * Builds a side panel of barcode controls and keeps it in step with its host in both directions. A
 * user's action on a control runs a setter with `changing` set, which stores the value and emits
 * Changed with a property name; the host calls the same setter with the flag clear, which stores
 * the value and writes it into the control without emitting. The data text goes one way, from the
 * host into a read-only area. Choosing a code type also switches the options page and shows or
 * hides the height. Because typed height lags behind the field, the menu and alignment handlers
 * commit it before they act.
 */
#include "sidebar/barcodepanel.h"

#include "layout/datatrans.h"
#include "layout/inspector.h"
#include "layout/rtftextedit.h"
#include "sidebar/panels.h"
#include "sidebar/segments.h"
#include "state/runstate.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/uicommon.h"
#include "uitable/kinds.h"

#include <QCursor>
#include <QMenu>
#include <cmath>

namespace sidebar {

namespace {

using tablewin::control;
using tablewin::ControlRecord;
using tablewin::LockAll;
using tablewin::LockBottom;
using tablewin::LockLeft;
using tablewin::LockRight;
using tablewin::LockTop;

ControlRecord caption(const char *name, const char *text, int l, int t, int w, int h)
{
    return control("Label", name).at(l, t, w, h).lock(LockLeft | LockTop).set("Text", text)
        .set("TextColor", QColor(46, 46, 46)).set("TextFont", "System").set("TextSize", 11).set("Transparent", true);
}

ControlRecord popup(const char *name, const char *text, int l, int t, int w, int h)
{
    return control("ButtonBox", name).at(l, t, w, h).lock(LockLeft | LockTop | LockRight).set("text", text)
        .set("Popup", true).set("textFont", "System").set("textSize", 12).set("cornerWidth", 5)
        .set("cornerHeight", 5).set("borderWidth", 1);
}

} // namespace

// Groups of code names in menu order, built on the first call and shared afterwards. The strings
// are more than captions: the chosen row's text becomes the code type that Changed carries, so
// rewording one changes the value the host receives. "UPC A" stands in two groups and gives the
// same type from either.
const QList<QPair<QString, QStringList>> &symbologyMenu()
{
    static const QList<QPair<QString, QStringList>> menu = {
        {QStringLiteral("GS1 Codes"),
         {"GS1 13", "GS1 8", "GS1 12", "GS1 14", "GS1 128", "GS1 Datamatrix", "GS1 QRCode", "GS1 Aztec"}},
        {QStringLiteral("Retail Codes"), {"EAN 13", "EAN 8", "UPC A", "EAN 128", "SSCC 18", "ITF 14", "WHS PreMark"}},
        {QStringLiteral("Industrial Codes"),
         {"Code 128", "Code 39", "Codabar", "Code128 SetA", "Code128 SetB", "ITF No Check Digit", "ITF", "Code 2of5 A",
          "Code 2of5 B", "Code 2of5 Matrix"}},
        {QStringLiteral("Library Codes"),
         {"Plessey", "Dynix", "Telepen", "Telepen CLSI Dynix", "Telepen Limerick", "Telepen Limerick Numeric",
          "Telepen Numeric", "Telepen Ascii Numeric", "Telepen Image Data"}},
        {QStringLiteral("Medical Codes"),
         {"Italian Pharmacode Code 32", "Dutch Pharmacode", "Portuguese Pharmacode", "Belgium Pharmacode", "Laetus",
          "HIBC", "Code 39 ACT", "PZN 7", "Code 93", "MSI", "PZN 8", "CIP 7", "CIP 13", "CIP Datamatrix"}},
        {QStringLiteral("Publishing Codes"), {"ISBN 13", "ISSN", "ISMN", "UPC A", "EAN Presscode"}},
        {QStringLiteral("2D Codes"), {"DataMatrix", "QRCode", "Aztec", "Aztec Runes", "Micro QRCode", "Code One"}},
    };
    return menu;
}

// Compares whole names ignoring case, so the menu's "DataMatrix" matches "Datamatrix" here. Part
// of a name is not enough, which is why each variant is listed: a new one missing from this list
// would get the text options and a height field instead of the size menu.
bool isDataMatrixName(const QString &name)
{
    for (const char *n : {"Datamatrix", "GS1 Datamatrix", "CIP Datamatrix"})
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Gives "1 dots" to "10 dots", a "-" that the scale menu turns into a separator, then the
// percentages. The chosen text is passed on as it stands, unit included, so whoever receives the
// scale has to tell "3 dots" from "50%".
QStringList scaleEntries()
{
    QStringList e;
    for (int i = 1; i <= 10; ++i)
        e << QStringLiteral("%1 dots").arg(i);
    e << QStringLiteral("-");
    for (int p : {10, 15, 20, 25, 30, 40, 50, 60, 80, 100, 120, 150, 200})
        e << QStringLiteral("%1%").arg(p);
    return e;
}

BarcodeSidebar::BarcodeSidebar(QWidget *parent) : Container(QStringLiteral("BarcodeSidebar"), QSize(328, 298), parent)
{
    // Positions are in the coordinates of the whole panel, even for nested controls: the check box
    // at 199 lies inside the options panel that starts at 193. Pages given to in() count from 1
    // while a panel's Value counts from 0, so Value 1 shows the controls placed on page 2.
    buildTable({
        control("PagePanel", "Panel").at(0, 0, 328, 259).lock(LockAll).set("PanelCount", 1).set("Value", 0),
        caption("codeTypeLabel1", "Current Data", 20, 12, 87, 15).in("Panel", 1),
        control("TextArea", "dataField").in("Panel", 1).at(20, 29, 288, 58).lock(LockLeft | LockTop | LockRight)
            .set("Styled", true).set("ReadOnly", true).set("Border", true).set("BackColor", QColor(255, 255, 255))
            .set("ScrollbarVertical", true),
        caption("codeTypeLabel", "Code Type", 20, 104, 60, 20).in("Panel", 1),
        popup("BarcodeButton", "GS1 13", 92, 100, 216, 28).in("Panel", 1),
        caption("scaleLabel", "Scale", 20, 132, 134, 20).in("Panel", 1),
        caption("heightLabel", "Height", 166, 132, 134, 20).in("Panel", 1),
        popup("BarcodeScaleButton", "100%", 20, 154, 134, 28).in("Panel", 1),
        control("TextField", "BarcodeHeight").in("Panel", 1).at(166, 154, 142, 28)
            .lock(LockLeft | LockTop | LockRight).set("Border", true).set("BackColor", QColor(255, 255, 255)),
        // The rule and the options stay under the height field when the host
        // shows the panel taller than its design.
        control("Rectangle", "seperator").in("Panel", 1).at(10, 188, 308, 1).lock(LockLeft | LockTop | LockRight)
            .set("FillColor", QColor(200, 200, 200)).set("BorderWidth", 0),
        control("PagePanel", "CodeOptionsPanel").in("Panel", 1).at(0, 193, 328, 59).lock(LockLeft | LockTop | LockRight)
            .set("PanelCount", 2).set("Value", 0),
        control("CheckBox", "BarcodeShowTextCheck").in("CodeOptionsPanel", 1).at(18, 199, 288, 20)
            .lock(LockLeft | LockTop).set("Caption", "Show Text").set("TextFont", "System").set("TextSize", 11),
        caption("scaleLabel1", "Text Align", 20, 222, 57, 20).in("CodeOptionsPanel", 1),
        control("Segments", "textAlign").in("CodeOptionsPanel", 1).at(89, 222, 190, 24).lock(LockLeft | LockTop)
            .set("SegmentWidth", 63).set("Items", "<left>\n<centre>\n<right>"),
        caption("codeSizeLabel", "Size", 20, 204, 30, 20).in("CodeOptionsPanel", 2),
        popup("CodeSizeButton", "10x10", 54, 200, 254, 28).in("CodeOptionsPanel", 2),
    });
    // These lookups need the table built above, and their names must match its entries exactly.
    m_type = single<ButtonBox>(QStringLiteral("BarcodeButton"));
    m_scale = single<ButtonBox>(QStringLiteral("BarcodeScaleButton"));
    m_size = single<ButtonBox>(QStringLiteral("CodeSizeButton"));
    m_height = single<kinds::TextField>(QStringLiteral("BarcodeHeight"));
    m_heightLabel = single<kinds::Label>(QStringLiteral("heightLabel"));
    m_show = single<kinds::CheckBox>(QStringLiteral("BarcodeShowTextCheck"));
    m_align = single<Segments>(QStringLiteral("textAlign"));
    m_options = single<kinds::PagePanel>(QStringLiteral("CodeOptionsPanel"));
    m_data = single<kinds::TextArea>(QStringLiteral("dataField"));
    connect(m_type, &ButtonBox::MouseDown, this, &BarcodeSidebar::BarcodeButton_MouseDown);
    connect(m_scale, &ButtonBox::MouseDown, this, &BarcodeSidebar::BarcodeScaleButton_MouseDown);
    connect(m_size, &ButtonBox::MouseDown, this, &BarcodeSidebar::CodeSizeButton_MouseDown);
    connect(m_height, &kinds::TextField::KeyDown, this, [this](const QString &, bool *) { commitHeight(); });
    // Qt runs slots in the order they were connected, so the height is committed before
    // HeightEditEnded tells the host that the edit is over. Swapping these two connections would
    // announce the end with the old height still stored. The two KeyDown connections depend on the
    // same order.
    connect(m_height, &kinds::TextField::LostFocus, this, &BarcodeSidebar::commitHeight);
    connect(m_height, &kinds::TextField::LostFocus, this, &BarcodeSidebar::HeightEditEnded);
    connect(m_height, &QLineEdit::returnPressed, this, &BarcodeSidebar::HeightEditEnded);
    // Escape ends the edit as Return does (the text before it committed
    // just above): the field shows the height the barcode took.
    connect(m_height, &kinds::TextField::KeyDown, this, [this](const QString &key, bool *) {
        if (key == QString(QChar(uicommon::key::Escape)))
            Q_EMIT HeightEditEnded();
    });
    // The strip's index is the alignment value itself: 0 left, 1 centre, 2 right.
    connect(m_align, &Segments::Action, this, [this](int i) {
        commitFocused();
        fromControl([&] {
            SetAlignment(i);
            setCodeTextAlign(i);
        });
    });
    // Uses clicked rather than toggled because setChecked() does not emit clicked, so a value set
    // by the host does not return as a user's change.
    connect(m_show, &QCheckBox::clicked, this, [this](bool on) { fromControl([&] { setShowText(on); }); });
    SetAlignment(0);
}

// Runs a user's change with the flag set, so the setters inside it emit instead of writing to the
// control. A call that arrives while a change is already under way is dropped, which keeps a
// control's signal during an update from starting a second one.
template <class F> void BarcodeSidebar::fromControl(F assign)
{
    if (changing)
        return;
    changing = true;
    assign();
    changing = false;
}

void BarcodeSidebar::commitHeight()
{
    fromControl([&] { setCodeHeight(parselabels::millimetresFromForm(m_height->text())); });
}

// The height commits one key behind, and the menu buttons and the
// alignment buttons take no focus: before one of them acts, the height as
// typed goes into the barcode, or it would keep the height of all but the
// last key typed (2 mm for "25") while the field shows 25.
void BarcodeSidebar::commitFocused()
{
    if (m_height->hasFocus())
        commitHeight();
}

// Wraps a write to a control made for the host: with the flag set, signals the control sends back
// through fromControl are ignored. The argument is a single macro parameter, so a comma outside
// parentheses would split it. The flag ends up false whatever it was before, so the setters that
// emit test it and return first.
#define HX_OUTSIDE(stmt)                                                                                               \
    do {                                                                                                               \
        changing = true;                                                                                               \
        stmt;                                                                                                          \
        changing = false;                                                                                              \
    } while (0)

// NaN and infinity are stored as 0. On the user's path the field is left alone, since rewriting it
// at each key would disturb the text being typed; only a call from the host puts the formatted
// number there.
void BarcodeSidebar::setCodeHeight(double v)
{
    mCodeHeight = std::isfinite(v) ? v : 0;
    if (changing) {
        Q_EMIT Changed(QStringLiteral("BarcodeHeight"), mCodeHeight);
        return;
    }
    HX_OUTSIDE(m_height->setText(parselabels::numberForm(mCodeHeight)));
}

void BarcodeSidebar::setCodeScale(const QString &v)
{
    mCodeScale = v;
    if (changing) {
        Q_EMIT Changed(QStringLiteral("BarcodeScale"), v);
        return;
    }
    HX_OUTSIDE(m_scale->setText(v));
}

void BarcodeSidebar::setCodeSize(const QString &v)
{
    mCodeSize = v;
    if (changing) {
        Q_EMIT Changed(QStringLiteral("BarcodeSize"), v);
        return;
    }
    HX_OUTSIDE(m_size->setText(v));
}

// The value is stored and emitted unclamped; only the marking of the buttons limits it. A host's 7
// stays 7 here while SetAlignment passes -1 to the strip.
void BarcodeSidebar::setCodeTextAlign(int v)
{
    mCodeTextAlign = v;
    if (changing) {
        Q_EMIT Changed(QStringLiteral("BarcodeTextAlign"), v);
        return;
    }
    HX_OUTSIDE(SetAlignment(v));
}

// When the user picks a type this only stores and emits, so the menu handler has to update the
// button and the options page itself. A call from the host does both here.
void BarcodeSidebar::setCodeType(const QString &v)
{
    mCodeType = v;
    if (changing) {
        Q_EMIT Changed(QStringLiteral("BarcodeType"), v);
        return;
    }
    HX_OUTSIDE({
        m_type->setText(v);
        SetCodeType(v);
    });
}

// Emits nothing in either state, as the area is read-only. Text that starts as RTF is loaded into
// the document with its styling; anything else is shown literally.
void BarcodeSidebar::setData(const QString &v)
{
    mData = v;
    HX_OUTSIDE({
        if (datatrans::startsRtf(v))
            rtfedit::setRtf(m_data->document(), v);
        else
            m_data->setPlainText(v);
    });
}

void BarcodeSidebar::setShowText(bool v)
{
    mShowText = v;
    if (changing) {
        Q_EMIT Changed(QStringLiteral("BarcodeShowText"), v);
        return;
    }
    HX_OUTSIDE(m_show->setChecked(v));
}

void BarcodeSidebar::SetAlignment(int index) { m_align->markOnly(index >= 0 && index <= 2 ? index : -1); }

// Changes the display without storing or emitting. "GS1 Datamatrix" selects page value 1, the size
// menu, and hides the height with its label; "QRCode" selects 0, the show-text and alignment
// options, and brings the height back.
void BarcodeSidebar::SetCodeType(const QString &name)
{
    const bool matrix = isDataMatrixName(name);
    m_options->setValue(matrix ? 1 : 0);
    m_height->setVisible(!matrix);
    m_heightLabel->setVisible(!matrix);
}

// The pending height is committed before the menu opens, so it is kept even when the menu is
// dismissed without a choice.
void BarcodeSidebar::BarcodeButton_MouseDown()
{
    commitFocused();
    QMenu root;
    for (const auto &[group, names] : symbologyMenu()) {
        QMenu *sub = root.addMenu(group);
        for (const QString &n : names)
            uicommon::addMenuRow(sub, n);
    }
    QAction *chosen = uicommon::runPopupMenu(&root, QCursor::pos());
    if (!chosen)
        return;
    // The action belongs to a menu on this function's stack, so its text is copied out while the
    // menu still exists.
    const QString name = uicommon::menuRowText(chosen);
    // The button and the options page change before setCodeType emits, so a host reacting to
    // Changed already finds the panel showing the new type.
    changing = true;
    m_type->setText(name);
    SetCodeType(name);
    setCodeType(name);
    changing = false;
}

void BarcodeSidebar::BarcodeScaleButton_MouseDown()
{
    commitFocused();
    QMenu menu;
    for (const QString &e : scaleEntries()) {
        if (e == QLatin1String("-"))
            menu.addSeparator();
        else
            uicommon::addMenuRow(&menu, e);
    }
    QAction *chosen = uicommon::runPopupMenu(&menu, QCursor::pos());
    if (!chosen)
        return;
    const QString entry = uicommon::menuRowText(chosen);
    changing = true;
    m_scale->setText(entry);
    setCodeScale(entry);
    changing = false;
}

// Follows the same steps as the scale menu, but takes its rows from the shared list of sizes. The
// button sits on the second options page, so it is reachable only while a matrix type is chosen.
void BarcodeSidebar::CodeSizeButton_MouseDown()
{
    commitFocused();
    QMenu menu;
    for (const QString &s : barcodes::codeDataSizes)
        uicommon::addMenuRow(&menu, s);
    QAction *chosen = uicommon::runPopupMenu(&menu, QCursor::pos());
    if (!chosen)
        return;
    const QString entry = uicommon::menuRowText(chosen);
    changing = true;
    m_size->setText(entry);
    setCodeSize(entry);
    changing = false;
}

} // namespace sidebar
