/*
 * Lists each entity's attributes once, so that code working on columns can visit them without
 * naming them itself. A caller passes an entity and a visitor to `fields`, which calls the visitor
 * once per attribute, in the order written, with the column name and a reference to the member.
 * The general template is only declared, so using an entity without a specialisation fails to
 * compile. The order is part of the contract for visitors that count columns as they go, as the
 * summary query does.
 */
#pragma once

#include "foundation/store/StoreEntities.h"

// How each entity maps onto its table: the entity (and table) name and every attribute in
// column order. `fields` hands each attribute's name and member to a visitor; it is used
// both to write (const entity) and to read (mutable entity), so a column can never be
// written and read under different names.
template<class E>
struct EntityTraits;

// The column name is the member's own spelling, turned into text by `#member`, so renaming a
// member in the entity also renames the column that is asked for. The macro expects the entity to
// be called `e` and the visitor `v` where it is used.
#define CORVANE_FIELD(member) v(#member, e.member)

// The summary list is derived from this one: an attribute added here is also selected from the
// DeviceLogSummary table unless isArchive names it, so that table needs the column as well, or
// reading summaries fails.
template<>
struct EntityTraits<DeviceLog>
{
    static constexpr const char *entityName = "DeviceLog";
    // `Entity` is deduced with its constness. A const DeviceLog hands out const members, enough to
    // write or to collect names; a mutable one lets the visitor assign to them.
    template<class Entity, class Visitor>
    static void fields(Entity &e, Visitor &&v)
    {
        CORVANE_FIELD(logid); CORVANE_FIELD(logName); CORVANE_FIELD(logTime);
        CORVANE_FIELD(startTime); CORVANE_FIELD(data); CORVANE_FIELD(config);
        CORVANE_FIELD(statistics); CORVANE_FIELD(maxTemp); CORVANE_FIELD(minTemp);
        CORVANE_FIELD(maxHumi); CORVANE_FIELD(minHumi); CORVANE_FIELD(tempUnit);
        CORVANE_FIELD(recordCount); CORVANE_FIELD(readCount); CORVANE_FIELD(alarmState);
        CORVANE_FIELD(signDisabled); CORVANE_FIELD(comment); CORVANE_FIELD(cId);
        CORVANE_FIELD(sn); CORVANE_FIELD(deviceType1); CORVANE_FIELD(travelNumber);
        CORVANE_FIELD(travelDesc); CORVANE_FIELD(pdfUrl); CORVANE_FIELD(pdfFileName);
        CORVANE_FIELD(createTime); CORVANE_FIELD(uploadTime); CORVANE_FIELD(startAt);
        CORVANE_FIELD(stopAt); CORVANE_FIELD(updateTime); CORVANE_FIELD(expiredTime);
        CORVANE_FIELD(useFlag); CORVANE_FIELD(warning); CORVANE_FIELD(signed1);
        CORVANE_FIELD(stars); CORVANE_FIELD(sensor2Available); CORVANE_FIELD(sensor1Type);
        CORVANE_FIELD(sensor2Type); CORVANE_FIELD(tempUnits); CORVANE_FIELD(maxValue1);
        CORVANE_FIELD(minValue1); CORVANE_FIELD(maxValue2); CORVANE_FIELD(minValue2);
        CORVANE_FIELD(deviceType); CORVANE_FIELD(pid); CORVANE_FIELD(vid);
        CORVANE_FIELD(excelFileName); CORVANE_FIELD(excelUrl); CORVANE_FIELD(txtFileName);
        CORVANE_FIELD(txtUrl); CORVANE_FIELD(generalFileName); CORVANE_FIELD(generalUrl);
        CORVANE_FIELD(maxValue3); CORVANE_FIELD(minValue3); CORVANE_FIELD(maxValue4);
        CORVANE_FIELD(minValue4); CORVANE_FIELD(loginid); CORVANE_FIELD(partial);
        CORVANE_FIELD(protolVer); CORVANE_FIELD(sensorType); CORVANE_FIELD(hasHumidity);
        // `summaryVersion` tells how far a row's summary has come: null when it was never filled,
        // 0 when only its `startClock` is still to be taken from the archive.
        CORVANE_FIELD(summaryVersion); CORVANE_FIELD(startClock);
        CORVANE_FIELD(digest);
    }
};

