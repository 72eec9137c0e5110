// The control and menu-item accessors of the main window: each looks its
// control up by name (and index) in the window's registry, every call, and
// returns it as its declared class, or nullptr when the name or index has no
// control.
#include <QAction>

#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/CalBlock.h"
#include "uicommon/Canvas.h"
#include "uicommon/GridDisplayListbox.h"
#include "uicommon/LimitedField.h"
#include "uicommon/popmenu.h"
#include "uicommon/smallcontrols.h"

namespace mainwin {

#define HX_SINGLE(name, type)                                                                                          \
    type *main::name() const { return qobject_cast<type *>(ControlByName(QStringLiteral(#name))); }
#define HX_SET(name, type)                                                                                             \
    type *main::name(int index) const { return qobject_cast<type *>(ControlByNameIndex(QStringLiteral(#name), index)); }
#include "mainwindow/controlaccessors.inc"
#undef HX_SINGLE
#undef HX_SET

#define HX_MENU(name)                                                                                                  \
    QAction *main::name() const { return menuItem(QStringLiteral(#name)); }
HX_MENU(HelpMenu)
HX_MENU(about)
HX_MENU(UntitledMenu5)
HX_MENU(UntitledMenu6)
HX_MENU(deactivatequickstart)
HX_MENU(ViewQuickStart)
HX_MENU(HelpPDFmanual)
HX_MENU(FindMenu)
HX_MENU(SearchSearchforitemoninternet)
HX_MENU(SearchFindinItems)
HX_MENU(SearchFindinUsers)
HX_MENU(UntitledMenu0)
HX_MENU(NavigationSetLocation)
HX_MENU(NavigationLocation)
HX_MENU(NavigationReports)
HX_MENU(NavigationPreferences)
HX_MENU(NavigationUserDetails)
HX_MENU(NavigationItemDetails)
HX_MENU(NavigationListOverdueItems)
HX_MENU(NavBookout)
HX_MENU(NavigationBookInOut)
HX_MENU(NavigationGotoMainMenu)
HX_MENU(UntitledMenu1)
HX_MENU(saveitem)
HX_MENU(edititem)
HX_MENU(EditDuplicate)
HX_MENU(sendtoback)
HX_MENU(bringtofront)
HX_MENU(UntitledSeparator)
HX_MENU(EditClear)
HX_MENU(EditPaste)
HX_MENU(EditCopy)
HX_MENU(EditCut)
HX_MENU(FileMenu)
HX_MENU(FileQuit)
HX_MENU(f)
HX_MENU(FileBackup)
HX_MENU(FilePrintToThermalPrinter)
HX_MENU(FilePrint)
HX_MENU(FileAddLabelPrinter)
HX_MENU(FileUser)
HX_MENU(FileNew)
#undef HX_MENU

} // namespace mainwin
