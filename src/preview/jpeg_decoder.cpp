// JPEG decoding through libjpeg's own interface: a source on the open file or on bytes in
// memory, an error manager that neither exits nor prints, and a progress monitor that bounds the
// scans and asks whether the decode is still wanted.
#include "preview/jpeg_decoder.h"

#include "preview/area_average.h"
#include "preview/cmyk_conversion.h"
#include "shared/loaded_library.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

// libjpeg reports its errors by calling back, and a callback may only leave libjpeg by a long
// jump. Every function below that calls into libjpeg sets its own jump point and holds no object
// with a destructor, so the jump never skips one; the objects live in the callers.

// The structures below are those of the library opened by name here.
static_assert(JPEG_LIB_VERSION == 62, "the decoder opens libjpeg.so.62");

namespace vornel {

namespace {

// The functions of libjpeg called here, bound at the first decode: on a storage worker, after
// the window's first frame.
struct JpegLibrary
{
    decltype(&jpeg_std_error) stdError = nullptr;
    decltype(&jpeg_CreateDecompress) createDecompress = nullptr;
    decltype(&jpeg_destroy_decompress) destroyDecompress = nullptr;
    decltype(&jpeg_save_markers) saveMarkers = nullptr;
    decltype(&jpeg_read_header) readHeader = nullptr;
    decltype(&jpeg_start_decompress) startDecompress = nullptr;
    decltype(&jpeg_read_scanlines) readScanlines = nullptr;
    decltype(&jpeg_resync_to_restart) resyncToRestart = nullptr;
    bool complete = false;
    QByteArray error; // the loader's words when it is not complete
};

// libjpeg, or an incomplete table (and a warning, once) where it cannot be opened: every
// picture then reads as one the decoder cannot read.
const JpegLibrary &Libjpeg()
{
    static const JpegLibrary library = [] {
        static LoadedLibrary so("libjpeg.so.62");
        JpegLibrary functions;
        const char *const v6_2 = "LIBJPEG_6.2";
        functions.complete =
            so.bind(functions.stdError, "jpeg_std_error", v6_2) &&
            so.bind(functions.createDecompress, "jpeg_CreateDecompress", v6_2) &&
            so.bind(functions.destroyDecompress, "jpeg_destroy_decompress", v6_2) &&
            so.bind(functions.saveMarkers, "jpeg_save_markers", v6_2) &&
            so.bind(functions.readHeader, "jpeg_read_header", v6_2) &&
            so.bind(functions.startDecompress, "jpeg_start_decompress", v6_2) &&
            so.bind(functions.readScanlines, "jpeg_read_scanlines", v6_2) &&
            so.bind(functions.resyncToRestart, "jpeg_resync_to_restart", v6_2);
        if (!functions.complete) {
            functions.error = so.error().toLocal8Bit();
            qWarning("vornel: no JPEG can be decoded: %s", functions.error.constData());
        }
        return functions;
    }();
    return library;
}

constexpr size_t ReadChunk = 64 * 1024;
constexpr JOCTET FakeEnd[2] = {0xFF, JPEG_EOI};

struct Session
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    jpeg_source_mgr source{};
    std::jmp_buf jump{};
    bool created = false;

    JpegStop stop = JpegStop::None;
    char message[JMSG_LENGTH_MAX] = {};
    const std::function<bool()> *wanted = nullptr;

    int fd = -1;
    const JOCTET *memory = nullptr;
    size_t memorySize = 0;
    bool ended = false;
    qint64 budget = -1; // bytes the reads may still take; negative: no bound
    qint64 consumed = 0;
    JOCTET buffer[ReadChunk];
};

Session &Of(j_common_ptr info)
{
    return *static_cast<Session *>(info->client_data);
}

Session &Of(j_decompress_ptr info)
{
    return *static_cast<Session *>(info->client_data);
}

[[noreturn]] void StopWith(Session &session, JpegStop why)
{
    if (session.stop == JpegStop::None)
        session.stop = why;
    std::longjmp(session.jump, 1);
}

void ErrorExit(j_common_ptr info)
{
    Session &session = Of(info);
    if (session.stop == JpegStop::None) {
        (*info->err->format_message)(info, session.message);
        const int code = info->err->msg_code;
        session.stop = code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY
                           ? JpegStop::TooLarge
                           : JpegStop::Fault;
    }
    std::longjmp(session.jump, 1);
}

// Warnings (a cut file, extraneous bytes) are kept, the first in words, for the caller to
// report once; libjpeg's own printing to standard error is never used.
void EmitMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    Session &session = Of(info);
    if (info->err->num_warnings++ == 0 && session.message[0] == '\0')
        (*info->err->format_message)(info, session.message);
}

void OutputMessage(j_common_ptr) {}

