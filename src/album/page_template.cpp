// The album page's markup, written line by line.
#include "album/page_template.h"

#include "album/album_date_format.h"
#include "album/album_line_writer.h"
#include "album/name_escaping.h"
#include "shared/folder_listing.h"

#include <QFile>

namespace vornel {

// Writes the album page's HTML in three parts through one line writer, whose encoder also converts
// names and dates. The header opens the body and a centred block that the footer closes, so a page
// needs the header once, then its entries, then the footer. Nothing is kept here between calls.
void WritePageHeader(AlbumLineWriter &w)
{
    // Browsers read this line as a comment, not a doctype, so they lay the page out in quirks
    // mode.
    w.raw("<!Vornel Ver2.4 HtmlFormat,Designed by Tovrasi >").endLine();
    w.raw("<HTML>").endLine();
    w.raw("<HEAD>").endLine();
    // The keywords hold Japanese, so they go in as UTF-16 through text(); the ASCII markup around
    // them goes in as bytes.
    w.raw("<META name=\"keywords\" lang=\"ja\" content=\"")
        .text(u"ヴォルネル,Vornel,Quorvix,Tovrasi")
        .raw("\">")
        .endLine();
    // The page's bytes are Windows-31J, which browsers read under the label Shift_JIS.
    w.raw("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;charset=Shift_JIS\">").endLine();
    w.indent().raw("<TITLE>Photo Gallery</TITLE>").endLine();
    w.raw("</HEAD>").endLine();
    w.indent()
        .raw("<BODY bgcolor=\"#FDFCE6\" text=\"#0000FF\" link=\"#0000FF\" vlink=\"#FF0000\">")
        .endLine();
    w.raw("<center>").endLine();
    w.raw("<font face=\"Comic Sans Ms\" size=\"+4\">").endLine();
    w.raw("Photo Gallery<br>").endLine();
    w.raw("</font>").endLine();
}

// Prepares the name once as visible text and once as a link, then reuses both byte strings through
// raw(). For example, a lone byte E9 in a name decodes to U+FFFD, which encodes back as EF BF BD;
// the comparison fails, and the link is percent-encoded from E9 itself.
void WritePageEntry(AlbumLineWriter &w, const FolderEntry &entry, AlbumDateFormat &dates)
{
    // Most names are plain ASCII that no escape touches: their bytes go in as they are.
    const bool plain = NameNeedsNoEscaping(entry.encodedName);
    const QByteArray name =
        plain ? entry.encodedName : w.encoder().encode(EscapeName(entry.name, NameUse::Text));
    // A name that is not valid UTF-8 decodes with replacement characters, which name no file:
    // its link is built from the bytes the file system holds.
    const QByteArray address = plain ? entry.encodedName
                               : QFile::encodeName(entry.name) == entry.encodedName
                                   ? w.encoder().encode(EscapeName(entry.name, NameUse::Address))
                                   : PercentEncodedAddress(entry.encodedName);

    w.raw("<! ").raw(name).raw(" ------------------------------------------------->").endLine();
    w.raw("<a name=\"").raw(name).raw("\"></a>").endLine();
    w.indent().raw("<table border=2 width=290 cellpadding=0>").endLine();
    w.indent().raw("<tr><td align=\"center\" bgcolor=\"#0000A0\">").endLine();
    w.indent().raw("<table border=0 width=290><tr><td align=\"Left\">").endLine();
    w.indent().raw("<font size=+1 color=\"#FFFF00\">").endLine();
    w.raw("<b>").raw(name).raw("</b>").endLine();
    w.indent().raw("</font></td><td align=\"center\"><Font Size =+1 color =\"white\">").endLine();
    w.indent().raw("</td></tr></table></td></tr><tr><td align=\"center\">").endLine();
    w.indent().raw("<table border=0 width=280><tr><td align=\"Left\">").endLine();
    w.raw("<!-- IMAGE -->").endLine();
    // The picture and the link below share one address: the browser loads the full file and scales
    // it to 135 by 100.
    w.raw("<IMG src=\"").raw(address).raw("\" height=\"100\" Width = \"135\">").endLine();
    w.indent().raw("</td><td align=\"Left\" valign = \"Top\"><b>").endLine();
    w.raw("<a href=\"").raw(address).raw("\">").endLine();
    w.raw(name).endLine();
    w.raw("</a>").endLine();
    w.indent().raw("</b><div align=\"left\">").endLine();
    w.raw("<i>Size<br>").number(entry.size).raw("<br></i>").endLine();
    // The date goes in through raw(), so narrow() is given the page's encoder to produce its
    // bytes.
    w.raw("<i>Date<br>").raw(dates.narrow(entry.modified, w.encoder())).raw("<br></i>").endLine();
    // Browsers take both markers as comments ending at the first ">", so neither is displayed.
    w.raw("<i><!S").raw(name).raw("><!E").raw(name).raw("><br></i>").endLine();
    w.raw("</div></td></tr></table></td>").endLine();
    // An empty line ends the entry in the source.
    w.endLine();
}

void WritePageFooter(AlbumLineWriter &w)
{
    w.raw("</p>").endLine();
    w.raw("</center>").endLine();
    w.raw("</body>").endLine();
    w.raw("</html>").endLine();
}

} // namespace vornel
