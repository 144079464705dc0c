// The Options window (frmOptions): the about panel and the web-space capacity check.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "folder/held_folder.h"
#include "options/capacity_tally.h"
#include "shared/storage_work.h"

#include <functional>
#include <memory>
#include <utility>

QT_BEGIN_NAMESPACE
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
QT_END_NAMESPACE

namespace vornel {

class ClickableLabel;

// The folder a check tallies, and the place (mount point) that holds it, which a check waits
// on; the folder itself stands for its place when none is given.
struct CheckedFolder
{
    CheckedFolder(QString folder = {}, QString holder = {},
                  std::shared_ptr<const HeldFolder> heldFolder = {})
        : path(std::move(folder)), place(std::move(holder)), held(std::move(heldFolder))
    {
    }
    QString path;
    QString place;
    // The folder as the main window holds it, when it does: the check reads it, and only while
    // the path still leads there.
    std::shared_ptr<const HeldFolder> held;
};

// The second window: an about panel filled from the application metadata and a check of how
// much of the user's web space the main window's current folder would take.
class frmOptions : public QWidget
{
    Q_OBJECT
    friend struct OptionsTesting;

public:
    // `folderOfFileList` answers, at each "Check", the folder the main window's file list shows.
    frmOptions(QWidget *mainWindow, std::function<CheckedFolder()> folderOfFileList);

    void setFolderSource(std::function<CheckedFolder()> folderOfFileList);

signals:
    // A check's figures or its message are shown.
    void checked();

private:
    // Fills the about panel from the application metadata.
    void Form_Load();
    // "Check": tallies the main window's folder by kind against the quota, on a storage
    // worker; a "Check" while one runs is run after it.
    void Command1_Click();
    void ShowTally(const QString &folder, StorageAnswer<TallyResult> answer);
    // "OK": closes the window; the next "Options" starts afresh.
    void Command2_Click();
    // The rights line: opens a new mail message to the contact address.
    void Label12_Click();

    // Lays out the figures of the check so that each shows whole.
    void fitFigures();

    std::function<CheckedFolder()> m_folderOfFileList;
    bool m_checking = false;
    bool m_checkAgain = false;

    QLabel *picIcon = nullptr;         // the program icon
    QLabel *lblTitle = nullptr;        // the product's title
    QLabel *Label11 = nullptr;         // the version line
    QLabel *Label7 = nullptr;          // the maker's name
    ClickableLabel *Label12 = nullptr; // the contact line; opens a mail message
    QLabel *lblDisclaimer = nullptr;   // the disclaimer, in red
    QFrame *Line2 = nullptr;           // the rule above the capacity check
    QLabel *Label1 = nullptr;          // "Web Capacity Size Check"
    QLabel *Label2 = nullptr;          // "TXT data file size", then the text files' sum
    QLabel *Label3 = nullptr;          // "JPG data file size", then the photos' sum
    QLabel *Label4 = nullptr;          // "GIF data file size", then the GIFs' sum
    QLabel *Label5 = nullptr;          // "ETC data file size", then the other files' sum
    QLineEdit *Text7 = nullptr;        // the quota, "5000000" at first
    QPushButton *Command1 = nullptr;   // "Check": runs the tally
    QLabel *Label10 = nullptr;         // "－)": the minus sign of the subtraction
    QLabel *Label6 = nullptr;          // "Total data file size", then the total
    QFrame *Line4 = nullptr;           // the rule under the subtraction
    QPushButton *Command2 = nullptr;   // "OK": closes the window
    QLineEdit *Text6 = nullptr;        // the quota less the total, in red
};

// Creates and loads the options window into `window` on first use (and again after it was
// closed), shows it without blocking the main window, and brings it forward when it is
// already shown. The main window holds `window`.
void ShowOptionsWindow(QPointer<frmOptions> &window, QWidget *mainWindow,
                       std::function<CheckedFolder()> folderOfFileList);

} // namespace vornel
