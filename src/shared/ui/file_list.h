#pragma once

#include "shared/folder_listing.h"
#include "shared/wildcard.h"

#include <QSet>
#include <QStringList>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QListView;
class QStringListModel;
QT_END_NAMESPACE

namespace vornel {

// The file list: the ordinary files of one folder whose names match a pattern, sorted by name
// with letter case ignored. A model and a view, so folders of many thousand files list at once.
class FileList : public QWidget
{
    Q_OBJECT

public:
    explicit FileList(QWidget *parent = nullptr);

    QString path() const { return m_path; }
    QString pattern() const { return m_patternText; }
    // Each relists the folder. They throw PlatformError when it cannot be read, and then keep
    // the folder and names they had; a new pattern is kept all the same.
    void setPath(const QString &folder);
    // The same with the files a pass over the folder has just found, so the folder is not
    // read again. Throws the pass's failure, keeping what the list had.
    void setPath(const QString &folder, FolderFiles files);
    void setPattern(const QString &pattern);
    // The same with the files a pass over the list's folder has just found.
    void setPattern(const QString &pattern, FolderFiles files);
    void refresh();

    // The selected entry, else the entry with the focus mark, else -1.
    int listIndex() const;
    void setListIndex(int index);
    bool isSelected(int index) const;
    // The name of the selected entry, an empty text when none is selected.
    QString fileName() const;
    // False when the selected name may not be the file's own: a name of the folder whose bytes
    // are not valid in the system's encoding reads as this text, so the text may lead to
    // another file or to none.
    bool fileNameIsExact() const;
    int listCount() const;
    QString list(int index) const;

    QListView *view() const { return m_view; }

signals:
    // The user selected another entry, by mouse or keyboard.
    void clicked();
    // A double click on an entry, which comes after the click that selected it, or Enter on
    // the selected entry.
    void doubleClicked();
    // The focus moved from the list to another control of the window.
    void lostFocus();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relist(const QString &folder, const QString &patternText);
    void showNames(const QString &folder, const QString &patternText, QStringList names,
                   QSet<QString> inexact);
    int selectedRow() const;

    QListView *m_view;
    QStringListModel *m_model; // read-only: the view has no edit triggers
    QSet<QString> m_inexactNames;
    QString m_path;
    QString m_patternText;
    bool m_updating = false;
};

} // namespace vornel
