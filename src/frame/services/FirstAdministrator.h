#pragma once

// The dialog that creates the first administrator of the compliance mode (and then
// relaunches the program).
class FirstAdministrator
{
public:
    virtual ~FirstAdministrator() = default;
    virtual void showDialogWindow() = 0;
};
