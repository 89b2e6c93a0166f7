/*
 * Turns the USB identity of a plugged-in device into an opened logger object of the matching model
 * class. A nonzero type leads through the HID table, either straight to a model or to a dispatcher
 * that opens the logger once for its model code and again as that model; type 0 goes to the serial
 * scanner. Opening and scanning are done by two installed functions, and until they are set
 * nothing is identified. A failed attempt returns no logger, with a refusal text if the user has
 * to be told something.
 */
#include "devices/manager/DeviceFactory.h"

#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/transport/NodeLock.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QUuid>

#include <array>

namespace {

// Tested in this order; the first pair that matches wins. Models reached only through a
// dispatcher answer 0:0 and are never matched here.
constexpr std::array<HidClassEntry, 22> kHidClassTable = {{
    {"Mirex8Device", 0x0416, 0x3008, false},
    {"KQ21Device", 0x04D8, 0x0015, false},
    {"KQ5", 0x04D8, 0x3005, false},
    {"KQ51", 0x04D8, 0x0033, false},
    {"SunVik20", 0x04D8, 0x1014, false},
    {"SunVik20H", 0x04D8, 0x1114, false},
    {"KQ11", 0x04D8, 0xF5BB, false},
    {"KQ55", 0x04D8, 0x0037, false},
    {"Series17", 0x464D, 0x0402, true},
    {"KQ18", 0x04D8, 0x0012, false},
    {"KQ19", 0x04D8, 0x0013, false},
    {"FNB51", 0x04D8, 0x2033, false},
    {"FNB51H", 0x04D8, 0x2133, false},
    {"SunVikST5", 0x04D8, 0x1005, false},
    {"MirEx8S", 0x0416, 0x4208, false},
    {"ASeriesOfPralUSB", 0x0416, 0x3006, true},
    {"MirEx8Ble", 0x0416, 0x3A01, false},
    {"MirEx8Gle", 0x0000, 0x0000, false},
    {"CommonUsbDevice", 0x04D8, 0xF564, true},
    {"LogKQ0x0133", 0x04D8, 0x0133, true},
    {"ToUsbModel", 0x246C, 0x9001, true},
    {"KQ5T", 0x0000, 0x0000, false},
}};

// Pairs a model code with a class name. The name has to be one DeviceClasses::create() knows,
// otherwise openModel() answers nothing.
struct DispatchRow
{
    qint64 mode;
    const char *className;
};

struct Dispatcher
{
    const char *name;
    const char *openAs; // the transport class the dispatcher reads the model code as
    std::vector<DispatchRow> rows;
};

// Each table entry marked as a dispatcher in kHidClassTable needs a row set of the same name here,
// because identifyHidDevice() uses the lookup result without a null test. The table is static, so
// pointers handed out by findDispatcher() stay valid.
const std::vector<Dispatcher> &dispatchers()
{
    static const std::vector<Dispatcher> table = {
        {"LogKQ0x0133", "UsbDevice",
         {{0x0133, "KQ51H"}, {0x0001, "MirEX1"}, {0x0101, "MirEX1TH"}, {0x0201, "MirEX1B"}}},
        {"CommonUsbDevice", "UsbDevice",
         {{0x4208, "MirEX8TH"}, {0x4108, "MirEX8TE"}, {0x4408, "MirEx8Pte"}, {0x4008, "MirEX8T"},
          {0x3006, "MirEx_6"}, {0x4508, "MirEX8THE"}, {0x4608, "MirEX8UTE"}, {0x4708, "MirEx8Gle"}}},
        {"ASeriesOfPralUSB", "UsbDevice",
         {{0xB0A0, "Pral100"}, {0xB1A0, "Pral100H"}, {0xB3A0, "Pral100E"}, {0xB4A0, "Pral100EH"},
          {0x3006, "MirEx_6"}, {0xB5A0, "Pral100EC"}, {0xC0A1, "PRalB100"}, {0xC1A1, "PRalB100H"},
          {0xC3A1, "PRalB100E"}, {0xC4A1, "PRalB100EH"}, {0xB6A0, "Pral100EL"}, {0xD009, "HDQ_8A"},
          {0xD008, "HDQ_8A"}, {0xB7A0, "Pral100Gle"}, {0x3406, "MirEx6Pte"}, {0x3206, "MirEx6PT"}}},
        {"Series17", "UsbDevice",
         {{0x0011, "KQ17"}, {0x1011, "KQ17N"}, {0xB010, "PRal10"}, {0xB011, "PRal10H"}, {0xB012, "Pral10E"},
          {0xB013, "Pral10EH"}, {0xB022, "Mirex5T"}, {0xB023, "Mirex5TH"}, {0xB024, "Mirex5TE"},
          {0xB025, "Mirex5THE"}, {0xB026, "Mirex5TLE"}}},
        {"ToUsbModel", "ComToUsbDevice",
         {{0x0040, "KQ4T"}, {0x0050, "KQ5T"}, {0x0041, "KQ4THC"}, {0x2001, "Minipod"}, {0x0011, "KQ17"},
          {0x1011, "KQ17N"}, {0x0013, "KQ19"}, {0x0014, "KQ19N"}, {0x0001, "MirEX1"}, {0x0101, "MirEX1TH"},
          {0x0201, "MirEX1B"}, {0xD006, "HDQ6GPro"}, {0x0002, "MirEx1Fresh"}, {0x0102, "MirEx1THFresh"},
          {0x0044, "ZI4DadUsb"}, {0x0045, "ZI4DadHUsb"}, {0xB022, "Mirex5T"}, {0xB023, "Mirex5TH"},
          {0xB024, "Mirex5TE"}, {0xB025, "Mirex5THE"}, {0xB026, "Mirex5TLE"}}},
    };
    return table;
}

const Dispatcher *findDispatcher(const QString &name)
{
    for (const Dispatcher &d : dispatchers()) {
        if (name == QLatin1String(d.name))
            return &d;
    }
    return nullptr;
}

// Being local to the function, the opener exists as soon as it is first asked for, even during
// static initialisation. Install it before identification starts: the manager may call it from a
// worker thread, and no lock guards the assignment.
HidOpener &hidOpener()
{
    static HidOpener opener;
    return opener;
}

SerialScanner &serialScanner()
{
    static SerialScanner scanner;
    return scanner;
}

// A logger whose node another program holds is no fault of the logger's: the user is told,
// naming the model when the class knows it.
Identification refusedOpen(const Device &device, const QString &path)
{
    Identification refused;
    const TransportStatus &status = device.lastTransportStatus();
    // Other failures leave the refusal empty, and the caller then learns only that there is no
    // logger.
    if (status.code() == TransportStatus::Code::IoError && NodeLock::meansHeldElsewhere(status.systemError()))
        refused.refusal = heldElsewhereRefusal(device.deviceName().value_or(QString()), path);
    return refused;
}

// Creates the model object and has the opener fill it. An unknown class or an uninstalled opener
// gives an empty result without a refusal; on a failed open the object is dropped after its
// transport status has been read.
Identification openModel(const QString &className, qint32 pid, qint32 vid, quint32 location, const QString &path)
{
    std::shared_ptr<Device> device = DeviceClasses::create(className);
    if (!device || !hidOpener())
        return {};
    if (!hidOpener()(*device, pid, vid, location, path))
        return refusedOpen(*device, path);
    return device;
}

} // namespace

