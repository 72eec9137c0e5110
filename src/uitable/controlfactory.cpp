/*
 * Builds controls from a kind name and sets their design properties from a name and a value. Two
 * tables hold the shared state: one maps a kind to its maker, visual flag and class name, the
 * other is an ordered list of property appliers keyed by class. makeControl looks a kind up and
 * runs its maker; applyDesignProperty then offers a property to one handler after another until
 * one returns true. registerKind and registerPropertyApplier change the tables while the program
 * runs, so a registration affects only controls made, or properties applied, after it.
 */
#include "uitable/controlfactory.h"

#include <QHash>
#include <QLineEdit>
#include <QMetaProperty>
#include <QWidget>

#include "uitable/kinds.h"
#include "uitable/listboxsettings.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/CalBlock.h"
#include "uicommon/Canvas.h"
#include "uicommon/GridDisplayListbox.h"
#include "uicommon/LimitedField.h"
#include "uicommon/Tabbar.h"
#include "uicommon/popmenu.h"
#include "uicommon/smallcontrols.h"
#include "uicommon/uicommon.h"

namespace tablewin {

namespace {

struct KindInfo {
    ControlMaker make;
    // True by default, so a lookup that falls back to an empty KindInfo reads as visual;
    // isVisualKind therefore tests for the kind first.
    bool visual = true;
    QString qtClass;
};

// Accepts both forms a design colour comes in: a real QColor, or a number such as 0xFF0000. A
// value that cannot be read as a number counts as 0.
QColor toColor(const QVariant &v)
{
    // The exact type test matters: QVariant also calls a string or other types convertible to
    // QColor, and those have to go through the number path below.
    if (v.canConvert<QColor>() && v.metaType().id() == QMetaType::QColor)
        return v.value<QColor>();
    return uicommon::colorFromInt(static_cast<quint32>(v.toLongLong()));
}

// A kind made as T: a control in the container, or a non-visual object of
// the window; its class name is T's own.
template <class T> KindInfo visualKind()
{
    // The class name comes from the meta-object, so T needs Q_OBJECT; without it the name would be
    // that of its nearest base that has one. A placeholder reports the class really made:
    // "labelcanvas" gives Canvas.
    return {[](QWidget *container, QObject *) -> QObject * { return new T(container); }, true,
            QString::fromLatin1(T::staticMetaObject.className())};
}

// The counterpart for non-visual kinds: the maker ignores the container and hands the window to
// the constructor, so such an object does not depend on the panel it was listed in.
template <class T> KindInfo objectKind()
{
    return {[](QWidget *, QObject *window) -> QObject * { return new T(window); }, false,
            QString::fromLatin1(T::staticMetaObject.className())};
}

// Built on first use, so registerKind finds the built-in kinds already there whenever it is
// called, and its entry replaces theirs rather than the other way round.
QHash<QString, KindInfo> &kindTable()
{
    static QHash<QString, KindInfo> t = {
        // The program's own controls.
        {QStringLiteral("ButtonBox"), visualKind<ButtonBox>()},
        {QStringLiteral("Canvas"), visualKind<Canvas>()},
        {QStringLiteral("findbox"), visualKind<findbox>()},
        {QStringLiteral("popmenu"), visualKind<popmenu>()},
        {QStringLiteral("LimitedField"), visualKind<LimitedField>()},
        {QStringLiteral("CalBlock"), visualKind<CalBlock>()},
        {QStringLiteral("GridDisplayListbox"), visualKind<GridDisplayListbox>()},
        {QStringLiteral("Tabbar"), visualKind<Tabbar>()},
        {QStringLiteral("navInfoBar"), visualKind<navInfoBar>()},
        {QStringLiteral("RectBox"), visualKind<RectBox>()},
        {QStringLiteral("CustomheiFld"), visualKind<CustomheiFld>()},
        // Toolkit kinds.
        {QStringLiteral("Label"), visualKind<kinds::Label>()},
        {QStringLiteral("TextField"), visualKind<kinds::TextField>()},
        {QStringLiteral("TextArea"), visualKind<kinds::TextArea>()},
        {QStringLiteral("Rectangle"), visualKind<kinds::Rectangle>()},
        {QStringLiteral("RoundRectangle"), visualKind<kinds::RoundRectangle>()},
        {QStringLiteral("PopupArrow"), visualKind<kinds::PopupArrow>()},
        {QStringLiteral("PagePanel"), visualKind<kinds::PagePanel>()},
        {QStringLiteral("Listbox"), visualKind<kinds::Listbox>()},
        {QStringLiteral("PopupMenu"), visualKind<kinds::PopupMenu>()},
        {QStringLiteral("CheckBox"), visualKind<kinds::CheckBox>()},
        {QStringLiteral("RadioButton"), visualKind<kinds::RadioButton>()},
        {QStringLiteral("ScrollBar"), visualKind<kinds::ScrollBar>()},
        {QStringLiteral("SegmentedControl"), visualKind<kinds::SegmentedControl>()},
        {QStringLiteral("Separator"), visualKind<kinds::Separator>()},
        {QStringLiteral("ContainerControl"), visualKind<kinds::ContainerControl>()},
        // Classes of other parts, made as their base kinds until registered.
        {QStringLiteral("labelcanvas"), visualKind<Canvas>()},
        {QStringLiteral("LB_DataOnDemand"), visualKind<kinds::Listbox>()},
        {QStringLiteral("SidebarContainer"), visualKind<kinds::ContainerControl>()},
        // Non-visual kinds.
        {QStringLiteral("Timer"), objectKind<kinds::Timer>()},
        {QStringLiteral("TCPSocket"), objectKind<kinds::TCPSocket>()},
        {QStringLiteral("ServerSocket"), objectKind<kinds::ServerSocket>()},
        {QStringLiteral("HTTPSocket"), objectKind<kinds::HTTPSocket>()},
        {QStringLiteral("SMTPSocket"), objectKind<kinds::SMTPSocket>()},
        {QStringLiteral("Serial"), objectKind<kinds::Serial>()},
    };
    return t;
}

// ---- Appliers for the plain-field controls of uicommon ----

using FieldSetter = std::function<void(QObject *, const QVariant &)>;

// Turns a table of field setters into an applier for class T. The table is moved into the returned
// function, which looks up one name per call, so the order of the entries has no effect.
template <class T> PropertyApplier fieldApplier(QHash<QString, std::function<void(T *, const QVariant &)>> fields)
{
    return [fields = std::move(fields)](QObject *o, const QString &name, const QVariant &v) -> bool {
        T *c = qobject_cast<T *>(o);
        if (!c)
            return false;
        const auto it = fields.constFind(name);
        // An unlisted name is declined, not treated as an error: the caller goes on to the next
        // applier and then to the common settings, which is how a name like HelpTag still works on
        // these controls.
        if (it == fields.cend())
            return false;
        (*it)(c, v);
        // Most setters here assign a plain member, which repaints nothing by itself, so the
        // repaint is asked for once for all of them. The cast allows for a T that is no widget.
        if (auto *w = qobject_cast<QWidget *>(o))
            w->update();
        // True means the name is known, not that the value was good: text that is no number
        // becomes 0 in an integer field and still counts as applied. Entries with an empty body
        // use this to accept a name without effect.
        return true;
    };
}

// Each of these macros makes one table entry whose key is the member's own spelling: HX_INT(T,
// borderWidth) gives the name "borderWidth" and a setter assigning v.toInt() to c->borderWidth.
// Renaming the member therefore renames the design property, and layouts using the old name no
// longer match.
#define HX_COLOUR(T, f) {QStringLiteral(#f), [](T *c, const QVariant &v) { c->f = toColor(v); }}
#define HX_BOOL(T, f) {QStringLiteral(#f), [](T *c, const QVariant &v) { c->f = v.toBool(); }}
#define HX_INT(T, f) {QStringLiteral(#f), [](T *c, const QVariant &v) { c->f = v.toInt(); }}
#define HX_REAL(T, f) {QStringLiteral(#f), [](T *c, const QVariant &v) { c->f = v.toDouble(); }}
#define HX_TEXT(T, f) {QStringLiteral(#f), [](T *c, const QVariant &v) { c->f = v.toString(); }}

PropertyApplier buttonBoxApplier()
{
    using T = ButtonBox;
    // Names are matched with case, so "text" and "Caption" are separate entries, each going
    // through its own setter instead of a plain assignment.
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

// The item count and the selected cell go through the control's setters, while the other values
// are assigned straight to members.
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

// The tab strip's tabs come as one text, names separated by carriage returns.
PropertyApplier tabbarApplier()
{
    // Written out by hand, not with fieldApplier, because the design names differ from the
    // members: "ShowTopLines" sets showTopLines.
    return [](QObject *o, const QString &name, const QVariant &v) -> bool {
        auto *t = qobject_cast<Tabbar *>(o);
        if (!t)
            return false;
        if (name == QLatin1String("Tabs"))
            t->setTabs(v.toString());
        else if (name == QLatin1String("SelectedTab"))
            t->setSelectedTab(v.toInt());
        else if (name == QLatin1String("ShowTopLines"))
            t->showTopLines = v.toBool();
        else
            return false;
        return true;
    };
}

PropertyApplier limitedFieldApplier()
{
    return [](QObject *o, const QString &name, const QVariant &v) -> bool {
        auto *c = qobject_cast<LimitedField *>(o);
        // Handles this single name; the other text-field properties of a LimitedField are declined
        // here and reach the QLineEdit applier.
        if (!c || name != QLatin1String("fieldType"))
            return false;
        // The layouts give the type as a number (0 "Any"), the program as text.
        static const QStringList types = {QStringLiteral("Any"), QStringLiteral("Numeric"), QStringLiteral("Date"),
                                          QStringLiteral("Popup Only")};
        bool isNumber = false;
        const int n = v.toString().toInt(&isNumber);
        // A number in range picks its name, so 1 becomes "Numeric". Text such as "Date" fails the
        // conversion and is passed on as it is, and so is a number outside 0 to 3.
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
        // A kinds::TextField is also a line edit, so it has to be turned away here by name of
        // class.
        if (!e || qobject_cast<kinds::TextField *>(o))
            return false;
        // Changes one role in a copy of the palette, so setting the text colour keeps a background
        // colour set before it, and the reverse.
        auto colours = [e](QPalette::ColorRole role, const QColor &c) {
            QPalette p = e->palette();
            p.setColor(role, c);
            e->setPalette(p);
        };
        // Style properties arrive one at a time, but a font is built from all of them. The style
        // gathered so far is read back from the widget, changed and stored again, so a later
        // property adds to the earlier ones. The first call starts from a default style.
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
    // Only the pointer is kept, so the name passed to registerPropertyApplier has to outlive the
    // list; a string literal does.
    const char *cls;
    PropertyApplier apply;
};

// Tried from front to back, and a control can match several entries, since the match is by
// inheritance. An applier that declines leaves the name to the next.
QList<ApplierEntry> &appliers()
{
    static QList<ApplierEntry> a = {
        {"ButtonBox", buttonBoxApplier()},   {"RectBox", rectBoxApplier()},   {"navInfoBar", navInfoBarApplier()},
        {"popmenu", popmenuApplier()},       {"CalBlock", calBlockApplier()}, {"GridDisplayListbox", gridApplier()},
        {"LimitedField", limitedFieldApplier()}, {"QLineEdit", lineEditApplier()},
        {"kinds::Listbox", listboxSettingsApplier()}, {"Tabbar", tabbarApplier()},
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
        // An object that is no widget gets false, which still lets applyQtProperty look for a
        // property of that name on it.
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
        // Stored as given, without acting on it here. setProperty returns false when it creates a
        // dynamic property, so its result is not used as the answer.
        w->setProperty(name.toLatin1().constData(), v);
        return true;
    }
    if (name == QLatin1String("Transparent")) {
        // A transparent control lets its container show through.
        if (w->metaObject()->indexOfProperty("Transparent") >= 0)
            return false;
        // Reached only when the class declares no Transparent property of its own; one that does
        // is left to applyQtProperty.
        w->setAutoFillBackground(!v.toBool());
        return true;
    }
    // Drawing hints of the design that Qt's double-buffered painting makes moot,
    // and settings with no effect on this platform.
    static const QStringList moot = {QStringLiteral("EraseBackground"), QStringLiteral("DoubleBuffer"),
                                     QStringLiteral("UseFocusRing"),    QStringLiteral("SpellCheck"),
                                     QStringLiteral("AutoDeactivate"),  QStringLiteral("Composite")};
    // A class that declares a property of the same name keeps it: the name is then declined here
    // and written by applyQtProperty.
    if (moot.contains(name) && w->metaObject()->indexOfProperty(name.toLatin1().constData()) < 0)
        return true;
    return false;
}

// The last resort, for properties declared with Q_PROPERTY. Dynamic ones are not found by
// indexOfProperty, so a misspelt name returns false instead of quietly creating a new property.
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
    // A colour given as a number has to be turned into a QColor first, because QVariant has no
    // conversion from an integer to QColor.
    if (p.metaType().id() == QMetaType::QColor)
        value = toColor(v);
    return p.write(o, value);
}

} // namespace

// Adds a kind or replaces one. The visual flag is not inherited from the replaced entry:
// registering "Timer" again without passing false makes it a visual kind.
void registerKind(const QString &kind, ControlMaker make, bool visual, const QString &qtClass)
{
    auto &t = kindTable();
    // Worked out before the insert overwrites the old entry. Without a qtClass, replacing
    // "labelcanvas" keeps "Canvas", while a kind not yet in the table is given its own name as
    // class.
    const QString cls = !qtClass.isEmpty() ? qtClass : t.contains(kind) ? t.value(kind).qtClass : kind;
    t.insert(kind, KindInfo{std::move(make), visual, cls});
}

bool isKnownKind(const QString &kind) { return kindTable().contains(kind); }

bool isVisualKind(const QString &kind)
{
    const auto &t = kindTable();
    return t.contains(kind) && t.value(kind).visual;
}

// Empty for an unknown kind.
QString qtClassOfKind(const QString &kind) { return kindTable().value(kind).qtClass; }

QObject *makeControl(const QString &kind, QWidget *container, QObject *window)
{
    const auto &t = kindTable();
    const auto it = t.constFind(kind);
    if (it == t.cend())
        return nullptr;
    // Both possible parents are passed and the maker uses the one that suits its kind. The
    // iterator points into the table during the call, so a maker must not register kinds itself.
    return it->make(container, window);
}

void registerPropertyApplier(const char *qtClassName, PropertyApplier applier)
{
    // Put in front, so a later registration is asked before the earlier and built-in ones for the
    // same class. It can take over single names and return false for the rest.
    appliers().prepend(ApplierEntry{qtClassName, std::move(applier)});
}

// The first handler to return true ends the search. With the built-in appliers, "fieldType" on a
// LimitedField stops at that class's applier, whereas "ReadOnly" is declined there and taken by
// the QLineEdit one.
bool applyDesignProperty(QObject *control, const QString &name, const QVariant &value)
{
    if (!control)
        return false;
    // The text-style group of the kinds that show text.
    if (auto *styled = dynamic_cast<kinds::TextStyled *>(control); styled && styled->setTextStyleProperty(name, value))
        return true;
    for (const auto &a : appliers())
        if (control->inherits(a.cls) && a.apply(control, name, value))
            return true;
    // After the appliers, so a class can give a common name such as Enabled its own meaning.
    if (applyCommon(control, name, value))
        return true;
    return applyQtProperty(control, name, value);
}

} // namespace tablewin
