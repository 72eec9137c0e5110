/*
 * Builds the property rows of the layout inspector from control tables and draws the inspector's
 * small pictures in code instead of loading image files. A row's constructor first registers the
 * extra control kinds, then builds its table, looks its controls up by name and, in the value,
 * slider and colour rows, connects their signals. In those three rows an edit ends in push(),
 * which hands a property name and value to the inspector behind parentControl, so that link must
 * be set before the user can edit. The setting flag stops a slider or colour row from pushing
 * while it is being filled. Pictures are drawn on first request and then kept by lower-case file
 * name.
 */
#include "sidebar/inspectorrows.h"

#include "sidebar/layoutinspector.h"
#include "state/dictionary.h"
#include "state/exceptions.h"
#include "ui/colourdialog.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/uicommon.h"
#include "uitable/controlfactory.h"
#include "uitable/kinds.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QSlider>
#include <QSignalBlocker>
#include <algorithm>
#include <limits>

namespace sidebar {

namespace {

using tablewin::control;
using tablewin::LayoutTable;
using tablewin::LockBottom;
using tablewin::LockLeft;
using tablewin::LockRight;
using tablewin::LockTop;

const QColor kCaptionGrey(0x2E, 0x2E, 0x2E);
const QColor kLineGrey(0xC8, 0xC8, 0xC8);
// The key text that commits a typed value; the KeyDown handlers compare against it.
const QString kReturn(QChar(uicommon::key::Return));

// The kinds the rows use beyond the window kinds: the colour well, a slider
// and radio buttons.
void registerRowKinds()
{
    // A function-local static runs the lambda once, when the first row is made, so later rows cost
    // nothing here and no kind is registered twice by this function.
    static const bool done = [] {
        // The class name comes from the meta-object, so it carries the namespace and stays right
        // if the class is renamed.
        tablewin::registerKind(
            QStringLiteral("ColourPicker"), [](QWidget *c, QObject *) -> QObject * { return new ColourPicker(c); },
            true, QString::fromLatin1(ColourPicker::staticMetaObject.className()));
        // Another part of the program may already have registered a slider; that registration is
        // then left in place.
        if (!tablewin::isKnownKind(QStringLiteral("Slider")))
            tablewin::registerKind(
                QStringLiteral("Slider"),
                [](QWidget *c, QObject *) -> QObject * { return new QSlider(Qt::Horizontal, c); }, true,
                QStringLiteral("QSlider"));
        tablewin::registerKind(
            QStringLiteral("RadioButton"), [](QWidget *c, QObject *) -> QObject * { return new QRadioButton(c); },
            true, QStringLiteral("QRadioButton"));
        return true;
    }();
    (void)done;
}

// The one-pixel rule that closes a row. Callers pass the row's height less one (41 of 42, 59 of
// 60, 115 of 116), and the bottom lock keeps it on the lower edge when the row grows. The
// control's name is spelt "seperator" here and in the rows' lookups, so both must change together.
tablewin::ControlRecord separatorAt(int top)
{
    return control("Rectangle", "seperator").at(10, top, 194, 1).lock(LockLeft | LockRight | LockBottom)
        .set("FillColor", kLineGrey).set("BorderWidth", 0);
}

tablewin::ControlRecord caption(const char *name, int left, int top, int width, int height, const QString &text,
                                int align = 1)
{
    return control("Label", name).at(left, top, width, height).set("Text", text).set("TextAlign", align)
        .set("TextColor", kCaptionGrey).set("TextSize", 11);
}

// Sets no lock, so each caller adds the edges its field should follow.
tablewin::ControlRecord numberField(const char *name, int left, int top, int width, const QString &cue)
{
    return control("TextField", name).at(left, top, width, 22).set("CueText", cue).set("Border", true)
        .set("TextSize", 11);
}

// The whole number a text begins with (fraction dropped), 0 when none.
int wholeNumber(const QString &text)
{
    const double v = Dictionary::leadingNumber(text);
    // Casting a double outside int's range is undefined, so such values are pinned first:
    // 3000000000 gives 2147483647. The test is written as a negation so that NaN, which fails both
    // comparisons, also enters the branch and ends as 0.
    if (!(v > -2147483648.0 && v < 2147483648.0))
        return v > 0 ? std::numeric_limits<int>::max() : v < 0 ? std::numeric_limits<int>::min() : 0;
    // The cast truncates towards zero: 12.9 becomes 12 and -3.7 becomes -3.
    return static_cast<int>(v);
}

// ---- Pictures ---------------------------------------------------------------

template <class Draw> QPixmap drawn(int size, Draw draw)
{
    // Runs the drawing callback on a transparent square of the given size, with antialiasing
    // already on. The result is never a null pixmap for a positive size, even when the callback
    // draws nothing, so callers must check the picture's name beforehand.
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is blended onto
    // it.
    img.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is converted; the painter must have
        // let go of the image by then.
        QPainter g(&img);
        g.setRenderHint(QPainter::Antialiasing);
        draw(g);
    }
    return QPixmap::fromImage(img);
}

// A tab picture on a 28-pixel square: grey when plain, blue when selected.
QPixmap tabPicture(const QString &kind, bool on)
{
    // The ink colour is the sole difference between the two states. A kind that matches no branch
    // below gives a blank square.
    const QColor ink = on ? QColor(32, 104, 200) : QColor(110, 110, 110);
    return drawn(28, [&](QPainter &g) {
        g.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.setBrush(Qt::NoBrush);
        if (kind == QLatin1String("position")) {
            g.drawRect(QRectF(7, 7, 14, 14));
            g.drawLine(QPointF(2, 14), QPointF(6, 14));
            g.drawLine(QPointF(22, 14), QPointF(26, 14));
            g.drawLine(QPointF(14, 2), QPointF(14, 6));
            g.drawLine(QPointF(14, 22), QPointF(14, 26));
        } else if (kind == QLatin1String("text")) {
            QFont f = uicommon::font(QStringLiteral("Helvetica"), 24, true);
            g.setFont(f);
            g.drawText(QRectF(0, 0, 28, 28), Qt::AlignCenter, QStringLiteral("T"));
        } else if (kind == QLatin1String("data")) {
            g.drawEllipse(QRectF(5, 3, 18, 7));
            g.drawLine(QPointF(5, 6.5), QPointF(5, 21.5));
            g.drawLine(QPointF(23, 6.5), QPointF(23, 21.5));
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
            // Starting at 180 and spanning 180 draws the lower half of the ellipse, which gives
            // the drum its base and, in the next call, its middle band.
            g.drawArc(QRectF(5, 18, 18, 7), 180 * 16, 180 * 16);
            g.drawArc(QRectF(5, 11, 18, 7), 180 * 16, 180 * 16);
        } else if (kind == QLatin1String("print_time")) {
            g.drawEllipse(QRectF(3, 3, 22, 22));
            g.drawLine(QPointF(14, 14), QPointF(14, 7));
            g.drawLine(QPointF(14, 14), QPointF(19, 17));
        } else if (kind == QLatin1String("contacts")) {
            g.drawEllipse(QRectF(9, 3, 10, 10));
            // The upper half of an ellipse, for the shoulders. Its rectangle runs down to 33, past
            // the 28-pixel square, but the drawn half stays between 15 and 24.
            g.drawArc(QRectF(4, 15, 20, 18), 0, 180 * 16);
        } else if (kind == QLatin1String("csv")) {
            g.drawRect(QRectF(3, 5, 22, 18));
            g.drawLine(QPointF(3, 11), QPointF(25, 11));
            g.drawLine(QPointF(3, 17), QPointF(25, 17));
            // The column lines stand at about one third and two thirds of the 22-pixel width: 3 +
            // 7.3 and 3 + 14.6.
            g.drawLine(QPointF(10.3, 5), QPointF(10.3, 23));
            g.drawLine(QPointF(17.6, 5), QPointF(17.6, 23));
        } else if (kind == QLatin1String("formula")) {
            QFont f = uicommon::font(QStringLiteral("Times"), 19, false);
            f.setItalic(true);
            g.setFont(f);
            g.drawText(QRectF(0, 0, 28, 28), Qt::AlignCenter, QStringLiteral("fx"));
        }
    });
}

// The group row's pictures on a 20-pixel square.
QPixmap groupPicture(const QString &kind)
{
    const QColor ink(70, 70, 70);
    return drawn(20, [&](QPainter &g) {
        g.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (kind == QLatin1String("lockAspect") || kind == QLatin1String("lockAspectOpen")) {
            g.setBrush(ink);
            g.drawRoundedRect(QRectF(4, 9, 12, 9), 1.5, 1.5);
            g.setBrush(Qt::NoBrush);
            // The closed shackle is a half circle centred over the body. The open one is moved 4
            // to the right and 1 up, and its arc starts at 20 degrees and spans 160, so it still
            // ends at its left side but stops short on the right.
            if (kind == QLatin1String("lockAspect"))
                g.drawArc(QRectF(6, 2, 8, 12), 0, 180 * 16);
            else
                g.drawArc(QRectF(10, 1, 8, 12), 20 * 16, 160 * 16);
        } else if (kind == QLatin1String("group_icon")) {
            g.setPen(QPen(ink, 1, Qt::DashLine));
            g.drawRect(QRectF(1.5, 1.5, 17, 17));
            // Back to a solid pen, or the two squares would be dashed like the frame.
            g.setPen(QPen(ink, 1.6));
            g.setBrush(QColor(200, 200, 200));
            // The squares overlap here, from 4 to 11 and from 9 to 16; the ungroup picture sets
            // them 2 pixels apart instead.
            g.drawRect(QRectF(4, 4, 7, 7));
            g.drawRect(QRectF(9, 9, 7, 7));
        } else if (kind == QLatin1String("ungroup_icon")) {
            g.setBrush(QColor(200, 200, 200));
            g.drawRect(QRectF(2, 2, 7, 7));
            g.drawRect(QRectF(11, 11, 7, 7));
        }
    });
}

// The arrangement panel's pictures: two sheets, the front one dark, an
// arrow saying which way the element moves in the stacking order.
QPixmap arrangePicture(bool forwards)
{
    const QColor ink(70, 70, 70);
    return drawn(24, [&](QPainter &g) {
        g.setPen(QPen(ink, 1.4));
        g.setBrush(forwards ? ink : QColor(220, 220, 220));
        g.drawRect(QRectF(9.5, 3.5, 10, 10));
        g.setBrush(forwards ? QColor(220, 220, 220) : ink);
        g.drawRect(QRectF(4.5, 8.5, 10, 10));
        g.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const qreal y = 21.5;
        g.drawLine(QPointF(6, y), QPointF(18, y));
        // The arrow head sits at the end the arrow points to, with its barbs 3 pixels back: tip 18
        // and barbs 15 point right for forwards, tip 6 and barbs 9 point left for backwards.
        const qreal tip = forwards ? 18 : 6, back = forwards ? 15 : 9;
        g.drawLine(QPointF(tip, y), QPointF(back, y - 2.5));
        g.drawLine(QPointF(tip, y), QPointF(back, y + 2.5));
    });
}

// An alignment command's icon: two bars against the rule they are lined
// up on (an edge, or a centre line).
QPixmap alignPicture(const QString &kind)
{
    const QColor ink(70, 70, 70), bar(120, 150, 200);
    return drawn(16, [&](QPainter &g) {
        // True when the bars lie horizontally and the rule stands upright, which holds for the
        // left, right and horizontally centred commands. The top, bottom and vertically centred
        // ones swap the axes.
        const bool across = kind.contains(QLatin1String("left")) || kind.contains(QLatin1String("right")) ||
                            kind.contains(QLatin1String("horizontally"));
        // The rule's place along the bars: 0 first edge, 1 centre, 2 far edge.
        const int at = kind.contains(QLatin1String("left")) || kind.contains(QLatin1String("top")) ? 0
                       : kind.contains(QLatin1String("right")) || kind.contains(QLatin1String("bottom")) ? 2
                                                                                                          : 1;
        const qreal lengths[] = {10, 6};
        g.setPen(Qt::NoPen);
        g.setBrush(bar);
        for (int i = 0; i < 2; ++i) {
            const qreal len = lengths[i];
            // Places a bar so that its aligned side meets the rule. For the far edge the bars of
            // 10 and 6 start at 4 and 8 and both end at 14, just inside the rule at 14.5; centred,
            // they start at 3 and 5, with their middles at 8.
            const qreal start = at == 0 ? 2 : at == 2 ? 14 - len : 8 - len / 2;
            // The bars are 4 thick and 6 apart, so they cover 3 to 7 and 9 to 13 across the rule.
            const qreal cross = 3 + i * 6;
            g.drawRect(across ? QRectF(start, cross, len, 4) : QRectF(cross, start, 4, len));
        }
        g.setPen(QPen(ink, 1.2));
        const qreal rule = at == 0 ? 1.5 : at == 2 ? 14.5 : 8;
        if (across)
            g.drawLine(QPointF(rule, 1), QPointF(rule, 15));
        else
            g.drawLine(QPointF(1, rule), QPointF(15, rule));
    });
}

} // namespace