void setHidOpener(HidOpener opener)
{
    hidOpener() = std::move(opener);
}

void setSerialScanner(SerialScanner scanner)
{
    serialScanner() = std::move(scanner);
}

const HidClassEntry *findHidClass(qint32 vid, qint32 pid)
{
    for (const HidClassEntry &entry : kHidClassTable) {
        if (entry.vid == vid && entry.pid == pid)
            return &entry;
    }
    return nullptr;
}

// An unknown dispatcher and an unknown code both give nothing. For example, "CommonUsbDevice" with
// 0x4008 gives "MirEX8T".
std::optional<QString> dispatchModelClass(const QString &dispatcher, qint64 mode)
{
    const Dispatcher *d = findDispatcher(dispatcher);
    if (!d)
        return std::nullopt;
    for (const DispatchRow &row : d->rows) {
        if (row.mode == mode)
            return QString::fromLatin1(row.className);
    }
    return std::nullopt;
}

QString heldElsewhereRefusal(const QString &model, const QString &node)
{
    // Both values go into one arg() call, so a percent sequence inside the model name is not taken
    // for a placeholder. The result reads "model (/dev/hidraw3)", or the node alone when the model
    // is empty.
    const QString logger = model.isEmpty() ? node : QStringLiteral("%1 (%2)").arg(model, node);
    return localizedString(QStringLiteral("另一个程序正在使用记录仪%1,本程序无法读取它。请关闭那个程序,然后重新插入记录仪。"))
        .arg(logger);
}

