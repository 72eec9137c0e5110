#pragma once
// The inspector shell beside the label editor's canvas (the main window's
// LabelEditorSidebar): one of three pages, the element panels while an
// element is selected, the no-selection view in design mode, the layout's
// print-time fields in preview. The engine feeds it through the
// parselabels::Inspector that start-up installs over the main window's
// shell; every panel's edit leaves it as one Changed (name, value).
#include "sidebar/container.h"
#include "sidebar/editorref.h"

class Canvas;
class QPainter;
namespace kinds {
class Label;
class Listbox;
class PagePanel;
class Rectangle;
} // namespace kinds

namespace sidebar {

class MainSide;

class EditModeSidebarContainer;
class PrintTimeList;

class SidebarContainer : public Container {
    Q_OBJECT
    Q_PROPERTY(bool EditMode READ editMode WRITE setEditMode)
public:
    enum Page { ElementPage = 0, NoSelectionPage = 1, PrintTimePage = 2 };

    explicit SidebarContainer(QWidget *parent = nullptr);
    ~SidebarContainer() override;

    // The label editor whose layout the shell inspects: handed to it once it
    // is built (start-up's wiring), and from it to its data panel and
    // print-time field list.
    void setEditor(parselabels::OpenLayout &layout);
    parselabels::OpenLayout &inspectedLayout() const { return m_editorLayout.layout(); }
    // What its panels reach of the main window, handed with the layout and
    // from the shell to its data panel and print-time field list.
    void setMainSide(MainSide &side);

    bool editMode() const { return mEditMode; }
    // True shows the no-selection view, false the print-time fields.
    void setEditMode(bool on);

    // ---- Controls ----
    kinds::PagePanel *Panel() const { return m_panel; }
    EditModeSidebarContainer *EditModeSidebarContainer1() const { return m_editMode; }
    Canvas *noSelCanv() const { return m_noSel; }
    PrintTimeList *customFldLst() const { return m_fields; }
    kinds::Rectangle *seperator() const { return m_seperator; }
    kinds::Label *customFldListLbl() const { return m_caption; }
    int page() const;

    // ---- What the engine feeds ----
    void Deselect();
    void LoadItem(const QString &line);
    void LoadPosition(const QString &x, const QString &y);
    void LoadSize(const QString &width, const QString &height);
    void LoadRotation(int value);
    void TemplateLoaded();
    // The focused field of a panel commits to the element still selected.
    void CommitPending();

    // The no-selection view's drawing (its canvas's Paint).
    void noSelCanv_Paint(QPainter *g);

private:
    void showPage(Page p);
    void EditModeSidebarContainer1_Changed(const QString &name, const QVariant &value);
    void showSelectedGeometry();

    bool mEditMode = false;
    EditorRef m_editorLayout;
    kinds::PagePanel *m_panel = nullptr;
    EditModeSidebarContainer *m_editMode = nullptr;
    Canvas *m_noSel = nullptr;
    PrintTimeList *m_fields = nullptr;
    kinds::Rectangle *m_seperator = nullptr;
    kinds::Label *m_caption = nullptr;
};

} // namespace sidebar
