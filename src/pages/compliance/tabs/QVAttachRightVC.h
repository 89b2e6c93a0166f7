#pragma once

#include "toolkit/QVBaseViewController.h"

class QVCustomButton;

// The right panel of the sign-meanings tab: add, edit and delete a meaning. The tab wires
// the buttons and sets their states.
class QVAttachRightVC : public QVBaseViewController
{
    Q_OBJECT
public:
    explicit QVAttachRightVC(QWidget *parent = nullptr);

    QVCustomButton *addBtn() const { return m_addBtn; }
    QVCustomButton *editBtn() const { return m_editBtn; }
    QVCustomButton *delBtn() const { return m_delBtn; }

protected:
    void viewDidLoad() override;

private:
    QVCustomButton *m_addBtn = nullptr;
    QVCustomButton *m_editBtn = nullptr;
    QVCustomButton *m_delBtn = nullptr;
};
