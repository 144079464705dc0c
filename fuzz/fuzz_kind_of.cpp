// KindOf reads only the last three characters of a name, ignores spaces around them and the
// letter case, and never fails, whatever the name holds.
#include "fuzz_support.h"
#include "shared/folder_listing.h"

#include <cctype>
#include <string>

using namespace vornel;
using namespace vornel::fuzz;

namespace {

// An independent reading for names of plain ASCII.
FileKind AsciiKind(const std::string &name)
{
    // This guard has to come before the cut below, because size() - 3 is unsigned and would wrap
    // for a shorter name, making substr throw.
    if (name.size() < 3)
        return FileKind::Other;
    // The cut comes before the trimming, so spaces use up places: "a.gif " gives "if ", then "IF",
    // which is Other.
    std::string tail = name.substr(name.size() - 3);
    while (!tail.empty() && tail.front() == ' ')
        tail.erase(0, 1);
    while (!tail.empty() && tail.back() == ' ')
        tail.pop_back();
    for (char &c : tail)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // "PEG" is what the cut leaves of ".jpeg". No dot is looked for, so "xpeg" counts too.
    if (tail == "JPG" || tail == "PEG")
        return FileKind::JpegPicture;
    if (tail == "GIF")
        return FileKind::GifPicture;
    if (tail == "TXT")
        return FileKind::Text;
    if (tail == "HTM" || tail == "TML")
        return FileKind::HtmlPage;
    return FileKind::Other;
}

QString KindName(FileKind kind)
{
    return QString::number(static_cast<int>(kind));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name = TextFrom(data, size);
    const FileKind kind = KindOf(name);
    if (name.size() < 3 && kind != FileKind::Other)
        Fail("a short name has a kind", name, KindName(kind));
    if (name.size() >= 3) {
        const QString tail = name.right(3);
        if (KindOf(tail) != kind)
            Fail("the kind depends on more than the last three characters", name,
                 KindName(KindOf(tail)));
        // The prefix is tried only from three characters up, since a shorter name would draw
        // letters of "prefix" into its tail.
        if (KindOf(QStringLiteral("prefix") + name) != kind)
            Fail("a longer name changes the kind", name, KindName(kind));
    }
    bool ascii = true;
    for (QChar c : name)
        ascii = ascii && c.unicode() < 128;
    // Outside ASCII, toStdString gives several bytes for one character, and toUpper can lengthen a
    // name ("ß" becomes "SS"), so the last three would no longer correspond.
    if (ascii) {
        const FileKind expected = AsciiKind(name.toStdString());
        if (kind != expected)
            Fail("ASCII name read differently", name, KindName(kind));
        if (KindOf(name.toLower()) != kind || KindOf(name.toUpper()) != kind)
            Fail("letter case changes the kind", name, KindName(kind));
    }
    return 0;
}
