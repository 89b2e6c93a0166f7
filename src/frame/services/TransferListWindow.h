#pragma once

class QWidget;

// The transfer list of the cloud transfers, opened from the cloud account menu.
class TransferListWindow
{
public:
    virtual ~TransferListWindow() = default;
    // A new transfer list, modal over `anchor`'s window; returns when it has closed.
    virtual void showNewTransferList(QWidget *anchor) = 0;
};
