#pragma once

#include <QList>
#include <QString>

#include <optional>

// A catalogue of named settings kept beside the typed presets: an item holds groups, a
// group holds settings, a setting holds a textual value and an on/off flag.

struct Settings
{
    Settings(std::optional<QString> name = std::nullopt, std::optional<QString> iD = std::nullopt,
             std::optional<QString> value = std::nullopt, bool enable = true)
        : name(std::move(name)), iD(std::move(iD)), value(std::move(value)), enable(enable)
    {
    }

    std::optional<QString> name;
    std::optional<QString> iD;
    std::optional<QString> value;
    bool enable = true;

    friend bool operator==(const Settings &, const Settings &) = default;
};

struct Types
{
    std::optional<QString> name;
    std::optional<QString> iD;
    std::optional<QString> icon;
    std::optional<QList<Settings>> settings;

    friend bool operator==(const Types &, const Types &) = default;
};

struct Item
{
    std::optional<QString> name;
    std::optional<QString> iD;
    std::optional<QList<Types>> types;

    friend bool operator==(const Item &, const Item &) = default;
};