void Progress(j_common_ptr info)
{
    Session &session = Of(info);
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > JpegScanLimit)
        StopWith(session, JpegStop::TooManyScans);
    if (session.wanted && !(*session.wanted)())
        StopWith(session, JpegStop::Cancelled);
}

void InitSource(j_decompress_ptr) {}

// At the end of the input an end marker is made up, as libjpeg's own sources do, so a cut file
// still gives the rows it holds.
boolean FillInput(j_decompress_ptr info)
{
    Session &session = Of(info);
    if (session.wanted && !(*session.wanted)())
        StopWith(session, JpegStop::Cancelled);
    ssize_t got = 0;
    if (session.fd >= 0 && !session.ended) {
        size_t room = ReadChunk;
        if (session.budget >= 0) {
            if (session.consumed >= session.budget)
                StopWith(session, JpegStop::LongHeader);
            room = size_t(std::min<qint64>(qint64(room), session.budget - session.consumed));
        }
        do {
            got = read(session.fd, session.buffer, room);
        } while (got < 0 && errno == EINTR);
    }
    if (got <= 0) {
        session.ended = true;
        WARNMS(info, JWRN_JPEG_EOF);
        info->src->next_input_byte = FakeEnd;
        info->src->bytes_in_buffer = sizeof FakeEnd;
        return TRUE;
    }
    session.consumed += got;
    info->src->next_input_byte = session.buffer;
    info->src->bytes_in_buffer = size_t(got);
    return TRUE;
}

