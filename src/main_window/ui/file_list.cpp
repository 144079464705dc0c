// The file list's model and view, kept in step with the open folder's names and selection.
#include "main_window/ui/file_list.h"

#include "folder/open_folder.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QListView>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace vornel {

namespace {

// The open folder's names as the view reads them, each also as its tooltip and as what screen
// readers read: a long name is cut where the list ends. A text is made only for the rows the
// view asks for; the names themselves are held once, by the open folder.
class FileNamesModel : public QAbstractListModel
{
public:
    FileNamesModel(const OpenFolder *folder, QObject *parent)
        : QAbstractListModel(parent), m_folder(folder)
    {
        connect(folder, &OpenFolder::filesAboutToChange, this, &FileNamesModel::beginResetModel);
        connect(folder, &OpenFolder::filesChanged, this, &FileNamesModel::endResetModel);
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_folder->names().size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole)
            return {};
        return m_folder->names().text(index.row());
    }

private:
    const OpenFolder *m_folder;
};

} // namespace

FileList::FileList(OpenFolder *folder, QWidget *parent)
    : QWidget(parent), m_folder(folder), m_view(new QListView(this)),
      m_model(new FileNamesModel(folder, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setModel(m_model);
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->installEventFilter(this);
    setFocusProxy(m_view);

    // The user's choice goes to the open folder, whose selection the view then shows.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_updating)
            m_folder->select(selectedRow());
    });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit doubleClicked();
    });
    connect(m_folder, &OpenFolder::filesChanged, this, &FileList::showNames);
    connect(m_folder, &OpenFolder::selectionChanged, this, &FileList::showSelection);
    showNames();
}

QString FileList::path() const
{
    return m_folder->filesFolder();
}

QString FileList::pattern() const
{
    return m_folder->pattern();
}

void FileList::showNames()
{
    // The model has taken the new names already; nothing is selected among them.
    const QScopedValueRollback updating(m_updating, true);
    m_view->selectionModel()->clear();
}

void FileList::showSelection()
{
    // The user's choice comes back here from the open folder, the view showing it already; one
    // made in the open folder is shown without being handed back to it. Either is a Click.
    const int index = m_folder->selected();
    if (index != selectedRow()) {
        const QScopedValueRollback updating(m_updating, true);
        setListIndex(index);
    }
    if (!fileName().isEmpty())
        emit clicked();
}

int FileList::selectedRow() const
{
    const QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

int FileList::listIndex() const
{
    // The selection is updated before the current index, and the click is raised in between.
    const int selected = selectedRow();
    if (selected >= 0)
        return selected;
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void FileList::setListIndex(int index)
{
    if (index < 0 || index >= listCount()) {
        m_view->selectionModel()->clear();
        return;
    }
    m_view->setCurrentIndex(m_model->index(index));
}

bool FileList::isSelected(int index) const
{
    return index >= 0 && index < listCount() &&
           m_view->selectionModel()->isSelected(m_model->index(index));
}

QString FileList::fileName() const
{
    return m_folder->selectedName();
}

bool FileList::fileNameIsExact() const
{
    return m_folder->selectedNameIsExact();
}

int FileList::listCount() const
{
    return int(m_folder->names().size());
}

QString FileList::list(int index) const
{
    return index >= 0 && index < listCount() ? m_folder->names().text(index) : QString();
}

bool FileList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::FocusOut) {
        // Another window taking the focus (a message box, another program) is not the user
        // moving to another control.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            emit lostFocus();
    }
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Tabbing in puts the focus mark on the first entry without choosing it; the first
        // arrow key then chooses the marked entry instead of moving past it.
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) &&
            !(key->modifiers() & ~Qt::KeypadModifier) && selectedRow() < 0 && listCount() > 0) {
            const QModelIndex current = m_view->currentIndex();
            const QModelIndex chosen = current.isValid() ? current : m_model->index(0);
            m_view->selectionModel()->setCurrentIndex(chosen, QItemSelectionModel::ClearAndSelect);
            return true;
        }
        // Enter opens the selected entry, as a double click does; once, however long it is
        // held: the presses the window system repeats meanwhile open nothing more.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & ~Qt::KeypadModifier) && !fileName().isEmpty()) {
            if (!m_held.isRepeat(*key))
                emit doubleClicked();
            return true;
        }
    }
    if (watched == m_view && event->type() == QEvent::KeyRelease)
        m_held.released(*static_cast<QKeyEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

} // namespace vornel