QString unreadableLoggerRefusal(const QString &why)
{
    return localizedString(QStringLiteral("记录仪有应答，但无法读取：%1")).arg(why);
}

Identification identifyHidDevice(qint32 pid, qint32 vid, quint32 location, const QString &path)
{
    // The table lookup takes the vendor first, while the functions around it take the product
    // first. Both are qint32, so the compiler would not notice a swap.
    const HidClassEntry *entry = findHidClass(vid, pid);
    if (!entry)
        return {};
    if (!entry->dispatcher)
        return openModel(QString::fromLatin1(entry->className), pid, vid, location, path);

    // A dispatcher reads the model code under its transport class, lets the logger go, and
    // opens it again as the model the code names.
    const Dispatcher *dispatcher = findDispatcher(QString::fromLatin1(entry->className));
    std::shared_ptr<Device> probe = DeviceClasses::create(QString::fromLatin1(dispatcher->openAs));
    if (!probe || !hidOpener())
        return {};
    const bool opened = hidOpener()(*probe, pid, vid, location, path);
    // Closed after a failure too, since the opener can also fail at the settings read, once the
    // node is open. The object itself is kept because refusedOpen() still needs its status.
    probe->close();
    if (!opened)
        return refusedOpen(*probe, path);
    // Without a model code, or with one the dispatcher does not list, the result is empty and
    // carries no refusal.
    if (!probe->config->mode)
        return {};
    const std::optional<QString> model = dispatchModelClass(QString::fromLatin1(dispatcher->name), *probe->config->mode);
    // The class name is already a copy of its own, so the probe can go before the same node is
    // opened again.
    probe.reset();
    if (!model)
        return {};
    return openModel(*model, pid, vid, location, path);
}

Identification identifyDevice(qint32 pid, qint32 vid, quint64 type, quint32 location, const QString &path)
{
    Identification identified;
    if (type != 0)
        identified = identifyHidDevice(pid, vid, location, path);
    else if (serialScanner())
        identified = serialScanner()();
    // A reference into the result, so the fields set below belong to the logger that is returned.
    // Without a logger the result goes back unchanged, keeping any refusal.
    const std::shared_ptr<Device> &device = identified.device;
    if (!device)
        return identified;
    device->vid = vid;
    device->pid = pid;
    device->isDevice = true;
    // Made anew for each identification: the same logger plugged in again gets a different
    // identifier.
    device->identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Stored signed; the manager casts it back to quint32 before comparing, which restores
    // locations above 0x7FFFFFFF.
    device->location = qint32(location);
    device->isConnecting = true;
    return identified;
}

std::shared_ptr<Device> createDevice(qint32 pid, qint32 vid, quint64 type, quint32 location, const QString &path)
{
    return identifyDevice(pid, vid, type, location, path).device;
}
