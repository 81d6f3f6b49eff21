#pragma once

// The one walk over a lesson's or a lesson set's lines, for every use of their text: sizing
// it (and checking that a file may hold it), and writing it into memory or into a file. The
// uses cannot drift apart: each is only a sink for the same walk.

#include "lessons/Lessons.h"

class TLessonEmitter {
public:
    // What the text is for: memory holds any bytes; a file refuses (ENulError) a text that
    // would hold a NUL byte, and a lesson set's file (ELessonNameError) a lesson without a name.
    enum class TFor { Memory, File };

    // The walk: sink.Lesson(name, inSet) for each lesson, sink.Entry(entry) for each of its
    // entries, sink.Gap() between two lessons of a set.
    template <class Sink> static void Walk(const TVocabulary &lesson, Sink &sink, bool inSet = false)
    {
        sink.Lesson(lesson.FName, inSet);
        for (const TVocabelRef &entry : lesson.FItems)
            sink.Entry(*entry);
    }
    template <class Sink> static void Walk(const TLessons &set, Sink &sink)
    {
        for (std::size_t i = 0; i < set.FItems.size(); ++i) {
            if (i > 0)
                sink.Gap();
            Walk(*set.FItems[i], sink, true);
        }
    }
};
