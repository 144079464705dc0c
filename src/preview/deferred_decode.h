#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

namespace vornel {

// Decodes a picture once the event loop has no more input waiting, on a thread of its own so
// that input arriving meanwhile is never held up. A new request, or cancel(), drops the one
// before: it is not started, or it stops reading and its result is never delivered.
class DeferredDecode : public QObject
{
    Q_OBJECT

public:
    explicit DeferredDecode(QObject *parent = nullptr);
    ~DeferredDecode() override;

    // Decodes as LoadPicture(path, uprightSize) does.
    void request(const QString &path, QSize uprightSize);
    void cancel();

signals:
    void decoded(const QImage &image);
    void failed(int number, const QString &reason);

private:
    void start();

    QTimer m_idle;
    QString m_path;
    QSize m_size;
    // Read by the decoding threads, which the destructor waits for.
    std::atomic<quint64> m_generation = 0;
    QThreadPool m_threads;
};

} // namespace vornel