// `imported` and `digest` exist in the store alone; DeviceLabelModel carries the other five into
// archives.
template<>
struct EntityTraits<DeviceLabel>
{
    static constexpr const char *entityName = "DeviceLabel";
    template<class Entity, class Visitor>
    static void fields(Entity &e, Visitor &&v)
    {
        CORVANE_FIELD(logid); CORVANE_FIELD(label); CORVANE_FIELD(username);
        CORVANE_FIELD(name); CORVANE_FIELD(createTime); CORVANE_FIELD(imported);
        CORVANE_FIELD(digest);
    }
};

// A visitor sees `label` before `labelid`, whereas UserSign has its `labelid` in second place, so
// code that counts columns cannot share positions between the two.
template<>
struct EntityTraits<SignLabel>
{
    static constexpr const char *entityName = "SignLabel";
    template<class Entity, class Visitor>
    static void fields(Entity &e, Visitor &&v)
    {
        CORVANE_FIELD(label); CORVANE_FIELD(labelid);
    }
};

// Refers to the other entities by plain values (`username`, `labelid`, `logid`); nothing in this
// mapping ties them together or checks that they exist.
template<>
struct EntityTraits<UserSign>
{
    static constexpr const char *entityName = "UserSign";
    template<class Entity, class Visitor>
    static void fields(Entity &e, Visitor &&v)
    {
        CORVANE_FIELD(username); CORVANE_FIELD(labelid); CORVANE_FIELD(logid);
        CORVANE_FIELD(relationship);
    }
};

// `password` reaches a visitor like the other attributes. One that must not carry it has to skip
// it by name, the way the summary code skips the archives.
template<>
struct EntityTraits<SystemUser>
{
    static constexpr const char *entityName = "SystemUser";
    template<class Entity, class Visitor>
    static void fields(Entity &e, Visitor &&v)
    {
        CORVANE_FIELD(username); CORVANE_FIELD(password); CORVANE_FIELD(name);
        CORVANE_FIELD(position); CORVANE_FIELD(remark); CORVANE_FIELD(type);
        CORVANE_FIELD(status); CORVANE_FIELD(authority); CORVANE_FIELD(initFlag);
        CORVANE_FIELD(createTime); CORVANE_FIELD(updatePassTime); CORVANE_FIELD(loginTime);
        CORVANE_FIELD(failedLogins); CORVANE_FIELD(lastFailedLogin);
    }
};

// The order here is the table's, not the archive's: `createTime` is fifth in this list but first
// among the keys of UserLogModel, so positions from one must not be used with the other.
template<>
struct EntityTraits<UserLog>
{
    static constexpr const char *entityName = "UserLog";
    // The audit trail: an entry, once written, is never changed or deleted by anyone.
    static constexpr bool appendOnly = true;
    // Of the entities here, this one alone declares `appendOnly`, so generic code has to test
    // whether the member exists before reading it.
    template<class Entity, class Visitor>
    static void fields(Entity &e, Visitor &&v)
    {
        CORVANE_FIELD(username); CORVANE_FIELD(opttype); CORVANE_FIELD(type);
        CORVANE_FIELD(detail); CORVANE_FIELD(createTime); CORVANE_FIELD(loginid);
        CORVANE_FIELD(logid); CORVANE_FIELD(opt); CORVANE_FIELD(imported);
    }
};

// A plain pair of `name` and `value`, visited in that order.
template<>
struct EntityTraits<Setting>
{
    static constexpr const char *entityName = "Setting";
    template<class Entity, class Visitor>
    static void fields(Entity &e, Visitor &&v)
    {
        CORVANE_FIELD(name); CORVANE_FIELD(value);
    }
};

#undef CORVANE_FIELD