// Gives the picture for a file name, ignoring case, or a null pixmap for a name it doesn't know.
// No file is read: the name is taken apart to choose a drawing function and its argument.
QPixmap inspectorPicture(const QString &fileName)
{
    // The cache has no lock, and QPixmap belongs to the GUI thread, so calls must come from there.
    static QHash<QString, QPixmap> kept;
    const QString key = fileName.toLower();
    const auto it = kept.constFind(key);
    if (it != kept.cend())
        return *it;
    static const QStringList tabs = {QStringLiteral("position"), QStringLiteral("text"), QStringLiteral("data"),
                                     QStringLiteral("print_time"), QStringLiteral("contacts"), QStringLiteral("csv"),
                                     QStringLiteral("formula")};
    // Lower-case forms for matching the key. The spelt list below gives the same names in the case
    // groupPicture compares with, found by index, so the two lists must keep the same order and
    // length.
    static const QStringList group = {QStringLiteral("lockaspect"), QStringLiteral("lockaspectopen"),
                                      QStringLiteral("group_icon"), QStringLiteral("ungroup_icon")};
    QPixmap p;
    if (key.endsWith(QLatin1String(".png"))) {
        QString stem = key.chopped(4);
        const bool on = stem.endsWith(QLatin1String("_tab_on"));
        if (on || stem.endsWith(QLatin1String("_tab"))) {
            // Cuts "_tab_on" (7 characters) or "_tab" (4): "print_time_tab_on.png" leaves
            // "print_time" with on true.
            stem.chop(on ? 7 : 4);
            // Without this check an unknown tab name would get a blank picture that isn't null,
            // and that would be kept as if it were real.
            if (tabs.contains(stem))
                p = tabPicture(stem, on);
        } else if (group.contains(stem)) {
            static const QStringList spelt = {QStringLiteral("lockAspect"), QStringLiteral("lockAspectOpen"),
                                              QStringLiteral("group_icon"), QStringLiteral("ungroup_icon")};
            p = groupPicture(spelt.at(group.indexOf(stem)));
        } else if (stem == QLatin1String("move_backwards_icon") || stem == QLatin1String("move_forwards_icon")) {
            p = arrangePicture(stem == QLatin1String("move_forwards_icon"));
        } else if (stem.startsWith(QLatin1String("align_"))) {
            static const QStringList aligns = {QStringLiteral("align_left"), QStringLiteral("align_horizontally"),
                                               QStringLiteral("align_right"), QStringLiteral("align_top"),
                                               QStringLiteral("align_vertically"), QStringLiteral("align_bottom")};
            if (aligns.contains(stem))
                p = alignPicture(stem);
        }
    }
    // Unknown names are not kept, so the cache holds real pictures only and a wrong name is worked
    // out again on each call.
    if (!p.isNull())
        kept.insert(key, p);
    return p;
}

