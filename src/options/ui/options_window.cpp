// The Options window's controls at their places, and its check run off the window's thread.
#include "options/ui/options_window.h"

#include "folder/folder_reading.h"
#include "options/capacity_tally.h"
#include "shared/app_info.h"
#include "shared/folder_listing.h"
#include "shared/messages.h"
#include "shared/platform_error.h"
#include "shared/ui/accessibility.h"
#include "shared/ui/clickable_label.h"
#include "shared/ui/colors.h"
#include "shared/ui/command_button.h"
#include "shared/ui/fonts.h"
#include "shared/ui/handler_guard.h"
#include "shared/ui/message_box.h"
#include "shared/ui/placement.h"
#include "shared/ui/program_icon.h"
#include "shared/ui/shell_open.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &text, const QRect &rect)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(rect);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// A horizontal line from x1 to x2 at y (twips), `width` pixels thick.
QFrame *MakeLine(QWidget *parent, const QString &name, int x1, int x2, int y, int width)
{
    auto *line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(width);
    line->setGeometry(Twips(x1), Twips(y) - width / 2, Twips(x2) - Twips(x1) + 1, width);
    return line;
}

QLineEdit *MakeTextBox(QWidget *parent, const QString &name, const QString &text, const QRect &rect)
{
    auto *box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setGeometry(rect);
    box->setFrame(false);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
}

// The stated places of the check's figures, in pixels: the category sums right-aligned in one
// column, and the subtraction (minus sign, total, rule, remainder) right of it.
constexpr int SumsLeft = 8;        // 120 twips
constexpr int SumsRight = 129;     // 120 + 1812 twips
constexpr int MinusLeft = 144;     // 2160 twips
constexpr int TotalLeft = 176;     // 2640 twips
constexpr int RemainderLeft = 192; // 2880 twips
constexpr int FiguresRight = 289;  // 2640 + 1692 and 2880 + 1452 twips
constexpr int RuleRight = 280;     // 4200 twips
constexpr int QuotaLeft = 200;     // 3000 twips
constexpr int QuotaRight = 265;    // 3000 + 972 twips
// Figures that grow to the window's edge stop this far from it.
constexpr int WindowEdgeGap = 2;
// Room kept free between the sums and the subtraction, and before the total's first digit.
constexpr int FigureGap = 4;
// QLineEdit keeps two pixels free on each side of its text and one for the cursor.
constexpr int LineEditTextMargin = 2 * 2 + 1;
constexpr qreal FigurePoints = 9;
constexpr qreal SmallestFigurePoints = 5;

} // namespace

