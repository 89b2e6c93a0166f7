#pragma once

#include <QString>

#include <optional>

// The user manual: a PDF in English ("help") and one in Chinese ("帮助") among the
// resources, shown in the desktop's PDF viewer. The viewer needs a file, so the document is
// copied into the cache folder first (and again whenever the program carries another one).
namespace HelpManual {

// The document's name for the interface language: "帮助" for simplified Chinese, else "help".
QString documentName(bool languageZh);

struct Document
{
    std::optional<QString> path; // the file to open
    QString error;               // why there is none
};

// The file of the document for the interface language, written out when needed.
Document documentFile(bool languageZh);

// Opens the manual of the interface language through the URL opener; tells the user when
// it could not be written out or opened.
void showHelp();

} // namespace HelpManual