// ---- Rows ---------------------------------------------------------------------

SidebarRow::SidebarRow(const QString &name, const QSize &designSize, QWidget *parent)
    : Tabled(name, designSize, parent)
{
    // The base constructor runs before the derived one's build(), so the kinds named in the rows'
    // tables are known by the time they are needed.
    registerRowKinds();
    resize(designSize);
    // The row itself takes no focus, which leaves it to the controls inside.
    setFocusPolicy(Qt::NoFocus);
}

// The way by which a row's edits reach the inspector. Without a parentControl it throws instead of
// dropping the edit silently.
void SidebarRow::push(const QString &name, const QVariant &value)
{
    if (!parentControl)
        throw NilObjectException("a property row without its inspector");
    parentControl->PropertyChangedPush(name, value);
}

// Value row.

ValueSidebarContainer::ValueSidebarContainer(QWidget *parent)
    : SidebarRow(QStringLiteral("ValueSidebarContainer"), QSize(214, 42), parent)
{
    build({
        numberField("valueFld", 72, 9, 132, QStringLiteral("0")).lock(LockRight | LockTop),
        caption("titleLbl", 10, 11, 50, 16, QStringLiteral("Value")),
        separatorAt(41),
    });
    // Lookups go by the names in the table above and can succeed only after build() has made the
    // controls.
    m_field = single<kinds::TextField>(QStringLiteral("valueFld"));
    m_title = single<kinds::Label>(QStringLiteral("titleLbl"));
    m_line = single<kinds::Rectangle>(QStringLiteral("seperator"));
    // The handler's answer is written through the signal's pointer, so the slot has to run
    // directly, within the emitting call.
    QObject::connect(m_field, &kinds::TextField::KeyDown, this,
                     [this](const QString &key, bool *handled) { *handled = valueFld_KeyDown(key); });
}

