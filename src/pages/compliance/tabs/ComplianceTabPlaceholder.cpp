/*
 * Gives an otherwise empty tab its title and its parent.
 */
#include "pages/compliance/tabs/ComplianceTabPlaceholder.h"

ComplianceTabPlaceholder::ComplianceTabPlaceholder(const QString &title, QWidget *parent)
    : QVBaseViewController(parent)
{
    setTitle(title);
}
