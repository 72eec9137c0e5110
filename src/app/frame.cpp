#include "app/frame.h"

#include "app/navigation.h"
#include "mainwindow/catalogue.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uicommon/popmenu.h"

namespace app {

namespace {
const QString kObjectName = QStringLiteral("windowFrame");

// Runs take(index, member) for every member of a set of buttons as it is
// made: now for those made, with its page for those held back.
template <class Take>
void eachMember(mainwin::main &w, const QString &set, Take take)
{
    const mainwin::catalogue::SetClass *cls = mainwin::catalogue::findSet(set);
    if (!cls)
        return;
    for (int index : cls->members)
        w.withControl(set, index, [index, take](QObject *o) {
            if (auto *b = qobject_cast<ButtonBox *>(o))
                take(index, b);
        });
}

// The single control of that name as it is made, cast to its kind.
template <class T, class Take>
void single(mainwin::main &w, const QString &name, Take take)
{
    w.withControl(name, -1, [take](QObject *o) {
        if (auto *c = qobject_cast<T *>(o))
            take(c);
    });
}
} // namespace

Frame::Frame(mainwin::main &w) : QObject(&w), window(w)
{
    setObjectName(kObjectName);
    single<kinds::PagePanel>(w, QStringLiteral("TabPanel1"), [this](kinds::PagePanel *p) {
        TabPanel1 = p;
        connect(p, &kinds::PagePanel::Change, this, [] { mainwin::TabPanel1_Change(); });
    });
    single<ButtonBox>(w, QStringLiteral("MenuButton"), [this](ButtonBox *b) {
        MenuButton = b;
        connect(b, &ButtonBox::Action, this, [] { mainwin::MenuButton_Action(); });
    });
    eachMember(w, QStringLiteral("Box2"), [this](int i, ButtonBox *b) { takeBox2(i, b); });
    eachMember(w, QStringLiteral("Box4"), [this](int i, ButtonBox *b) { takeBox4(i, b); });
    eachMember(w, QStringLiteral("Box3"), [this](int i, ButtonBox *b) { takeBox3(i, b); });
    single<ButtonBox>(w, QStringLiteral("mainLayoutsBtn"), [this](ButtonBox *b) {
        mainLayoutsBtn = b;
        connect(b, &ButtonBox::Action, this, [] { mainwin::mainLayoutsBtn_Action(); });
    });
    single<popmenu>(w, QStringLiteral("NavMenu"), [this](popmenu *m) {
        NavMenu = m;
        connect(m, &popmenu::Action, this, [](const QString &text) { mainwin::NavMenu_Action(text); });
    });
    // The handle takes the press, so a drag over it stays with it and does
    // not reach the window beneath; the drag itself moves nothing.
    single<Canvas>(w, QStringLiteral("handle"), [this](Canvas *c) {
        handle = c;
        connect(c, &Canvas::MouseDown, this, [](int, int, bool *accept) {
            if (accept)
                *accept = true;
        });
    });
}

void Frame::takeBox2(int index, ButtonBox *b)
{
    Box2.insert(index, b);
    connect(b, &ButtonBox::MouseUp, this, [index] { mainwin::Box2_MouseUp(index); });
    connect(b, &ButtonBox::MouseDown, this, [index] { mainwin::Box2_MouseDown(index); });
}

void Frame::takeBox3(int index, ButtonBox *b)
{
    Box3.insert(index, b);
    connect(b, &ButtonBox::MouseDown, this, [index] { mainwin::Box3_MouseDown(index); });
    connect(b, &ButtonBox::MouseUp, this, [index] { mainwin::Box3_MouseUp(index); });
}

// A command button's number is its mIndex (the table gives each one); a
// member without one is no command.
void Frame::takeBox4(int index, ButtonBox *b)
{
    Box4.insert(index, b);
    connect(b, &ButtonBox::MouseUp, this, [b] {
        const QVariant number = b->property("mIndex");
        if (number.isValid())
            mainwin::recordCommandButton(number.toInt());
    });
    connect(b, &ButtonBox::MouseDown, this, [b] {
        const QVariant number = b->property("mIndex");
        if (number.isValid())
            mainwin::Box4_MouseDown(number.toInt());
    });
}

Frame *Frame::of(const mainwin::main &w)
{
    return w.findChild<Frame *>(kObjectName, Qt::FindDirectChildrenOnly);
}

} // namespace app
