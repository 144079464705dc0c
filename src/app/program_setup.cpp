// The program's set-up before its first window, shared by the program, its tests and its
// start-up benchmark.
#include "app/program_setup.h"

#include "app/translations.h"
#include "shared/app_info.h"
#include "shared/ui/fonts.h"
#include "shared/ui/program_icon.h"

#include <QApplication>
#include <QLocale>

#include <dlfcn.h>

#include <thread>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

// The thread reading the font configuration, from its start until SetUpProgram waits for it;
// a process that ends before then waits for it at its end.
std::thread &FontConfigurationReading()
{
    static struct Reading
    {
        std::thread thread;
        ~Reading()
        {
            if (thread.joinable())
                thread.join();
        }
    } reading;
    return reading.thread;
}

} // namespace

void BeginReadingFontConfiguration()
{
    // Without a display the application object is made in some 2 ms, less than the reading
    // takes: the main thread then waits for the other all the same, and measured on the
    // offscreen platform the start took 2 ms longer with the thread than without it. With an
    // X display it took 4 ms less.
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platform.startsWith(u"offscreen"_s) || platform.startsWith(u"minimal"_s))
        return;
    // Only where the toolkit's font database reads fontconfig, which it linked: the library is
    // mapped already, and nothing new is loaded.
    void *library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!library)
        return;
    using Init = int (*)();
    const auto init = reinterpret_cast<Init>(dlsym(library, "FcInit"));
    if (!init || FontConfigurationReading().joinable())
        return;
    FontConfigurationReading() = std::thread(init);
}

void SetUpProgram()
{
    QApplication::setApplicationName(u"vornel"_s);
    // A Wayland compositor matches the windows to the desktop entry, and so to its name and
    // icon, by this id.
    QGuiApplication::setDesktopFileName(AppInfo::DesktopFileId());
    InstallQtTranslation(QLocale());
    QApplication::setWindowIcon(ProgramIcon());
    // The substitutions ask for the installed families: the font database reads the
    // configuration, which the thread begun at the start has read by now, or soon.
    if (FontConfigurationReading().joinable())
        FontConfigurationReading().join();
    InstallFontSubstitutions();
}

} // namespace vornel
