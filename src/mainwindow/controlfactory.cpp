/*
 * Turns the kind names and property names of a window's design into live objects. Two tables, each
 * built on first use, hold the shared state: one maps a kind to its maker, the other lists
 * property appliers by Qt class. makeControl looks up a kind and runs its maker.
 * applyDesignProperty then offers a name and value to the control's text style, the matching
 * appliers, the common widget settings and last the Qt properties, and stops at the first that
 * accepts. A registration affects only later calls, so kinds and appliers must be registered
 * before the controls that need them are made and set.
 */
#include "mainwindow/controlfactory.h"

#include <QHash>
#include <QLineEdit>
#include <QMetaProperty>
#include <QWidget>

#include "mainwindow/kinds.h"
#include "ui/common/ButtonBox.h"
#include "ui/common/CalBlock.h"
#include "ui/common/Canvas.h"
#include "ui/common/GridDisplayListbox.h"
#include "ui/common/LimitedField.h"
#include "ui/common/popmenu.h"
#include "ui/common/smallcontrols.h"
#include "ui/common/uicommon.h"

namespace mainwin {

namespace {

struct KindInfo {
    ControlMaker make;
    bool visual = true;
    // The class name qtClassOfKind reports. For SidebarContainer it is kinds::ContainerControl,
    // the class made, and not the kind's own name.
    QString qtClass;
};

// Design colours come as a QColor or as a number. The exact type is tested as well because
// QVariant also offers to convert strings to QColor; the string "255" must take the number path
// and count as 255. Text that is no number gives 0.
QColor toColor(const QVariant &v)
{
    if (v.canConvert<QColor>() && v.metaType().id() == QMetaType::QColor)
        return v.value<QColor>();
    // Reading 64 bits first keeps large unsigned values given as text: 4278190335 is out of range
    // for toInt, which would give 0.
    return uicommon::colorFromInt(static_cast<quint32>(v.toLongLong()));
}

// The maker hands the container to the control's constructor and ignores the window; objectMaker
// does the reverse.
template <class T> ControlMaker visualMaker()
{
    return [](QWidget *container, QObject *) -> QObject * { return new T(container); };
}

// For kinds that are not shown. T must have a constructor that takes a QObject pointer, since the
// window arrives as one.
template <class T> ControlMaker objectMaker()
{
    return [](QWidget *, QObject *window) -> QObject * { return new T(window); };
}

// The table is made on the first call, so registerKind may run before anything else here has been
// used. It is handed out by reference, and a registration therefore changes what later lookups
// find.
QHash<QString, KindInfo> &kindTable()
{
    // The t inside the lambda is a local of its own that fills the static one when it is returned.
    static QHash<QString, KindInfo> t = [] {
        QHash<QString, KindInfo> t;
        auto add = [&t](const char *kind, ControlMaker m, bool visual, const char *cls) {
            t.insert(QString::fromLatin1(kind), KindInfo{std::move(m), visual, QString::fromLatin1(cls)});
        };
        // The program's own controls.
        add("ButtonBox", visualMaker<ButtonBox>(), true, "ButtonBox");
        add("Canvas", visualMaker<Canvas>(), true, "Canvas");
        add("findbox", visualMaker<findbox>(), true, "findbox");
        add("popmenu", visualMaker<popmenu>(), true, "popmenu");
        add("LimitedField", visualMaker<LimitedField>(), true, "LimitedField");
        add("CalBlock", visualMaker<CalBlock>(), true, "CalBlock");
        add("GridDisplayListbox", visualMaker<GridDisplayListbox>(), true, "GridDisplayListbox");
        add("navInfoBar", visualMaker<navInfoBar>(), true, "navInfoBar");
        add("RectBox", visualMaker<RectBox>(), true, "RectBox");
        add("CustomheiFld", visualMaker<CustomheiFld>(), true, "CustomheiFld");
        // Toolkit kinds.
        add("Label", visualMaker<kinds::Label>(), true, "kinds::Label");
        add("TextField", visualMaker<kinds::TextField>(), true, "kinds::TextField");
        add("TextArea", visualMaker<kinds::TextArea>(), true, "kinds::TextArea");
        add("Rectangle", visualMaker<kinds::Rectangle>(), true, "kinds::Rectangle");
        add("RoundRectangle", visualMaker<kinds::RoundRectangle>(), true, "kinds::RoundRectangle");
        add("PopupArrow", visualMaker<kinds::PopupArrow>(), true, "kinds::PopupArrow");
        add("PagePanel", visualMaker<kinds::PagePanel>(), true, "kinds::PagePanel");
        add("Listbox", visualMaker<kinds::Listbox>(), true, "kinds::Listbox");
        add("PopupMenu", visualMaker<kinds::PopupMenu>(), true, "kinds::PopupMenu");
        add("CheckBox", visualMaker<kinds::CheckBox>(), true, "kinds::CheckBox");
        add("ScrollBar", visualMaker<kinds::ScrollBar>(), true, "kinds::ScrollBar");
        add("SegmentedControl", visualMaker<kinds::SegmentedControl>(), true, "kinds::SegmentedControl");
        add("Separator", visualMaker<kinds::Separator>(), true, "kinds::Separator");
        add("ContainerControl", visualMaker<kinds::ContainerControl>(), true, "kinds::ContainerControl");
        // Classes of other parts, made as their base kinds until registered.
        add("labelcanvas", visualMaker<Canvas>(), true, "Canvas");
        add("LB_DataOnDemand", visualMaker<kinds::Listbox>(), true, "kinds::Listbox");
        add("SidebarContainer", visualMaker<kinds::ContainerControl>(), true, "kinds::ContainerControl");
        // Non-visual kinds.
        add("Timer", objectMaker<kinds::Timer>(), false, "kinds::Timer");
        add("TCPSocket", objectMaker<kinds::TCPSocket>(), false, "kinds::TCPSocket");
        add("ServerSocket", objectMaker<kinds::ServerSocket>(), false, "kinds::ServerSocket");
        add("HTTPSocket", objectMaker<kinds::HTTPSocket>(), false, "kinds::HTTPSocket");
        add("SMTPSocket", objectMaker<kinds::SMTPSocket>(), false, "kinds::SMTPSocket");
        add("Serial", objectMaker<kinds::Serial>(), false, "kinds::Serial");
        return t;
    }();
    return t;
}

// ---- Appliers for the plain-field controls of ui/common ----

using FieldSetter = std::function<void(QObject *, const QVariant &)>;

// Makes an applier from a map of property names to setters. It answers false for a control of
// another class and for a name not in the map, and in both cases applyDesignProperty goes on to
// the next place. Names must match exactly, case included: the navInfoBar map finds "textColor"
// but not "TextColor".
template <class T> PropertyApplier fieldApplier(QHash<QString, std::function<void(T *, const QVariant &)>> fields)
{
    return [fields = std::move(fields)](QObject *o, const QString &name, const QVariant &v) -> bool {
        T *c = qobject_cast<T *>(o);
        if (!c)
            return false;
        const auto it = fields.constFind(name);
        if (it == fields.cend())
            return false;
        (*it)(c, v);
        // Assigning a plain field does not make a widget repaint, so a repaint is requested here
        // after the setter has run.
        if (auto *w = qobject_cast<QWidget *>(o))
            w->update();
        // True even when the setter is an empty lambda. Listing a name with nothing to do claims
        // it, so it does not travel on to the common settings or to a Qt property.
        return true;
    };
}

// Each macro yields a pair of name and setter, the name being spelled from the member itself by
// #f. Renaming a member therefore also changes the design name it answers to.
#define HX_COLOUR(T, f) {QStringLiteral(#f), [](T *c, const QVariant &v) { c->f = toColor(v); }}
#define HX_BOOL(T, f) {QStringLiteral(#f), [](T *c, const QVariant &v) { c->f = v.toBool(); }}
#define HX_INT(T, f) {QStringLiteral(#f), [](T *c, const QVariant &v) { c->f = v.toInt(); }}
#define HX_REAL(T, f) {QStringLiteral(#f), [](T *c, const QVariant &v) { c->f = v.toDouble(); }}
#define HX_TEXT(T, f) {QStringLiteral(#f), [](T *c, const QVariant &v) { c->f = v.toString(); }}

// Covers the names buttonBase in the layout styles sets, except Transparent, AcceptFocus and
// HelpTag, which are refused here and reach the later steps.
PropertyApplier buttonBoxApplier()
{
    using T = ButtonBox;
    QHash<QString, std::function<void(T *, const QVariant &)>> f = {
        {QStringLiteral("text"), [](T *c, const QVariant &v) { c->setText(v.toString()); }},
        {QStringLiteral("Caption"), [](T *c, const QVariant &v) { c->setCaption(v.toString()); }},
        HX_TEXT(T, textFont), HX_REAL(T, textSize), HX_INT(T, textAlign), HX_INT(T, textPlacement),
        HX_BOOL(T, textInset), HX_COLOUR(T, borderColour), HX_COLOUR(T, fillColour), HX_COLOUR(T, endColour),
        HX_COLOUR(T, overEndColour), HX_COLOUR(T, downEndColour), HX_COLOUR(T, highlightColour),
        HX_COLOUR(T, mouseDownColour), HX_COLOUR(T, textColour), HX_COLOUR(T, textDownColor),
        HX_COLOUR(T, textRolloverColour), HX_INT(T, borderWidth), HX_INT(T, cornerWidth), HX_INT(T, cornerHeight),
        HX_BOOL(T, hasBackColour), HX_BOOL(T, hasGradient), HX_BOOL(T, hasImage), HX_REAL(T, transparency),
        HX_BOOL(T, isDefault), HX_BOOL(T, isTab), HX_INT(T, selected), HX_BOOL(T, appearsDisabled),
        HX_BOOL(T, showsMouseOver), HX_BOOL(T, showsMouseDown), HX_BOOL(T, Popup), HX_BOOL(T, popupMenu),
        HX_BOOL(T, UseDefaultFont), HX_BOOL(T, UseDefaultColors),
        // The hover and pressed flags follow the pointer; a design value
        // (always False in the layouts) has nothing to set.
        {QStringLiteral("mouseOver"), [](T *, const QVariant &) {}},
        {QStringLiteral("mouseIsDown"), [](T *, const QVariant &) {}},
        // The number the window's handlers read to tell buttons apart.
        {QStringLiteral("mIndex"), [](T *c, const QVariant &v) { c->setProperty("mIndex", v.toInt()); }},
    };
    return fieldApplier<T>(std::move(f));
}

PropertyApplier rectBoxApplier()
{
    using T = RectBox;
    QHash<QString, std::function<void(T *, const QVariant &)>> f = {HX_COLOUR(T, colour), HX_INT(T, linesize),
                                                                     HX_TEXT(T, title)};
    return fieldApplier<T>(std::move(f));
}

PropertyApplier navInfoBarApplier()
{
    using T = navInfoBar;
    QHash<QString, std::function<void(T *, const QVariant &)>> f = {
        HX_COLOUR(T, colour), HX_TEXT(T, title), HX_COLOUR(T, textColor), HX_INT(T, textSize), HX_TEXT(T, Font)};
    return fieldApplier<T>(std::move(f));
}

PropertyApplier popmenuApplier()
{
    using T = popmenu;
    QHash<QString, std::function<void(T *, const QVariant &)>> f = {
        HX_INT(T, Count), HX_INT(T, listIndex),
        // The platform menu handle; a fresh menu has none to set.
        {QStringLiteral("hMenu"), [](T *, const QVariant &) {}},
    };
    return fieldApplier<T>(std::move(f));
}

PropertyApplier calBlockApplier()
{
    using T = CalBlock;
    QHash<QString, std::function<void(T *, const QVariant &)>> f = {
        HX_INT(T, cornerRadius),   HX_BOOL(T, UseCustomColors), HX_COLOUR(T, bottomback),
        HX_COLOUR(T, topbar),      HX_COLOUR(T, wendcolor),     HX_COLOUR(T, breaklines),
        HX_COLOUR(T, borderlines), HX_COLOUR(T, axarrows),      HX_COLOUR(T, titlecolor),
        HX_COLOUR(T, mainTextColor)};
    return fieldApplier<T>(std::move(f));
}

// itemCount and selectedCell go through the class's own methods, while the plain fields around
// them are assigned directly.
PropertyApplier gridApplier()
{
    using T = GridDisplayListbox;
    QHash<QString, std::function<void(T *, const QVariant &)>> f = {
        HX_COLOUR(T, BackgroundColour), HX_INT(T, CellHeight), HX_INT(T, CellWidth), HX_BOOL(T, RequiresSelection),
        HX_BOOL(T, ScrollBarHorizontal), HX_BOOL(T, ScrollBarVertical), HX_BOOL(T, setting),
        {QStringLiteral("itemCount"), [](T *c, const QVariant &v) { c->setItemCount(v.toInt()); }},
        {QStringLiteral("selectedCell"), [](T *c, const QVariant &v) { c->setSelectedCell(v.toInt()); }},
        // Derived from the pointer and the size; nothing to set at design.
        {QStringLiteral("hovering"), [](T *, const QVariant &) {}},
        {QStringLiteral("scrollbarVisible"), [](T *, const QVariant &) {}},
    };
    return fieldApplier<T>(std::move(f));
}

// Takes fieldType alone. Other names on a LimitedField are refused here and go on to the QLineEdit
// entry of the applier list.
PropertyApplier limitedFieldApplier()
{
    return [](QObject *o, const QString &name, const QVariant &v) -> bool {
        auto *c = qobject_cast<LimitedField *>(o);
        if (!c || name != QLatin1String("fieldType"))
            return false;
        // The layouts give the type as a number (0 "Any"), the program as text.
        static const QStringList types = {QStringLiteral("Any"), QStringLiteral("Numeric"), QStringLiteral("Date"),
                                          QStringLiteral("Popup Only")};
        bool isNumber = false;
        const int n = v.toString().toInt(&isNumber);
        // Only a number inside the list is translated: 2 becomes "Date", "Numeric" passes
        // unchanged, and 7, past the last entry, is passed on as the text "7".
        c->setFieldType(isNumber && n >= 0 && n < types.size() ? types.at(n) : v.toString());
        return true;
    };
}

// The text-field design properties on line edits that are not kinds::TextField
// (LimitedField, CustomheiFld): the text style is kept on the widget.
PropertyApplier lineEditApplier()
{
    return [](QObject *o, const QString &name, const QVariant &v) -> bool {
        auto *e = qobject_cast<QLineEdit *>(o);
        // A kinds::TextField is turned away even if it is a line edit, so that this widget-side
        // style never competes with the handling it gets elsewhere.
        if (!e || qobject_cast<kinds::TextField *>(o))
            return false;
        // palette() gives a copy, so the changed palette has to be set back for the colour to
        // show.
        auto colours = [e](QPalette::ColorRole role, const QColor &c) {
            QPalette p = e->palette();
            p.setColor(role, c);
            e->setPalette(p);
        };
        // Each call brings one property, but the font is built from the whole style, so the style
        // is read back, changed and stored again. On the first call nothing is stored yet and
        // value() gives a default TextStyle.
        auto style = e->property("hxTextStyle").value<kinds::TextStyle>();
        if (style.set(name, v)) {
            e->setProperty("hxTextStyle", QVariant::fromValue(style));
            e->setFont(style.toFont());
        } else if (name == QLatin1String("Text"))
            e->setText(v.toString());
        else if (name == QLatin1String("TextColor"))
            colours(QPalette::Text, toColor(v));
        else if (name == QLatin1String("BackColor"))
            colours(QPalette::Base, toColor(v));
        else if (name == QLatin1String("Border"))
            e->setFrame(v.toBool());
        else if (name == QLatin1String("Alignment"))
            e->setAlignment(kinds::horizontalAlignment(v.toInt()) | Qt::AlignVCenter);
        else if (name == QLatin1String("LimitText"))
            e->setMaxLength(v.toInt() > 0 ? v.toInt() : 32767);
        else if (name == QLatin1String("ReadOnly"))
            e->setReadOnly(v.toBool());
        else if (name == QLatin1String("Password"))
            e->setEchoMode(v.toBool() ? QLineEdit::Password : QLineEdit::Normal);
        else if (name == QLatin1String("CueText"))
            e->setPlaceholderText(v.toString());
        else if (name == QLatin1String("Mask"))
            e->setInputMask(v.toString());
        else
            return false;
        return true;
    };
}

struct ApplierEntry {
    // Kept as a bare pointer as long as the list lives, so it must point to text that stays valid,
    // such as a string literal.
    const char *cls;
    PropertyApplier apply;
};

// The list applyDesignProperty walks from front to back. Order counts where a control fits more
// than one entry: a LimitedField meets its own entry before the QLineEdit one.
QList<ApplierEntry> &appliers()
{
    static QList<ApplierEntry> a = {
        {"ButtonBox", buttonBoxApplier()},   {"RectBox", rectBoxApplier()},   {"navInfoBar", navInfoBarApplier()},
        {"popmenu", popmenuApplier()},       {"CalBlock", calBlockApplier()}, {"GridDisplayListbox", gridApplier()},
        {"LimitedField", limitedFieldApplier()}, {"QLineEdit", lineEditApplier()},
    };
    return a;
}

// Settings every widget takes, whatever its kind.
bool applyCommon(QObject *o, const QString &name, const QVariant &v)
{
    auto *w = qobject_cast<QWidget *>(o);
    if (name == QLatin1String("Visible")) {
        if (w)
            w->setVisible(v.toBool());
        // An object that is no widget gets false, so a Qt property called Visible can still be
        // written in the last step.
        return w != nullptr;
    }
    if (name == QLatin1String("Enabled")) {
        if (w)
            w->setEnabled(v.toBool());
        return w != nullptr;
    }
    if (!w)
        return false;
    if (name == QLatin1String("HelpTag")) {
        w->setToolTip(v.toString());
        return true;
    }
    if (name == QLatin1String("AcceptFocus")) {
        w->setFocusPolicy(v.toBool() ? Qt::StrongFocus : Qt::NoFocus);
        return true;
    }
    if (name == QLatin1String("TabIndex") || name == QLatin1String("TabStop") ||
        name == QLatin1String("AcceptTabs")) {
        // The values are only stored on the widget under their design names; nothing here changes
        // Qt's tab order.
        w->setProperty(name.toLatin1().constData(), v);
        return true;
    }
    // A class that declares its own Transparent property is left to applyQtProperty. For other
    // widgets the flag is inverted, so true switches the automatic background fill off.
    if (name == QLatin1String("Transparent")) {
        // A transparent control lets its container show through.
        if (w->metaObject()->indexOfProperty("Transparent") >= 0)
            return false;
        w->setAutoFillBackground(!v.toBool());
        return true;
    }
    // Drawing hints of the design that Qt's double-buffered painting makes moot,
    // and settings with no effect on this platform.
    static const QStringList moot = {QStringLiteral("EraseBackground"), QStringLiteral("DoubleBuffer"),
                                     QStringLiteral("UseFocusRing"),    QStringLiteral("SpellCheck"),
                                     QStringLiteral("AutoDeactivate"),  QStringLiteral("Composite")};
    // Accepted without effect, so that the caller does not see these names as unknown. Where the
    // class declares such a property, the name passes on and is written.
    if (moot.contains(name) && w->metaObject()->indexOfProperty(name.toLatin1().constData()) < 0)
        return true;
    return false;
}

// The last step: writes a declared, writable property of exactly this name. indexOfProperty does
// not see dynamic properties, so an unknown name is reported as false and not stored. The result
// is also false when the value cannot be converted to the property's type.
bool applyQtProperty(QObject *o, const QString &name, const QVariant &v)
{
    const QMetaObject *mo = o->metaObject();
    const int i = mo->indexOfProperty(name.toLatin1().constData());
    if (i < 0)
        return false;
    const QMetaProperty p = mo->property(i);
    if (!p.isWritable())
        return false;
    QVariant value = v;
    // QVariant has no conversion from a number to QColor, so without this a numeric colour would
    // fail to be written.
    if (p.metaType().id() == QMetaType::QColor)
        value = toColor(v);
    return p.write(o, value);
}

} // namespace

// Adds a kind, or replaces the maker and visual flag of one already there. Controls made earlier
// stay as they are.
void registerKind(const QString &kind, ControlMaker make, bool visual)
{
    auto &t = kindTable();
    // A kind already in the table keeps its class name: labelcanvas registered anew still reports
    // "Canvas", while a new kind reports its own name. This must be read before the insert, which
    // overwrites the entry.
    const QString cls = t.contains(kind) ? t.value(kind).qtClass : kind;
    t.insert(kind, KindInfo{std::move(make), visual, cls});
}

bool isKnownKind(const QString &kind) { return kindTable().contains(kind); }

// An unknown kind is not visual. The contains test is needed because value() would return a
// default entry, whose visual flag is true.
bool isVisualKind(const QString &kind)
{
    const auto &t = kindTable();
    return t.contains(kind) && t.value(kind).visual;
}

// Gives an empty string for an unknown kind.
QString qtClassOfKind(const QString &kind) { return kindTable().value(kind).qtClass; }

// Returns null for an unknown kind, so the result has to be tested. Both parents are passed on,
// and the built-in makers use one of them.
QObject *makeControl(const QString &kind, QWidget *container, QObject *window)
{
    const auto &t = kindTable();
    const auto it = t.constFind(kind);
    if (it == t.cend())
        return nullptr;
    return it->make(container, window);
}

// Prepending puts the newest applier ahead of the built-in ones for the same class. When it
// answers false for a name, the older entries still get their turn.
void registerPropertyApplier(const char *qtClassName, PropertyApplier applier)
{
    appliers().prepend(ApplierEntry{qtClassName, std::move(applier)});
}

// Tells whether any step took the property. For example, HelpTag on a ButtonBox is refused by
// buttonBoxApplier and then becomes the tooltip in applyCommon. A null control gives false.
bool applyDesignProperty(QObject *control, const QString &name, const QVariant &value)
{
    if (!control)
        return false;
    // The text-style group of the kinds that show text.
    if (auto *styled = dynamic_cast<kinds::TextStyled *>(control); styled && styled->setTextStyleProperty(name, value))
        return true;
    // inherits also matches base classes, so the loop must go on after an entry that fits the
    // class but refuses the name.
    for (const auto &a : appliers())
        if (control->inherits(a.cls) && a.apply(control, name, value))
            return true;
    if (applyCommon(control, name, value))
        return true;
    return applyQtProperty(control, name, value);
}

} // namespace mainwin