// Return commits the text; other keys pass through without effect. Return too is reported as not
// handled, so the field still gets it.
bool ValueSidebarContainer::valueFld_KeyDown(const QString &key)
{
    if (key != kReturn)
        return false;
    // Adds the unit when it was not typed: with a postfix of "%", "12" becomes "12%" and "12%"
    // stays as it is. An empty postfix counts as contained, so the text is then unchanged.
    if (!m_field->text().contains(postfix))
        m_field->setText(m_field->text() + postfix);
    // The value goes out as text, postfix included, whereas the slider row sends a bare number.
    push(itemValueName, m_field->text());
    return false;
}

// Slider row.

SliderSidebarContainer::SliderSidebarContainer(QWidget *parent)
    : SidebarRow(QStringLiteral("SliderSidebarContainer"), QSize(214, 42), parent)
{
    build({
        numberField("valueFld", 168, 9, 41, QStringLiteral("0")).lock(LockRight | LockTop),
        caption("titleLbl", 10, 11, 42, 16, QStringLiteral("Radius"), 3),
        separatorAt(41),
        control("Slider", "valueSlider").at(56, 11, 107, 23).lock(LockLeft | LockRight | LockTop),
    });
    m_field = single<kinds::TextField>(QStringLiteral("valueFld"));
    m_title = single<kinds::Label>(QStringLiteral("titleLbl"));
    m_line = single<kinds::Rectangle>(QStringLiteral("seperator"));
    m_slider = single<QSlider>(QStringLiteral("valueSlider"));
    // Range and start value are set before valueChanged is connected, so setting up the row pushes
    // nothing.
    m_slider->setRange(0, 100);
    m_slider->setValue(0);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(20);
    // With tracking on, valueChanged comes during a drag as well as at its end, so the element
    // follows the handle and each new position is pushed.
    m_slider->setTracking(true);
    m_slider->setTickPosition(QSlider::NoTicks);
    QObject::connect(m_field, &kinds::TextField::KeyDown, this,
                     [this](const QString &key, bool *handled) { *handled = valueFld_KeyDown(key); });
    QObject::connect(m_slider, &QSlider::valueChanged, this, [this] { valueSlider_ValueChanged(); });
}

