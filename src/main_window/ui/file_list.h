// The main window's file list, a view of the open folder's files and selection.
#pragma once

#include "shared/ui/held_keys.h"

#include <QWidget>

QT_BEGIN_NAMESPACE
class QListView;
class QAbstractListModel;
QT_END_NAMESPACE

namespace vornel {

class OpenFolder;

// The file list, a view of the open folder's files and selection: the names its mode shows,
// sorted by name with letter case ignored. A model and a view, so folders of many thousand
// files list at once. Selecting an entry selects it in the open folder.
class FileList : public QWidget
{
    Q_OBJECT

public:
    explicit FileList(OpenFolder *folder, QWidget *parent = nullptr);

    // The folder whose files are listed, and the pattern of the list's mode.
    QString path() const;
    QString pattern() const;

    // The selected entry, else the entry with the focus mark, else -1.
    int listIndex() const;
    void setListIndex(int index);
    bool isSelected(int index) const;
    // The name of the selected entry, an empty text when none is selected.
    QString fileName() const;
    // False when the selected name may not be the file's own (OpenFolder::selectedNameIsExact).
    bool fileNameIsExact() const;
    int listCount() const;
    QString list(int index) const;

    QListView *view() const { return m_view; }

signals:
    // Another entry was selected: by the user, with mouse or keyboard, or in the open folder.
    void clicked();
    // A double click on an entry, which comes after the click that selected it, or Enter on
    // the selected entry.
    void doubleClicked();
    // The focus moved from the list to another control of the window.
    void lostFocus();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showNames();
    void showSelection();
    int selectedRow() const;

    OpenFolder *m_folder;
    QListView *m_view;
    QAbstractListModel *m_model; // read-only: the view has no edit triggers
    // Set while the view takes the open folder's names or selection, which are not the user's.
    bool m_updating = false;
    HeldKeys m_held; // Enter held down opens the entry once
};

} // namespace vornel
