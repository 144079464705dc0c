#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

QT_BEGIN_NAMESPACE
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
QT_END_NAMESPACE

namespace vornel {

class ClickableLabel;

// The second window: an about panel filled from the application metadata and a check of how
// much of the user's web space the main window's current folder would take.
class frmOptions : public QWidget
{
    Q_OBJECT

public:
    // `folderOfFileList` answers, at each "Check", the folder the main window's file list shows.
    frmOptions(QWidget *mainWindow, std::function<QString()> folderOfFileList);

    void setFolderSource(std::function<QString()> folderOfFileList);

private:
    void Form_Load();
    void Command1_Click();
    void Command2_Click();
    void Label12_Click();

    // Lays out the figures of the check so that each shows whole.
    void fitFigures();

    std::function<QString()> m_folderOfFileList;

    QLabel *picIcon = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *Label11 = nullptr;
    QLabel *Label7 = nullptr;
    ClickableLabel *Label12 = nullptr;
    QLabel *lblDisclaimer = nullptr;
    QFrame *Line2 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *Text7 = nullptr;
    QPushButton *Command1 = nullptr;
    QLabel *Label10 = nullptr;
    QLabel *Label6 = nullptr;
    QFrame *Line4 = nullptr;
    QPushButton *Command2 = nullptr;
    QLineEdit *Text6 = nullptr;
};

// Creates and loads the options window into `window` on first use (and again after it was
// closed), shows it without blocking the main window, and brings it forward when it is
// already shown. The main window holds `window`.
void ShowOptionsWindow(QPointer<frmOptions> &window, QWidget *mainWindow,
                       std::function<QString()> folderOfFileList);

} // namespace vornel
