#pragma once

#include <QList>
#include <QString>

// The model codes of the CSF document's "Model" member. The code belongs to the file
// format, so the table lives with it; rows without a logger class here are kept because
// files of other producers carry them.
namespace CsfModelCodes {

struct Row
{
    const char *className;
    int code;
};

// Every row of the format's table, in its order.
const QList<Row> &rows();
// The code written for a logger class: 0 for a class the table does not name.
int codeForClass(const QString &className);
// The classes the table gives a code, in table order (two for 19, 64 and 80); empty for an
// unknown code.
QStringList classesForCode(int code);
// Our logger classes without a code, which files carry as 0 together with their model name.
QStringList classesWithoutCode();

} // namespace CsfModelCodes
