#pragma once

#include <functional>

// The question "云服务" after a reading: upload the data set about to be saved, or not.
class UploadPrompt
{
public:
    virtual ~UploadPrompt() = default;
    // Runs modally; `answer` gets 1 for upload and 0 for not, exactly once.
    virtual void showWithDefineCallback(std::function<void(int)> answer) = 0;
};
