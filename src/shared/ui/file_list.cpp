#include "shared/ui/file_list.h"

#include "shared/folder_listing.h"
#include "shared/subfolders.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>

namespace vornel {

namespace {

// The names of the list, each also as its tooltip and as what screen readers read: a long
// name is cut where the list ends.
class FileNamesModel : public QStringListModel
{
public:
    using QStringListModel::QStringListModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
            role = Qt::DisplayRole;
        return QStringListModel::data(index, role);
    }
};

} // namespace

FileList::FileList(QWidget *parent)
    : QWidget(parent), m_view(new QListView(this)), m_model(new FileNamesModel(this))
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

    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_updating && !fileName().isEmpty())
            emit clicked();
    });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit doubleClicked();
    });
}

void FileList::relist(const QString &folder, const QString &patternText)
{
    if (folder.isEmpty()) {
        m_patternText = patternText; // nothing to list before the first folder
        return;
    }
    const FilePattern pattern(patternText);
    FolderFiles files;
    ForEachFolderFile(
        folder, EntryFacts::NamesOnly, [&files](const FolderEntry &entry) { files.add(entry); },
        [&pattern](QStringView name) { return pattern.matches(name); });
    showNames(folder, patternText, std::move(files.names), std::move(files.inexact));
}

void FileList::showNames(const QString &folder, const QString &patternText, QStringList names,
                         QSet<QString> inexact)
{
    SortNamesCaseless(names);
    m_updating = true;
    m_model->setStringList(names);
    m_view->selectionModel()->clear();
    m_updating = false;
    m_inexactNames = std::move(inexact);
    m_path = folder;
    m_patternText = patternText;
}

void FileList::setPath(const QString &folder, FolderFiles files)
{
    const FilePattern pattern(m_patternText);
    for (const auto &[name, error] : files.unjudged) {
        if (pattern.matches(name))
            throw error;
    }
    // Matched in place: the pass's list is the only copy of the names.
    files.names.removeIf([&pattern](const QString &name) { return !pattern.matches(name); });
    files.inexact.removeIf([&pattern](const QString &name) { return !pattern.matches(name); });
    showNames(folder, m_patternText, std::move(files.names), std::move(files.inexact));
}

void FileList::setPath(const QString &folder)
{
    relist(folder, m_patternText);
}

void FileList::setPattern(const QString &pattern)
{
    // The pattern is taken even when the folder cannot be read, so the next folder shown
    // lists in the new mode.
    m_patternText = pattern;
    relist(m_path, pattern);
}

void FileList::setPattern(const QString &pattern, FolderFiles files)
{
    m_patternText = pattern;
    if (m_path.isEmpty())
        return;
    setPath(m_path, std::move(files));
}

void FileList::refresh()
{
    relist(m_path, m_patternText);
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
    const int index = selectedRow();
    return index >= 0 ? m_model->stringList().at(index) : QString();
}

bool FileList::fileNameIsExact() const
{
    return !m_inexactNames.contains(fileName());
}

int FileList::listCount() const
{
    return int(m_model->stringList().size());
}

QString FileList::list(int index) const
{
    return index >= 0 && index < listCount() ? m_model->stringList().at(index) : QString();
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
        // Enter opens the selected entry, as a double click does.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & ~Qt::KeypadModifier) && !fileName().isEmpty()) {
            emit doubleClicked();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vornel
