#include "db/fieldnames.h"

#include "db/windowstyle.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/dialogsupport.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace {

// Opens an editor only in the columns the window made editable.
class ColumnTypeDelegate : public QStyledItemDelegate {
public:
    ColumnTypeDelegate(fieldnames *window, QObject *parent) : QStyledItemDelegate(parent), m_window(window) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (m_window->columnType(index.column()) != fieldnames::Editable)
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

private:
    fieldnames *m_window;
};

} // namespace

QPointer<fieldnames> fieldnames::s_window;

fieldnames *fieldnames::instance()
{
    if (s_window && !s_window->m_closed)
        return s_window;
    s_window = new fieldnames(nullptr);
    return s_window;
}

fieldnames *fieldnames::showItemFields(QWidget *parent, const QStringList &itemFields)
{
    fieldnames *w = instance();
    if (parent && w->parentWidget() != parent)
        w->setParent(parent, w->windowFlags());
    if (QWidget *p = w->parentWidget())
        commondialogs::placeSheet(w, p);
    w->show();
    w->ListBox1()->clear();
    for (const QString &name : itemFields)
        w->ListBox1()->addTopLevelItem(new QTreeWidgetItem(QStringList{name, name}));
    return w;
}

fieldnames::fieldnames(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    Layout();
    CreateControls();
    windowstyle::goesWhenFinished(this, m_closed);
    ListBox1_Open();
}

void fieldnames::Layout()
{
    setObjectName(QStringLiteral("fieldnames"));
    setWindowTitle(QStringLiteral("Edit Field Names"));
    setFixedSize(718, 431);
}

void fieldnames::CreateControls()
{
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListBox1"));
    m_list->setGeometry(57, 35, 604, 324);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels(
        {QStringLiteral("Current Field Name"), QStringLiteral(" New Field Name"), QStringLiteral("Popup List")});
    m_list->header()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionsMovable(false);
    for (int c = 0; c < 3; ++c)
        m_list->setColumnWidth(c, 200);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed);
    m_list->setItemDelegate(new ColumnTypeDelegate(this, m_list));
    QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    system.setPixelSize(12);
    m_list->setFont(system);
    connect(m_list->model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &parent, int first, int last) {
                if (!parent.isValid())
                    applyColumnTypes(first, last);
            });

    const int lefts[2] = {529, 601};
    const char *texts[2] = {"Cancel", "OK"};
    for (int i = 0; i < 2; ++i) {
        auto *b = new ButtonBox(QString::fromLatin1(texts[i]), this);
        b->setObjectName(QStringLiteral("Box2_%1").arg(i));
        b->setIndex(i);
        b->setGeometry(lefts[i], 385, 60, 20);
        windowstyle::pushButton(b);
        b->textFont = QStringLiteral("Arial");
        b->UseDefaultFont = true;
        b->isDefault = false;
        // Nothing in the list is kept anywhere, so both buttons just close.
        connect(b, &ButtonBox::Action, this, [this, i] { done(i == 1 ? QDialog::Accepted : QDialog::Rejected); });
        m_box2[i] = b;
    }
}

ButtonBox *fieldnames::Box2(int index) const { return (index == 0 || index == 1) ? m_box2[index] : nullptr; }

void fieldnames::ListBox1_Open()
{
    m_columnTypes[0] = CheckBox;
    m_columnTypes[1] = Editable;
    m_columnTypes[2] = CheckBox;
    applyColumnTypes(0, m_list->topLevelItemCount() - 1);
}

int fieldnames::columnType(int column) const { return (column >= 0 && column < 3) ? m_columnTypes[column] : Default; }

void fieldnames::applyColumnTypes(int first, int last)
{
    for (int r = first; r <= last; ++r) {
        QTreeWidgetItem *item = m_list->topLevelItem(r);
        if (!item)
            continue;
        Qt::ItemFlags flags = item->flags() | Qt::ItemIsUserCheckable;
        for (int c = 0; c < 3; ++c) {
            if (m_columnTypes[c] == CheckBox && !item->data(c, Qt::CheckStateRole).isValid())
                item->setCheckState(c, Qt::Unchecked);
            if (m_columnTypes[c] == Editable)
                flags |= Qt::ItemIsEditable;
        }
        item->setFlags(flags);
    }
}