frmOptions::frmOptions(QWidget *mainWindow, std::function<CheckedFolder()> folderOfFileList)
    : QWidget(mainWindow, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      m_folderOfFileList(std::move(folderOfFileList))
{
    setObjectName(u"frmOptions"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Messages::OptionsWindow::WindowTitle());
    setWindowIcon(ProgramIcon());
    setFixedSize(Twips(5535), Twips(3585));
    PlaceWindow(this, QPoint(Twips(1590), Twips(3255)));
    setFont(ToolkitFont(u"ＭＳ Ｐゴシック"_s, 9));

    const QString gothic = u"ＭＳ ゴシック"_s;
    const QString pGothic = u"ＭＳ Ｐゴシック"_s;

    // A picture box that sizes itself to its picture.
    picIcon = MakeLabel(this, u"picIcon"_s, QString(), TwipsRect(120, 0, 540, 540));
    picIcon->setPixmap(ProgramIcon().pixmap(32, 32));
    picIcon->adjustSize();
    picIcon->setToolTip(Messages::Program::Title() + u'\n' + AppInfo::RightsLine());
    picIcon->setAccessibleName(Messages::OptionsWindow::IconName());

    lblTitle = MakeLabel(this, u"lblTitle"_s, QString(), TwipsRect(840, 120, 2295, 240));
    SetForeground(lblTitle, u"&H00000000&");
    lblTitle->setFont(ToolkitFont(gothic, 12, true));

    Label11 = MakeLabel(this, u"Label11"_s, QString(), TwipsRect(1680, 360, 3855, 255));
    SetForeground(Label11, u"&H80000001&");

    Label7 = MakeLabel(this, u"Label7"_s, QString(), TwipsRect(480, 600, 4932, 228));
    Label7->setFont(ToolkitFont(gothic, 10.5));

    Label12 = new ClickableLabel(QString(), this);
    Label12->setObjectName(u"Label12"_s);
    Label12->setGeometry(TwipsRect(0, 840, 5412, 216));
    SetForeground(Label12, u"&H80000001&");
    Label12->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label12->setFont(ToolkitFont(pGothic, 10.5));
    Label12->setCursor(Qt::PointingHandCursor);

    lblDisclaimer =
        MakeLabel(this, u"lblDisclaimer"_s, QString(), TwipsRect(240, 1080, 5052, 1188));
    SetForeground(lblDisclaimer, u"&H000000FF&");
    lblDisclaimer->setFont(ToolkitFont(pGothic, 10.5));
    lblDisclaimer->setWordWrap(true);

    Line2 = MakeLine(this, u"Line2"_s, 120, 5400, 2280, 2);

    Label1 = MakeLabel(this, u"Label1"_s, Messages::OptionsWindow::CheckHeading(),
                       TwipsRect(120, 2280, 2652, 252));
    Label1->setToolTip(Messages::OptionsWindow::CheckHeadingTip());

    const auto sumLabel = [this](const QString &name, const QString &text, int top) {
        QLabel *label = MakeLabel(this, name, text, TwipsRect(120, top, 1812, 252));
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        return label;
    };
    Label2 = sumLabel(u"Label2"_s, Messages::OptionsWindow::TextSumCaption(), 2520);
    Label3 = sumLabel(u"Label3"_s, Messages::OptionsWindow::JpegSumCaption(), 2760);
    Label4 = sumLabel(u"Label4"_s, Messages::OptionsWindow::GifSumCaption(), 3000);
    Label5 = sumLabel(u"Label5"_s, Messages::OptionsWindow::OtherSumCaption(), 3240);

    // The quota, the total below it and the remainder under the rule read as a subtraction.
    Text7 = MakeTextBox(this, u"Text7"_s, DefaultQuota.toString(), TwipsRect(3000, 2640, 972, 264));
    SetBackground(Text7, u"&H80000004&");
    Text7->setToolTip(Messages::OptionsWindow::QuotaTip());
    Text7->setAccessibleName(Messages::OptionsWindow::QuotaName());

    Command1 =
        MakeCommandButton(this, Messages::OptionsWindow::CheckCaption(),
                          TwipsRect(4440, 2640, 1092, 372), Messages::OptionsWindow::CheckTip());
    Command1->setObjectName(u"Command1"_s);

    Label10 = MakeLabel(this, u"Label10"_s, Messages::OptionsWindow::MinusSign(),
                        TwipsRect(2160, 2880, 372, 252));
    Label10->setFont(ToolkitFont(gothic, 9));

    Label6 = MakeLabel(this, u"Label6"_s, Messages::OptionsWindow::TotalCaption(),
                       TwipsRect(2640, 2880, 1692, 252));
    SetForeground(Label6, u"&H00FF0000&");
    Label6->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label6->setToolTip(Messages::OptionsWindow::TotalTip());

    Line4 = MakeLine(this, u"Line4"_s, 2160, 4200, 3120, 1);

    Command2 = MakeCommandButton(this, Messages::OptionsWindow::OkCaption(),
                                 TwipsRect(4440, 3120, 1092, 372));
    Command2->setObjectName(u"Command2"_s);

    Text6 = MakeTextBox(this, u"Text6"_s, QString(), TwipsRect(2880, 3240, 1452, 264));
    SetBackground(Text6, u"&H8000000A&");
    SetForeground(Text6, u"&H000000FF&");
    Text6->setToolTip(Messages::OptionsWindow::RemainderTip());
    Text6->setAccessibleName(Messages::OptionsWindow::RemainderName());
    // Output only; it still takes the focus, so the figure can be read and selected.
    Text6->setReadOnly(true);

    ConnectHandler(Command1, &QPushButton::clicked, this, &frmOptions::Command1_Click);
    ConnectHandler(Command2, &QPushButton::clicked, this, &frmOptions::Command2_Click);
    ConnectHandler(Label12, &ClickableLabel::clicked, this, &frmOptions::Label12_Click);
    // Enter in the quota checks it; Escape leaves like "OK".
    ConnectHandler(Text7, &QLineEdit::returnPressed, this, &frmOptions::Command1_Click);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    ConnectHandler(escape, &QShortcut::activated, this, &frmOptions::Command2_Click);
    // The program may end with this window open; it goes with the rest.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QWidget::close);
    // The quota is shown whole as it is typed, like the figures after a check.
    connect(Text7, &QLineEdit::textChanged, this, &frmOptions::fitFigures);

    OrderTabsByLayout(this);
    Run(this, &frmOptions::Form_Load);
    fitFigures();
    // The window opens for a check: typing goes to the quota, not to the mail line.
    Text7->setFocus(Qt::OtherFocusReason);
}

void frmOptions::setFolderSource(std::function<CheckedFolder()> folderOfFileList)
{
    m_folderOfFileList = std::move(folderOfFileList);
}

void frmOptions::Form_Load()
{
    lblTitle->setText(Messages::Program::Title());
    lblDisclaimer->setText(Messages::Program::Disclaimer());
    Label11->setText(Messages::Program::VersionLine(AppInfo::Major(), AppInfo::Minor()));
    Label7->setText(AppInfo::CompanyName());
    Label12->setText(Messages::Program::ContactLine(AppInfo::ContactAddress()));
}

void frmOptions::Command1_Click()
{
    if (m_checking) {
        m_checkAgain = true;
        return;
    }
    const CheckedFolder folder = m_folderOfFileList ? m_folderOfFileList() : CheckedFolder();
    const QString quota = Text7->text();
    m_checking = true;
    RunOnStorage<TallyResult>(
        this, folder.place.isEmpty() ? folder.path : folder.place,
        [path = folder.path, held = folder.held, quota](const StorageTicket &ticket) {
            SignsOfLife life(&ticket);
            try {
                const std::shared_ptr<const HeldFolder> checked = HeldOrOpened(held, path);
                checked->checkStillAtPath();
                return TallyFolder(checked->at(), quota, [&life] { life.entry(); });
            } catch (const PlatformError &) {
                throw;
            } catch (const std::exception &error) {
                // Nothing else may leave a worker; the message says what it was.
                throw PlatformError(ErrorNumber::PathFileAccess,
                                    QString::fromLocal8Bit(error.what()));
            }
        },
        [this, path = folder.path](StorageAnswer<TallyResult> answer) {
            Run(this, [&] { ShowTally(path, std::move(answer)); });
            m_checking = false;
            emit checked();
            if (std::exchange(m_checkAgain, false))
                Run(this, &frmOptions::Command1_Click);
        });
}

void frmOptions::ShowTally(const QString &folder, StorageAnswer<TallyResult> answer)
{
    if (answer.outcome == StorageOutcome::NotAnswering) {
        ShowMessage(this, Messages::OptionsWindow::TallyFailed(FolderNotAnswering(folder).reason()),
                    MessageStyle::Exclamation);
        return;
    }
    if (answer.outcome == StorageOutcome::Failed) {
        ShowMessage(this, Messages::OptionsWindow::TallyFailed(answer.error->reason()),
                    MessageStyle::Exclamation);
        return;
    }
    const TallyResult &result = *answer.value;
    Label2->setText(result.textSum);
    Label3->setText(result.jpegSum);
    Label4->setText(result.gifSum);
    Label5->setText(result.otherSum);
    Label6->setText(result.total);
    Text6->setText(result.remaining);
    fitFigures();
    if (!result.quotaIsNumber)
        ShowMessage(this, Messages::OptionsWindow::QuotaNotNumber(), MessageStyle::Exclamation);
}

void frmOptions::fitFigures()
{
    // Each column keeps its stated right edge and grows leftwards into free room: the sums to
    // near the window's edge, the subtraction (the quota among it) as far as the sums leave free.
    // The sums widen to the right into the gap before the minus sign when the window's edge stops
    // them, and the minus sign gives way to them while the total leaves room. Only when the figures
    // do not fit in that way do they get a smaller font, step by step.
    const QList<QLabel *> sums{Label2, Label3, Label4, Label5};
    const QFont baseFont = font();
    const QFont minusBase = ToolkitFont(u"ＭＳ ゴシック"_s, 9);
    qreal points = FigurePoints;
    for (;;) {
        QFont figures = baseFont;
        figures.setPointSizeF(points);
        QFont minus = minusBase;
        minus.setPointSizeF(minusBase.pointSizeF() * points / FigurePoints);
        const QFontMetrics metrics(figures, this);
        const QFontMetrics minusMetrics(minus, this);

        int sumsNeed = 0;
        for (const QLabel *label : sums)
            sumsNeed = std::max(sumsNeed, metrics.horizontalAdvance(label->text()));
        const int sumsLeft = std::clamp(SumsRight - sumsNeed, WindowEdgeGap, SumsLeft);
        const int sumsRight = std::max(SumsRight, sumsLeft + sumsNeed);

        const int totalNeed = metrics.horizontalAdvance(Label6->text());
        const int totalLeft = std::min(TotalLeft, FiguresRight - totalNeed);
        const int totalWidth = FiguresRight - totalLeft;
        const int totalTextLeft = totalLeft + (totalWidth - totalNeed) / 2;
        const int minusNeed = minusMetrics.horizontalAdvance(Label10->text());
        int minusLeft = std::min(MinusLeft, totalTextLeft - FigureGap - minusNeed);
        if (minusLeft < sumsRight + FigureGap)
            minusLeft = sumsRight + FigureGap;
        const int remainderNeed = metrics.horizontalAdvance(Text6->text()) + LineEditTextMargin;
        const int remainderLeft = std::min(RemainderLeft, FiguresRight - remainderNeed);
        const int quotaNeed = metrics.horizontalAdvance(Text7->text()) + LineEditTextMargin;
        const int quotaLeft = std::min(QuotaLeft, QuotaRight - quotaNeed);

        const bool fits = minusLeft + minusNeed + FigureGap <= totalTextLeft &&
                          remainderLeft >= sumsRight + FigureGap &&
                          quotaLeft >= sumsRight + FigureGap;
        if (fits || points <= SmallestFigurePoints) {
            for (QLabel *label : sums) {
                label->setFont(figures);
                label->setGeometry(sumsLeft, label->y(), sumsRight - sumsLeft, label->height());
            }
            Label6->setFont(figures);
            Label6->setGeometry(totalLeft, Label6->y(), totalWidth, Label6->height());
            Label10->setFont(minus);
            const int minusWidth =
                std::max(minusNeed, std::min(Twips(372), totalTextLeft - minusLeft));
            Label10->setGeometry(minusLeft, Label10->y(), minusWidth, Label10->height());
            // A box whose text is too long even now keeps beside the sums and scrolls it.
            const int boxesFrom = sumsRight + FigureGap;
            Text6->setFont(figures);
            const int remainderFrom = std::max(remainderLeft, boxesFrom);
            Text6->setGeometry(remainderFrom, Text6->y(), FiguresRight - remainderFrom,
                               Text6->height());
            Text7->setFont(figures);
            const int quotaFrom = std::max(quotaLeft, boxesFrom);
            Text7->setGeometry(quotaFrom, Text7->y(), QuotaRight - quotaFrom, Text7->height());
            const int ruleLeft = std::min(MinusLeft, minusLeft);
            Line4->setGeometry(ruleLeft, Line4->y(), RuleRight - ruleLeft + 1, Line4->height());
            return;
        }
        points -= 0.25;
    }
}

void frmOptions::Command2_Click()
{
    close();
}

void frmOptions::Label12_Click()
{
    ShellOpen(this, AppInfo::ContactMailTarget());
}

void ShowOptionsWindow(QPointer<frmOptions> &window, QWidget *mainWindow,
                       std::function<CheckedFolder()> folderOfFileList)
{
    if (window) {
        window->setFolderSource(std::move(folderOfFileList));
    } else {
        window = new frmOptions(mainWindow, std::move(folderOfFileList));
    }
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace vornel