bool SliderSidebarContainer::valueFld_KeyDown(const QString &key)
{
    if (key != kReturn)
        return false;
    QString typed = m_field->text();
    // The unit is taken out before the number is read; it is put back below when the field is
    // rewritten.
    if (!postfix.isEmpty())
        typed.remove(postfix);
    // The slider does the limiting and the reporting: typing 250 sets it to 100, and its
    // valueChanged signal then pushes that value through valueSlider_ValueChanged().
    m_slider->setValue(wholeNumber(typed));
    // A slider already at that value reports nothing: the field shows the
    // value in its own form again all the same.
    m_field->setText(QString::number(m_slider->value()) + postfix);
    return false;
}

void SliderSidebarContainer::valueSlider_ValueChanged()
{
    m_field->setText(QString::number(m_slider->value()) + postfix);
    // While setting is true the field still follows the slider, but the value being loaded is not
    // sent back as an edit.
    if (!setting)
        push(itemValueName, m_slider->value());
}

// Colour well.

ColourPicker::ColourPicker(QWidget *parent) : Canvas(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // The press is accepted at once, and the colour dialog waits for the release.
    connect(this, &Canvas::MouseDown, this, [](int, int, bool *accept) { *accept = true; });
    connect(this, &Canvas::MouseUp, this, [this](int, int) { choose(); });
    connect(this, &Canvas::Paint, this, [this](QPainter *g) { paint(g); });
}

// Emits no ColourChanged, so a colour set by code is not taken for the user's choice.
void ColourPicker::setColour(const QColor &c)
{
    mcolour = c;
    update();
}