void SkipInput(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr *source = info->src;
    while (count > long(source->bytes_in_buffer)) {
        count -= long(source->bytes_in_buffer);
        FillInput(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

std::unique_ptr<Session> NewSession(JpegInput input, const std::function<bool()> *wanted)
{
    auto session = std::make_unique<Session>();
    session->wanted = wanted;
    session->fd = input.fd;
    session->memory = reinterpret_cast<const JOCTET *>(input.bytes.data());
    session->memorySize = size_t(input.bytes.size());
    if (input.fd >= 0)
        lseek(input.fd, 0, SEEK_SET);
    return session;
}

void Destroy(Session &session)
{
    if (session.created)
        Libjpeg().destroyDecompress(&session.info);
    session.created = false;
}

// Sets the session up and reads the header. False when libjpeg stopped.
bool Begin(Session &session)
{
    const JpegLibrary &jpeg = Libjpeg();
    if (!jpeg.complete) {
        session.stop = JpegStop::Fault;
        qstrncpy(session.message, jpeg.error.constData(), sizeof session.message);
        return false;
    }
    if (setjmp(session.jump))
        return false;
    session.info.err = jpeg.stdError(&session.errors);
    session.errors.error_exit = ErrorExit;
    session.errors.emit_message = EmitMessage;
    session.errors.output_message = OutputMessage;
    session.info.client_data = &session;
    jpeg.createDecompress(&session.info, JPEG_LIB_VERSION, sizeof session.info);
    session.created = true;
    session.info.mem->max_memory_to_use = PictureDecodeLimit;
    session.progress.progress_monitor = Progress;
    session.info.progress = &session.progress;
    session.source.init_source = InitSource;
    session.source.fill_input_buffer = FillInput;
    session.source.skip_input_data = SkipInput;
    session.source.resync_to_restart = jpeg.resyncToRestart;
    session.source.term_source = TermSource;
    session.source.next_input_byte = session.memory;
    session.source.bytes_in_buffer = session.fd >= 0 ? 0 : session.memorySize;
    session.info.src = &session.source;
    jpeg.saveMarkers(&session.info, JPEG_APP0 + 1, 0xFFFF);
    session.budget = JpegHeaderReach;
    jpeg.readHeader(&session.info, TRUE);
    session.budget = -1;
    return true;
}

bool Start(Session &session, int scale, bool cmyk)
{
    if (setjmp(session.jump))
        return false;
    session.info.scale_num = unsigned(scale);
    session.info.scale_denom = 8;
    if (cmyk)
        session.info.out_color_space = JCS_CMYK;
    else
        session.info.out_color_space =
            Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    Libjpeg().startDecompress(&session.info);
    return true;
}

// Reads up to `count` rows; gives how many, or -1 when libjpeg stopped.
int ReadRows(Session &session, JSAMPROW *rows, int count)
{
    if (setjmp(session.jump))
        return -1;
    int got = 0;
    while (got < count && session.info.output_scanline < session.info.output_height)
        got += int(Libjpeg().readScanlines(&session.info, rows + got, JDIMENSION(count - got)));
    return got;
}

JpegHeader HeaderOf(const Session &session)
{
    JpegHeader header;
    header.size = QSize(int(session.info.image_width), int(session.info.image_height));
    for (jpeg_saved_marker_ptr marker = session.info.marker_list; marker; marker = marker->next) {
        const QByteArrayView body(reinterpret_cast<const char *>(marker->data),
                                  qsizetype(marker->data_length));
        if (marker->marker == JPEG_APP0 + 1 && body.startsWith(QByteArrayView("Exif\0\0", 6))) {
            header.exif = body.sliced(6).toByteArray();
            break;
        }
    }
    return header;
}

JpegResult Stopped(Session &session, JpegResult result)
{
    result.stop = session.stop == JpegStop::None ? JpegStop::Fault : session.stop;
    result.fault = QString::fromLocal8Bit(session.message);
    result.image = QImage();
    Destroy(session);
    return result;
}

// The smallest eighth at which the decoded picture still has at least the pixels asked.
int ScaleFor(QSize stored, QSize wanted)
{
    for (int eighths = 1; eighths < 8; ++eighths) {
        const qint64 width = (qint64(stored.width()) * eighths + 7) / 8;
        const qint64 height = (qint64(stored.height()) * eighths + 7) / 8;
        if (width >= wanted.width() && height >= wanted.height())
            return eighths;
    }
    return 8;
}

} // namespace

JpegResult ReadJpegHeader(JpegInput input, const std::function<bool()> *wanted)
{
    const std::unique_ptr<Session> session = NewSession(input, wanted);
    JpegResult result;
    if (!Begin(*session))
        return Stopped(*session, std::move(result));
    result.header = HeaderOf(*session);
    Destroy(*session);
    return result;
}

JpegResult DecodeJpeg(JpegInput input, QSize storedSize, const std::function<bool()> *wanted)
{
    const std::unique_ptr<Session> session = NewSession(input, wanted);
    JpegResult result;
    if (!Begin(*session))
        return Stopped(*session, std::move(result));
    result.header = HeaderOf(*session);
    const QSize stored = result.header.size;
    const bool whole = storedSize.isEmpty() || storedSize.width() >= stored.width() ||
                       storedSize.height() >= stored.height();
    const QSize target = whole ? stored : storedSize;
    if (qint64(target.width()) * target.height() * 4 > PictureDecodeLimit) {
        session->stop = JpegStop::TooLarge;
        return Stopped(*session, std::move(result));
    }
    const J_COLOR_SPACE space = session->info.jpeg_color_space;
    const bool cmyk = space == JCS_CMYK || space == JCS_YCCK;
    const bool inverted = session->info.saw_Adobe_marker;
    if (!Start(*session, whole ? 8 : ScaleFor(stored, target), cmyk))
        return Stopped(*session, std::move(result));
    const QSize decoded(int(session->info.output_width), int(session->info.output_height));

    QImage image(target, QImage::Format_RGB32);
    if (image.isNull()) {
        session->stop = JpegStop::TooLarge;
        return Stopped(*session, std::move(result));
    }
    if (decoded == target) {
        // Straight into the image, a row group at a time.
        std::vector<JSAMPROW> rows(size_t(std::max(1, session->info.rec_outbuf_height)));
        while (session->info.output_scanline < session->info.output_height) {
            const int first = int(session->info.output_scanline);
            const int count = std::min(int(rows.size()), target.height() - first);
            for (int i = 0; i < count; ++i)
                rows[size_t(i)] = image.scanLine(first + i);
            const int got = ReadRows(*session, rows.data(), count);
            if (got < 0)
                return Stopped(*session, std::move(result));
            if (cmyk) {
                for (int i = 0; i < got; ++i)
                    CmykToRgb(image.scanLine(first + i), target.width(), inverted);
            }
        }
    } else {
        AreaAverage average(decoded, image);
        const int group = std::max(1, session->info.rec_outbuf_height);
        std::vector<uchar> scratch(size_t(decoded.width()) * 4 * size_t(group));
        std::vector<JSAMPROW> rows(static_cast<size_t>(group));
        for (int i = 0; i < group; ++i)
            rows[size_t(i)] = scratch.data() + size_t(i) * size_t(decoded.width()) * 4;
        while (session->info.output_scanline < session->info.output_height) {
            const int got = ReadRows(*session, rows.data(), group);
            if (got < 0)
                return Stopped(*session, std::move(result));
            for (int i = 0; i < got; ++i) {
                if (cmyk)
                    CmykToRgb(rows[size_t(i)], decoded.width(), inverted);
                average.add(rows[size_t(i)]);
            }
        }
        average.flush();
    }
    // What follows the last row (further scans of a sequential file, trailing bytes) is never
    // read: jpeg_finish_decompress would read it all without asking anyone.
    if (session->info.err->num_warnings > 0)
        result.fault = QString::fromLocal8Bit(session->message);
    Destroy(*session);
    result.image = std::move(image);
    return result;
}

} // namespace vornel
