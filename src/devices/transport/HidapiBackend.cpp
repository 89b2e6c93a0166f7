#include "devices/transport/HidapiBackend.h"

#include "devices/transport/NodeLock.h"

#include <hidapi/hidapi.h>

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// hidapi keeps global state that its first open would set up without a lock; set it up once
// so that two loggers opened from two threads at once stay safe.
void initialiseHidapiOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { hid_init(); });
}

QString hidapiError(hid_device *device)
{
    const wchar_t *text = hid_error(device);
    return text ? QString::fromWCharArray(text) : QString();
}

class HidapiHandle final : public HidHandle
{
public:
    explicit HidapiHandle(hid_device *device)
        : m_device(device)
    {
    }
    ~HidapiHandle() override { hid_close(m_device); }
    HidapiHandle(const HidapiHandle &) = delete;
    HidapiHandle &operator=(const HidapiHandle &) = delete;

    int write(std::span<const std::uint8_t> report) override
    {
        errno = 0;
        const int result = hid_write(m_device, report.data(), report.size());
        return noteResult(result);
    }

    int read(std::span<std::uint8_t> buffer, int milliseconds) override
    {
        errno = 0;
        const int result = hid_read_timeout(m_device, buffer.data(), buffer.size(), milliseconds);
        return noteResult(result);
    }

    int lastErrno() const override { return m_errno; }
    QString lastErrorText() const override { return m_errorText; }

private:
    int noteResult(int result)
    {
        // errno first: asking the library for its text may change it.
        m_errno = result < 0 ? errno : 0;
        m_errorText = result < 0 ? hidapiError(m_device) : QString();
        return result;
    }

    hid_device *m_device;
    int m_errno = 0;
    QString m_errorText;
};

} // namespace

HidapiBackend &HidapiBackend::shared()
{
    static HidapiBackend backend;
    return backend;
}

// hidapi reports why an open failed only as text, and mishandles nodes that are not hidraw
// devices (0.13 frees what it never allocated). The node is opened and asked here first, so
// that the user learns the system's own reason (permission denied, no such device, busy)
// and hidapi only ever sees a hidraw node. The same question tells a logger that refused a
// report from one that is gone: hidraw refuses to open the node of a removed device.
int HidapiBackend::probe(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    struct stat info {};
    int descriptorSize = 0;
    int error = 0;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISCHR(info.st_mode))
        error = ENOTTY;
    else if (::ioctl(fd, HIDIOCGRDESCSIZE, &descriptorSize) != 0)
        error = errno == EINVAL || errno == ENOTTY ? ENOTTY : errno;
    ::close(fd);
    return error;
}

int HidapiBackend::lock(const QString &path, NodeLock &lock)
{
    return lock.take(path);
}

std::unique_ptr<HidHandle> HidapiBackend::open(const QString &path, QString &why)
{
    initialiseHidapiOnce();
    hid_device *device = hid_open_path(QFile::encodeName(path).constData());
    if (!device) {
        why = hidapiError(nullptr);
        return nullptr;
    }
    return std::make_unique<HidapiHandle>(device);
}