void ColourPicker::choose()
{
    // The dialog works on a copy, so mcolour changes only when it returns true.
    QColor c = mcolour;
    // Rebuilding the colour from red, green and blue drops any alpha; the colour row keeps its
    // opacity in a text field of its own.
    if (ui::selectColour(c, QStringLiteral("Select a Color")))
        mcolour = QColor(c.red(), c.green(), c.blue());
    update();
    Q_EMIT ColourChanged(mcolour);
}

void ColourPicker::paint(QPainter *g)
{
    const int W = width(), H = height();
    g->setRenderHint(QPainter::Antialiasing);
    // The half-pixel offsets centre the one-pixel outline on whole pixels, which keeps its
    // straight sides sharp. The inner swatch is inset by a further 5 on each side, leaving a white
    // margin.
    QPainterPath outer;
    outer.addRoundedRect(QRectF(0.5, 0.5, W - 1, H - 1), 4, 4);
    g->fillPath(outer, Qt::white);
    g->setPen(QColor(0, 0, 0, 51));
    g->drawPath(outer);
    QPainterPath inner;
    inner.addRoundedRect(QRectF(5.5, 5.5, W - 11, H - 11), 3, 3);
    g->fillPath(inner, QColor(mcolour.red(), mcolour.green(), mcolour.blue()));
    g->setPen(QColor(0, 0, 0, 64));
    g->drawPath(inner);
}

// Colour row.

ColorSidebarContainer::ColorSidebarContainer(QWidget *parent)
    : SidebarRow(QStringLiteral("ColorSidebarContainer"), QSize(214, 60), parent)
{
    build({
        control("ColourPicker", "colourSel").at(78, 10, 48, 22).lock(LockLeft | LockTop),
        numberField("opacityFld", 150, 10, 59, QStringLiteral("100%")).lock(LockLeft | LockTop),
        caption("colourLbl", 73, 34, 59, 16, QStringLiteral("Colour"), 2).lock(LockLeft | LockTop),
        caption("opacityLbl", 150, 33, 59, 16, QStringLiteral("Opacity"), 2).lock(LockLeft | LockTop),
        control("CheckBox", "fillChk").at(9, 12, 64, 20).lock(LockLeft | LockTop)
            .set("Caption", QStringLiteral("Fill")).set("Value", true).set("TextSize", 11),
        separatorAt(59),
    });
    m_well = single<ColourPicker>(QStringLiteral("colourSel"));
    m_amount = single<kinds::TextField>(QStringLiteral("opacityFld"));
    m_colourLbl = single<kinds::Label>(QStringLiteral("colourLbl"));
    m_amountLbl = single<kinds::Label>(QStringLiteral("opacityLbl"));
    m_switch = single<kinds::CheckBox>(QStringLiteral("fillChk"));
    m_line = single<kinds::Rectangle>(QStringLiteral("seperator"));
    // The well, the opacity field and the check box all lead to commit(), so a change to one of
    // them sends the row's whole value.
    QObject::connect(m_well, &ColourPicker::ColourChanged, this, [this] { colourSel_ColourChanged(); });
    QObject::connect(m_amount, &kinds::TextField::KeyDown, this,
                     [this](const QString &key, bool *handled) { *handled = opacityFld_KeyDown(key); });
    QObject::connect(m_switch, &kinds::CheckBox::Action, this, [this] { fillChk_Action(); });
}

// The stored form is switch, colour and amount, parted by semicolons, with backslashes between the
// colour parts, such as "True;255\128\0;50%". loadValue() reads the same form back, so the two
// must change together.
QString ColorSidebarContainer::StringValue() const
{
    const QColor c = m_well->colour();
    return (m_switch->isChecked() ? QStringLiteral("True") : QStringLiteral("False")) + QLatin1Char(';') +
           QString::number(c.red()) + QLatin1Char('\\') + QString::number(c.green()) + QLatin1Char('\\') +
           QString::number(c.blue()) + QLatin1Char(';') + m_amount->text();
}

// Fills the row from the stored form. A text with fewer than three fields, or fewer than three
// colour parts, leaves the row as it was, and both checks come before any control is touched.
// "True;300\0\128;50%" ticks the box, sets the colour 255, 0, 128 and shows "50%".
void ColorSidebarContainer::loadValue(const QString &value)
{
    const QStringList fields = value.split(QLatin1Char(';'));
    if (fields.size() < 3)
        return;
    const QStringList parts = fields.at(1).split(QLatin1Char('\\'));
    if (parts.size() < 3)
        return;
    // QColor accepts only 0 to 255 for each part, so numbers outside are pinned to the nearest
    // end; a part without a number reads as 0.
    auto part = [&](int i) { return std::clamp(wholeNumber(parts.at(i)), 0, 255); };
    // Signals the controls send while they are being filled reach commit(), which returns at once
    // as long as this is set.
    setting = true;
    m_well->setColour(QColor(part(0), part(1), part(2)));
    m_switch->setChecked(fields.at(0).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);
    // The amount is written as typed, ";" and all: the rest of the text.
    m_amount->setText(value.section(QLatin1Char(';'), 2));
    setting = false;
}

