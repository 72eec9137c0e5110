#pragma once
// The inspector's data area: the data source panel (where a text's or
// barcode's data comes from, turned into its data text), the image source
// panel (a picture's source), and the host that pages between them and a
// note for the kinds without data. Picture files are chosen through
// ImageFileChooser, which tests install their own of.
#include "sidebar/container.h"
#include "sidebar/editorref.h"
#include "sidebar/mainside.h"
#include "state/wiring.h"

#include <QStringList>

class ButtonBox;
namespace label {
class Document;
}
namespace kinds {
class CheckBox;
class Label;
class PagePanel;
} // namespace kinds
class QRadioButton;

namespace sidebar {

class ImageFileChooser {
public:
    virtual ~ImageFileChooser() = default;
    // A picture file's path, empty when the user cancels.
    virtual QString choosePicture(QWidget *parent) = 0;
};
wiring::Slot<ImageFileChooser> &imagefilechooser();

// The data token of a source and its database/column and field texts, as
// the data source panel raises it: "[Items.Name]", "{Batch}",
// "~CSV Column Item 3~", "ExcelCell(C)", "DBField(col)",
// "AddressBook(First Name)"; empty for the sources that build none
// ("Text", "Serial Numbers", "Calculation"). One composer for the panel and
// the older property menus. column: 0-based CSV column.
QString dataToken(const QString &source, const QString &base, const QString &field, int column);

class DataSidebarContainer : public Container {
    Q_OBJECT
public:
    explicit DataSidebarContainer(QWidget *parent = nullptr);
    // The label editor's layout whose selected element the panel edits
    // (the shell hands it down).
    void setEditor(parselabels::OpenLayout &layout) { m_editorLayout.set(layout); }
    parselabels::OpenLayout &inspectedLayout() const { return m_editorLayout.layout(); }
    // What the panel reaches of the main window (the shell hands it down).
    void setMainSide(MainSide &side) { m_side = &side; }

    QString Data() const { return mData; }
    void setData(const QString &v);
    // The panel shown for mData, read against the layout it belongs to.
    void LoadDataFields(const label::Document &doc);
    void UpdateData();

    QStringList PrintTimeNames;
    int selectedIndex = -1;
    bool changing = false;
    // The CSV columns counted for the layout they were counted for.
    int csvCount = -1;
    QString csvCountedFor;

    ButtonBox *dataFrom() const { return m_from; }
    ButtonBox *basePopBtn() const { return m_base; }
    ButtonBox *fldPopBtn() const { return m_field; }
    ButtonBox *showEditorBtn() const { return m_editor; }
    kinds::Label *databaseLbl() const { return m_baseLbl; }
    kinds::Label *fieldLbl() const { return m_fieldLbl; }
    kinds::PagePanel *Panel() const { return m_panel; }

    // The source entries offered now for the layout, in order.
    QStringList sourceEntries(const label::Document &doc) const;
    QStringList baseEntries(const label::Document &doc);
    // True, after saying why, when a field of the record kind (0 items, 1
    // users, 2 locations; -1 for none) would print empty on the layout.
    static bool refuseUnrelatedKind(const label::Document &doc, int kind);
    QStringList fieldEntries() const;

    void dataFrom_Action();
    void basePopBtn_Action();
    void fldPopBtn_Action();
    void showEditorBtn_Action();

private:
    void showPage(int page, const QString &source, const QString &caption, const QString &base, bool fieldShown);
    int columnsOfCsv(const label::Document &doc);
    QString mData;
    EditorRef m_editorLayout;
    MainSide *m_side = &noMainWindow();
    ButtonBox *m_from = nullptr, *m_base = nullptr, *m_field = nullptr, *m_editor = nullptr;
    kinds::Label *m_baseLbl = nullptr, *m_fieldLbl = nullptr;
    kinds::PagePanel *m_panel = nullptr;
};

class ImageSidebarContainer : public Container {
    Q_OBJECT
public:
    explicit ImageSidebarContainer(QWidget *parent = nullptr);
    QString ImagePath() const { return mImagePath; }
    void setImagePath(const QString &v);
    QRadioButton *imgTypBtn(int i) const { return m_choices[i]; }
    ButtonBox *chooseImgBtn() const { return m_choose; }
    kinds::Label *pathLbl() const { return m_path; }
    void imgTypBtn_Action(int index);
    void chooseImgBtn_Action();
    bool changing = false;

private:
    QString mImagePath;
    bool m_loading = false;
    QRadioButton *m_choices[3] = {};
    ButtonBox *m_choose = nullptr;
    kinds::Label *m_path = nullptr;
};

class DataSidebar : public Container {
    Q_OBJECT
public:
    explicit DataSidebar(QWidget *parent = nullptr);
    kinds::PagePanel *Panel() const { return m_panel; }
    DataSidebarContainer *DataSidebarContainer1() const { return m_data; }
    ImageSidebarContainer *ImageSidebarContainer1() const { return m_image; }
    void DataMode();
    void ImageSidebar();
    void NoneMode();

private:
    kinds::PagePanel *m_panel = nullptr;
    DataSidebarContainer *m_data = nullptr;
    ImageSidebarContainer *m_image = nullptr;
};

} // namespace sidebar
