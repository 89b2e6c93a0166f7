#pragma once

class QObject;

// A view's tag: a small integer that pages give their controls so that generic code can
// pick them out (toolbar items, views the translation walk must leave alone). Held in the
// dynamic property "tag"; a view without one has tag 0.
inline constexpr char kViewTagProperty[] = "tag";

int viewTag(const QObject *view);
void setViewTag(QObject *view, int tag);
