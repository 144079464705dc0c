// Keeping what Qt's image readers and their libraries say while a preview reads a picture out of
// standard error: it goes to the preview's logging category instead.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vornel {

// Installs, once, the two routes by which an image reader speaks: Qt's message handler
// (QImageReader, the format plugins) and the C library's stderr stream (libpng writes its
// errors there itself, "libpng error: Read Error"). A thread inside a ReaderMessageScope has
// both kept for the scope; every other thread, and the same thread outside a scope, writes to
// standard error and to the previous handler as before. Call it before any other thread
// starts, since it replaces the stderr stream.
void RouteReaderMessages();

// While it lives, what Qt's messages and the stderr stream receive on this thread is kept,
// and when it ends each line is logged in the category vornel.preview as "path: line". A scope
// opened inside another adds to the outer one.
class ReaderMessageScope
{
public:
    explicit ReaderMessageScope(const QString &path);
    ~ReaderMessageScope();
    ReaderMessageScope(const ReaderMessageScope &) = delete;
    ReaderMessageScope &operator=(const ReaderMessageScope &) = delete;

private:
    bool m_outermost;
};

} // namespace vornel
