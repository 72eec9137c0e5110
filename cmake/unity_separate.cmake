# The library sources compiled on their own rather than in their library's
# unity units (see hx_add_library): each defines file-local names that a
# neighbour in the same unit defines too.
set(HX_UNITY_SEPARATE
  src/app/navmenus.cpp
  src/devices/handheld/batches.cpp
  src/devices/handheld/keyreplay.cpp
  src/devices/handheld/mobilewindow.cpp
  src/devices/handheld/parsers.cpp
  src/devices/handheld/readerline.cpp
  src/layout/datatextvalues.cpp
  src/layout/header.cpp
  src/layoutwin/classicwindows.cpp
  src/layoutwin/createlabel.cpp
  src/layoutwin/datasourcewindows.cpp
  src/layoutwin/layoutprompts.cpp
  src/layoutwin/librarywindows.cpp
  src/layoutwin/newlayoutwizard.cpp
  src/mainwindow/layout/mainmenu.cpp
  src/pages/details/detailfields.cpp
  src/pages/details/detailhistory.cpp
  src/pages/details/detailpages.cpp
  src/pages/details/detailpictures.cpp
  src/pages/details/detailsteps.cpp
  src/pages/details/itemtable.cpp
  src/pages/details/locationtable.cpp
  src/pages/details/usertable.cpp
  src/pages/editor/propertyload.cpp
  src/pages/editor/propertypanel.cpp
  src/pages/recordlist/pagetable.cpp
  src/pos/window/prompts.cpp
  src/prefs/prefdefaults.cpp
  src/prefs/prefsstore.cpp
  src/records/booking.cpp
  src/records/componentaudit.cpp
  src/settings/settingswindow.cpp
  src/sidebar/barcodepanel.cpp
  src/sidebar/datapanels.cpp
  src/sidebar/elementwriter.cpp
  src/sidebar/layoutinspector.cpp
  src/startpages/importwizardtable.cpp
  src/startpages/moneyboxtable.cpp
  src/startpages/reportwizardtable.cpp
)

# The test files compiled on their own inside their test program rather than
# in its unity unit (see hx_add_area_tests), for the same reason.
set(HX_TEST_UNITY_SEPARATE
  tests/app/test_import.cpp
  tests/app/test_layoutoptions.cpp
  tests/handheld/test_serial.cpp
  tests/layout/test_editing.cpp
  tests/layoutwin/test_createlabel.cpp
  tests/layoutwin/test_librarywindows.cpp
  tests/layoutwin/test_newlayoutwizard.cpp
  tests/net/test_scanner.cpp
  tests/pages/editor/test_layoutchoice.cpp
  tests/pages/editor/test_layoutediting.cpp
  tests/settings/test_pages.cpp
  tests/sidebar/test_datapanel.cpp
  tests/sidebar/test_panelprint.cpp
  tests/sidebar/test_writer.cpp
)