// Sends the whole row as one property. For a border the new value goes first and the emptied pair
// second, so one edit makes two pushes.
void ColorSidebarContainer::commit()
{
    if (setting)
        return;
    push(itemValueName, StringValue());
    // A border's thickness is kept apart from the older "WW" pair, which is
    // emptied so it cannot override the new value.
    if (itemValueName.compare(QLatin1String("Border"), Qt::CaseInsensitive) == 0)
        push(QStringLiteral("WW"), QString());
}

void ColorSidebarContainer::colourSel_ColourChanged() { commit(); }

// Commits on Return with the amount exactly as typed; unlike the value row, it adds no unit.
bool ColorSidebarContainer::opacityFld_KeyDown(const QString &key)
{
    if (key == kReturn)
        commit();
    return false;
}

void ColorSidebarContainer::fillChk_Action() { commit(); }

// Group row.

GroupSidebarContainer::GroupSidebarContainer(QWidget *parent)
    : SidebarRow(QStringLiteral("GroupSidebarContainer"), QSize(214, 116), parent)
{
    // The four buttons share one look and carry a picture without text; their captions are the
    // separate labels in the table below.
    auto button = [](const char *name, int left, int top) {
        return control("ButtonBox", name).at(left, top, 92, 28).lock(LockLeft | LockTop | LockRight)
            .set("text", QString()).set("hasImage", true).set("borderWidth", 1).set("cornerWidth", 5)
            .set("cornerHeight", 5).set("UseDefaultColors", true).set("UseDefaultFont", true)
            .set("showsMouseOver", true).set("showsMouseDown", true).set("textAlign", 1).set("textPlacement", 1)
            .set("isTab", false).set("Popup", false);
    };
    auto label = [](const char *name, int left, int top, const char *text) {
        return control("Label", name).at(left, top, 91, 20).lock(LockLeft | LockTop)
            .set("Text", QString::fromLatin1(text)).set("TextAlign", 2).set("TextColor", QColor(0, 0, 0))
            .set("TextSize", 11);
    };
    // Only the lock button starts enabled; the other three stay disabled until other code enables
    // them. No press handlers are connected here: the accessors hand the buttons out for that.
    build({
        button("LockBtn", 9, 9),
        button("unlockBtn", 112, 9).disabled(),
        button("groupButton", 9, 61).disabled(),
        button("ungroupBtn", 112, 61).disabled(),
        separatorAt(115),
        label("Label1", 9, 35, "Lock"),
        label("Label2", 113, 35, "Unlock"),
        label("Label3", 9, 87, "Group"),
        label("Label4", 113, 87, "Ungroup"),
    });
    // The accessors find controls by name, so this list can be made only after build().
    const std::pair<ButtonBox *, const char *> pictures[] = {{LockBtn(), "lockAspect.png"},
                                                             {unlockBtn(), "lockAspectOpen.png"},
                                                             {groupButton(), "group_icon.png"},
                                                             {ungroupBtn(), "ungroup_icon.png"}};
    for (const auto &[b, file] : pictures) {
        b->buttonImage = inspectorPicture(QString::fromLatin1(file));
        b->setFocusPolicy(Qt::NoFocus);
    }
}

// These accessors look the button up at each call instead of keeping a pointer, so their names
// must match those in the table.
ButtonBox *GroupSidebarContainer::LockBtn() const { return single<ButtonBox>(QStringLiteral("LockBtn")); }
ButtonBox *GroupSidebarContainer::unlockBtn() const { return single<ButtonBox>(QStringLiteral("unlockBtn")); }
ButtonBox *GroupSidebarContainer::groupButton() const { return single<ButtonBox>(QStringLiteral("groupButton")); }
ButtonBox *GroupSidebarContainer::ungroupBtn() const { return single<ButtonBox>(QStringLiteral("ungroupBtn")); }

} // namespace sidebar
