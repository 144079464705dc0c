// Opening the selected picture and reading its header on a storage worker, so that storage
// that answers slowly or not at all never holds the window.
#pragma once

#include "preview/photo_request.h"
#include "preview/picture_loading.h"
#include "shared/platform_error.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

namespace vornel {

// What the user is told of a picture whose storage gave no answer in time; DeviceUnavailable.
PlatformError PictureNotAnswering(const QString &path);

// Opens one picture at a time off the window's thread. Only the newest request's answer is
// delivered: a new open() or cancel() drops the one before, whose reading stops at its next
// read, and whose late answer is never seen.
class PictureOpening : public QObject
{
    Q_OBJECT

public:
    explicit PictureOpening(QObject *parent = nullptr);
    ~PictureOpening() override;

    // Opens the request's photo, on the storage mounted at its place, and reads its header:
    // opened() or failed() follows on this object's thread. Storage that gives no sign of life
    // within StorageAnswerBound ends as PictureNotAnswering.
    void open(const PhotoRequest &photo);
    void cancel();

signals:
    // The file, its header read, and the request it answers.
    void opened(const std::shared_ptr<PictureFile> &file, const PhotoRequest &photo);
    // `folderGone`: the picture was not found, and neither was the folder that held it.
    void failed(const PlatformError &error, bool folderGone);

private:
    // The tests' view of whether an open is waited for (preview/testing_hooks.h).
    friend struct PreviewTesting;

    // The newest request's: set to stop its reading; null while none is waited for.
    std::shared_ptr<std::atomic<bool>> m_stop;
};

} // namespace vornel
