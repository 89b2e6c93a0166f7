/*
 * Translates between logger class names and the numeric model codes of the format, using one fixed
 * table that every lookup scans from the top. The number 0 stands for "no code" in both
 * directions, so no row may carry it.
 */
#include "reports/files/CsfModelCodes.h"

#include "devices/DeviceClasses.h"

namespace CsfModelCodes {

const QList<Row> &rows()
{
    // Built on the first call and then shared, so the returned reference stays valid. Row order
    // matters, as classesForCode returns names in that order.
    static const QList<Row> table = {
        {"KQ11", 0x010B},       {"KQ21Device", 0x0015}, {"KQ51", 0x0033},       {"KQ51H", 0x0133},
        {"KQ55", 0x0037},       {"KQ5", 0x3005},        {"SunVik20", 0x1014},   {"SunVik20H", 0x1114},
        {"KQ17", 0x0011},       {"KQ17N", 0x1011},      {"KQ18", 0x0012},       {"KQ19", 0x0013},
        {"KQ19N", 0x0013},      {"SunVikST5", 0x1005},  {"MirEx_6", 0x3006},    {"MirEx8F", 0x3008},
        {"MirEx8S", 0x4308},    {"FNB51", 0x2033},      {"FNB51H", 0x2133},     {"MirEX8T", 0x4008},
        {"MirEX8TE", 0x4108},   {"MirEX8TH", 0x4208},   {"MirEX1", 0x0001},     {"MirEX1TH", 0x0101},
        {"MirEX1B", 0x0201},    {"MirEx8Pte", 0x4408},  {"MirEX8THE", 0x4508},  {"MirEx8Gle", 0x4708},
        {"Pral100", 0xB0A0},    {"Pral100H", 0xB1A0},   {"Pral100E", 0xB3A0},   {"Pral100EH", 0xB4A0},
        {"HDQ_8A", 0xD008},     {"MirEx8Ble", 0x3308},  {"Pral100EC", 0xB5A0},  {"PRalB100", 0xC0A1},
        {"PRalB100H", 0xC1A1},  {"PRalB100E", 0xC3A1},  {"PRalB100EH", 0xC4A1}, {"Pral100EL", 0xB6A0},
        {"MirEX8UTE", 0x4608},  {"PralB100EC", 0xC5A1}, {"PralB100EL", 0xC6A1}, {"Pral100Gle", 0xB7A0},
        {"KQ4T", 0x0040},       {"KQ4THC", 0x0041},     {"KQ5T", 0x0050},       {"MirEx6Pte", 0x3406},
        {"Ovra1", 0xB020},      {"Ovra1N", 0xB021},     {"PRal10", 0xB010},     {"PRal10H", 0xB011},
        {"Pral10E", 0xB012},    {"Pral10EH", 0xB013},   {"Minipod", 0x2001},    {"KQ4", 0x0028},
        {"KQ4HA", 0x0029},      {"KQ4HC", 0x002A},      {"KQ4HD", 0x002B},      {"KQ5Com", 0x0032},
        {"KQ61", 0x003D},       {"HDQ6", 0x003E},       {"HDQ8", 0x0050},       {"HDQ6g", 0x0040},
        {"Mirex5T", 0xB022},    {"Mirex5TH", 0xB023},   {"Mirex5TE", 0xB024},   {"Mirex5THE", 0xB025},
        {"Mirex5TLE", 0xB026},
    };
    return table;
}

int codeForClass(const QString &className)
{
    for (const Row &row : rows()) {
        // The comparison is case-sensitive and the table mixes spellings such as "MirEx8S" and
        // "MirEX8T", so a name must match its row exactly.
        if (className == QLatin1StringView(row.className))
            return row.code;
    }
    return 0;
}

QStringList classesForCode(int code)
{
    QStringList names;
    if (code == 0)
        return names;
    // The scan does not stop at the first match, because codes can repeat: 0x0013 yields both KQ19
    // and KQ19N.
    for (const Row &row : rows()) {
        if (row.code == code)
            names.append(QString::fromLatin1(row.className));
    }
    return names;
}

QStringList classesWithoutCode()
{
    QStringList names;
    // Starting from the class list and not from the table keeps out rows that have no logger class
    // here.
    for (const QString &name : DeviceClasses::modelClassNames()) {
        if (codeForClass(name) == 0)
            names.append(name);
    }
    return names;
}

} // namespace CsfModelCodes
