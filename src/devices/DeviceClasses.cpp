/*
 * Turns a class name, such as one read from an archive, into a new empty object or its list of
 * superclasses. One Registry, built on first use and constant from then on, holds a hash for
 * lookups by name and a separate list, because a hash would lose the order of the models. The
 * transports' model macros fill both, so a model added to one of them needs no edit here.
 */
#include "devices/DeviceClasses.h"

#include "devices/Device.h"
#include "devices/com/ComModels.h"
#include "devices/comToUsb/ComToUsbModels.h"
#include "devices/usb/UsbModels.h"

#include <QHash>

#include <functional>

namespace {

struct ClassEntry
{
    std::function<std::shared_ptr<Device>()> create;
    QStringList superclasses;
};

// Nearest superclass first, without the class itself. Registry copies these lists while it is
// built, so registry() must first be called after this file's globals are initialised.
const QStringList kUsbChain = {QStringLiteral("UsbDevice"), QStringLiteral("Device")};
const QStringList kComChain = {QStringLiteral("ComDevice"), QStringLiteral("Device")};
const QStringList kBridgedChain = {QStringLiteral("ComToUsbDevice"), QStringLiteral("UsbDevice"),
                                   QStringLiteral("Device")};

struct Registry
{
    QHash<QString, ClassEntry> classes;
    QStringList models;

    Registry()
    {
        // add() alone fills only the hash: the classes in these five lines can be created by name,
        // but these lines do not put them in modelClassNames().
        add<Device>(QStringLiteral("Device"), {});
        add<UsbDevice>(QStringLiteral("UsbDevice"), {QStringLiteral("Device")});
        add<ComDevice>(QStringLiteral("ComDevice"), {QStringLiteral("Device")});
        add<ComToUsbDevice>(QStringLiteral("ComToUsbDevice"), kUsbChain);
        add<ZI4DAD>(QStringLiteral("ZI4DAD"), kBridgedChain);
// #Name makes the archived name from the C++ class name, so renaming a model class also changes
// the name that archives are matched against.
#define CORVANE_ADD_MODEL(Name, chain)                                                                         \
    add<Name>(QStringLiteral(#Name), chain);                                                                   \
    models.append(QStringLiteral(#Name));
#define CORVANE_ADD_USB(Name) CORVANE_ADD_MODEL(Name, kUsbChain)
#define CORVANE_ADD_SERIAL(Name) CORVANE_ADD_MODEL(Name, kComChain)
#define CORVANE_ADD_BRIDGED(Name) CORVANE_ADD_MODEL(Name, kBridgedChain)
        CORVANE_USB_MODELS(CORVANE_ADD_USB)
        CORVANE_SERIAL_MODELS(CORVANE_ADD_SERIAL)
        CORVANE_BRIDGED_MODELS(CORVANE_ADD_BRIDGED)
#undef CORVANE_ADD_BRIDGED
#undef CORVANE_ADD_SERIAL
#undef CORVANE_ADD_USB
#undef CORVANE_ADD_MODEL
    }

    template <class T>
    void add(const QString &name, const QStringList &chain)
    {
        // T must derive from Device and be default-constructible. Inserting a name twice replaces
        // the earlier entry.
        classes.insert(name, {[] { return std::make_shared<T>(); }, chain});
    }
};

const Registry &registry()
{
    // Initialisation of a local static is thread-safe, and the const object is only read
    // afterwards, so lookups need no lock.
    static const Registry instance;
    return instance;
}

} // namespace

namespace DeviceClasses {

QStringList modelClassNames()
{
    return registry().models;
}

std::shared_ptr<Device> create(const QString &className)
{
    const auto it = registry().classes.constFind(className);
    return it == registry().classes.constEnd() ? nullptr : it->create();
}

QStringList superclasses(const QString &className)
{
    // An unknown name yields a default entry and so an empty list, just as "Device" does; create()
    // tells the two apart.
    return registry().classes.value(className).superclasses;
}

} // namespace DeviceClasses
