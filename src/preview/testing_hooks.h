// What the tests reach inside the preview's decoding and the program never calls; no header
// the program includes declares it.
#pragma once

#include "preview/deferred_decode.h"
#include "preview/picture_opening.h"

#include <QObject>

#include <functional>

namespace vornel {

// Called on the thread that decodes a thumbnail, just before it is decoded, while set: tests
// see there where thumbnails are decoded and can hold a decode. Set it while no decode runs.
// The call has to sit in the decode itself, so the hook is defined beside it in the library.
void SetThumbnailDecodeHook(std::function<void()> hook);

// Whether the preview's work has ended, for tests that wait for it: the program itself only
// ever reacts to the answers. A friend of the classes it looks into.
struct PreviewTesting
{
    // An open()'s answer is still waited for.
    static bool isOpening(const PictureOpening &opening) { return bool(opening.m_stop); }
    // A decode waits to start or runs, a cancelled one still stopping too.
    static bool isDecoding(const DeferredDecode &decode) { return !decode.isIdle(); }

    // The same for the opening and the decode that `preview` (a window's photo preview) owns.
    static bool previewOpening(const QObject &preview)
    {
        const auto *opening = preview.findChild<PictureOpening *>();
        return opening && isOpening(*opening);
    }
    // No opening or decode of `preview` waits or runs; false for an object without them.
    static bool previewIdle(const QObject &preview)
    {
        const auto *opening = preview.findChild<PictureOpening *>();
        const auto *decode = preview.findChild<DeferredDecode *>();
        return opening && decode && !isOpening(*opening) && !isDecoding(*decode);
    }
};

} // namespace vornel
