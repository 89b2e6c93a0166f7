#pragma once

class QObject;

// A view's tag: a small integer that pages give their controls so that generic code can
// pick them out (toolbar items, views the translation walk must leave alone). Held in the
// dynamic property "tag"; a view without one has tag 0.
inline constexpr char kViewTagProperty[] = "tag";

int viewTag(const QObject *view);
void setViewTag(QObject *view, int tag);

// Views tagged with this value are left out of a page's translation walk with everything
// inside them: user data, numbers and names that must not be looked up.
inline constexpr int kLocalizationSkipTag = 10086;
