#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// Long recordings of the 4-byte loggers are offered in segments: the user picks all data or
// one segment from a list. The device layer asks through a chooser that the program
// installs (a dialog on the user interface thread, answered later) and tests answer
// directly.
struct SegmentChoiceRequest
{
    QString prompt;
    // The first label stands for all data, label s for segment s.
    QStringList labels;
};

struct SegmentChoice
{
    enum class Kind {
        Chosen,      // `index` into the labels
        Dismissed,   // the user closed the list without a choice
        Unavailable, // no list could be shown
    };
    Kind kind = Kind::Unavailable;
    int index = 0;

    static SegmentChoice chosen(int index) { return {Kind::Chosen, index}; }
    static SegmentChoice dismissed() { return {Kind::Dismissed, 0}; }
    static SegmentChoice unavailable() { return {Kind::Unavailable, 0}; }
};

// Shows the request and calls `answer` once, from any thread, now or later.
using SegmentChooser =
    std::function<void(const SegmentChoiceRequest &request, std::function<void(const SegmentChoice &)> answer)>;

namespace SegmentChoosing {

// The chooser the program installs at start-up; none until then.
void setDefaultChooser(SegmentChooser chooser);
SegmentChooser defaultChooser();

// Asks `chooser` and waits on the calling (reading) thread for its answer. Setting `cancel`
// while the list is shown counts as dismissing it; no chooser is an unavailable list.
SegmentChoice ask(const SegmentChooser &chooser, const SegmentChoiceRequest &request,
                  const std::atomic<bool> &cancel);

} // namespace SegmentChoosing
