#pragma once

// A tab of the system settings page that takes part in its Save. The page asks every such
// tab in order; the first one that answers false stops the Save, having told the user why.
class QVSystemSettingProtocol
{
public:
    virtual ~QVSystemSettingProtocol() = default;
    // Stores what the tab shows; false when it was not stored.
    virtual bool saveConfig() = 0;
};
